/*
 * Pins down the behaviour of the QELChaine text helpers, mostly with tables of inputs and expected
 * results run through one loop. The helpers cut and replace text, read numbers, fold accents,
 * change character encodings and look up JSON values. Several conversions take a flag that chooses
 * between returning zero and raising an exception on bad input, and their tests try both. Some
 * helpers change their argument in place, so those tests work on a copy or a local variable and
 * check what is left in it.
 */
#include "foundation/text/QELChaine.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/QELType.h"
#include "testsupport/QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Element is the part returned; Reste is what must remain in the string that was passed in.
struct CasExtraction
{
    QString Chaine;
    QString Separateur;
    bool Inverse;
    QString Element;
    QString Reste;
};

TEST(QELChaine, ExtraireEltSyntaxicalCutsAtTheSeparator)
{
    // The cut is made at the first separator, or at the last one when Inverse is true, and the
    // separator itself is dropped. Without a separator the whole text is returned and nothing
    // remains. For "a;" read from the end, the element is empty and "a" remains.
    const CasExtraction cas[] = {
        {"a;b;c", ";", false, "a", "b;c"},
        {"a;b;c", ";", true, "c", "a;b"},
        {"abc", ";", false, "abc", ""},
        {"abc", ";", true, "abc", ""},
        {";b", ";", false, "", "b"},
        {"a;", ";", false, "a", ""},
        {"a;", ";", true, "", "a"},
        {"", ";", false, "", ""},
        {"", ";", true, "", ""},
        {"un::deux::trois", "::", false, "un", "deux::trois"},
        {"un::deux::trois", "::", true, "trois", "un::deux"},
        {"aXbxc", "x", false, "aXb", "c"}, // case-sensitive
        {"abc", "", false, "abc", ""},     // an empty separator never occurs
    };
    for (const auto& c : cas) {
        // A copy, because the call shortens the string it is given and the table is const.
        QString chaine = c.Chaine;
        EXPECT_EQ(QELChaine::ExtraireEltSyntaxical(chaine, c.Separateur, c.Inverse), c.Element)
            << c.Chaine.toStdString() << " / " << c.Separateur.toStdString();
        EXPECT_EQ(chaine, c.Reste) << c.Chaine.toStdString() << " / " << c.Separateur.toStdString();
    }
}

TEST(QELChaine, ExtraireEltSyntaxicalWithACharacterWalksAllElements)
{
    QString chaine = QStringLiteral("20240131|DUPONT||Jean");
    QStringList elements;
    // The loop ends because each call takes away one element and its separator. The empty element
    // between the two bars is returned like the others, so positions in the record are kept.
    while (!chaine.isEmpty())
        elements << QELChaine::ExtraireEltSyntaxical(chaine, u'|');
    EXPECT_EQ(elements, QStringList({"20240131", "DUPONT", "", "Jean"}));
    QString inverse = QStringLiteral("a.b.c");
    EXPECT_EQ(QELChaine::ExtraireEltSyntaxical(inverse, u'.', true), QStringLiteral("c"));
    EXPECT_EQ(inverse, QStringLiteral("a.b"));
}

struct CasEntier
{
    QString Chaine;
    int Attendu;
    bool Echec; // conversion error when asked for
};

TEST(QELChaine, ConvertirEnEntierGivesZeroOrRaises)
{
    // Leading blanks are accepted, but blanks inside or after the number are not. An empty text
    // counts as zero and is no error. The lowest int is written as -2147483647 - 1 because
    // 2147483648 alone does not fit an int.
    const CasEntier cas[] = {
        {"", 0, false},
        {"42", 42, false},
        {"-17", -17, false},
        {"  8", 8, false},
        {"2147483647", 2147483647, false},
        {"-2147483648", -2147483647 - 1, false},
        {"2147483648", 0, true},
        {"12a", 0, true},
        {"1 234", 0, true},
        {"8 ", 0, true},
        {"abc", 0, true},
    };
    for (const auto& c : cas) {
        // Without the flag a bad text gives 0, the same as a real zero; only the raising mode
        // tells them apart.
        EXPECT_EQ(QELChaine::ConvertirEnEntier(c.Chaine, false), c.Attendu) << c.Chaine.toStdString();
        if (c.Echec)
            EXPECT_THROW(QELChaine::ConvertirEnEntier(c.Chaine, true), EConvertError) << c.Chaine.toStdString();
        else
            EXPECT_EQ(QELChaine::ConvertirEnEntier(c.Chaine, true), c.Attendu) << c.Chaine.toStdString();
    }
}

