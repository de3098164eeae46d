/*
 * Checks the text conversions of the base runtime: booleans, variant records, variants, OEM text,
 * memos and length-prefixed strings. Where many inputs matter, a test runs a local table through
 * one static conversion, so a new case is one more row. Refusals are tested by catching the
 * exception and comparing its French text word for word, which means a reworded message breaks
 * them. The tests share no state and can run in any order.
 */
#include "foundation/runtime/QELType.h"

#include "foundation/runtime/QELException.h"
#include "foundation/text/QELWPChaine.h"
#include "testsupport/QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TEST(QELBooleen, ConvertsBothWays)
{
    EXPECT_EQ(QELBooleen::ConvertirEnChaine(true), QStringLiteral("True"));
    EXPECT_EQ(QELBooleen::ConvertirEnChaine(false), QStringLiteral("False"));
    struct Cas
    {
        QString Texte;
        bool Attendu;
    };
    // Parsing ignores case and outer white space, including tabs and line ends: "\t1\r\n" is
    // trimmed to "1" and gives true. Both the English and the French words are accepted, although
    // the other direction writes English alone.
    const Cas cas[] = {
        {"TRUE", true},    {"true", true},   {" vrai ", true}, {"Vrai", true}, {"1", true},
        {"\t1\r\n", true}, {"FALSE", false}, {"faux", false},  {" 0", false},  {"False", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELBooleen::ObtenirDepuisChaine(c.Texte), c.Attendu) << c.Texte.toStdString();
}

TEST(QELBooleen, RefusesAnythingElse)
{
    // An empty text is an error and not a silent false. Trimming stops at the ends, so the inner
    // space of "v rai" is refused, and among numbers 2 and -1 do not count as true.
    for (const QString& texte : {QStringLiteral("oui"), QStringLiteral(""), QStringLiteral("2"),
                                 QStringLiteral("vrai."), QStringLiteral("-1"), QStringLiteral("v rai")}) {
        try {
            QELBooleen::ObtenirDepuisChaine(texte);
            // FAIL() records the failure and returns from the test without throwing, so the catch
            // below cannot swallow it.
            FAIL() << texte.toStdString();
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Fonction(), QStringLiteral("QELBooleen.ObtenirDepuisChaine()"));
            // The message repeats the refused text, so it is built for each case. With the empty
            // input two spaces end up side by side.
            EXPECT_EQ(e.Details(),
                      QStringLiteral("La valeur ") + texte
                          + QStringLiteral(" ne peut être interprétée en valeur booléenne"));
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

TEST(QELVarRec, ConvertsEachKindOfElement)
{
    struct Cas
    {
        TVarRec Valeur;
        QString Attendu;
    };
    // Elements of a variant record follow French habits: booleans give VRAI or FAUX and decimals
    // take a comma. A Currency counts ten-thousandths, so raw 123450 is 12.3450 and is written
    // "12,345", without the final zero.
    const Cas cas[] = {
        {42, "42"},
        {-7, "-7"},
        {9000000000LL, "9000000000"},
        {true, "VRAI"},
        {false, "FAUX"},
        {QChar(u'é'), u"é"_qs},
        {1.5, "1,5"},
        {-1234.25, "-1234,25"},
        {Currency::FromRaw(123450), "12,345"},
        {QStringLiteral("texte"), "texte"},
        {u"large"_qs, "large"},
        {"étroit", u"étroit"_qs},
        {QVariant(2.5), "2,5"},
        {QVariant(QStringLiteral("v")), "v"},
        {QVariant(), ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELVarRec::ConvertirEnChaine(c.Valeur), c.Attendu) << c.Attendu.toStdString();
}

TEST(QELVarRec, RefusesPointers)
{
    int x = 0;
    try {
        QELVarRec::ConvertirEnChaine(TVarRec(static_cast<const void*>(&x)));
        FAIL() << "a pointer must be refused";
    } catch (const EQELException& e) {
        // The whole message is compared here: the function name, " : ", then the detail.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("QELVarRec.ConvertirEnChaine() : Type de paramêtre pour l'array de "
                                 "constantes non géré !"));
    }
}

TEST(QELVariant, ConvertsWithTheFrenchFormats)
{
    struct Cas
    {
        QVariant Valeur;
        QString Attendu;
    };
    // A null variant gives an empty text. A date at midnight loses its time part, while 13:45:07
    // is kept. A boolean gives "True" here, not the "VRAI" of the variant record, so the two
    // conversions are not interchangeable. Raw Currency -25000 is -2.5, written "-2,5".
    const Cas cas[] = {
        {QVariant(), ""},
        {QVariant::fromValue(nullptr), ""},
        {QVariant(1234.5), "1234,5"},
        {QVariant(0.5f), "0,5"},
        {QVariant(1e20), "1E20"},
        {QVariant::fromValue(Currency::FromRaw(-25000)), "-2,5"},
        {QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7))), "31/01/2024 13:45:07"},
        {QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))), "31/01/2024"},
        {QVariant(QDate(1899, 12, 30)), "30/12/1899"},
        {QVariant(QDate(1850, 6, 1)), "01/06/1850"},
        {QVariant(QTime(8, 5, 0)), "30/12/1899 08:05:00"}, // a time alone sits on day 0
        {QVariant(7), "7"},
        {QVariant(qint64(-9000000000)), "-9000000000"},
        {QVariant(true), "True"},
        {QVariant(QStringLiteral("abc")), "abc"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELVariant::ConvertirEnChaine(c.Valeur), c.Attendu) << c.Attendu.toStdString();
}

