/*
 * Computes and lays out the key of a social-security number. Mod is a long division on the text,
 * also used for the bank keys, and raises on a stray character or an overlong number.
 * CalculCleSecu swaps the Corsican letters for digits before calling it; FormaterNumeroSecu only
 * inserts blanks and checks neither number nor key.
 */
#include "foundation/checks/NumeroSecu.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

namespace {

constexpr int LongueurMaxNombre = 255;
constexpr int LongueurNir = 13;
// Where the display puts its blanks, one after the other in the growing text.
constexpr int PositionsBlancs[] = {2, 5, 8, 11, 15};
constexpr int PositionBlancSansCle = 19;

// Delphi's Insert: a position past the end appends.
void Inserer(QString& Texte, const QString& Ajout, int Position)
{
    // QString::insert would fill the gap with blanks when the position lies past the end; the
    // bound makes it append Ajout alone.
    Texte.insert(qBound(0, Position - 1, int(Texte.size())), Ajout);
}

} // namespace

int TNumeroSecu::Mod(const QString& N, quint8 Diviseur)
{
    if (N.size() > LongueurMaxNombre)
        throw ERangeError(
            QStringLiteral("Nombre trop long pour le calcul de clé (plus de %1 caractères)").arg(LongueurMaxNombre));
    if (Diviseur == 0)
        throw EZeroDivide(QStringLiteral("Division par zéro"));
    int reste = 0;
    for (const QChar c : N) {
        if (c < u'0' || c > u'9')
            throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(c));
        // reste is below Diviseur here, so the product stays far inside an int. 100 divided by 97
        // goes 1, 10, 100, then 3.
        reste = reste * 10 + (c.unicode() - u'0');
        if (reste >= Diviseur)
            reste %= Diviseur;
    }
    return reste;
}

int TNumeroSecu::CalculCleSecu(const QString& NumSecu)
{
    if (Trim(NumSecu).isEmpty())
        return 0;
    QString nombre = NumSecu;
    const QString departement = Copy(NumSecu, 6, 2);
    if (departement == u"2A")
        nombre.replace(QStringLiteral("2A"), QStringLiteral("19"));
    else if (departement == u"2B")
        nombre.replace(QStringLiteral("2B"), QStringLiteral("18"));
    // The zeros go on the right: "1234" is keyed as 1234000000000.
    if (nombre.size() < LongueurNir)
        nombre = nombre.leftJustified(LongueurNir, u'0');
    return 97 - Mod(nombre, 97);
}

QString TNumeroSecu::FormaterNumeroSecu(const QString& NumSecu, int Cle)
{
    QString texte = NumSecu;
    for (const int position : PositionsBlancs)
        Inserer(texte, QStringLiteral(" "), position);
    if (Cle == -1)
        Inserer(texte, QStringLiteral(" "), PositionBlancSansCle);
    else
        texte += u' ' + Format(QStringLiteral("%.2d"), {Cle});
    return texte;
}