TEST(QELChaine, ConvertirEnEntier64RequiresThirtyTwoBits)
{
    // Two kinds of failure are kept apart. A number that can be read but exceeds 32 bits, such as
    // 3000000000, raises ERangeError. Text that is no number, or has too many digits even for 64
    // bits, raises EConvertError. Without the flag both give 0.
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(QStringLiteral("123"), true), 123);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(QStringLiteral(""), true), 0);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(QStringLiteral("-2147483648"), true), -2147483647 - 1);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(QStringLiteral("3000000000"), false), 0);
    EXPECT_THROW(QELChaine::ConvertirEnEntier64(QStringLiteral("3000000000"), true), ERangeError);
    EXPECT_THROW(QELChaine::ConvertirEnEntier64(QStringLiteral("-2147483649"), true), ERangeError);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(QStringLiteral("x1"), false), 0);
    EXPECT_THROW(QELChaine::ConvertirEnEntier64(QStringLiteral("x1"), true), EConvertError);
    EXPECT_THROW(QELChaine::ConvertirEnEntier64(QStringLiteral("99999999999999999999"), true), EConvertError);
}

TEST(QELChaine, IgnorerEspaceVariantsDropEveryBlankAndNoBreakSpace)
{
    // The escape takes exactly four hex digits, so this is a blank, 1, a no-break space, 234 and a
    // blank.
    const QString texte = QStringLiteral(" 1\u00A0234 ");
    EXPECT_EQ(QELChaine::ConvertirEnEntierIgnorerEspace(texte, true), 1234);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64IgnorerEspace(texte, true), 1234);
    // Blanks go before the number is read, so a sign set apart from its digits is joined to them:
    // "- 5 000" becomes "-5000". Text made of blanks alone becomes empty and gives 0.
    EXPECT_EQ(QELChaine::ConvertirEnEntierIgnorerEspace(QStringLiteral("\t- 5 000\r\n"), true), -5000);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64IgnorerEspace(QStringLiteral(" 3 000 000 000 "), false), 0);
    EXPECT_EQ(QELChaine::ConvertirEnEntierIgnorerEspace(QStringLiteral("\u00A0"), true), 0);
}

TEST(QELChaine, CountsNonOverlappingOccurrences)
{
    struct Cas
    {
        QString Chaine, Sous;
        int N;
    };
    // The search resumes after each match, so "aaa" holds "aa" once, not twice. An empty text
    // sought counts as absent, and case matters.
    const Cas cas[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "bc", 2}, {"ABC", "b", 0}, {"abc", "", 0}, {"", "a", 0},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELChaine::CompterOccurences(c.Chaine, c.Sous), c.N) << c.Chaine.toStdString();
        EXPECT_EQ(QELChaine::PossedeOccurence(c.Chaine, c.Sous), c.N > 0) << c.Chaine.toStdString();
    }
}

TEST(QELChaine, PosIgnoreCaseUpperCasesAToZOnly)
{
    // The text sought comes first. Positions start at 1 and 0 means absent: D is the fourth
    // character of "M. DUPONT", hence 4.
    EXPECT_EQ(QELChaine::PosIgnoreCase(QStringLiteral("dupont"), QStringLiteral("M. DUPONT")), 4);
    EXPECT_EQ(QELChaine::PosIgnoreCase(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(QELChaine::PosIgnoreCase(QStringLiteral(""), QStringLiteral("abc")), 0);
    // Accented letters are not upper-cased, so é does not match É.
    EXPECT_EQ(QELChaine::PosIgnoreCase(QStringLiteral("é"), QStringLiteral("É")), 0);
}

TEST(QELChaine, BlankRemoval)
{
    // SupprimerEspaces leaves the no-break space in place, while RetirerEspaces takes it out too.
    const QString texte = QStringLiteral(" a\u00A0b c ");
    EXPECT_EQ(QELChaine::SupprimerEspaces(texte), QStringLiteral("a\u00A0bc"));
    EXPECT_EQ(QELChaine::RetirerEspaces(texte), QStringLiteral("abc"));
}

TEST(QELChaine, EstAlphaNumerique)
{
    // An empty text passes. The flag admits blanks only: the underscore and accented letters are
    // refused even when it is set.
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(QStringLiteral(""), false));
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(QStringLiteral("abcXYZ019"), false));
    EXPECT_FALSE(QELChaine::EstAlphaNumerique(QStringLiteral("ab c"), false));
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(QStringLiteral("ab c"), true));
    EXPECT_FALSE(QELChaine::EstAlphaNumerique(QStringLiteral("é"), true));
    EXPECT_FALSE(QELChaine::EstAlphaNumerique(QStringLiteral("a_b"), true));
}

