#include "foundation/text/MontantEnLettres.h"

#include "foundation/runtime/Exception.h"

#include <array>

namespace {

constexpr std::array<const char16_t*, 20> Unites = {u"",        u" un",    u" deux",     u" trois",    u" quatre",
                                                    u" cinq",   u" six",   u" sept",     u" huit",     u" neuf",
                                                    u" dix",    u" onze",  u" douze",    u" treize",   u" quatorze",
                                                    u" quinze", u" seize", u" dix-sept", u" dix-huit", u" dix-neuf"};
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
    const QString Dizaine = QString::fromUtf16(Dizaines[static_cast<std::size_t>(d)]);
    if (d == 7 || d == 9) {
        const int Reste = n - (d == 7 ? 60 : 80);
        return d == 7 && Reste == 11 ? Dizaine + QStringLiteral(" et onze") : Dizaine + Trait(Reste);
    }
    if (d == 8)
        return u == 0 ? Dizaine + (Pluriel ? QStringLiteral("s") : QString()) : Dizaine + Trait(u);
    if (u == 0)
        return Dizaine;
    return u == 1 ? Dizaine + QStringLiteral(" et un") : Dizaine + Trait(u);
}

// 0 to 999.
QString Trois(int n, bool Pluriel)
{
    const int c = n / 100;
    const int r = n % 100;
    QString Texte;
    if (c == 1)
        Texte = QStringLiteral(" cent");
    else if (c > 1)
        Texte = U(c) + QStringLiteral(" cent") + (r == 0 && Pluriel ? QStringLiteral("s") : QString());
    return Texte + Deux(r, Pluriel);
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
    QString Texte;
    qint64 Diviseur = 1'000'000'000'000LL;
    for (int k = 4; k >= 0; --k, Diviseur /= 1000) {
        const int Groupe = static_cast<int>(Nombre / Diviseur % 1000);
        if (Groupe == 0)
            continue;
        const QString Echelle = QString::fromUtf16(Echelles[static_cast<std::size_t>(k)]);
        if (k == 1)
            // "mille" alone for one thousand, and nothing before it agrees.
            Texte += (Groupe == 1 ? QString() : Trois(Groupe, false)) + Echelle;
        else if (k >= 2)
            Texte += Trois(Groupe, true) + Echelle + (Groupe > 1 ? QStringLiteral("s") : QString());
        else
            Texte += Trois(Groupe, true);
    }
    return Texte;
}

QString MontantEnLettres(const QString& Devise, const QString& Centimes, Currency Montant)
{
    const qint64 Brut = Montant.Valeur < 0 ? -Montant.Valeur : Montant.Valeur;
    // Rounded to the cent, half up: 0.995 makes one unit.
    const qint64 EnCentimes = (Brut + 50) / 100;
    QString Texte = EntierEnLettres(EnCentimes / 100);
    if (Devise.isEmpty())
        return Texte;
    Texte = Texte.mid(1);
    Texte[0] = Texte[0].toUpper();
    Texte += u' ' + Devise;
    if (const int Cents = static_cast<int>(EnCentimes % 100); Cents != 0)
        Texte += QStringLiteral(", et ") + QStringLiteral("%1").arg(Cents, 2, 10, QChar(u'0')) + u' ' + Centimes;
    return Texte;
}
