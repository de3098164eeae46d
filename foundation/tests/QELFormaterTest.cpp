/*
 * Fixes the French number, date and mask formats and the rounding rules through tables, each row
 * giving an input and the exact text or value expected. Messages attached to the checks name the
 * failing row, and loops go on after a mismatch so that one run shows them all, except in the
 * random test, which stops at the first. ArrondiDecimal is checked twice, by chosen values and by
 * 50000 drawn decimals compared with whole-number arithmetic. The tests share no state and can run
 * in any order.
 */
#include "foundation/text/QELFormater.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Lets a result be compared with a plain literal and printed as readable text when the check
// fails.
std::string T(const QString& s)
{
    return s.toStdString();
}

TEST(QELFormater, NombreInEachFormat)
{
    // Formats that hide zero decide after rounding: 0.004 becomes 0,00 and is hidden, and 0.4
    // without cents becomes 0 and is hidden, while atcMonnetaireSansCts prints that 0. Halves go
    // away from zero, so 2.5 gives 3 and -2.5 gives -3. The formats ending in Cpt put a negative
    // amount in parentheses instead of giving it a sign.
    const struct
    {
        // Several values have no exact binary form: 1.005 is stored slightly below its decimal
        // value and must still give 1,01, and 0.1 + 0.2 must give 0,3 without trailing noise.
        double Valeur;
        // In atcPourcentage a value of 1500 is replaced by N/S, while -1000.004 is still written
        // as a number. atcNumerique drops trailing zeros, does not group the digits and turns to
        // an exponent for 1e20.
        TQELTypeChamp Fmt;
        const char* Attendu;
    } cas[] = {
        {1234567.891, atcMonnetaire, "1 234 567,89"},
        {1234567.891, atcAlphaNum, "1 234 567,89"},
        {-1234567.891, atcMonnetaire, "-1 234 567,89"},
        {-1234567.891, atcMonnetaireCpt, "(1 234 567,89)"},
        {1234567.891, atcMonnetaireCpt, "1 234 567,89"},
        {-1234567.891, atcMonnetaireSansCtsCpt, "(1 234 568)"},
        {-5.5, atcMonnetaireSansZeroCpt, "(5,50)"},
        {1234567890123.45, atcMonnetaire, "1234567890123,45"},   // 16 characters: no blank
        {123456789012.345, atcMonnetaire, "123 456 789 012,35"}, // 15 characters
        {-123.45, atcMonnetaire, "-123,45"},
        {-123456.7, atcMonnetaire, "-123 456,70"},
        {0, atcMonnetaireSansZero, ""},
        {0.004, atcMonnetaireSansZero, ""},
        {0.4, atcMonnetaireSansZeroEtCts, ""},
        {-0.4, atcMonnetaireSansZeroEtCtsCpt, ""},
        {0.4, atcMonnetaireSansCts, "0"},
        {2.5, atcMonnetaireSansCts, "3"},
        {-2.5, atcMonnetaireSansCts, "-3"},
        {1234.5, atcMonnetaireSansCts, "1 235"},
        {-0.5, atcMonnetaireSansCtsCpt, "(1)"},
        {1.50, atcNumerique, "1,5"},
        {2, atcNumerique, "2"},
        {-0.125, atcNumerique, "-0,125"},
        {1234567.25, atcNumerique, "1234567,25"},
        {0.1 + 0.2, atcNumerique, "0,3"},
        {0, atcNumerique, "0"},
        {1500, atcPourcentage, "N/S"},
        {-1000.004, atcPourcentage, "-1 000,00"},
        {12.345, atcPourcentage, "12,35"},
        {0, atcPourcentage, ""},
        {0, atcMonnetaire, "0,00"},
        {0, atcMonnetaireCpt, "0,00"},
        {0, atc4Decimales, "0,0000"},
        {0, atc5Decimales, "0,00000"},
        {0, atcAlphaNum, "0"},
        {1.23456, atc4Decimales, "1,2346"},
        {1.23456, atc4DecimalesSansZeros, "1,2346"},
        {0.00004, atc4DecimalesSansZeros, ""},
        {1.0005, atc3DecimalesSansZeros, "1,001"},
        {1.000005, atc5Decimales, "1,00001"},
        {1.005, atcMonnetaire, "1,01"},
        {-1.005, atcMonnetaire, "-1,01"},
        {1e20, atcNumerique, "1E20"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(QELFormater::Nombre(c.Valeur, c.Fmt)), c.Attendu) << c.Valeur << " format " << c.Fmt;
}

TEST(QELFormater, ChaineReadsLocaleTextsAndRefusesOthers)
{
    // The text is first read as a number with a decimal comma, then formatted. Blanks around it
    // are ignored, an empty text counts as zero and "#DPZ" gives an empty result. For the date
    // formats the number is a count of days: 45356 is 5 March 2024 and 0 is no date.
    const struct
    {
        const char* Texte;
        TQELTypeChamp Fmt;
        const char* Attendu;
    } cas[] = {
        {"1234,5", atcMonnetaire, "1 234,50"}, {" 1234,5 ", atcMonnetaire, "1 234,50"},
        {"", atcMonnetaire, "0,00"},           {"", atcMonnetaireSansZero, ""},
        {"#DPZ", atcMonnetaire, ""},           {"45356", atcDate1, "05/03/24"},
        {"45356", atcDate2, "05/03/2024"},     {"0", atcDate2, ""},
        {"1,5E3", atcMonnetaire, "1 500,00"},  {"abc;@xx-xx", atcPersonnalise, "@ab-c "},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(QELFormater::Chaine(QString::fromUtf8(c.Texte), c.Fmt)), c.Attendu) << c.Texte;

    // A decimal point and a blank between digits are refused although the output itself uses
    // blanks, so a formatted amount cannot be fed back in. A day that does not exist and a count
    // of days out of range raise the same error.
    const struct
    {
        const char* Texte;
        TQELTypeChamp Fmt;
    } erreurs[] = {
        {"abc", atcAlphaNum},
        {"1.5", atcMonnetaire},
        {"1 234,5", atcMonnetaire},
        {"x", atcNumerique},
        {"x", atcDate1},
        {"99999999", atcDate2},
        {"31/02/2024;@jj/mm/aaaa", atcPersonnalise},
    };
    for (const auto& c : erreurs) {
        try {
            QELFormater::Chaine(QString::fromUtf8(c.Texte), c.Fmt);
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << c.Texte << " must raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(T(e.Message()), "Paramètre incorrect dans le formatage de chaine !") << c.Texte;
        }
    }
    EXPECT_THROW(QELFormater::Nombre(std::numeric_limits<double>::quiet_NaN(), atcMonnetaire), EConvertError);
}

TEST(QELFormater, CustomMasks)
{
    // The mask follows ";@", and the @ stays at the head of the result. Each x takes the next
    // character of the text, other signs such as "-" are copied, missing characters become blanks
    // and surplus ones are dropped: ABCDEF with XX-XX gives AB-CD. Without ";@" only the text
    // before the semicolon comes back.
    const struct
    {
        const char* Chn;
        // Date letters take the digits of the value one by one and start over when they run out:
        // for day 05, "j" gives 0, "jj" gives 05 and "jjj" gives 050. "dddd", "mmm" and "mmmm"
        // write names instead. Blank text and day 0 give an empty result, without even the @.
        const char* Attendu;
    } cas[] = {
        {"ABCDEF;@xx xx xx", "@AB CD EF"},
        {"ABCDEF;@XX-XX", "@AB-CD"},
        {"AB;@xxxx", "@AB  "},
        {"AB;@x\"x~x_x", "@A  B          "},
        {"  ;@xx", ""},
        {"ABC", "ABC"},
        {"ABC;xx", "ABC"},
        {"05/03/2024;@jj/mm/aaaa", "@05/03/2024"},
        {"5/3/2024;@jj/mm/aaaa", "@05/03/2024"},
        {"45356;@jj/mm/aa", "@05/03/24"},
        {"45356;@aaaammjj", "@20240305"},
        {"45356;@jjmmaaaaaaa", "@05032024202"}, // more than 4: cycles over 4
        {"45356;@a", "@2"},
        {"45356;@jjj", "@050"},
        {"45356;@dddd j mmmm aaaa", "@mardi 0 mars 2024"},
        {"45356;@dddd jj MMMM aaaa", "@mardi 05 mars 2024"},
        {"45356;@mmm aa", "@mars 24"},
        {"0;@jj/mm/aaaa", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(QELFormater::ChainePersonnalisee(QString::fromUtf8(c.Chn))), c.Attendu) << c.Chn;
    for (const char* faux : {"31/02/2024;@jj/mm/aaaa", "demain;@jj", "99999999;@jj"}) {
        try {
            QELFormater::ChainePersonnalisee(QString::fromUtf8(faux));
            ADD_FAILURE() << faux << " must raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(T(e.Message()), "Format de date incorrect !");
        }
    }
}

TEST(QELFormater, FormatQuestions)
{
    // A date mask needs the leading @ and lower-case letters. "dddd" is recognised, but the
    // shorter "ddd" is not.
    const struct
    {
        const char* Masque;
        bool Date;
    } masques[] = {
        {"@jj/mm/aa", true}, {"@xx", false},   {"@a", true}, {"@dddd", true}, {"@DDDD", false},
        {"@JJ", false},      {"jj/mm", false}, {"", false},  {"@m", true},    {"@ddd", false},
    };
    for (const auto& m : masques) {
        EXPECT_EQ(QELFormater::EstFormatDatePerso(QString::fromUtf8(m.Masque)), m.Date) << m.Masque;
        EXPECT_EQ(QELFormater::EstFormatDate(atcPersonnalise, QString::fromUtf8(m.Masque)), m.Date) << m.Masque;
        // The mask counts only for atcPersonnalise: with another format even a true date mask
        // changes nothing.
        EXPECT_FALSE(QELFormater::EstFormatDate(atcMonnetaire, QString::fromUtf8(m.Masque)));
    }
    EXPECT_TRUE(QELFormater::EstFormatDate(atcDate1, QString()));
    EXPECT_TRUE(QELFormater::EstFormatDate(atcDate2, QString()));

    // Indexed by the numeric value of TQELTypeChamp, from 0 to 17, and giving the format expected
    // once cents are dropped. A new or moved enumerator shifts the meaning of both this table and
    // the next one.
    const TQELTypeChamp sansCts[18] = {atcAlphaNum,
                                       atcNumerique,
                                       atcMonnetaireSansCts,
                                       atcPourcentage,
                                       atcMonnetaireSansZeroEtCts,
                                       atcMonnetaireSansZeroEtCts,
                                       atc4Decimales,
                                       atcMonnetaireSansCts,
                                       atcMonnetaireSansCtsCpt,
                                       atcMonnetaireSansZeroEtCtsCpt,
                                       atcMonnetaireSansZeroEtCtsCpt,
                                       atcMonnetaireSansCtsCpt,
                                       atcPersonnalise,
                                       atcDate1,
                                       atcDate2,
                                       atcMonnetaireSansZeroEtCts,
                                       atcMonnetaireSansZeroEtCts,
                                       atc5Decimales};
    // Same index as above: the text expected for zero, empty for the formats that hide it.
    const char* zeros[18] = {"0", "0", "0,00", "",  "",  "",  "0,0000", "0", "0,00",
                             "",  "",  "0",    "0", "0", "0", "",       "",  "0,00000"};
    for (int f = 0; f < 18; ++f) {
        EXPECT_EQ(QELFormater::EstFormatMonnetaireSansCts(static_cast<TQELTypeChamp>(f)), sansCts[f]) << f;
        EXPECT_EQ(T(QELFormater::Zero(static_cast<TQELTypeChamp>(f))), zeros[f]) << f;
    }
}

TEST(QELFormater, Dates)
{
    // The added 0.75 is six in the evening; no time may show in the results.
    const TDateTime d = EncodeDate(2024, 3, 5) + 0.75;
    EXPECT_EQ(T(QELFormater::Date(d, atcDate1)), "05/03/24");
    EXPECT_EQ(T(QELFormater::Date(d, atcDate2)), "05/03/2024");
    // A format that is not a date format gives this fixed text rather than an error.
    EXPECT_EQ(T(QELFormater::Date(d, atcMonnetaire)), "00/00/00");
    EXPECT_EQ(T(QELFormater::Date(0, atcDate2)), "");
    // Days are counted from 30 December 1899, so this date is a negative number. The form with a
    // format still writes it, whereas the form without one answers -5 with an empty text.
    EXPECT_EQ(T(QELFormater::Date(EncodeDate(1850, 1, 2), atcDate2)), "02/01/1850");
    EXPECT_EQ(T(QELFormater::Date(d)), "05/03/2024");
    EXPECT_EQ(T(QELFormater::Date(0)), "");
    EXPECT_EQ(T(QELFormater::Date(-5)), "");
    // A day far out of range gives an empty text and does not raise.
    EXPECT_EQ(T(QELFormater::Date(1e12)), "");
    // Year, month and day in this order make file names sort by date.
    EXPECT_EQ(T(QELFormater::DatePourFichier(d)), "20240305");
}

TEST(QELFormater, RoundingRules)
{
    const struct
    {
        double C;
        // Halves go away from zero. A value within a tiny distance of the half counts as one:
        // 2.49999999999 gives 3, but 2.4999 gives 2.
        qint64 Arrondi;
        // Takes the integer part and adds 1 when a fraction remains, for negative values too: -2.5
        // becomes -2 + 1 = -1. A fraction as small as that of 2.000000001 is ignored.
        qint64 Superieur;
        // An exact half goes toward zero, with a wider margin than in Arrondi: 2.50004 still gives
        // 2, while 2.5001 gives 3. It is not a plain cut, since 2.99996 gives 3.
        qint64 Defaut;
    } cas[] = {
        {0.5, 1, 1, 0},     {-0.5, -1, 1, 0}, // -0.5: integer part 0, + 1
        {2.5, 3, 3, 2},     {-2.5, -3, -1, -2},     {2.49999999999, 3, 3, 2}, {2.4999, 2, 3, 2},  {2.50004, 3, 3, 2},
        {2.5001, 3, 3, 3},  {-2.5001, -3, -1, -3},  {2.1, 2, 3, 2},           {-2.1, -2, -1, -2}, {2.0, 2, 2, 2},
        {-2.0, -2, -2, -2}, {2.000000001, 2, 2, 2}, {1.9999999999, 2, 2, 2},  {2.99996, 3, 3, 3}, {0.0, 0, 0, 0},
        {3.5, 4, 4, 3},     {4.5, 5, 5, 4},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELFormater::Arrondi(c.C), c.Arrondi) << c.C;
        EXPECT_EQ(QELFormater::ArrondiSuperieur(c.C), c.Superieur) << c.C;
        EXPECT_EQ(QELFormater::ArrondiDefaut(c.C), c.Defaut) << c.C;
    }
    // 1e19 is above the largest qint64, about 9.22e18, and NaN has no integer value. Both must
    // raise instead of returning a meaningless number.
    EXPECT_THROW(QELFormater::Arrondi(1e19), ERangeError);
    EXPECT_THROW(QELFormater::Arrondi(std::numeric_limits<double>::quiet_NaN()), ERangeError);
    EXPECT_THROW(QELFormater::ArrondiSuperieur(-1e19), ERangeError);

    const struct
    {
        double C;
        int Decimales;
        double Attendu;
    } decimaux[] = {
        {1.005, 2, 1.01},
        {-1.005, 2, -1.01},
        {2.675, 2, 2.68},
        {1.0049, 2, 1.0},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {12.0, 2, 12.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {1.23456, 4, 1.2346},
        {0.1 + 0.2, 1, 0.3},
        {8.325, 2, 8.33},
        {1234567.125, 2, 1234567.13},
    };
    // Compared without tolerance: the result has to be the very double that the compiler makes of
    // the expected decimal, 2.68 for instance.
    for (const auto& c : decimaux)
        EXPECT_EQ(QELFormater::ArrondiDecimal(c.C, c.Decimales), c.Attendu) << c.C << " " << c.Decimales;
    // Currency holds ten-thousandths, so 1.01 is 10100 and -1234.57 is -12345700.
    EXPECT_EQ(QELFormater::ArrondiMonnetaire(1.005), Currency::FromRaw(10100));
    EXPECT_EQ(QELFormater::ArrondiMonnetaire(-1234.5678), Currency::FromRaw(-12345700));
}

// The double nearest to -/+ Mantisse x 10^-Echelle.
double Decimal(bool Negatif, quint64 Mantisse, int Echelle)
{
    char texte[64];
    // Builds the text "1005e-3" for 1005 and 3 and lets from_chars parse it, which gives the
    // nearest double in one rounding. Dividing by a power of ten could round twice. A quint64 has
    // at most 20 digits, so the first 40 places are enough and the exponent still fits behind.
    char* fin = std::to_chars(texte, texte + 40, Mantisse).ptr;
    *fin++ = 'e';
    fin = std::to_chars(fin, texte + sizeof texte, -Echelle).ptr;
    double v = 0;
    std::from_chars(texte, fin, v);
    return Negatif ? -v : v;
}

// ArrondiDecimal against exact rounding of the decimal text. Values are drawn
// as integer mantissa x 10^-scale, so their decimal value is known exactly;
// the digits past the kept places are at most six, which keeps every value
// that is not a true half at least 1e-6 of a unit away from it, far outside
// the 1e-8 window in which the rule takes a near-half for a half. The
// magnitude stays below 1e7 units so the binary error stays far inside it.
TEST(QELFormater, ArrondiDecimalMatchesExactDecimalRounding)
{
    // The fixed seed draws the same values in each run, so a failure can be repeated.
    std::mt19937_64 alea(1107);
    for (int i = 0; i < 50000; ++i) {
        const int decimales = static_cast<int>(alea() % 5);
        const int enTrop = 1 + static_cast<int>(alea() % 6);
        const int echelle = decimales + enTrop;
        // Becomes 10 to the power enTrop, the number of mantissa steps in one unit of the last
        // kept place. It is at most 1000000, so the limit below stays within 10^13 and fits easily
        // in 64 bits.
        qint64 puissance = 1;
        for (int k = 0; k < enTrop; ++k)
            puissance *= 10;
        // Below 1e7 units of the last kept place.
        const quint64 limite = static_cast<quint64>(10000000) * static_cast<quint64>(puissance);
        // When a half is wanted, the digits to be dropped are replaced by half a unit: with
        // puissance 100, a draw of 12345 becomes 12300 + 50 = 12350.
        quint64 mantisse = alea() % limite;
        // One draw in four is an exact half.
        if (alea() % 4 == 0)
            mantisse = mantisse / static_cast<quint64>(puissance) * static_cast<quint64>(puissance)
                + static_cast<quint64>(puissance / 2);
        const bool negatif = alea() % 2 == 0;

        const double valeur = Decimal(negatif, mantisse, echelle);

        // The expected value is found with integers only. For 1005 with one digit too many, 100 is
        // kept and 5 remains; 5 * 2 >= 10 raises it to 101, which is 1.01 with two decimals. The
        // sign is added afterwards, so negative halves also go away from zero.
        quint64 garde = mantisse / static_cast<quint64>(puissance);
        if ((mantisse % static_cast<quint64>(puissance)) * 2 >= static_cast<quint64>(puissance))
            ++garde;
        const double attendu = Decimal(negatif, garde, decimales);

        const double obtenu = QELFormater::ArrondiDecimal(valeur, decimales);
        // The tolerance is relative and covers only the last bits of a double. When the expected
        // value is 0 it is 0 as well, so the result must then be exactly zero.
        EXPECT_NEAR(obtenu, attendu, std::fabs(attendu) * 1e-15)
            << (negatif ? "-" : "") << mantisse << "e-" << echelle << " to " << decimales;
        // One mistake in the rule could fail thousands of draws, so the first failure ends the
        // loop.
        if (HasFailure())
            break;
    }
}

TEST(QELFormater, DurationInYearsAndMonths)
{
    // The fraction of a year is multiplied by 12 and rounded: 0.04 gives 0.48 and so 0 months,
    // 0.0417 gives 0.5004 and so 1. Twelve months are not carried over: 2.99 gives 11.88, hence 2
    // years and 12 months. From 100 years on the result stays at 99 years and 12 months.
    const struct
    {
        double Duree;
        int Annee;
        int Mois;
    } cas[] = {
        {2.99, 2, 12}, {150.2, 99, 12}, {100, 99, 12},   {2.5, 2, 6},
        {0.04, 0, 0},  {0.0417, 0, 1},  {99.99, 99, 12}, {1.0, 1, 0},
    };
    for (const auto& c : cas) {
        // 0 is a valid result for both, so they start at -1 to reveal an output that was never
        // written.
        int a = -1, m = -1;
        QELFormater::ConvertirDureeEnAnneeMois(c.Duree, a, m);
        EXPECT_EQ(a, c.Annee) << c.Duree;
        EXPECT_EQ(m, c.Mois) << c.Duree;
    }
}

} // namespace
