/*
 * Checks how a field value held as French text becomes an SQL literal, in a general form and in
 * the Jet dialect. The field type decides the treatment: text is quoted with its quotes doubled,
 * numbers and booleans are checked and written bare, dates are rebuilt from their parts. A value
 * that does not fit its type must throw EConvertError instead of giving a literal, because bare
 * values enter the statement without quotes around them. The two dialects disagree on several
 * types, so a rule seen in one table must not be assumed in the other.
 */
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELValSQL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Row shared by the accepting and the refusing tables; the refusing one leaves Litteral empty and
// does not read it.
struct CasLitteral
{
    TFieldType Type;
    QString Valeur;
    QString Litteral;
};

// Dates are read day first and written year first: 01/02/2024 gives DATESERIAL(2024,2,1). Midnight
// leaves the date alone, day zero (30/12/1899) leaves the time alone, and both together give 0, as
// does an empty value. A real date with a real time becomes a quoted text with dashes.
TEST(QELValSQL, FieldValuesBecomeLiterals)
{
    // A blank number becomes NULL but a blank boolean becomes FALSE, and the word null in a text
    // field stays an ordinary string. Spaces around an integer are kept while tabs and line ends
    // go: " 12" stays as it is and "\t42\r\n" gives "42". A nonzero number is TRUE, and another
    // single word such as "oui" passes in capitals. ftLargeint is quoted here, not checked as a
    // number.
    const CasLitteral cas[] = {
        {ftString, "O'Neil", "'O''Neil'"},
        {ftWideString, "", "''"},
        {ftString, "null", "'null'"},
        {ftString, "a\"b", "'a\"b'"},
        {ftMemo, QString("texte") + QChar(0), "'texte'"},
        {ftInteger, "   ", "NULL"},
        {ftInteger, "", "NULL"},
        {ftInteger, " 12", " 12"},
        {ftSmallint, "-5 ", "-5 "},
        {ftAutoInc, "+7", "+7"},
        {ftWord, "\t42\r\n", "42"},
        {ftBoolean, "", "FALSE"},
        {ftBoolean, "faux", "FALSE"},
        {ftBoolean, "0", "FALSE"},
        {ftBoolean, "Vrai", "TRUE"},
        {ftBoolean, "-3", "TRUE"},
        {ftBoolean, "oui", "OUI"},
        {ftBoolean, "true", "TRUE"},
        {ftFloat, "12,5", "12.5"},
        {ftCurrency, "-1234,5678", "-1234.5678"},
        {ftBCD, "  ", "NULL"},
        {ftDateTime, "01/02/2024", "DATESERIAL(2024,2,1)"},
        {ftDate, "01/02/2024 00:00:00", "DATESERIAL(2024,2,1)"},
        {ftDateTime, "30/12/1899 14:05:00", "TIMESERIAL(14,5,0)"},
        {ftDateTime, "01/02/2024 14:05:09", "'01-02-2024 14:05:09'"},
        {ftDateTime, "", "0"},
        {ftDateTime, "30/12/1899", "0"},
        {ftTime, "14:05", "'14:05'"},
        {ftBlob, "x'y", "'x''y'"},
        {ftLargeint, "1 OR 1=1", "'1 OR 1=1'"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString() + " " + c.Valeur.toStdString());
        EXPECT_EQ(QELValSQL::ValeurChamp(c.Type, c.Valeur), c.Litteral);
    }
}

TEST(QELValSQL, RefusesValuesThatWouldChangeTheStatement)
{
    // The whole text must fit the type, not just its start. Integers take no hexadecimal, no
    // currency sign and no lone minus. A float must use the comma, so "1.5" is refused where
    // "12,5" passes. A boolean may be one bare word, but not one followed by a bracket, a quote or
    // an expression.
    const CasLitteral cas[] = {
        {ftInteger, "1 OR 1=1", ""},     {ftInteger, "1; DROP TABLE SALARIE", ""},
        {ftInteger, "0x10", ""},         {ftInteger, "$10", ""},
        {ftInteger, "null", ""},         {ftInteger, "-", ""},
        {ftSmallint, "1 2", ""},         {ftBoolean, "1 OR 1=1", ""},
        {ftBoolean, "x'--", ""},         {ftBoolean, "TRUE)", ""},
        {ftFloat, "1;DROP", ""},         {ftFloat, "1.5", ""},
        {ftDateTime, "01/02/2024'", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString() + " " + c.Valeur.toStdString());
        EXPECT_THROW(QELValSQL::ValeurChamp(c.Type, c.Valeur), EConvertError);
    }
    // The Jet call takes the value first and the type second, the reverse of ValeurChamp.
    EXPECT_THROW(QELValSQLJet::Valeur("1 OR 1=1", ftInteger), EConvertError);
}

// A NUL ends an SQLite statement where MariaDB would store it: every
// quoting refuses it, for every engine, before a statement is built. A
// memo's one trailing NUL is dropped as before.
TEST(QELValSQL, RefusesTextsHoldingANul)
{
    // Text follows the NUL, so it cannot pass for the one trailing NUL that a memo may carry.
    const QString avecNul = QStringLiteral("a") + QChar(0) + QStringLiteral("' OR 1=1 --");
    for (const TFieldType type : {ftString, ftWideString, ftMemo, ftWideMemo, ftFixedChar})
        EXPECT_THROW(QELValSQL::ValeurChamp(type, avecNul), EConvertError) << FieldTypeName(type).toStdString();
    EXPECT_THROW(QELValSQLJet::Texte(avecNul), EConvertError);
    EXPECT_THROW(QELValSQLJet::Valeur(avecNul, ftString), EConvertError);
    EXPECT_EQ(QELValSQL::ValeurChamp(ftMemo, QStringLiteral("fin") + QChar(0)), "'fin'");
    // With two trailing NULs one is dropped and the other remains, so the value is refused.
    EXPECT_THROW(QELValSQL::ValeurChamp(ftWideMemo, QString("a") + QChar(0) + QChar(0)), EConvertError);
}

