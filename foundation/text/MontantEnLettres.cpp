/*
 * Spells numbers and amounts in French by joining word pieces that carry their own leading blank.
 * A number is cut into groups of three digits, each group into hundreds and a remainder below 100,
 * and scale words go between the groups. A flag passed down the calls says whether "cent" and
 * "quatre-vingt" may take their plural "s". An amount is first rounded to whole cents, then its
 * units go through the same path.
 */
#include "foundation/text/MontantEnLettres.h"

#include "foundation/runtime/Exception.h"

#include <array>

namespace {

// Zero is an empty piece, so a round number adds nothing after its tens or hundreds.
constexpr std::array<const char16_t*, 20> Unites = {u"",        u" un",    u" deux",     u" trois",    u" quatre",
                                                    u" cinq",   u" six",   u" sept",     u" huit",     u" neuf",
                                                    u" dix",    u" onze",  u" douze",    u" treize",   u" quatorze",
                                                    u" quinze", u" seize", u" dix-sept", u" dix-huit", u" dix-neuf"};
// 70 and 90 reuse the words of 60 and 80; the remainder then runs from 10 to 19.
constexpr std::array<const char16_t*, 10> Dizaines = {
    u"",           u"",          u" vingt",    u" trente",       u" quarante",
    u" cinquante", u" soixante", u" soixante", u" quatre-vingt", u" quatre-vingt"};
// From the thousands up.
constexpr std::array<const char16_t*, 5> Echelles = {u"", u" mille", u" million", u" milliard", u" billion"};

QString U(int n)
{
    return QString::fromUtf16(Unites[static_cast<std::size_t>(n)]);
}

// "-deux" for " deux".
QString Trait(int n)
{
    // Drops the leading blank for the hyphen. A zero would leave a bare hyphen, so callers pass 1
    // to 19.
    return u'-' + U(n).mid(1);
}

// 0 to 99. Pluriel: a final "quatre-vingt" takes its "s" (nothing follows
// it but a noun).
QString Deux(int n, bool Pluriel)
{
    if (n < 20)
        return U(n);
    const int d = n / 10;
    const int u = n % 10;
    const QString dizaine = QString::fromUtf16(Dizaines[static_cast<std::size_t>(d)]);
    if (d == 7 || d == 9) {
        // 75 leaves 15 and gives " soixante-quinze"; 71 takes "et", but 91 is "
        // quatre-vingt-onze".
        const int reste = n - (d == 7 ? 60 : 80);
        return d == 7 && reste == 11 ? dizaine + QStringLiteral(" et onze") : dizaine + Trait(reste);
    }
    if (d == 8)
        return u == 0 ? dizaine + (Pluriel ? QStringLiteral("s") : QString()) : dizaine + Trait(u);
    if (u == 0)
        return dizaine;
    return u == 1 ? dizaine + QStringLiteral(" et un") : dizaine + Trait(u);
}

// 0 to 999.
QString Trois(int n, bool Pluriel)
{
    const int c = n / 100;
    const int r = n % 100;
    QString texte;
    // One hundred is "cent" without "un" before it.
    if (c == 1)
        texte = QStringLiteral(" cent");
    else if (c > 1)
        texte = U(c) + QStringLiteral(" cent") + (r == 0 && Pluriel ? QStringLiteral("s") : QString());
    return texte + Deux(r, Pluriel);
}

} // namespace

QString NombreEnLettres(int Nombre)
{
    return Deux(Nombre, true);
}

QString EntierEnLettres(qint64 Nombre)
{
    if (Nombre < 0)
        Nombre = -Nombre;
    if (Nombre > 999'999'999'999'999LL)
        throw EInvalidArgument(QStringLiteral("Impossible d'exprimer un nombre aussi grand !"));
    if (Nombre == 0)
        return QStringLiteral(" zéro");
    QString texte;
    // Ten to the twelfth matches index 4 in Echelles; both go down together, one scale at a time.
    qint64 diviseur = 1'000'000'000'000LL;
    for (int k = 4; k >= 0; --k, diviseur /= 1000) {
        const int groupe = static_cast<int>(Nombre / diviseur % 1000);
        // An empty group must not leave its scale word: 1 000 000 is " un million", without
        // "mille".
        if (groupe == 0)
            continue;
        // Before "mille" the plural is off: 80 000 is " quatre-vingt mille", while 200 000 000 is
        // " deux cents millions".
        const QString echelle = QString::fromUtf16(Echelles[static_cast<std::size_t>(k)]);
        if (k == 1)
            // "mille" alone for one thousand, and nothing before it agrees.
            texte += (groupe == 1 ? QString() : Trois(groupe, false)) + echelle;
        else if (k >= 2)
            texte += Trois(groupe, true) + echelle + (groupe > 1 ? QStringLiteral("s") : QString());
        else
            texte += Trois(groupe, true);
    }
    return texte;
}

QString MontantEnLettres(const QString& Devise, const QString& Centimes, Currency Montant)
{
    // Valeur counts ten-thousandths: 12.345 is held as 123450 and becomes 1235 cents, so 12 units
    // and 35.
    const qint64 brut = Montant.Valeur < 0 ? -Montant.Valeur : Montant.Valeur;
    // Rounded to the cent, half up: 0.995 makes one unit.
    const qint64 enCentimes = (brut + 50) / 100;
    QString texte = EntierEnLettres(enCentimes / 100);
    if (Devise.isEmpty())
        return texte;
    // Zero still gives " zéro", so a first letter is left to upper-case.
    texte = texte.mid(1);
    texte[0] = texte[0].toUpper();
    texte += u' ' + Devise;
    if (const int cents = static_cast<int>(enCentimes % 100); cents != 0)
        texte += QStringLiteral(", et ") + QStringLiteral("%1").arg(cents, 2, 10, QChar(u'0')) + u' ' + Centimes;
    return texte;
}
