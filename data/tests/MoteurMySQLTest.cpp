// The MySQL engine's text helpers (no server needed).
#include "data/engines/mysql/QELMoteurMySQL.h"

#include <gtest/gtest.h>

namespace {

TEST(MoteurMySQL, DateHeureVersSQL)
{
    struct Cas
    {
        int Annee, Mois, Jour;
        TDateTime DateHeure;
        QString Attendu;
    };
    const TDateTime midi5 = EncodeTime(12, 5, 0, 0);
    // Three forms come out: DATE() when date and time are both zero, a plain quoted string when
    // only the date is zero, TIMESTAMP() otherwise. Numbers are not padded, so five past eight
    // gives 8:5:0.
    const Cas table[] = {
        {0, 0, 0, 0.0, "DATE(0-0-0)"},
        {0, 0, 0, EncodeTime(8, 5, 3, 0), "'0-0-0 8:5:3'"},
        {2024, 1, 5, EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 0, 0), "TIMESTAMP('2024-1-5 8:5:0')"},
        {2024, 12, 31, EncodeDate(2024, 12, 31), "TIMESTAMP('2024-12-31 0:0:0')"},
        {1999, 3, 7, EncodeDate(1999, 3, 7) + midi5, "TIMESTAMP('1999-3-7 12:5:0')"},
    };
    TQELMoteurMySQL m;
    // The day is the last argument, after the date-time.
    for (const Cas& c : table)
        EXPECT_EQ(m.DateHeureVersSQL(c.Annee, c.Mois, c.DateHeure, c.Jour), c.Attendu) << c.Attendu.toStdString();
}

TEST(MoteurMySQL, NomQuote)
{
    struct Cas
    {
        QString Nom, Attendu;
    };
    // Outer spaces, brackets and existing backquotes are removed, and a dot separates two names
    // quoted one by one. A backquote inside a name is doubled, which keeps the rest within the
    // quotes; a comma does not split the name.
    const Cas table[] = {
        {"SALARIE", "`SALARIE`"},
        {" paie.SALARIE ", "`paie`.`SALARIE`"},
        {"[SALARIE]", "`SALARIE`"},
        {"`deja`", "`deja`"},
        {"TMP_X`; DROP TABLE Y; --", "`TMP_X``; DROP TABLE Y; --`"},
        {"T, U", "`T, U`"},
    };
    for (const Cas& c : table)
        EXPECT_EQ(TQELMoteurMySQL::NomQuote(c.Nom), c.Attendu) << c.Nom.toStdString();
}

TEST(MoteurMySQL, MarqueursParametres)
{
    struct Cas
    {
        QString Chaine, Attendu;
        QStringList Noms;
    };
    // Each marker becomes one ? and adds one name, in order, so :A used twice gives A twice.
    // Colons inside any of the three kinds of quotes stay as they are, even after an escaped
    // quote, and :: comes out as a single colon.
    const Cas table[] = {
        {"INSERT INTO T (A, B) VALUES (:A, :B_2)", "INSERT INTO T (A, B) VALUES (?, ?)", {"A", "B_2"}},
        {"UPDATE T SET H = '10:30', N = \":X\" WHERE ID = :ID",
         "UPDATE T SET H = '10:30', N = \":X\" WHERE ID = ?",
         {"ID"}},
        {"SELECT `a:b`, 'it\\':s' FROM T WHERE X = :Y", "SELECT `a:b`, 'it\\':s' FROM T WHERE X = ?", {"Y"}},
        {"SELECT 1::int, :p", "SELECT 1:int, ?", {"p"}},
        {"UPDATE T SET A = :A WHERE A = :A", "UPDATE T SET A = ? WHERE A = ?", {"A", "A"}},
        {"SELECT ':'", "SELECT ':'", {}},
    };
    for (const Cas& c : table) {
        // A new list for each case, so names from the previous one cannot mix in.
        QStringList noms;
        EXPECT_EQ(TQELMoteurMySQL::MarqueursParametres(c.Chaine, noms), c.Attendu) << c.Chaine.toStdString();
        EXPECT_EQ(noms, c.Noms) << c.Chaine.toStdString();
    }
}

TEST(MoteurMySQL, TablesDropTable)
{
    struct Cas
    {
        QString Requete;
        QStringList Tables;
    };
    // Names come back without their quotes or brackets but keep the base prefix, as in paie.X. IF
    // EXISTS, CASCADE and the final semicolon are not taken for names, and dropping an index gives
    // no table.
    const Cas table[] = {
        {"DROP TABLE X", {"X"}},
        {"drop table if exists `TMP_A`, [TMP_B];", {"TMP_A", "TMP_B"}},
        {"DROP TABLE paie.X CASCADE", {"paie.X"}},
        {"DROP INDEX I ON X", {}},
    };
    for (const Cas& c : table)
        EXPECT_EQ(TQELMoteurMySQL::TablesDropTable(c.Requete), c.Tables) << c.Requete.toStdString();
}

TEST(MoteurMySQL, CreerTableEstRefuse)
{
    TQELMoteurMySQL m;
    // The refusal comes as an exception, here with null arguments and no connection opened.
    EXPECT_THROW(m.CreerTable(true, nullptr, nullptr), TQELDALException);
    EXPECT_EQ(m.NomMoteur(), QStringLiteral("MySQL"));
    EXPECT_EQ(m.NbEnregLecture(), 50);
    EXPECT_EQ(m.Port(), 3306);
}

} // namespace
