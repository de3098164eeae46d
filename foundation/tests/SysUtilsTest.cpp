/*
 * Checks number, currency, date and text conversions against expected French-style texts and exact
 * values. Most tests walk a table whose rows pair an input with its expected result, and stream
 * the input so that a failing row can be recognised. Functions that report failure by a bool are
 * given a marker value first, to prove that refused input leaves the output alone, while their
 * raising counterparts must throw EConvertError. Two round trips and a comparison with QDate add
 * pseudo-random values from fixed seeds. The tests share helpers and row types but no mutable
 * state, so they can run in any order.
 */
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <QDate>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The expected texts are narrow literals in UTF-8. Converting the QString side lets EXPECT_EQ
// compare content byte for byte, accents and euro sign included, and print both sides readably on
// failure.
std::string T(const QString& s)
{
    return s.toStdString();
}

// ---- Format -----------------------------------------------------------------

struct CasFormat
{
    // Decoded with QString::fromUtf8 before the call, so a mask may hold accented characters.
    const char* Masque;
    // Filled from a braced list, so the C++ type of each literal decides the kind of argument: 5
    // is an integer, 5.0 a floating value and "5" a text.
    TVarRecs Args;
    const char* Attendu;
};

// Integer precision pads with zeros and does not count the sign, so -5 under %.4d gives -0005,
// while width pads with blanks around the finished text.
TEST(SysUtilsFormat, FormatsEachTypeWithWidthAndPrecision)
{
    // An invented address that is only printed and must never be dereferenced. The expected text
    // has sixteen digits, so it assumes 64-bit pointers.
    const void* pointeur = reinterpret_cast<const void*>(quintptr(0xABCDEF));
    // For %u and %x the size of the argument matters: int -1 wraps to 4294967295, qint64 -1 to
    // 18446744073709551615. Floating rows round halves away from zero on the decimal text, hence
    // 2.5 gives 3 and 1.005 gives 1,01. A negative value that rounds to zero loses its sign, as
    // -0.001 does. Currency::FromRaw(123456) is 12.3456 and prints as 12,35.
    const CasFormat cas[] = {
        {"x=%d", {12}, "x=12"},
        {"x=%3d|%-3d|", {12, 12}, "x= 12|12 |"},
        {"%.5d", {12}, "00012"},
        {"%.4d", {-5}, "-0005"},
        {"%6.3d", {-5}, "  -005"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qint64(-1)}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%.5x", {12}, "0000C"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%X", {qint64(-2)}, "FFFFFFFFFFFFFFFE"},
        {"%s|%5s|%-5s|%.2s", {"abc", "ab", "ab", "abcdef"}, "abc|   ab|ab   |ab"},
        {"%s", {QChar(u'é')}, "é"},
        {"x=%f", {12.0}, "x=12,00"},
        {"x=%.3f", {12.0}, "x=12,000"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.2f", {1.005}, "1,01"},
        {"%.2f", {-0.001}, "0,00"},
        {"%8.2f|%-8.2f|", {-3.14159, 3.14159}, "   -3,14|3,14    |"},
        {"%.2f", {Currency::FromRaw(123456)}, "12,35"},
        {"%n", {1234567.891}, "1 234 567,89"},
        {"%.0n", {-1234567.5}, "-1 234 568"},
        {"%m", {1234.5}, "1 234,50 €"},
        {"%m", {-1234.5}, "-1 234,50 €"},
        {"%.0m", {Currency::FromInt(7)}, "7 €"},
        {"%e", {12345.678}, "1,23456780000000E+004"},
        {"x=%1.1e", {12.0}, "x=1,2E+001"},
        {"%.3e", {-0.000123456}, "-1,23E-004"},
        {"%g", {123.456}, "123,456"},
        {"%g", {0.000001}, "1E-6"},
        {"%.15g", {2.0}, "2"},
        {"%.3g", {123456789.123}, "1,23E8"},
        {"%g", {1e20}, "1E20"},
        {"%p", {pointeur}, "0000000000ABCDEF"},
        {"100%%", {}, "100%"},
        {"%s", {QVariant(QStringLiteral("var"))}, "var"},
        {"%d", {QVariant(42)}, "42"},
        {"%.1f", {QVariant(2.25)}, "2,3"},
        {"%s", {QVariant()}, ""},
        {"%s", {QVariant(1.5)}, "1,5"},
        {"%f", {std::numeric_limits<double>::infinity()}, "INF"},
        {"%5f", {std::numeric_limits<double>::quiet_NaN()}, "  NAN"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(Format(QString::fromUtf8(c.Masque), c.Args)), c.Attendu) << c.Masque;
}

// An explicit index also moves the position from which later specifiers continue. In "%1:s %s %0:s
// %s" with a, b, c, index 1 takes b, the next specifier takes c, index 0 goes back to a, and the
// last one takes b.
TEST(SysUtilsFormat, IndexSpecifiersMoveTheArgumentCursor)
{
    // Each star consumes an argument of its own, before the value. With 4, 7, 3, 8 the mask
    // "%*d|%-*d|" prints 7 in width 4, then 8 left-aligned in width 3.
    const CasFormat cas[] = {
        {"%2:s %1:s %0:s", {"1st", "2nd", "3rd"}, "3rd 2nd 1st"},
        {"x=%1:d%0:d", {12, 13}, "x=1312"},
        {"%1:s %s %0:s %s", {"a", "b", "c"}, "b c a b"},
        {"%0:s%0:s%s", {"a", "b"}, "aab"},
        {"%1:5d|%0:-4d|", {1, 2}, "    2|1   |"},
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"x=%.*f", {5, 12.0}, "x=12,00000"},
        {"%*.*f", {8, 1, 3.14159}, "     3,1"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(Format(QString::fromUtf8(c.Masque), c.Args)), c.Attendu) << c.Masque;
}

// Two failures are told apart by their message: a specifier that is malformed or does not suit its
// argument, and a specifier with no argument left. Both messages quote the whole mask, not just
// the specifier at fault.
TEST(SysUtilsFormat, BadMasksAndArgumentsRaiseConvertErrorsInFrench)
{
    struct CasErreur
    {
        const char* Masque;
        TVarRecs Args;
        const char* Message;
    };
    // No conversion is made between argument kinds: %d refuses 1.5, "5" and true, and %f refuses
    // the integer 5. A star needs an integer too, and an excessive width such as 99999999 is
    // refused instead of producing a huge text.
    const CasErreur cas[] = {
        {"%d", {1.5}, "Format '%d' incorrect ou incompatible avec l'argument"},
        {"%f", {5}, "Format '%f' incorrect ou incompatible avec l'argument"},
        {"%s", {5}, "Format '%s' incorrect ou incompatible avec l'argument"},
        {"%d", {"5"}, "Format '%d' incorrect ou incompatible avec l'argument"},
        {"%d", {true}, "Format '%d' incorrect ou incompatible avec l'argument"},
        {"%p", {5}, "Format '%p' incorrect ou incompatible avec l'argument"},
        {"%*d", {"x", 5}, "Format '%*d' incorrect ou incompatible avec l'argument"},
        {"abc %", {5}, "Format 'abc %' incorrect ou incompatible avec l'argument"},
        {"%k", {5}, "Format '%k' incorrect ou incompatible avec l'argument"},
        {"%5", {5}, "Format '%5' incorrect ou incompatible avec l'argument"},
        {"%99999999d", {5}, "Format '%99999999d' incorrect ou incompatible avec l'argument"},
        {"%d %d", {5}, "Aucun argument pour le format '%d %d'"},
        {"%3:d", {1, 2}, "Aucun argument pour le format '%3:d'"},
        {"%s", {}, "Aucun argument pour le format '%s'"},
    };
    for (const auto& c : cas) {
        try {
            Format(QString::fromUtf8(c.Masque), c.Args);
            // Reached only when Format returns normally. ADD_FAILURE is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << c.Masque << " must raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(T(e.Message()), c.Message);
        }
    }
}

// ---- FloatToStr / FloatToStrF -----------------------------------------------

struct CasFlottant
{
    // Row type shared by the FloatToStr table and the table of rounded halves further down.
    double Valeur;
    const char* Attendu;
};

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
// prints as 0,3.
TEST(SysUtilsFloatToStr, UsesFifteenDigitsAndDelphiExponentRules)
{
    // The switch to an exponent is tested on both sides. 123456789012345 has fifteen integer
    // digits and stays plain, while 1e15 does not; 0.0001 stays plain, while 1e-5 does not. The
    // choice follows the rounded value: 999999999999999.9 needs sixteen digits, rounds up to 1E15
    // and is written that way. Negative zero prints without its sign.
    const CasFlottant cas[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {-1.5, "-1,5"},
        {100.0, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {999999999999999.9, "1E15"},
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {1e-5, "1E-5"},
        {-1.5e-7, "-1,5E-7"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {5e-324, "4,94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FloatToStr(c.Valeur)), c.Attendu) << c.Valeur;
}

TEST(SysUtilsFloatToStr, FloatToStrFFormats)
{
    struct Cas
    {
        double Valeur;
        TFloatFormat Fmt;
        // Significant digits kept before the layout is applied. For 123.456 in ffFixed with 4
        // digits and 2 decimals, the value first becomes 123.5 and is then padded to 123,50.
        int Precision;
        // Its meaning depends on the format: number of decimals for ffFixed, ffNumber and
        // ffCurrency, minimum number of exponent digits for ffExponent and ffGeneral. With
        // precision 3, ffGeneral writes 1,23E3 for 0 and 1,23E03 for 2.
        int Chiffres;
        const char* Attendu;
    };
    using F = TFloatFormat;
    // A value whose integer part does not fit the precision falls back to an exponent, as 1e20
    // does in ffFixed with 15 digits and 1234.5678 in ffGeneral with 3. Asking for 40 digits still
    // gives 1234,5678, with no binary noise behind it.
    const Cas cas[] = {
        {1234.5678, F::ffFixed, 15, 2, "1234,57"},
        {1234.5678, F::ffNumber, 15, 2, "1 234,57"},
        {1234567.5, F::ffNumber, 15, 0, "1 234 568"},
        {-1234.5678, F::ffNumber, 15, 1, "-1 234,6"},
        {999.5, F::ffNumber, 15, 0, "1 000"},
        {0.5, F::ffFixed, 15, 0, "1"},
        {0.45, F::ffFixed, 15, 1, "0,5"},
        {-0.045, F::ffFixed, 15, 2, "-0,05"},
        {1.005, F::ffFixed, 15, 2, "1,01"},
        {2.675, F::ffFixed, 15, 2, "2,68"},
        {1.0049, F::ffFixed, 15, 2, "1,00"},
        {0.004, F::ffFixed, 15, 2, "0,00"},
        {123.456, F::ffFixed, 4, 2, "123,50"},    // precision limits the digits
        {1234.5678, F::ffGeneral, 1, 0, "1,2E3"}, // at least two digits
        {1e20, F::ffFixed, 15, 2, "1E20"},
        {1234.5, F::ffCurrency, 15, 2, "1 234,50 €"},
        {-0.5, F::ffCurrency, 15, 0, "-1 €"},
        {1234.5678, F::ffExponent, 4, 2, "1,235E+03"},
        {-1234.5678, F::ffExponent, 15, 0, "-1,23456780000000E+3"},
        {0.0, F::ffExponent, 3, 3, "0,00E+000"},
        {0.000123, F::ffExponent, 2, 4, "1,2E-0004"},
        {1234.5678, F::ffGeneral, 6, 0, "1234,57"},
        {1234.5678, F::ffGeneral, 3, 0, "1,23E3"},
        {1234.5678, F::ffGeneral, 3, 2, "1,23E03"},
        {0.00001234, F::ffGeneral, 15, 0, "1,234E-5"},
        {1234.5678, F::ffGeneral, 40, 0, "1234,5678"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FloatToStrF(c.Valeur, c.Fmt, c.Precision, c.Chiffres)), c.Attendu) << c.Valeur;
}

// 1.115 and 1.005 have no exact binary form, so rounding the stored value could go either way.
// Rounding the 15-digit decimal text makes the result predictable: 1.115 gives 1,12. The row
// 1.0049999 shows that text just below the half still goes down, and 99.995 that the carry reaches
// the integer part.
TEST(SysUtilsFloatToStr, RoundsHalvesAwayFromZeroOnTheDecimalText)
{
    // Halves in the decimal text, whatever their binary value.
    const CasFlottant cas[] = {
        {0.125, "0,13"},    {0.375, "0,38"},
        {-0.125, "-0,13"},  {2.345, "2,35"},
        {2.355, "2,36"},    {1.115, "1,12"},
        {-1.115, "-1,12"},  {10.005, "10,01"},
        {0.995, "1,00"},    {-0.995, "-1,00"},
        {99.995, "100,00"}, {1.0049999, "1,00"},
        {8.325, "8,33"},    {1234567.125, "1234567,13"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FloatToStrF(c.Valeur, TFloatFormat::ffFixed, 15, 2)), c.Attendu) << c.Valeur;
}

TEST(SysUtilsFloatToStr, CurrencyTextsUseTheExactDigits)
{
    struct Cas
    {
        // Amount in ten-thousandths, the unit Currency stores: 15000 is 1.5.
        qint64 Brut;
        const char* General;
        const char* Monnaie;
    };
    // The largest amount has nineteen significant digits, more than a double can carry, so a
    // passage through double would change its last digits. The smallest one has no positive
    // counterpart in qint64, so negating it before writing the digits would overflow.
    const Cas cas[] = {
        {0, "0", "0,00 €"},
        {15000, "1,5", "1,50 €"},
        {-12345678, "-1234,5678", "-1 234,57 €"},
        {50, "0,005", "0,01 €"},
        {std::numeric_limits<qint64>::max(), "922337203685477,5807", "922 337 203 685 477,58 €"},
        {std::numeric_limits<qint64>::min(), "-922337203685477,5808", "-922 337 203 685 477,58 €"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(T(CurrToStr(Currency::FromRaw(c.Brut))), c.General) << c.Brut;
        // Rounds to two decimals with halves away from zero: raw 50 is 0.005 and becomes 0,01 €.
        EXPECT_EQ(T(CurrToStrF(Currency::FromRaw(c.Brut), TFloatFormat::ffCurrency, 2)), c.Monnaie) << c.Brut;
    }
}

// The double is scaled to ten-thousandths and its binary value is rounded, unlike the formatting
// functions, which round the decimal text.
TEST(SysUtilsFloatToStr, CurrencyFromDoubleRoundsHalvesToEven)
{
    const struct
    {
        double Valeur;
        qint64 Brut;
    } cas[] = {
        {1.5, 15000},
        {0.00005, 0},  // 0.5 ten-thousandth: to even
        {0.00015, 1},  // binary value a hair under the half
        {-2.5e-4, -2}, // 2.5 ten-thousandths: to even
        {92233720368.5477, 922337203685477},
    };
    // Compares the stored integer, so no formatting or second rounding can hide a difference of
    // one ten-thousandth.
    for (const auto& c : cas)
        EXPECT_EQ(Currency::FromDouble(c.Valeur).Valeur, c.Brut) << c.Valeur;
    // 1e15 would need a raw value of 1e19, above the qint64 limit of about 9.22e18.
    EXPECT_THROW(Currency::FromDouble(1e15), EConvertError);
    // NaN has no raw integer to stand for it, so it must raise instead of turning into an
    // arbitrary amount.
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

// Exact products, quotients and roundings. Amounts are written as raw
// ten-thousandths so that no double slips into the oracle.
TEST(SysUtilsCurrency, ProductsQuotientsAndRoundingsAreExact)
{
    enum class Op
    {
        Fois,
        Divise,
        Arrondi
    };
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    // A product is A * B / 10000 and a quotient A * 10000 / B, both rounded half to even: 25000 *
    // 1013333 / 10000 is 2533332.5 and gives 2533332. Arrondi rounds halves away from zero
    // instead, so 3 * 5000 gives 2 but raw 25000 to the unit gives 30000. The row past 64 bits
    // reaches 9e22 before the division brings it back to 9e18, which fits.
    const struct
    {
        const char* Nom;
        Op Operation;
        qint64 A;
        // Negative decimals round to the left of the separator: -2 takes 1250 to 1300, that is raw
        // 12500000 to 13000000.
        qint64 B; // the second operand, or the decimals of Arrondi
        qint64 Attendu;
    } cas[] = {
        {"rate times base, half to even (down)", Op::Fois, 25000, 1013333, 2533332},
        {"three quarters, half to even (down)", Op::Fois, 12345678, 7500, 9259258},
        {"negative operand", Op::Fois, -25000, 1013333, -2533332},
        {"two negatives", Op::Fois, -12345678, -7500, 9259258},
        {"half of one ten-thousandth to even zero", Op::Fois, 1, 5000, 0},
        {"half of three ten-thousandths up to even", Op::Fois, 3, 5000, 2},
        {"negative half up to even", Op::Fois, -3, 5000, -2},
        {"below a half", Op::Fois, 3, 4999, 1},
        {"intermediate past 64 bits", Op::Fois, 1'000'000'000'000'000, 90'000'000, 9'000'000'000'000'000'000},
        {"largest amount times one", Op::Fois, Max, 10000, Max},
        {"one third", Op::Divise, 10000, 30000, 3333},
        {"two thirds", Op::Divise, 20000, 30000, 6667},
        {"negative dividend", Op::Divise, -20000, 30000, -6667},
        {"negative divisor, half to even", Op::Divise, 3, -20000, -2},
        {"half to even zero", Op::Divise, 1, 20000, 0},
        {"back from the product", Op::Divise, 2533332, 25000, 1013333},
        {"largest amount by one", Op::Divise, Max, 10000, Max},
        {"to the cent: a half cent up", Op::Arrondi, 50, 2, 100},
        {"to the cent: a negative half cent away from zero", Op::Arrondi, -50, 2, -100},
        {"to the cent: just below the half", Op::Arrondi, 49, 2, 0},
        {"to the unit: 2.5 up", Op::Arrondi, 25000, 0, 30000},
        {"to the unit: -2.5 down", Op::Arrondi, -25000, 0, -30000},
        {"to the unit: 3.5 away from zero, not to even", Op::Arrondi, 35000, 0, 40000},
        {"to the unit: 2.4999 down", Op::Arrondi, 24999, 0, 20000},
        {"four decimals: unchanged", Op::Arrondi, 12345678, 4, 12345678},
        {"to the hundred", Op::Arrondi, 12500000, -2, 13000000},
        {"smallest amount to the cent", Op::Arrondi, Min, 2, Min + 8},
    };
    for (const auto& c : cas) {
        // Adds the row's name to a failure message, since the raw integers alone would not tell
        // which rule broke.
        SCOPED_TRACE(c.Nom);
        const Currency a = Currency::FromRaw(c.A);
        const Currency b = Currency::FromRaw(c.B);
        // For Arrondi the B column is a plain count of decimals, from -2 to 4 in this table, and
        // is passed as it stands, not as an amount.
        const Currency r = c.Operation == Op::Fois ? a * b
            : c.Operation == Op::Divise            ? a / b
                                                   : a.Arrondi(static_cast<int>(c.B));
        EXPECT_EQ(r.Valeur, c.Attendu);
    }
}

// A result outside qint64 must raise instead of wrapping around. The rows sit at or near the
// limits, where the operands are valid and only the result is not.
TEST(SysUtilsCurrency, OverflowsAndZeroDivisorsRaiseConvertErrors)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    const auto m = [](qint64 Brut) { return Currency::FromRaw(Brut); };
    // 1e15 * 1e8 / 10000 is 1e19, just above the limit; the table of exact products has a
    // neighbour at 9e18 that still fits.
    EXPECT_THROW(m(1'000'000'000'000'000) * m(100'000'000), EConvertError);
    // Multiplying by -1 asks for one more than Max, because the negative range is one longer than
    // the positive one. The division by -10000 below meets the same limit.
    EXPECT_THROW(m(Min) * m(-10000), EConvertError);
    // Raw 1 is 0.0001, so this division multiplies the largest amount by ten thousand.
    EXPECT_THROW(m(Max) / m(1), EConvertError);
    EXPECT_THROW(m(Min) / m(-10000), EConvertError);
    EXPECT_THROW(m(1000000) / m(0), EConvertError);
    EXPECT_THROW(m(0) / m(0), EConvertError);
    // Rounding can overflow as well: 922337203685477.5807 goes up to 922337203685478, whose raw
    // value exceeds Max.
    EXPECT_THROW(m(Max).Arrondi(0), EConvertError);
    try {
        m(10000) / m(0);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        // Overflow and division by zero raise the same class, so the message has to tell them
        // apart. Only the word is checked, not the full sentence.
        EXPECT_TRUE(e.Message().contains(u"zéro")) << e.Message().toStdString();
    }
}

// ---- FormatFloat ------------------------------------------------------------

struct CasMasque
{
    // Up to three sections separated by semicolons, for positive, negative and zero values.
    const char* Masque;
    double Valeur;
    const char* Attendu;
};

// A 0 always yields a digit, while # yields one only where the value has it: 1.0 gives 1,0 with
// "0.0#" but 1 with "#.##", and zero with "#" gives an empty text.
TEST(SysUtilsFormatFloat, PlaceholdersGroupingAndLiterals)
{
    // A blank inside the digits is a literal, not grouping, so "# ##0.00" keeps it in front of
    // 12,50. The number of integer placeholders sets the mantissa: "00.0E+0" writes 12345 as
    // 12,3E+3. E+ writes the exponent's sign in both directions, E- only when it is negative. An
    // empty mask, or a value as large as 1e19 under a mask without exponent, falls back to the
    // general form.
    const CasMasque cas[] = {
        {"0.00", 1234.567, "1234,57"},
        {"#,##0.00", 1234567.891, "1 234 567,89"},
        {"#,##0.00", -1234567.891, "-1 234 567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 999.999, "1 000,00"},
        {"#,##0", 1234567, "1 234 567"},
        {"# ##0.00", 1234.5, "1 234,50"},
        {"# ##0.00", 12.5, " 12,50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 1.005, "1,01"},
        {"0.00", -0.001, "0,00"},
        {"#.##", 1.0, "1"},
        {"#.##", 1.5, "1,5"},
        {"0.0#", 1.0, "1,0"},
        {"0.0#", 1.257, "1,26"},
        {"#", 0.0, ""},
        {"00000", 42, "00042"},
        {"00-00", 1234, "12-34"},
        {".00", 12.5, "12,50"},
        {".00", 0.5, ",50"},
        {"0", 123456789012.0, "123456789012"},
        {"0.00", 1e19, "1E19"},
        {"\"Total : \"0.00 \"€\"", 5, "Total : 5,00 €"},
        {"'#'0", 7, "#7"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E-00", 12345, "1,23E04"},
        {"0.00e-0", 0.00012345, "1,23e-4"},
        {"0.###E+000", 12345, "1,235E+004"},
        {"00.0E+0", 12345, "12,3E+3"},
        {"0.00E+00", 0, "0,00E+00"},
        // The exponent rows of Delphi's documented sample table.
        {"0.000E+00", 1234, "1,234E+03"},
        {"0.000E+00", -1234, "-1,234E+03"},
        {"0.000E+00", 0.5, "5,000E-01"},
        {"#.###E-0", 1234, "1,234E3"},
        {"#.###E-0", -1234, "-1,234E3"},
        {"#.###E-0", 0.5, "5E-1"},
        {"#.###E-0", 0, "0E0"},
        {"0.00E+00", 1e25, "1,00E+25"},
        {"", 1.5, "1,5"},
        {"0.00", std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FormatFloat(QString::fromUtf8(c.Masque), c.Valeur)), c.Attendu) << c.Masque << " " << c.Valeur;
}

// The section is chosen from the value before rounding: -0.001 uses the negative section and
// prints (0,00), although its digits round to zero.
TEST(SysUtilsFormatFloat, SectionsForNegativeAndZero)
{
    // A negative section of its own gets no automatic minus, so -3 with "moins" as second section
    // prints just that word. An empty negative or zero section falls back to the first one, and
    // then the minus returns, as in -2,00. An empty first section gives the general form.
    // Semicolons inside quotes do not separate sections.
    const CasMasque cas[] = {
        {"#,##0.00;(#,##0.00)", 1234.5, "1 234,50"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1 234,50)"},
        {"#,##0.00;(#,##0.00)", 0, "0,00"},
        {"#,##0.00;(#,##0.00);\"néant\"", 0, "néant"},
        {"#,##0.00;(#,##0.00);\"néant\"", -0.001, "(0,00)"},
        {"0.00;;\"zéro\"", -2, "-2,00"},
        {"0.00;-0.00;", 0, "0,00"},
        {"0.00;\"moins\"", -3, "moins"},
        {"\"abc\"", 5, "abc"},
        {"'a;b'0;'c;d'0", -4, "c;d4"},
        {";0.00", 1.5, "1,5"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FormatFloat(QString::fromUtf8(c.Masque), c.Valeur)), c.Attendu) << c.Masque << " " << c.Valeur;
}

// ---- Parsing ----------------------------------------------------------------

TEST(SysUtilsParse, TryStrToFloatFollowsTheDecimalComma)
{
    // Blanks around the number are skipped, but a tab is refused, and so are grouping blanks. A
    // digit is needed on at least one side of the comma: ",5" and "3," pass, "," alone does not.
    // Too small a value becomes 0 and succeeds, too large a value fails. INF and NAN, which
    // FloatToStr can write, are not read back.
    const struct
    {
        const char* Texte;
        bool Ok;
        double Valeur;
    } cas[] = {
        {"1,5", true, 1.5},      {"  -1,5  ", true, -1.5},
        {"+2", true, 2},         {",5", true, 0.5},
        {"3,", true, 3},         {"1,5E3", true, 1500},
        {"1,5e-2", true, 0.015}, {"2E+2", true, 200},
        {"0,1", true, 0.1},      {"123456789012345678901234567890", true, 1.2345678901234568e29},
        {"1e-400", true, 0},     {"1e400", false, 0},
        {"1.5", false, 0},       {"1 234,5", false, 0},
        {"1,5,2", false, 0},     {"", false, 0},
        {"   ", false, 0},       {"-", false, 0},
        {",", false, 0},         {"E5", false, 0},
        {"1E", false, 0},        {"1E+", false, 0},
        {"abc", false, 0},       {"1,5x", false, 0},
        {"INF", false, 0},       {"NAN", false, 0},
        {"\t1", false, 0},
    };
    for (const auto& c : cas) {
        // A value that appears in no row, so a write on failure cannot go unnoticed.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.Texte), v), c.Ok) << c.Texte;
        if (c.Ok)
            EXPECT_EQ(v, c.Valeur) << c.Texte;
        else
            EXPECT_EQ(v, -99) << c.Texte << ": value must be left alone on failure";
    }
    EXPECT_EQ(StrToFloat(QStringLiteral("2,25")), 2.25);
    try {
        StrToFloat(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(T(e.Message()), "'x' n'est pas une valeur à virgule flottante correcte");
    }
    // The separator given in the settings replaces the comma instead of being added to it: "1.25"
    // now passes and "1,25" is refused.
    TFormatSettings point;
    point.DecimalSeparator = u'.';
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1.25"), v, point));
    EXPECT_EQ(v, 1.25);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,25"), v, point));
}

TEST(SysUtilsParse, FloatTextRoundTripsThroughFloatToStr)
{
    // The fixed seed makes a failing value reproducible from one run to the next.
    std::mt19937_64 alea(20240229);
    std::uniform_real_distribution<double> mantisse(-1.0, 1.0);
    std::uniform_int_distribution<int> exposant(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        // Spreads the values over some sixty powers of ten, with both signs, so that plain and
        // exponent forms are both exercised.
        const double x = mantisse(alea) * std::pow(10.0, exposant(alea));
        const QString texte = FloatToStr(x);
        double relu = 0;
        // Stops the test at the first unreadable text, since relu would mean nothing in the checks
        // that follow.
        ASSERT_TRUE(TryStrToFloat(texte, relu)) << T(texte);
        // 15 significant digits survive the trip.
        EXPECT_NEAR(relu, x, std::fabs(x) * 1e-14) << T(texte);
        // A double keeps any decimal of fifteen significant digits, so after the first loss the
        // text must no longer change.
        EXPECT_EQ(FloatToStr(relu), texte);
    }
}

// Digits go to ten-thousandths without passing through a double. "0,00015" is therefore exactly
// 1.5 units and rounds to the even 2, where FromDouble(0.00015) gives 1.
TEST(SysUtilsParse, TryStrToCurrIsExactToTheTenThousandth)
{
    // Both ends of the range must be readable, and one ten-thousandth more must fail. "0E99" is
    // accepted because zero stays zero whatever the exponent, while "1E99" is out of range.
    const struct
    {
        const char* Texte;
        bool Ok;
        qint64 Brut;
    } cas[] = {
        {"1,5", true, 15000},
        {" -0,0001 ", true, -1},
        {"0,00005", true, 0}, // half: to even
        {"0,00015", true, 2}, // half: to even
        {"0,000051", true, 1},
        {"1,23456", true, 12346},
        {"922337203685477,5807", true, std::numeric_limits<qint64>::max()},
        {"-922337203685477,5808", true, std::numeric_limits<qint64>::min()},
        {"922337203685477,5808", false, 0},
        {"1E3", true, 10000000},
        {"0E99", true, 0},
        {"1E99", false, 0},
        {"1 000", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cas) {
        Currency v = Currency::FromRaw(-99);
        EXPECT_EQ(TryStrToCurr(QString::fromUtf8(c.Texte), v), c.Ok) << c.Texte;
        // Checks both outcomes at once: the exact raw amount on success, the untouched marker -99
        // on failure.
        EXPECT_EQ(v.Valeur, c.Ok ? c.Brut : -99) << c.Texte;
    }
    EXPECT_EQ(StrToCurr(QStringLiteral("2,5")), Currency::FromRaw(25000));
    EXPECT_THROW(StrToCurr(QStringLiteral("x")), EConvertError);
}

// ---- Dates ------------------------------------------------------------------

TEST(SysUtilsDate, KnownSerials)
{
    // Day 0 is 30 December 1899. 1 March 1900 must be 61, that is 2 for 1 January plus 31 and 28
    // days, because 1900 is not a leap year. The last two rows are the ends of the supported
    // range.
    const struct
    {
        int A, M, J;
        double Serie;
    } cas[] = {
        {1899, 12, 30, 0},   {1899, 12, 29, -1},   {1900, 1, 1, 2},    {1900, 3, 1, 61},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(EncodeDate(c.A, c.M, c.J), c.Serie) << c.A << "-" << c.M << "-" << c.J;
        int a = 0, m = 0, j = 0;
        DecodeDate(c.Serie, a, m, j);
        // Packs year, month and day into one number, 20240229 for 29 February 2024, so that a
        // single comparison covers all three.
        EXPECT_EQ(a * 10000 + m * 100 + j, c.A * 10000 + c.M * 100 + c.J);
    }
}

TEST(SysUtilsDate, EncodeAndDecodeAgreeWithQDateOverTheWholeRange)
{
    // Same origin as the serials, which lets addDays act as an independent calculation of the
    // calendar.
    const QDate origine(1899, 12, 30);
    std::mt19937 alea(7);
    std::uniform_int_distribution<int> jours(-693593, 2958465);
    for (int i = 0; i < 20000; ++i) {
        // The first thousand turns cover every day from -500 to 499, around the origin where the
        // sign changes; the others pick days at random over the whole range.
        const int serie = i < 1000 ? i - 500 : jours(alea);
        const QDate q = origine.addDays(serie);
        ASSERT_TRUE(q.isValid());
        EXPECT_EQ(EncodeDate(q.year(), q.month(), q.day()), static_cast<double>(serie)) << T(q.toString());
        int a = 0, m = 0, j = 0;
        // Any time of the day decodes to the same date, on both sides of 0.
        DecodeDate(serie + (serie < 0 ? -0.75 : 0.75), a, m, j);
        EXPECT_EQ(QDate(a, m, j), q) << serie;
        // Qt counts from Monday 1 to Sunday 7, while DayOfWeek counts from Sunday 1 to Saturday 7.
        // Sunday gives 7 % 7 + 1 = 1, Tuesday 2 % 7 + 1 = 3.
        EXPECT_EQ(DayOfWeek(serie), q.dayOfWeek() % 7 + 1) << serie;
    }
}

TEST(SysUtilsDate, InvalidDatesAndTimesAreRefused)
{
    // Besides impossible days and months, years 0 and 10000 fall just outside the range from 1 to
    // 9999.
    const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                            {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
    for (const auto& d : dates) {
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v));
        // The output must keep its former value when the date is refused.
        EXPECT_EQ(v, 123);
        EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    // Each field is tested one past its last valid value, so midnight cannot be written as 24:00.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    // The loop above already requires this same date to throw; here only the wording is checked.
    try {
        EncodeDate(2023, 2, 29);
    } catch (const EConvertError& e) {
        EXPECT_EQ(T(e.Message()), "Argument incorrect pour l'encodage de date");
    }
}

// The time is the distance of the fraction from zero, whatever the sign: -1.25 is day -1 at 06:00,
// not at 18:00.
TEST(SysUtilsDate, TimesDecodeToTheMillisecond)
{
    const struct
    {
        double Valeur;
        int H, N, S, Ms;
    } cas[] = {
        {0.5, 12, 0, 0, 0},
        {-1.25, 6, 0, 0, 0},
        {45351.75, 18, 0, 0, 0},
        {EncodeTime(23, 59, 59, 999), 23, 59, 59, 999},
        {1 + EncodeTime(13, 5, 7, 8), 13, 5, 7, 8},
        {0.99999999999, 0, 0, 0, 0}, // rounds into the next day
    };
    for (const auto& c : cas) {
        // Starting from -1 shows that all four outputs are written, even where the expected value
        // is 0.
        int h = -1, n = -1, s = -1, ms = -1;
        DecodeTime(c.Valeur, h, n, s, ms);
        EXPECT_EQ(h, c.H) << c.Valeur;
        EXPECT_EQ(n, c.N) << c.Valeur;
        EXPECT_EQ(s, c.S) << c.Valeur;
        EXPECT_EQ(ms, c.Ms) << c.Valeur;
    }
    int a = 0, m = 0, j = 0;
    DecodeDate(0.99999999999, a, m, j);
    // This value is less than a microsecond short of midnight. DecodeTime gives 00:00 for it, so
    // DecodeDate has to move to the next day as well; otherwise the pair would name a moment a
    // whole day too early.
    EXPECT_EQ(QDate(a, m, j), QDate(1899, 12, 31));
    // Out of range values decode to zeros rather than nonsense.
    DecodeDate(1e12, a, m, j);
    // The three variables still hold 31/12/1899 from the check above, so a zero sum shows that the
    // call cleared them.
    EXPECT_EQ(a + m + j, 0);
    DecodeDate(std::numeric_limits<double>::quiet_NaN(), a, m, j);
    EXPECT_EQ(a + m + j, 0);
}

TEST(SysUtilsDate, NowDateAndTimeFollowTheClock)
{
    // The date is read before and after the calls, so a run that crosses midnight matches one of
    // the two.
    const QDate avant = QDate::currentDate();
    const TDateTime maintenant = Now();
    const TDateTime jour = Date();
    const QDate apres = QDate::currentDate();
    int a = 0, m = 0, j = 0;
    DecodeDate(maintenant, a, m, j);
    EXPECT_TRUE(QDate(a, m, j) == avant || QDate(a, m, j) == apres);
    // Date() must be a whole number of days, with no trace of the time.
    EXPECT_EQ(jour, std::floor(jour));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
}

TEST(SysUtilsDate, FormatDateTimeCodes)
{
    // One-digit day, month, minute and second, and milliseconds below 100, so that padded and
    // unpadded codes give different texts.
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); // a Tuesday
    // The code m means month, except after an hour code, where it means minutes, even across a
    // quoted literal: "hh'h'mm" gives 14h07 but "yyyy-mm-dd" keeps the month. An am/pm or a/p mark
    // anywhere in the mask switches the hour to twelve-hour form; the plain ampm code does so too
    // but writes nothing here. Codes ignore case, and a letter that is no code, such as x, is
    // copied.
    const struct
    {
        const char* Masque;
        const char* Attendu;
    } cas[] = {
        {"d dd ddd dddd", "5 05 mar. mardi"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "mardi 5 mars 2024"},
        {"m mm mmm mmmm", "3 03 mars mars"},
        {"yy yyyy y", "24 2024 24"},
        {"h hh n nn s ss z zzz", "14 14 7 07 9 09 45 045"},
        {"hh:mm", "14:07"},
        {"hh'h'mm", "14h07"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"c", "05/03/2024 14:07:09"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 "},
        {"yyyy-mm-dd\"T\"hh:nn", "2024-03-05T14:07"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"'mm' \"dd\" x", "mm dd x"},
        {"yyyymmdd", "20240305"},
        {"DD/MM/YY", "05/03/24"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(T(FormatDateTime(QString::fromUtf8(c.Masque), v)), c.Attendu) << c.Masque;

    // Written out here instead of taken from a locale, so the names do not depend on the machine's
    // settings. Months without a shorter form, such as mars and mai, carry no full stop.
    const char* moisCourts[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    const char* moisLongs[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                               "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    for (int mois = 1; mois <= 12; ++mois) {
        EXPECT_EQ(T(FormatDateTime(QStringLiteral("mmm"), EncodeDate(2024, mois, 1))), moisCourts[mois - 1]);
        EXPECT_EQ(T(FormatDateTime(QStringLiteral("mmmm"), EncodeDate(2024, mois, 1))), moisLongs[mois - 1]);
    }
    // Starts on Sunday to match the dates in the loop, with the long name first as in the mask
    // "dddd ddd".
    const char* jours[] = {"dimanche dim.", "lundi lun.",    "mardi mar.", "mercredi mer.",
                           "jeudi jeu.",    "vendredi ven.", "samedi sam."};
    for (int k = 0; k < 7; ++k) // 3/3/2024 is a Sunday
        EXPECT_EQ(T(FormatDateTime(QStringLiteral("dddd ddd"), EncodeDate(2024, 3, 3 + k))), jours[k]);
    // Midnight leaves the time out of "c"; dates before 1899 keep their time.
    EXPECT_EQ(T(FormatDateTime(QStringLiteral("c"), EncodeDate(2024, 3, 5))), "05/03/2024");
    // The fraction counts forward from the start of the day even before the origin, so -1.25 is
    // 06:00 on 29 December 1899.
    EXPECT_EQ(T(DateTimeToStr(-1.25)), "29/12/1899 06:00:00");
    EXPECT_EQ(T(DateToStr(v)), "05/03/2024");
    EXPECT_EQ(T(TimeToStr(v)), "14:07:09");
}

TEST(SysUtilsDate, ReadsDatesInDayMonthYearOrder)
{
    const int annee = QDate::currentDate().year();
    // First year of the hundred-year window, which moves with the clock; expected years are
    // therefore calculated, not written down.
    const int pivot = annee - 50;
    // The two-digit year lands within 50 years of today.
    auto fenetre = [&](int yy) {
        // Places yy in the pivot's century, then moves it up a century if it falls before the
        // pivot. With a pivot of 1980, 24 becomes 1924 and then 2024, while 99 stays 1999.
        int y = pivot / 100 * 100 + yy;
        return y < pivot ? y + 100 : y;
    };
    // The window applies to two-digit years only: "0024" is really the year 24. Without a year the
    // current one is used. A five-digit year, a missing part or trailing text makes the whole date
    // invalid.
    const struct
    {
        const char* Texte;
        bool Ok;
        int A, M, J;
    } cas[] = {
        {"05/03/2024", true, 2024, 3, 5},
        {" 5/3/2024 ", true, 2024, 3, 5},
        {"29/02/2024", true, 2024, 2, 29},
        {"05/03/0024", true, 24, 3, 5},
        {"05/03/24", true, fenetre(24), 3, 5},
        {"05/03/99", true, fenetre(99), 3, 5},
        {"05/03/00", true, fenetre(0), 3, 5},
        {"05/03", true, annee, 3, 5},
        {"29/02/2023", false, 0, 0, 0},
        {"05-03-2024", false, 0, 0, 0},
        {"05/03/2024x", false, 0, 0, 0},
        {"05/03/20245", false, 0, 0, 0},
        {"5", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"/03/2024", false, 0, 0, 0},
        {"05/03/", false, 0, 0, 0},
    };
    for (const auto& c : cas) {
        TDateTime d = -7;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.Texte), d), c.Ok) << c.Texte;
        // EncodeDate is evaluated for accepted rows only; with the zeros of the refused rows it
        // would raise.
        EXPECT_EQ(d, c.Ok ? EncodeDate(c.A, c.M, c.J) : -7) << c.Texte;
    }
    // The two edges of the window: the pivot's own digits give the pivot itself, and the pair just
    // before them lands 99 years later.
    EXPECT_EQ(fenetre(pivot % 100), pivot);
    EXPECT_EQ(fenetre((pivot - 1) % 100), pivot + 99);
    try {
        StrToDate(QStringLiteral("31/02/2024"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(T(e.Message()), "'31/02/2024' n'est pas une date correcte");
    }
}

TEST(SysUtilsDate, ReadsDateTimesAndTimes)
{
    // A time alone is accepted and counts from day 0, and a date alone means midnight. 12:00 am is
    // midnight as well, so that row equals the plain date. An hour without minutes is refused, and
    // so is 13:00 PM, since a marked hour must fit the twelve-hour clock.
    const struct
    {
        const char* Texte;
        bool Ok;
        double Valeur;
    } cas[] = {
        {"05/03/2024 14:07", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0)},
        {"05/03/2024   14:07:09", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)},
        {"05/03/2024 14:07:09,5", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 500)},
        {"05/03/2024 2:07 PM", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0)},
        {"05/03/2024 12:00 am", true, EncodeDate(2024, 3, 5)},
        {"05/03/2024", true, EncodeDate(2024, 3, 5)},
        {"29/12/1899 06:00", true, -1.25},
        {"14:07", true, EncodeTime(14, 7, 0, 0)},
        {"05/03/2024 25:00", false, 0},
        {"05/03/2024 14", false, 0},
        {"05/03/2024 14:07 x", false, 0},
        {"05/03/2024 13:00 PM", false, 0},
    };
    for (const auto& c : cas) {
        TDateTime v = -7;
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.Texte), v), c.Ok) << c.Texte;
        // Allows a few units in the last place, because date and time are added as doubles and
        // need not give the same last bit on both sides.
        EXPECT_DOUBLE_EQ(v, c.Ok ? c.Valeur : -7) << c.Texte;
    }
    TDateTime t = 0;
    EXPECT_TRUE(TryStrToTime(QStringLiteral(" 8:05:03 "), t));
    EXPECT_DOUBLE_EQ(t, EncodeTime(8, 5, 3, 0));
    EXPECT_FALSE(TryStrToTime(QStringLiteral("8"), t));
    EXPECT_THROW(StrToDateTime(QStringLiteral("demain")), EConvertError);
    EXPECT_THROW(StrToTime(QStringLiteral("8h")), EConvertError);
}

// The range includes years below 100, so the text must carry them with four digits: written as 24,
// the year 24 would be read through the two-digit window.
TEST(SysUtilsDate, TextRoundTripOverAWideRange)
{
    std::mt19937 alea(11);
    std::uniform_int_distribution<int> jours(-693593, 2958465);
    std::uniform_int_distribution<int> secondes(0, 86399);
    for (int i = 0; i < 3000; ++i) {
        const TDateTime d = jours(alea);
        const int s = secondes(alea);
        // Splits a second of the day: 45296 gives 12, 34 and 56.
        const TDateTime t = EncodeTime(s / 3600, s / 60 % 60, s % 60, 0);
        // Before day 0 the time is subtracted. Day -1 at 06:00 is -1.25; adding would give -0.75,
        // which is day 0 at 18:00.
        const TDateTime v = d >= 0 ? d + t : d - t;
        TDateTime relu = 0;
        ASSERT_TRUE(TryStrToDateTime(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v), relu)) << d;
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), relu),
                  FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v));
        // 1e-9 day is under a tenth of a millisecond, wide enough for the spacing of doubles near
        // the year 9999 and far below one second.
        EXPECT_NEAR(relu, v, 1e-9);
    }
}

// ---- SameText ----------------------------------------------------------------

TEST(SysUtilsSameText, FoldsOnlyAsciiLettersAndAgreesWithCompareText)
{
    struct Cas
    {
        QString A, B;
        bool Pareils;
    };
    // Forcing bit 0x20 on both sides would fold letters but would also make @ equal to the
    // backquote and [ equal to {. The pairs of signs catch such a shortcut. A null string and an
    // empty one count as the same text.
    const Cas cas[] = {
        {u"Nom"_s, u"NOM"_s, true},
        {u"code_1"_s, u"CODE_1"_s, true},
        {u"Nom"_s, u"Nam"_s, false},
        {u"Nom"_s, u"Noms"_s, false},
        {QString(), u""_s, true},
        // Only a-z change case: accented letters stay apart.
        {u"é"_s, u"É"_s, false},
        // Characters 32 apart that are not letters stay apart too.
        {u"a["_s, u"A{"_s, false},
        {u"@"_s, u"`"_s, false},
        {u"x^"_s, u"X~"_s, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(SameText(c.A, c.B), c.Pareils) << T(c.A) << " / " << T(c.B);
        // Swaps the operands, so a test of the letter range made on one side only would show up.
        EXPECT_EQ(SameText(c.B, c.A), c.Pareils) << T(c.B) << " / " << T(c.A);
        // Equality and ordering must agree, or a list sorted with one and searched with the other
        // would miss entries.
        EXPECT_EQ(CompareText(c.A, c.B) == 0, c.Pareils) << T(c.A) << " / " << T(c.B);
    }
}

} // namespace

// ---- Trim -------------------------------------------------------------------

TEST(SysUtilsTrim, RemovesCharactersUpToTheBlankAtBothEndsOnly)
{
    // The limit is the character code: everything from 0 to U+0020 goes, control characters
    // included, and the blank inside "a b" stays.
    const struct
    {
        QString Texte;
        QString Attendu;
    } cas[] = {
        {u"  abc  "_s, u"abc"_s},
        {u"\t\r\nabc\r\n"_s, u"abc"_s},
        {QString(QChar(0)) + u"a b" + QChar(0x1F), u"a b"_s},
        // Beyond U+0020 nothing is a blank, not even a no-break space.
        {QString(QChar(0xA0)) + u"x" + QChar(0xA0), QString(QChar(0xA0)) + u"x" + QChar(0xA0)},
        {u"   "_s, u""_s},
        {u"abc"_s, u"abc"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(T(c.Texte.toHtmlEscaped()));
        EXPECT_EQ(Trim(c.Texte), c.Attendu);
        // TrimVue must find the same limits as Trim. Its result refers to c.Texte, which outlives
        // the comparison.
        EXPECT_EQ(TrimVue(c.Texte), c.Attendu);
    }
    // The view points into the text itself.
    const QString texte = u"  nom "_s;
    // Equal addresses prove that nothing was copied: the view starts after the two leading blanks.
    // The text must therefore outlive the view.
    EXPECT_EQ(TrimVue(texte).data(), texte.data() + 2);
    EXPECT_TRUE(Trim(QString()).isEmpty());
    // A null view holds no characters to look at, so the search for blanks must stop before
    // reading any.
    EXPECT_TRUE(TrimVue(QStringView()).isEmpty());
}

TEST(SysUtilsTrim, LeftAndRightRemoveAtTheirEndOnly)
{
    // Mixes a null character, a blank and a tab in front with a line end behind, so each function
    // has something to remove and something to leave.
    const QString texte = QString(QChar(0)) + u" \ta b\r\n"_s;
    EXPECT_EQ(TrimLeft(texte), u"a b\r\n"_s);
    EXPECT_EQ(TrimRight(texte), QString(QChar(0)) + u" \ta b"_s);
    // On a text made only of blanks either function must use it up and stop at its other end.
    EXPECT_EQ(TrimLeft(u"  "_s), u""_s);
    EXPECT_EQ(TrimRight(u"  "_s), u""_s);
    // The only blank is at the other end, so nothing may be removed.
    EXPECT_EQ(TrimLeft(u"x "_s), u"x "_s);
    EXPECT_EQ(TrimRight(u" x"_s), u" x"_s);
    EXPECT_EQ(TrimLeft(QString(QChar(0xA0)) + u"x"_s), QString(QChar(0xA0)) + u"x"_s);
}
