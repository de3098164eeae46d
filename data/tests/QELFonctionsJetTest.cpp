// The Jet functions as SQLite runs them for the Access engine.
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/engines/jet/QELFonctionsJet.h"

#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so every case starts on its own in-memory
// database and the table T created by one test cannot reach another.
class FonctionsJet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection has to be open before the functions are registered, because registration
        // works on the database that Base() returns.
        Connexion.Ouvrir(QStringLiteral(":memory:"), true);
        QELFonctionsJet::Enregistrer(Connexion.Base());
    }
    // The value's text, "<null>" for null, "<erreur> message" on failure.
    QString Evaluer(const QString& Expression)
    {
        // SELECT is put in front of the text and nothing after it, so an expression may bring its
        // own FROM clause, as the GROUP_CONCAT check does.
        try {
            const QVariant v = Connexion.Valeur(QStringLiteral("SELECT ") + Expression);
            // Null is tested before the conversion to text, since a null and an empty text would
            // both read as "". NZ(NULL) and LEN(NULL) are told apart this way.
            return v.isNull() ? QStringLiteral("<null>") : v.toString();
        } catch (const ESQLiteErreur& e) {
            return QStringLiteral("<erreur> ") + e.MessageMoteur();
        }
    }
    TQELConnexionSQLite Connexion;
};

TEST_F(FonctionsJet, ValeursCommeJet)
{
    struct TCas
    {
        const char* Expression;
        const char* Attendu;
    };
    // Out-of-range parts carry over: day 0 of March 2024 is the day before 1 March, hence 29
    // February, and -60 seconds from 1899-12-30 00:00:00 gives 23:59:00 on the 29th. Expected
    // errors are compared whole, so changing the wording of a message breaks its row.
    const TCas cas[] = {
        // Dates: carried months and days, two-digit years, nulls.
        {"DATESERIAL(2024, 1, 5)", "2024-01-05 00:00:00"},
        {"DATESERIAL(2024, 13, 1)", "2025-01-01 00:00:00"},
        {"DATESERIAL(2024, 3, 0)", "2024-02-29 00:00:00"},
        {"DATESERIAL(2024, 0, 1)", "2023-12-01 00:00:00"},
        {"DATESERIAL(2023, 12, 32)", "2024-01-01 00:00:00"},
        {"DATESERIAL(24, 1, 1)", "2024-01-01 00:00:00"},
        {"DATESERIAL(99, 1, 1)", "1999-01-01 00:00:00"},
        {"DATESERIAL('2024', 2.4, 1)", "2024-02-01 00:00:00"},
        {"DATESERIAL(2024, 1, NULL)", "<null>"},
        {"DATESERIAL('x', 1, 1)", "<erreur> DATESERIAL : l'argument 1 n'est pas un nombre !"},
        {"DATESERIAL(12000, 1, 1)", "<erreur> DATESERIAL : date hors limites !"},
        {"TIMESERIAL(8, 5, 0)", "1899-12-30 08:05:00"},
        {"TIMESERIAL(25, 0, 0)", "1899-12-31 01:00:00"},
        {"TIMESERIAL(0, 0, -60)", "1899-12-29 23:59:00"},
        {"QEL_DATEHEURE(2024, 1, 5, 8, 5, 0)", "2024-01-05 08:05:00"},
        {"DATEVALUE('31/12/2024')", "2024-12-31 00:00:00"},
        {"DATEVALUE('2024-12-31 10:00:00')", "2024-12-31 00:00:00"},
        {"DATEVALUE('31/02/2024')", "<erreur> DATEVALUE : \"31/02/2024\" n'est pas une date !"},
        // IIF and NZ.
        {"IIF(1 > 0, 'oui', 'non')", "oui"},
        {"IIF(0, 'oui', 'non')", "non"},
        {"IIF(NULL, 'oui', 'non')", "non"},
        {"IIF(-1, 'oui', 'non')", "oui"},
        {"IIF('abc', 'oui', 'non')", "non"},
        {"IIF(0.5, 1, 2)", "1"},
        {"NZ(NULL, 5)", "5"},
        {"NZ(NULL)", ""},
        {"NZ('a', 5)", "a"},
        {"NZ(0, 5)", "0"},
        // Strings, on characters rather than bytes.
        {"LEN('héllo')", "5"},
        {"LEN(1234)", "4"},
        {"LEN('')", "0"},
        {"LEN(NULL)", "<null>"},
        {"MID('abcdef', 2, 3)", "bcd"},
        {"MID('abcdef', 3)", "cdef"},
        {"MID('abc', 5, 1)", ""},
        {"MID('éàü', 2, 1)", "à"},
        {"MID('abc', 0, 1)", "<erreur> MID : position de départ incorrecte !"},
        {"MID('abc', 1, -1)", "<erreur> MID : longueur incorrecte !"},
        {"MID(NULL, 1, 1)", "<null>"},
        {"JET_LEFT('abcdef', 2)", "ab"},
        {"JET_LEFT('ab', 5)", "ab"},
        {"JET_RIGHT('abcdef', 2)", "ef"},
        {"JET_RIGHT(202405, 2)", "05"},
        {"JET_LEFT('abc', -1)", "<erreur> LEFT : longueur incorrecte !"},
        {"JET_RIGHT(NULL, 1)", "<null>"},
        // The & operator: a null operand counts as empty.
        {"QEL_CONCAT('a', NULL, 1, 'b')", "a1b"},
        {"QEL_CONCAT(NULL, NULL)", "<null>"},
        {"QEL_CONCAT('', NULL)", ""},
    };
    // The literals hold accented letters, so both sides are read as UTF-8. The expression is added
    // to the failure text because the rows share one assertion.
    for (const TCas& c : cas)
        EXPECT_EQ(Evaluer(QString::fromUtf8(c.Expression)), QString::fromUtf8(c.Attendu)) << c.Expression;
}

TEST_F(FonctionsJet, UneErreurArreteLaRequete)
{
    Connexion.Executer(QStringLiteral("CREATE TABLE T (A); INSERT INTO T VALUES ('abc'); INSERT INTO T VALUES ('x')"));
    // Start position 0 is refused by MID, and the error raised inside the function must come out
    // of Executer as an exception.
    EXPECT_THROW(Connexion.Executer(QStringLiteral("UPDATE T SET A = MID(A, 0, 1)")), ESQLiteErreur);
    // Both rows still hold their first values, so the failed UPDATE changed nothing.
    EXPECT_EQ(Evaluer(QStringLiteral("GROUP_CONCAT(A, ',') FROM T")), QStringLiteral("abc,x"));
}

} // namespace