TEST(QELChaine, LastIndexOfAny)
{
    // Positions here start at 0 and -1 means absent, unlike PosIgnoreCase. The result is where the
    // last match begins: in "a b\r\nc" the line break starts at 3, after the blank at 1. An empty
    // pattern is ignored.
    EXPECT_EQ(QELChaine::LastIndexOfAny(QStringLiteral("a b\r\nc"), {" ", "\r\n"}), 3);
    EXPECT_EQ(QELChaine::LastIndexOfAny(QStringLiteral("a b c"), {" ", "x"}), 3);
    EXPECT_EQ(QELChaine::LastIndexOfAny(QStringLiteral("abc"), {" ", ""}), -1);
    EXPECT_EQ(QELChaine::LastIndexOfAny(QStringLiteral(""), {" "}), -1);
}

TEST(QELChaine, RemplacerAppliesEachPatternToThePreviousResult)
{
    // Tracing the list: "a" turns abcABC into xbcABC, then "b" turns that into xxcABC. The
    // capitals stay unless rfIgnoreCase is given.
    EXPECT_EQ(QELChaine::Remplacer(QStringLiteral("abcABC"), {"a", "b"}, QStringLiteral("x"), rfReplaceAll),
              QStringLiteral("xxcABC"));
    EXPECT_EQ(
        QELChaine::Remplacer(QStringLiteral("abcABC"), {"a", "b"}, QStringLiteral("x"), rfReplaceAll | rfIgnoreCase),
        QStringLiteral("xxcxxC"));
    // With no flag, only the first match is replaced.
    EXPECT_EQ(QELChaine::Remplacer(QStringLiteral("aaa"), {"a"}, QStringLiteral("b"), 0), QStringLiteral("baa"));
    // The second pattern sees what the first one produced.
    EXPECT_EQ(QELChaine::Remplacer(QStringLiteral("ab"), {"a", "xb"}, QStringLiteral("x"), rfReplaceAll),
              QStringLiteral("x"));
}