TEST(QELValSQL, NumbersAreWrittenWithAPoint)
{
    // Raw Currency counts ten-thousandths: 123456789 is 12345.6789. A whole amount is written
    // without decimals, as the next line shows.
    EXPECT_EQ(QELValSQL::Monnaie(Currency::FromRaw(123456789)), "12345.6789");
    EXPECT_EQ(QELValSQL::Monnaie(Currency::FromInt(-3)), "-3");
    EXPECT_EQ(QELValSQL::Double(-1234.5), "-1234.5");
    EXPECT_EQ(QELValSQL::Double(0.1), "0.1");
    // Beyond 15 significant digits the literal keeps every digit, and reads
    // back as the same double.
    for (const double valeur :
         {0.1 + 0.2, 1234.5678901234567, 2.0 / 3.0, -9007199254740993.0, 1.2345678901234567e-300}) {
        const QString litteral = QELValSQL::Double(valeur);
        // The comparison is exact on purpose. Fifteen digits would write 0.1 + 0.2 as 0.3, which
        // is a different double; seventeen digits bring back the same one.
        EXPECT_EQ(std::stod(litteral.toStdString()), valeur) << litteral.toStdString();
        EXPECT_EQ(StrToFloat(QELValSQL::TexteFlottantExact(valeur)), valeur);
    }
    EXPECT_EQ(QELValSQL::Double(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(QELValSQLJet::Reel(12.25), "12.25");
    EXPECT_EQ(QELValSQLJet::Reel("-0,5"), "-0.5");
    // Just the absence of a comma is required here, which leaves the form of a large number open.
    EXPECT_FALSE(QELValSQLJet::Reel(1.5e20).contains(','));
    EXPECT_THROW(QELValSQLJet::Reel("douze"), EConvertError);
    EXPECT_EQ(QELValSQL::BooleenFrancais(true), "VRAI");
    EXPECT_EQ(QELValSQL::BooleenFrancais(false), "FAUX");
}

TEST(QELValSQLJet, WritesTheJetDialect)
{
    // Jet text sits between double quotes, so those are doubled and the apostrophe stays single.
    EXPECT_EQ(QELValSQLJet::Texte("dit \"oui\" l'an"), "\"dit \"\"oui\"\" l'an\"");
    EXPECT_EQ(QELValSQLJet::Texte("null"), "\"null\"");
    EXPECT_EQ(QELValSQLJet::Booleen(true), "TRUE");
    // This reading of a boolean respects case: "Faux" is FALSE but "faux" is TRUE, unlike
    // ValeurChamp, which takes both as false.
    const struct
    {
        const char* Texte;
        const char* Litteral;
    } booleens[] = {{"", "FALSE"}, {"0", "FALSE"}, {"Faux", "FALSE"}, {"faux", "TRUE"}, {"x", "TRUE"}};
    for (const auto& b : booleens)
        EXPECT_EQ(QELValSQLJet::Booleen(QString(b.Texte)), b.Litteral) << b.Texte;

    // A TDateTime counts days, with the time as a fraction, so adding the two parts gives one
    // instant. The 999 milliseconds check that seconds are cut, not rounded: 9.999 stays 9.
    const TDateTime instant = EncodeDate(2024, 2, 1) + EncodeTime(14, 5, 9, 999);
    EXPECT_EQ(QELValSQLJet::LaDate(instant), "DATESERIAL(2024, 2, 1)");
    EXPECT_EQ(QELValSQLJet::Heure(instant), "TIMESERIAL(14, 5, 9)");
    EXPECT_EQ(QELValSQLJet::DateHeure(instant), "DATESERIAL(2024, 2, 1) + TIMESERIAL(14, 5, 9)");
    EXPECT_EQ(QELValSQLJet::DateHeure("01/02/2024 14:05:09"), "DATESERIAL(2024, 2, 1) + TIMESERIAL(14, 5, 9)");
    EXPECT_EQ(QELValSQLJet::Heure("01/02/2024"), "TIMESERIAL(0, 0, 0)");
    // An impossible day is refused and does not roll over into February.
    EXPECT_THROW(QELValSQLJet::LaDate("32/01/2024"), EConvertError);
}

TEST(QELValSQLJet, ValuesByFieldType)
{
    // Here ftLargeint follows the integer rule and gives NULL when empty, and ftTime becomes a
    // TIMESERIAL, where the general form quotes both. ftGuid is treated as text, with its inner
    // quote doubled.
    const struct
    {
        TFieldType Type;
        QString Valeur;
        QString Litteral;
    } cas[] = {
        {ftMemo, "a\"b", "\"a\"\"b\""},
        {ftBoolean, "Faux", "FALSE"},
        {ftFloat, "3,5", "3.5"},
        {ftCurrency, "3,5", "3.5"},
        {ftDate, "01/02/2024", "DATESERIAL(2024, 2, 1)"},
        {ftTime, "14:05:09", "TIMESERIAL(14, 5, 9)"},
        {ftDateTime, "01/02/2024 14:05:09", "DATESERIAL(2024, 2, 1) + TIMESERIAL(14, 5, 9)"},
        {ftInteger, " 12", " 12"},
        {ftLargeint, "", "NULL"},
        {ftGuid, "{x\"}", "\"{x\"\"}\""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELValSQLJet::Valeur(c.Valeur, c.Type), c.Litteral) << FieldTypeName(c.Type).toStdString();
}

} // namespace