TEST(QELOEM, ConvertirEnCharDecodesOemBytesAndKeepsTheEuro)
{
    struct Cas
    {
        QString Src, Dst;
    };
    // The conversion goes back from each character to its ANSI byte and reads that byte again as
    // OEM. In the first accented case U+201A is byte 0x82, which is é in OEM.
    const Cas cas[] = {
        {"Paie", "Paie"},
        {u"R\u201Asum\u201A"_qs, u"Résumé"_qs}, // OEM 0x82 read as ANSI
        {u"\u0090dition"_qs, u"Édition"_qs},    // 0x90: undefined in ANSI, É in OEM
        {u"10 €"_qs, u"10 €"_qs},               // 0x80 stays the euro, not Ç
        {u"\u2591"_qs, "?"},                    // not an ANSI character at all
        {u"avant\u0000après"_qs, "avant"},      // the text ends at its null character
        {"", ""},
    };
    for (const auto& c : cas) {
        // The target starts with an old text, so the empty source proves that it is overwritten,
        // not left alone or appended to.
        QString dst = QStringLiteral("ancien");
        EXPECT_TRUE(QELOEM::ConvertirEnChar(c.Src, dst));
        EXPECT_EQ(dst, c.Dst) << c.Src.toStdString();
    }
}

TEST(QELMemo, DropsOneTrailingNullCharacter)
{
    struct Cas
    {
        QString Memo, Attendu;
    };
    // One null at most is removed, and from the end alone: "abc" with two nulls keeps one, and a
    // null between letters stays. The u""_qs literals carry their length, so the nulls survive
    // into the QString.
    const Cas cas[] = {
        {"", ""},
        {u"abc\u0000"_qs, "abc"},
        {u"abc\u0000\u0000"_qs, u"abc\u0000"_qs},
        {u"a\u0000c"_qs, u"a\u0000c"_qs},
        {u"\u0000"_qs, ""},
        {"abc", "abc"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELMemo::Formater(c.Memo), c.Attendu);
        // Rich text follows the same rule and then gains a line end, so even an empty memo becomes
        // "\r\n".
        EXPECT_EQ(QELRichText::Formater(c.Memo), c.Attendu + QStringLiteral("\r\n"));
    }
}

TEST(QELRichText, SizeLimitIsOneMillionCharacters)
{
    EXPECT_TRUE(QELRichText::VerifierTailleRichText(QString()));
    // The limit is inclusive: 1000000 characters pass and one more fails.
    EXPECT_TRUE(QELRichText::VerifierTailleRichText(QString(1000000, u'x')));
    EXPECT_FALSE(QELRichText::VerifierTailleRichText(QString(1000001, u'x')));
}

TEST(TQELWPChaine, ShortStringIsALengthByteAndAnsiBytes)
{
    // The eight characters of "Réf. 5 €" give a length byte of 8, with é as 0xE9 and the euro as
    // 0x80. The expected literal is cut after \xE9 because the following f would be read as one
    // more hexadecimal digit.
    EXPECT_EQ(TQELWPChaine::ConvertirEnShortString(u"Réf. 5 €"_qs),
              QByteArray("\x08R\xE9"
                         "f. 5 \x80"));
    // A character outside the BMP is one ANSI byte: the length byte says so.
    EXPECT_EQ(TQELWPChaine::ConvertirEnShortString(u"a😀"_qs),
              QByteArray("\x02"
                         "a?"));
    // 255 is the largest count that one byte can hold, so this result is 256 bytes long: 0xFF and
    // then the text. One character more must throw, not be cut.
    const QByteArray plein = TQELWPChaine::ConvertirEnShortString(QString(255, u'é'));
    EXPECT_EQ(plein, QByteArray(1, '\xFF') + QByteArray(255, '\xE9'));
    try {
        TQELWPChaine::ConvertirEnShortString(QString(256, u'a'));
        FAIL() << "256 characters must be refused";
    } catch (const EQELWPTailleChaineException& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EQELWPTailleChaineException"));
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La chaine ne peut pas être convertie car elle dépasse les 255 caractères."));
    }
}

} // namespace