TEST(QELChaine, RemplacerHorsChainesLeavesQuotedLiteralsAlone)
{
    struct Cas
    {
        QString Chaine, Ancien, Nouveau, Attendu;
    };
    // Text between single or double quotes is copied as it stands; outside, matching ignores case.
    // A quote of the other kind does not close a literal, so the double quote in 'a"b' is plain
    // text. A doubled quote keeps the literal going, and an unclosed one runs to the end. An empty
    // search text changes nothing.
    const Cas cas[] = {
        {"nom = 'nom'", "nom", "NAME", "NAME = 'nom'"},
        {"a and b and c", "AND", "&&", "a && b && c"},
        {"x = \"x\" + x", "x", "yy", "yy = \"x\" + yy"},
        {"'x' x", "x", "y", "'x' y"},
        {"x 'unclosed x", "x", "y", "y 'unclosed x"},
        {"x 'it''s x' x", "x", "y", "y 'it''s x' y"},
        {"'a\"b' x \"c'd\" x", "x", "y", "'a\"b' y \"c'd\" y"},
        {"a 'b' a", "a", "long text", "long text 'b' long text"},
        {"abc", "z", "y", "abc"},
        {"x", "x", "", ""},
        {"x'", "x", "yy", "yy'"},
        {"abc", "", "y", "abc"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChaine::RemplacerHorsChaines(c.Chaine, c.Ancien, c.Nouveau), c.Attendu) << c.Chaine.toStdString();
}

TEST(QELChaine, RemplacerHorsChainesWithAListChainsTheValues)
{
    // The replacement is made for each entry in turn, so both letters become c outside the quotes
    // and neither does inside.
    EXPECT_EQ(QELChaine::RemplacerHorsChaines(QStringLiteral("a b 'a b'"), QStringList{"a", "b"}, QStringLiteral("c")),
              QStringLiteral("c c 'a b'"));
}

TEST(QELChaine, CaracteresCodeAutoriseFiltersKeys)
{
    struct Cas
    {
        QChar Key;
        bool Diese, Meta;
        QChar Attendu;
    };
    // Small letters come back as capitals and a refused key as character 0. Backspace, code 8,
    // must pass or typing could not be corrected. Diese admits only #, while Meta admits * ? - [
    // and ], and neither lets through accents, blanks or dots.
    const Cas cas[] = {
        {u'a', false, false, u'A'},     {u'z', false, false, u'Z'},   {u'Q', false, false, u'Q'},
        {u'5', false, false, u'5'},     {u'_', false, false, u'_'},   {QChar(8), false, false, QChar(8)},
        {u'#', false, false, QChar(0)}, {u'#', true, false, u'#'},    {u'#', false, true, QChar(0)},
        {u'*', false, false, QChar(0)}, {u'*', false, true, u'*'},    {u'-', false, true, u'-'},
        {u'?', false, true, u'?'},      {u'[', false, true, u'['},    {u']', false, true, u']'},
        {u'é', true, true, QChar(0)},   {u' ', true, true, QChar(0)}, {u'.', true, true, QChar(0)},
    };
    for (const auto& c : cas) {
        QChar key = c.Key;
        // The key is changed in place, hence the copy made above.
        QELChaine::CaracteresCodeAutorise(key, c.Diese, c.Meta);
        EXPECT_EQ(key, c.Attendu) << int(c.Key.unicode());
    }
}

TEST(QELChaine, TronquerNeverExceedsTheWidth)
{
    struct Cas
    {
        QString S;
        int Taille;
        bool Mot;
        QString Attendu;
    };
    // The three dots count in the width: at 10, seven characters are kept. With Mot set, the cut
    // moves back to a blank within them: "abc def" becomes "abc...". Line breaks and vertical tabs
    // count as blanks. Text that fits is unchanged, and below a width of 3 the dots themselves are
    // cut.
    const Cas cas[] = {
        {"abcdefghijklmnopqrst", 20, false, "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrst", 10, false, "abcdefg..."},
        {"abcdefghijklmnopqrst", 10, true, "abcdefg..."}, // no blank: cut as is
        {"abc defghijklmnopqrst", 10, true, "abc..."},
        {"ab cd\r\nefgh ijkl", 12, true, "ab cd..."},
        {"a\vbcdefghijk", 10, true, "a..."},
        {" abcdefghijk", 10, true, " abcdef..."}, // a blank at 0 does not count
        {"abcd", 3, false, "..."},
        {"abcd", 2, false, ".."},
        {"abcd", 0, false, ""},
        {"", 0, false, ""},
    };
    for (const auto& c : cas) {
        const QString r = QELChaine::Tronquer(c.S, c.Taille, c.Mot);
        EXPECT_EQ(r, c.Attendu) << c.S.toStdString() << " / " << c.Taille;
        EXPECT_LE(r.size(), std::max(c.Taille, 0));
    }
}

TEST(QELChaine, EstUnEntierIgnoresBlanks)
{
    // Only a yes or no is given, so a number beyond 32 bits passes. Ordinary blanks are skipped,
    // but a no-break space makes the text fail, as does an empty text.
    EXPECT_TRUE(QELChaine::EstUnEntier(QStringLiteral(" 12 345 ")));
    EXPECT_TRUE(QELChaine::EstUnEntier(QStringLiteral("9000000000")));
    EXPECT_FALSE(QELChaine::EstUnEntier(QStringLiteral("12,5")));
    EXPECT_FALSE(QELChaine::EstUnEntier(QStringLiteral("")));
    EXPECT_FALSE(QELChaine::EstUnEntier(QStringLiteral("1\u00A0000")));
}

TEST(QELChaine, ConvertirCodeNumSurNDigits)
{
    // -1 means no code and gives an empty text, whether passed as a number or as text. Other
    // negatives are padded after the sign, so -5 on three digits is "-005". The width is a
    // minimum: 12345 on three digits is not cut.
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(-1, 5), QString());
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(7, 3), QStringLiteral("007"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(12345, 3), QStringLiteral("12345"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(0, 2), QStringLiteral("00"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(-5, 3), QStringLiteral("-005"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(QStringLiteral("42"), 4), QStringLiteral("0042"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(QStringLiteral("-1"), 4), QString());
    EXPECT_EQ(QELChaine::ConvertirCodeNumSur2Digits(3), QStringLiteral("03"));
    EXPECT_EQ(QELChaine::ConvertirCodeNumSur2Digits(QStringLiteral("3")), QStringLiteral("03"));
}

TEST(QELChaine, ConvertirCodeNumSurNDigitsRejectsANonNumericCode)
{
    for (const QString& code : {QStringLiteral("A1"), QStringLiteral(""), QStringLiteral("1.5")}) {
        try {
            QELChaine::ConvertirCodeNumSurNDigits(code, 3);
            // Reached only if nothing was raised; without it the test would pass when a bad code
            // is accepted.
            FAIL() << code.toStdString();
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Fonction(), QStringLiteral("QELChaine.ConvertirCodeNumSurNDigits()"));
            EXPECT_EQ(e.Details(),
                      QStringLiteral("Le code donné \"") + code
                          + QStringLiteral("\" doit être de type numérique pour être traité"));
            EXPECT_EQ(e.Code(), 0);
        }
    }
    EXPECT_THROW(QELChaine::ConvertirCodeNumSur2Digits(QStringLiteral("x")), EQELException);
}

TEST(QELChaine, ConvertirCaracteresEtendusFoldsAccents)
{
    struct Cas
    {
        QString Entree, Attendu;
    };
    // Ligatures become two letters, so the result can be longer than the input. The signs × and ÷,
    // the letters ß, Þ and þ, and the euro have no replacement and stay. Capital Ð becomes D, but
    // small ð is unchanged.
    const Cas cas[] = {
        {"ÀÁÂÃÄÅ", "AAAAAA"},
        {"Æ", "AE"},
        {"Ç", "C"},
        {"ÈÉÊË", "EEEE"},
        {"ÌÍÎÏ", "IIII"},
        {"Ð", "D"},
        {"Ñ", "N"},
        {"ÒÓÔÕÖØ", "OOOOOO"},
        {"×", "×"},
        {"ÙÚÛÜ", "UUUU"},
        {"ÝŸ", "YY"},
        {"Þß", "Þß"},
        {"àáâãäå", "aaaaaa"},
        {"æ", "ae"},
        {"ç", "c"},
        {"èéêë", "eeee"},
        {"ìíîï", "iiii"},
        {"ð", "ð"},
        {"ñ", "n"},
        {"òóôõöø", "oooooo"},
        {"÷", "÷"},
        {"ùúûü", "uuuu"},
        {"ýÿ", "yy"},
        {"þ", "þ"},
        {"Œuvre œuf", "OEuvre oeuf"},
        {"Šš", "Ss"},
        {"Crème brûlée, 10 €", "Creme brulee, 10 €"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChaine::ConvertirCaracteresEtendus(c.Entree), c.Attendu) << c.Entree.toStdString();
}

TEST(QELChaine, ConvertirEnMajusculeDropsTheAccentsOfSmallVowels)
{
    EXPECT_EQ(QELChaine::ConvertirEnMajuscule(QStringLiteral("àâä éèêë îï ôö ùûü")),
              QStringLiteral("AAA EEEE II OO UUU"));
    // Accented characters outside the handled vowels pass through: ç, ñ and á stay small. A
    // capital É keeps its accent, so "Été" gives "ÉTE".
    EXPECT_EQ(QELChaine::ConvertirEnMajuscule(QStringLiteral("ça Été ñ á")), QStringLiteral("çA ÉTE ñ á"));
    EXPECT_EQ(QELChaine::ConvertirEnMajuscule(QStringLiteral("payé le 3/01")), QStringLiteral("PAYE LE 3/01"));
}

struct CasFlottant
{
    QString Chaine;
    double Attendu;
    bool Echec;
};

TEST(QELChaine, ConvertirEnDoubleReadsTheFrenchFormat)
{
    // Exponents are read, and so are blanks around the number, but a blank between digits is an
    // error. A comma with no digit is an error too.
    const CasFlottant cas[] = {
        {"", 0.0, false},       {"1,5", 1.5, false},    {"-3,25", -3.25, false},
        {"0", 0.0, false},      {"1E3", 1000.0, false}, {"1,5e-2", 0.015, false},
        {" 2,5 ", 2.5, false},  {"1.5", 0.0, true}, // the decimal separator is the comma
        {"1 234,5", 0.0, true}, {"abc", 0.0, true},     {",", 0.0, true},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(c.Chaine, false), c.Attendu) << c.Chaine.toStdString();
        if (c.Echec)
            EXPECT_THROW(QELChaine::ConvertirEnDouble(c.Chaine, true), EConvertError) << c.Chaine.toStdString();
        else
            EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(c.Chaine, true), c.Attendu) << c.Chaine.toStdString();
    }
}

TEST(QELChaine, ConvertirEnDoubleIgnorerEspaceAcceptsBothSeparators)
{
    // Blanks, no-break ones included, are dropped first, then either a dot or a comma serves as
    // the decimal separator. "1.234,5" has both and is refused rather than read with the dot as a
    // thousands mark. Blanks alone give 0.
    const CasFlottant cas[] = {
        {"1 234.5", 1234.5, false}, {"1 234,5", 1234.5, false}, {u" 1\u00A0234,5 "_qs, 1234.5, false},
        {"-0.25", -0.25, false},    {"", 0.0, false},           {"   ", 0.0, false},
        {"1.234,5", 0.0, true}, // two separators
        {"12 abc", 0.0, true},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDoubleIgnorerEspace(c.Chaine, false), c.Attendu)
            << c.Chaine.toStdString();
        if (c.Echec) {
            EXPECT_THROW(QELChaine::ConvertirEnDoubleIgnorerEspace(c.Chaine, true), EConvertError)
                << c.Chaine.toStdString();
        }
    }
}

TEST(QELChaine, ConvertirChaineEnCurrReadsAmounts)
{
    struct Cas
    {
        QString Chaine;
        qint64 Brut; // ten-thousandths
    };
    // Comparing the stored integer avoids any floating-point rounding: "1 234,56" is 1234.56 times
    // 10,000, so 12345600. Both the no-break space and its narrow form, U+202F, are accepted
    // between thousands.
    const Cas cas[] = {
        {"", 0},
        {"   ", 0},
        {"12", 120000},
        {"1 234,56", 12345600},
        {"1234.5", 12345000},
        {"-0,01", -100},
        {u"1\u00A0234,56"_qs, 12345600},
        {u"1\u202F234,56"_qs, 12345600},
        {" 7,1234 ", 71234},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChaine::ConvertirChaineEnCurr(c.Chaine).Valeur, c.Brut) << c.Chaine.toStdString();
    // There is no flag here: a bad amount raises an exception, a trailing currency sign included.
    for (const QString& mauvais : {QStringLiteral("abc"), QStringLiteral("1,2,3"), QStringLiteral("12€")})
        EXPECT_THROW(QELChaine::ConvertirChaineEnCurr(mauvais), EConvertError) << mauvais.toStdString();
}

TEST(QELChaine, EstUnEntierFlottant)
{
    // The comma is the only decimal separator accepted, and blanks between digits are allowed,
    // whereas ConvertirEnDouble refuses them. An empty text is not a number here, although the
    // conversions read it as 0.
    EXPECT_TRUE(QELChaine::EstUnEntierFlottant(QStringLiteral("1 234,5")));
    EXPECT_TRUE(QELChaine::EstUnEntierFlottant(QStringLiteral("12")));
    EXPECT_FALSE(QELChaine::EstUnEntierFlottant(QStringLiteral("1.5")));
    EXPECT_FALSE(QELChaine::EstUnEntierFlottant(QStringLiteral("")));
    EXPECT_FALSE(QELChaine::EstUnEntierFlottant(QStringLiteral("x")));
}

TEST(QELChaine, ConvertirEnShortStringHoldsAtMost255Characters)
{
    const QByteArray court = QELChaine::ConvertirEnShortString(u"é€a"_qs);
    // The first byte is the length, 3, followed by one ANSI byte per character: E9 for é and 80
    // for €. The literal is split before "a" because a is a hex digit and would be taken into the
    // escape.
    EXPECT_EQ(court,
              QByteArray("\x03\xE9\x80"
                         "a"));
    // An empty text still has its length byte, which is zero.
    EXPECT_EQ(QELChaine::ConvertirEnShortString(QString()), QByteArray(1, '\0'));

    const QByteArray plein = QELChaine::ConvertirEnShortString(QString(255, u'x'));
    ASSERT_EQ(plein.size(), 256);
    // The cast is needed where char is signed: the byte FF would read as -1 instead of 255.
    EXPECT_EQ(static_cast<unsigned char>(plein.at(0)), 255);
    EXPECT_EQ(plein.mid(1), QByteArray(255, 'x'));

    try {
        // One character more than a single length byte can count, so the text is refused whole
        // rather than cut.
        QELChaine::ConvertirEnShortString(QString(256, u'x'));
        FAIL() << "256 characters must be refused";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("QELChaine.ConvertirEnShortString() : La chaine ne peut pas être "
                                 "convertie car elle dépasse les 255 caractères."));
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST(QELChaine, ConvertirEnOEMShowsOemBytesAsAnsiAndKeepsTheEuro)
{
    struct Cas
    {
        QString Entree, Attendu;
    };
    // Each character is turned into its OEM byte, and that byte is then shown as the ANSI
    // character with the same value: à is 85, which ANSI shows as an ellipsis. A character with no
    // OEM byte, such as Œ, becomes a question mark, whereas the euro is passed through.
    const Cas cas[] = {
        {"Paie", "Paie"},
        // é is 0x82 in OEM, which ANSI shows as a low quotation mark.
        {u"Résumé"_qs, u"R\u201Asum\u201A"_qs},
        {u"à ç"_qs, u"\u2026 \u2021"_qs},
        {u"10 € et 5 €"_qs, u"10 € et 5 €"_qs},
        {u"Œ€"_qs, u"?€"_qs},
        {u"😀€"_qs, u"?€"_qs}, // one mark for a pair of UTF-16 units
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChaine::ConvertirEnOEM(c.Entree), c.Attendu) << c.Entree.toStdString();
}

TEST(QELChaine, OemTextsRoundTripThroughTheRepair)
{
    const QString texte = u"Édition du bulletin n° 12 : congés payés à 10 €, total ½"_qs;
    QString repare;
    // The repaired text comes back through the second argument, and the result tells whether the
    // repair worked. The assertion stops the test there, so the comparison below never looks at a
    // text that was not repaired.
    ASSERT_TRUE(QELOEM::ConvertirEnChar(QELChaine::ConvertirEnOEM(texte), repare));
    EXPECT_EQ(repare, texte);
}

TEST(QELChaine, ConvertirListeOEMEnCharRepairsEveryLine)
{
    // The last line holds a null character: what follows it must be repaired too, so the text
    // can't be handled as one that ends at the first null. The list is changed in place and its
    // empty line stays.
    QStringList liste{u"R\u201Asum\u201A"_qs, u"\u2026 10 €"_qs, "", u"a\u0000\u201A"_qs};
    QELChaine::ConvertirListeOEMEnChar(liste);
    EXPECT_EQ(liste, QStringList({u"Résumé"_qs, u"à 10 €"_qs, "", u"a\u0000é"_qs}));
}

TEST(QELChaine, ConvertirUTF8EnStringRepairsMisreadUtf8)
{
    struct Cas
    {
        QString Ligne, Attendu;
    };
    // Each character goes back to its ANSI byte and the bytes are then decoded as UTF-8: Ã and ©
    // are C3 A9, which is é. If the bytes are not valid UTF-8 the result is empty, not the
    // original line, so text that was already right is lost if passed through.
    const Cas cas[] = {
        {u"Ã©tÃ©"_qs, u"été"_qs}, {u"ï»¿Ã©tÃ©"_qs, u"été"_qs}, // byte-order mark dropped
        {u"â‚¬"_qs, u"€"_qs},                                  // E2 82 AC
        {u"Ã\u0081"_qs, u"Á"_qs},                              // C3 81: 0x81 is undefined in ANSI
        {"abc", "abc"},           {"", ""},
        {u"ï»¿"_qs, ""},          {u"Ã"_qs, ""}, // a cut sequence
        {u"été"_qs, ""},                         // E9 74 E9 is not UTF-8
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChaine::ConvertirUTF8EnString(c.Ligne), c.Attendu) << c.Ligne.toStdString();
}

TEST(QELChaine, RecognisesTheStartOfJson)
{
    struct Cas
    {
        QString Chaine;
        bool Debut, Vide;
    };
    // The test looks at the very first characters without parsing: a leading blank is enough to
    // fail, and so is an array of plain numbers. EstJSONVide wants exactly {} or [], with no blank
    // inside or after.
    const Cas cas[] = {
        {"{\"a\":1}", true, false}, {"[{\"a\":1}]", true, false}, {"{}", true, true},
        {"[]", true, true},         {"[1,2]", false, false},      {" {\"a\":1}", false, false},
        {"{ }", false, false},      {"", false, false},           {"{} ", false, false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELChaine::EstDebutJSON(c.Chaine), c.Debut) << c.Chaine.toStdString();
        EXPECT_EQ(QELChaine::EstJSONVide(c.Chaine), c.Vide) << c.Chaine.toStdString();
    }
}

TEST(QELChaine, RecupererValeurJSONFollowsAPath)
{
    // The name "a.b" contains a dot on purpose, so that it can only be reached in the quoted
    // bracket form.
    const QJsonDocument doc = QJsonDocument::fromJson(R"({
        "etat": "TERMINE",
        "avancement": 42,
        "taux": 0.1,
        "grand": 1e20,
        "actif": true,
        "vide": null,
        "dossier": {"code": "D01", "salaries": [{"nom": "Martin"}, {"nom": "Durand", "ages": [30, 31]}]},
        "a.b": {"c": "pointé"},
        "liste": [[1, 2], [3]]
    })");
    ASSERT_TRUE(doc.isObject());
    struct Cas
    {
        QString Chemin, Attendu;
    };
    // Dots separate names, and brackets hold an index counted from 0 or a quoted name. Numbers and
    // booleans come back as text. A malformed path, a missing name or an index out of range gives
    // an empty text and no exception, which makes it look the same as a null value.
    const Cas cas[] = {
        {"etat", "TERMINE"},
        {"avancement", "42"},
        {"taux", "0.1"},
        {"grand", "1e+20"},
        {"actif", "true"},
        {"vide", ""},
        {"dossier.code", "D01"},
        {"dossier.salaries[1].nom", "Durand"},
        {"dossier.salaries[1].ages[0]", "30"},
        {"liste[0][1]", "2"},
        {"['a.b'].c", u"pointé"_qs},
        {"[\"a.b\"].c", u"pointé"_qs},
        {"dossier", ""},          // an object is not a text
        {"dossier.salaries", ""}, // nor an array
        {"absent", ""},
        {"dossier.absent", ""},
        {"dossier.salaries[2].nom", ""},
        {"dossier.salaries[-1].nom", ""},
        {"dossier.salaries[x].nom", ""},
        {"dossier.salaries[0", ""},
        {"etat.x", ""},
        {"dossier..code", ""},
        {"dossier.", ""},
        {".etat", ""},
        {"", ""},
        {"ETAT", ""}, // names are case-sensitive
    };
    // Both overloads, from the object and from the whole document, must agree on each path.
    for (const auto& c : cas) {
        EXPECT_EQ(QELChaine::RecupererValeurJSON(c.Chemin, doc.object()), c.Attendu) << c.Chemin.toStdString();
        EXPECT_EQ(QELChaine::RecupererValeurJSON(c.Chemin, doc), c.Attendu) << c.Chemin.toStdString();
    }
}

TEST(QELChaine, RecupererValeurJSONStartsFromAnArrayDocument)
{
    const QJsonDocument doc = QJsonDocument::fromJson(R"([{"id": 7}, {"id": 8}])");
    // When the root is an array the path must begin with an index: [1] picks the second entry,
    // whose id is 8. A bare name finds nothing, as the entries are not searched for it.
    EXPECT_EQ(QELChaine::RecupererValeurJSON(QStringLiteral("[1].id"), doc), QStringLiteral("8"));
    EXPECT_EQ(QELChaine::RecupererValeurJSON(QStringLiteral("id"), doc), QString());
}

} // namespace
