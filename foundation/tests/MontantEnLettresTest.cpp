/*
 * Checks the spelling of numbers and amounts in French. A Python script supplies reference words
 * for a large set of integers, which are compared one by one with EntierEnLettres. Fixed tables
 * then cover whole amounts with currency and cents, and the numbers below one hundred. The integer
 * functions put a blank before their words, whereas an amount with a currency starts with a
 * capital.
 */
#include "foundation/text/MontantEnLettres.h"

#include "foundation/runtime/Exception.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Debian's num2words spells French numbers as they are taught: every
// integer up to a million and random ones up to 15 digits (fixed seed).
const char* const ScriptNum2words = R"(
import multiprocessing, random, sys
from num2words import num2words
def mots(n):
    return "%d\t%s\n" % (n, num2words(n, lang="fr"))
if __name__ == "__main__":
    random.seed(20241213)
    nombres = list(range(1, 1000001)) + [random.randrange(1, 10**random.randint(7, 15)) for _ in range(20000)]
    with multiprocessing.Pool() as p:
        sys.stdout.write("".join(p.map(mots, nombres, chunksize=10000)))
)";

TEST(MontantEnLettres, WordsAreThoseOfNum2words)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(ScriptNum2words)});
    // Up to five minutes, as the script spells over a million numbers before it ends.
    ASSERT_TRUE(python.waitForFinished(300000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lignes = python.readAllStandardOutput().split('\n');
    // Guards against cut output: 1,000,000 numbers in sequence and 20,000 random ones are
    // expected, plus the empty piece after the last newline.
    ASSERT_GT(lignes.size(), 1000000);
    int differences = 0;
    for (const QByteArray& ligne : lignes) {
        if (ligne.isEmpty())
            continue;
        const qsizetype tab = ligne.indexOf('\t');
        const qint64 nombre = ligne.left(tab).toLongLong();
        const QString attendu = QString::fromUtf8(ligne.mid(tab + 1));
        const QString obtenu = EntierEnLettres(nombre);
        // The reference has no leading blank, so one is added before comparing. Differences are
        // all counted but only the first ten are printed, to keep a broad failure readable.
        if (obtenu != u' ' + attendu && ++differences <= 10)
            ADD_FAILURE() << nombre << ": " << obtenu.toStdString() << " / " << attendu.toStdString();
    }
    EXPECT_EQ(differences, 0);
}

TEST(MontantEnLettres, AmountsWithCurrencyAndCents)
{
    const struct
    {
        double Montant;
        const char* Attendu;
    } cas[] = {
        {1234.5, "Mille deux cent trente-quatre Euros, et 50 Cents"},
        {1000, "Mille Euros"},
        {2000000, "Deux millions Euros"},
        {1001000, "Un million mille Euros"},
        {0.25, "Zéro Euros, et 25 Cents"},
        {0.05, "Zéro Euros, et 05 Cents"},
        {80, "Quatre-vingts Euros"},
        {200.01, "Deux cents Euros, et 01 Cents"},
        {71, "Soixante et onze Euros"},
        {0.995, "Un Euros"},
    };
    // Cents take two digits, so 0.05 gives "05 Cents", and are left out when zero. 0.995 is
    // rounded up to 1.00 and gives "Un Euros": the currency name is used as passed.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Attendu);
        EXPECT_EQ(MontantEnLettres(QStringLiteral("Euros"), QStringLiteral("Cents"), Currency::FromDouble(c.Montant)),
                  QString::fromUtf8(c.Attendu));
    }
    // Without a currency: the words of the whole part, leading blank kept.
    EXPECT_EQ(MontantEnLettres(QString(), QStringLiteral("Cents"), Currency::FromDouble(21.5)),
              QStringLiteral(" vingt et un"));
    // 10^15 is the first number with 16 digits and must be refused; the random numbers above stay
    // below it.
    EXPECT_THROW(EntierEnLettres(1'000'000'000'000'000LL), EInvalidArgument);
}

TEST(MontantEnLettres, NumbersUpToNinetyNine)
{
    // Zero gives no words at all. "et" joins 21 and 71 but not 81 or 91, and the final s of
    // "quatre-vingts" is lost as soon as a unit follows.
    const struct
    {
        int Nombre;
        const char* Attendu;
    } cas[] = {{0, ""},
               {1, " un"},
               {21, " vingt et un"},
               {22, " vingt-deux"},
               {71, " soixante et onze"},
               {79, " soixante-dix-neuf"},
               {80, " quatre-vingts"},
               {81, " quatre-vingt-un"},
               {91, " quatre-vingt-onze"}};
    for (const auto& c : cas)
        EXPECT_EQ(NombreEnLettres(c.Nombre), QString::fromUtf8(c.Attendu)) << c.Nombre;
}

} // namespace
