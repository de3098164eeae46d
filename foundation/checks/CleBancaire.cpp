/*
 * Turns the letters of a bank identifier into digits and takes the resulting long number modulo 97
 * through TNumeroSecu::Mod. FrenchIban builds on IbanKey, while RibKey stands alone with its own
 * letter values. The key functions do not test characters themselves: Mod raises on any that is
 * not a digit, and their handlers reword that failure for the user.
 */
#include "foundation/checks/CleBancaire.h"

#include "foundation/runtime/Exception.h"
#include "foundation/checks/NumeroSecu.h"
#include "foundation/runtime/SysUtils.h"

namespace {

QString DeuxChiffres(int Valeur)
{
    return Format(QStringLiteral("%.2d"), {Valeur});
}

// A=1 ... I=9, J=1 ... R=9, S=2 ... Z=9: the letter values of French accounts.
int ValeurLettreRib(QChar Lettre)
{
    // The run from S starts at 2, not 1, so it needs its own offset: S gives 18 - 16 = 2, while R
    // gives 17 % 9 + 1 = 9.
    const int rang = Lettre.unicode() - u'A';
    return Lettre >= u'S' ? rang - 16 : rang % 9 + 1;
}

} // namespace

QString IbanKey(const QString& Compte)
{
    if (Compte.isEmpty())
        return {};
    QString nombre;
    nombre.reserve(Compte.size() * 2);
    for (const QChar c : Compte) {
        if (c >= u'A' && c <= u'Z')
            nombre += QString::number(c.unicode() - u'A' + 10);
        else
            nombre += c;
    }
    try {
        // "FR00" becomes 152700, which leaves 22, so its key is 76.
        return DeuxChiffres(98 - TNumeroSecu::Mod(nombre, 97));
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Calcul de clé ISO 7064 impossible (%1) !").arg(nombre));
    }
}

QString FrenchIban(const QString& CodeBanque, const QString& CodeGuichet, const QString& NumeroCompte,
                   const QString& CleRib)
{
    if (CodeBanque.isEmpty() || CodeGuichet.isEmpty() || NumeroCompte.isEmpty() || CleRib.isEmpty())
        return {};
    const QString bban = CodeBanque + CodeGuichet + NumeroCompte + CleRib;
    return u"FR" + IbanKey(bban + u"FR00") + bban;
}

QString RibKey(const QString& CodeBanque, const QString& CodeGuichet, const QString& NumeroCompte)
{
    if (CodeBanque.isEmpty() || CodeGuichet.isEmpty() || NumeroCompte.isEmpty())
        return {};
    QString nombre;
    for (const QChar c : QString(CodeBanque + CodeGuichet + NumeroCompte)) {
        if (c >= u'A' && c <= u'Z')
            nombre += QChar(u'0' + ValeurLettreRib(c));
        else
            nombre += c;
    }
    // The two zeros hold the place of the key, so that the number with its key is a multiple of
    // 97.
    nombre += u"00";
    try {
        return DeuxChiffres(97 - TNumeroSecu::Mod(nombre, 97));
    } catch (const Exception&) {
        throw Exception(u"Clé RIB : caractère non autorisé dans le numéro de compte (" + CodeBanque + u' ' + CodeGuichet
                        + u' ' + NumeroCompte + u")!");
    }
}
