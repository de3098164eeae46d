// The Access engine's provider: Jet statements as SQLite runs them.
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/journal/QELDALException.h"
#include "data/engines/sqlite/QELDialecteJet.h"
#include "data/engines/jet/QELFonctionsJet.h"

#include <gtest/gtest.h>

namespace {

// Both sides are UTF-8 literals and are compared character by character, so the spacing and letter
// case of the translation count too.
struct TCasTraduction
{
    const char* Jet;
    const char* SQLite;
};

// TOP n becomes a LIMIT at the end of its own SELECT, inside the parentheses for a subquery. The &
// operator binds less tightly than + and * but more tightly than =, so "A + 1 & B * 2" gives
// QEL_CONCAT(A + 1, B * 2). SQLite index names are shared by the whole database while Jet's belong
// to a table, so IX on T becomes T_IX, and dropping it must build the same name.
TEST(DialecteJet, Traductions)
{
    const TCasTraduction cas[] = {
        // Literals.
        {"SELECT * FROM T WHERE A = \"L'Hôte \"\"x\"\"\"", "SELECT * FROM T WHERE A = 'L''Hôte \"x\"'"},
        {"SELECT 'a&b' FROM [T&U]", "SELECT 'a&b' FROM [T&U]"},
        // TOP n.
        {"SELECT TOP 5 [NOM] FROM [T] ORDER BY [NOM];", "SELECT [NOM] FROM [T] ORDER BY [NOM] LIMIT 5"},
        {"select distinct top 1 a from t", "select distinct a from t LIMIT 1"},
        {"SELECT DISTINCTROW A FROM T", "SELECT DISTINCT A FROM T"},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 2 B FROM U ORDER BY B) ORDER BY A",
         "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B LIMIT 2) ORDER BY A"},
        // The & operator with Jet's precedence.
        {"SELECT NOM & ' ' & PRENOM AS N FROM T", "SELECT QEL_CONCAT(NOM, ' ', PRENOM) AS N FROM T"},
        {"SELECT (NOM& ' '& PRENOM) FROM T", "SELECT (QEL_CONCAT(NOM, ' ', PRENOM)) FROM T"},
        {"SELECT A FROM T WHERE A & B = 'xy' AND C = 1", "SELECT A FROM T WHERE QEL_CONCAT(A, B) = 'xy' AND C = 1"},
        {"SELECT A + 1 & B * 2, C FROM T", "SELECT QEL_CONCAT(A + 1, B * 2), C FROM T"},
        {"SELECT MID(A & B, 2, 1) & C FROM T", "SELECT QEL_CONCAT(MID(QEL_CONCAT(A, B), 2, 1), C) FROM T"},
        {"UPDATE T SET A = B & 'x' WHERE C = 1", "UPDATE T SET A = QEL_CONCAT(B, 'x') WHERE C = 1"},
        {"SELECT IIF(A = 1, 'x' & B, 'y') FROM T", "SELECT IIF(A = 1, QEL_CONCAT('x', B), 'y') FROM T"},
        // Function names SQLite keeps for joins.
        {"SELECT LEFT(A, 2), Right(A, 1) FROM T LEFT JOIN U ON T.X = U.X",
         "SELECT JET_LEFT(A, 2), JET_RIGHT(A, 1) FROM T LEFT JOIN U ON T.X = U.X"},
        {"SELECT T.LEFT FROM T", "SELECT T.LEFT FROM T"},
        {"UPDATE T SET D = DATESERIAL(2024, 1, 5) + TIMESERIAL(8, 5, 0)",
         "UPDATE T SET D = QEL_DATEHEURE(2024, 1, 5, 8, 5, 0)"},
        // DELETE *.
        {"DELETE * FROM [T] WHERE A = 1", "DELETE FROM [T] WHERE A = 1"},
        {"DELETE T.* FROM T", "DELETE FROM T"},
        {"DELETE FROM T", "DELETE FROM T"},
        // Index names are those of their table.
        {"CREATE INDEX IX ON T (A)", "CREATE INDEX \"T_IX\" ON \"T\" (A)"},
        {"CREATE UNIQUE INDEX [IX] ON [T] (A, B DESC) WITH DISALLOW NULL",
         "CREATE UNIQUE INDEX \"T_IX\" ON \"T\" (A, B DESC)"},
        {"DROP INDEX IX ON T", "DROP INDEX \"T_IX\""},
        {"ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (A, B)", "CREATE UNIQUE INDEX \"T_UQ\" ON \"T\" (A, B)"},
        {"ALTER TABLE T DROP CONSTRAINT UQ", "DROP INDEX \"T_UQ\""},
        // Auto-numbered columns.
        {"CREATE TABLE T (ID AUTOINCREMENT, NOM TEXT(50), N COUNTER(1, 1))",
         "CREATE TABLE T (ID COUNTER, NOM TEXT(50), N COUNTER)"},
        {"ALTER TABLE T ADD COLUMN N2 COUNTER", "ALTER TABLE T ADD COLUMN N2 COUNTER"},
        {"CREATE TABLE T (A LONG, CONSTRAINT PK PRIMARY KEY (A))",
         "CREATE TABLE T (A LONG, CONSTRAINT PK PRIMARY KEY (A))"},
    };
    for (const TCasTraduction& c : cas) {
        const TInstructionJet i = QELDialecteJet::Traduire(QString::fromUtf8(c.Jet));
        // Checked along with the text because a statement that adds a primary key comes back with
        // another Genre and its details in separate members.
        EXPECT_EQ(i.Genre, TInstructionJet::Requete) << c.Jet;
        EXPECT_EQ(i.Texte, QString::fromUtf8(c.SQLite)) << c.Jet;
    }
}

// Some statements need more than a text. Compteurs lists the auto-numbered columns in the order
// they are declared, here ID and N but not A. A primary key added after the table was created is
// returned as ClePrimaire with its table, name and fields, since SQLite can't add one to an
// existing table.
TEST(DialecteJet, ColonnesNumeroteesEtClesPrimaires)
{
    TInstructionJet i =
        QELDialecteJet::Traduire(QStringLiteral("CREATE TABLE [T] (ID AUTOINCREMENT, N COUNTER, A LONG)"));
    EXPECT_EQ(i.Table, QStringLiteral("T"));
    EXPECT_EQ(i.Compteurs, (QStringList{QStringLiteral("ID"), QStringLiteral("N")}));

    struct TCas
    {
        const char* Jet;
        const char* Table;
        const char* Index;
        // The text between the parentheses as written, so the space in "A, B" is kept; table and
        // index names lose their square brackets.
        const char* Champs;
    };
    const TCas cas[] = {
        {"CREATE INDEX PK ON T (A, B) WITH PRIMARY", "T", "PK", "A, B"},
        {"ALTER TABLE [T] ADD CONSTRAINT [PK_T] PRIMARY KEY (ID)", "T", "PK_T", "ID"},
    };
    for (const TCas& c : cas) {
        i = QELDialecteJet::Traduire(QString::fromUtf8(c.Jet));
        EXPECT_EQ(i.Genre, TInstructionJet::ClePrimaire) << c.Jet;
        EXPECT_EQ(i.Table, QString::fromUtf8(c.Table)) << c.Jet;
        EXPECT_EQ(i.NomIndex, QString::fromUtf8(c.Index)) << c.Jet;
        EXPECT_EQ(i.Champs, QString::fromUtf8(c.Champs)) << c.Jet;
    }
}

// The refusal comes from the translation itself, before SQLite sees the statement. SQLite can
// neither change a column's type nor add a foreign key to an existing table, LIMIT has no
// percentage, and & needs an operand on both sides.
TEST(DialecteJet, CeQueSQLiteNePeutPasFaireEstRefuseEnFrancais)
{
    const char* refusees[] = {
        "ALTER TABLE T ALTER COLUMN A TEXT(20)",
        "ALTER TABLE T ADD CONSTRAINT FK FOREIGN KEY (A) REFERENCES U (A)",
        "SELECT TOP 10 PERCENT A FROM T",
        "SELECT & 'x' FROM T",
        "SELECT 'x' & FROM T",
    };
    for (const char* r : refusees)
        EXPECT_THROW(QELDialecteJet::Traduire(QString::fromUtf8(r)), TQELDALException) << r;
}

// What the translated statements give when SQLite runs them.
TEST(DialecteJet, LesTraductionsDonnentLesValeursDeJet)
{
    TQELConnexionSQLite c;
    c.Ouvrir(QStringLiteral(":memory:"), true);
    // Has to come before the queries: the translations call functions such as QEL_CONCAT and
    // JET_LEFT, which SQLite doesn't have by itself.
    QELFonctionsJet::Enregistrer(c.Base());
    c.Executer(QStringLiteral("CREATE TABLE T (NOM TEXT(20), PRENOM TEXT(20), N LONG)"));
    // Martin's PRENOM is NULL so that a concatenation meets a null. Jet treats it as an empty text
    // and gives "Martin ", where SQLite's own || would make the whole result NULL.
    c.Executer(
        QStringLiteral("INSERT INTO T VALUES ('Dupont', 'Jean', 1), ('Martin', NULL, 2), ('Durand', 'Paul', 3)"));
    struct TCas
    {
        const char* Jet;
        const char* Resultat;
    };
    // For N = 3, "N + 1 & N * 2" joins 4 and 6 into "46". "Dupnt" is "Dup", the first three
    // letters of Dupont, followed by "nt", its last two.
    const TCas cas[] = {
        {"SELECT NOM & \" \" & PRENOM FROM T WHERE N = 2", "Martin "},
        {"SELECT N + 1 & N * 2 FROM T WHERE N = 3", "46"},
        {"SELECT COUNT(*) FROM T WHERE NOM & PRENOM = \"DupontJean\"", "1"},
        {"SELECT TOP 1 NOM FROM T ORDER BY N DESC", "Durand"},
        {"SELECT LEFT(NOM, 3) & RIGHT(NOM, 2) FROM T WHERE N = 1", "Dupnt"},
        {"SELECT IIF(PRENOM IS NULL, \"?\", PRENOM) & \"!\" FROM T WHERE N = 2", "?!"},
        {"SELECT DATESERIAL(2024, 2, 29) + TIMESERIAL(23, 59, 59)", "2024-02-29 23:59:59"},
    };
    for (const TCas& t : cas) {
        const TInstructionJet i = QELDialecteJet::Traduire(QString::fromUtf8(t.Jet));
        EXPECT_EQ(c.Valeur(i.Texte).toString(), QString::fromUtf8(t.Resultat))
            << t.Jet << " -> " << i.Texte.toStdString();
    }
}

} // namespace

namespace {

// The answer is true only when a column has the type TEXT with no length after it. The same word
// as a table name, a column name, part of a longer name or a quoted default must not count, and a
// space before the length, as in "TEXT (50)", still makes it a sized text.
TEST(DialecteJet, TexteSansTailleNeVisePasLesNoms)
{
    struct TCas
    {
        const char* Requete;
        bool SansTaille;
    };
    const TCas cas[] = {
        {"CREATE TABLE T (A TEXT)", true},
        {"CREATE TABLE T (A TEXT, B LONG)", true},
        {"CREATE TABLE T (A TEXT(50))", false},
        {"CREATE TABLE T (A TEXT (50), B MEMO)", false},
        {"ALTER TABLE T ADD COLUMN TEXTE VARCHAR(20)", false},
        {"ALTER TABLE T ADD COLUMN TEXTE2 LONG", false},
        {"ALTER TABLE T ADD COLUMN C TEXT", true},
        {"ALTER TABLE T ADD C TEXT", true},
        {"CREATE TABLE TEXTES (ID LONG, TEXTE LONG)", false},
        {"CREATE TABLE TEXT (ID LONG)", false},
        {"ALTER TABLE TEXTE ADD COLUMN X LONG", false},
        {"CREATE TABLE T (A VARCHAR(10) DEFAULT 'TEXT')", false},
        {"CREATE INDEX IX ON TEXTES (TEXTE)", false},
    };
    // Latin-1 is enough here because the statements are plain ASCII.
    for (const TCas& c : cas)
        EXPECT_EQ(QELDialecteJet::TexteSansTaille(QString::fromLatin1(c.Requete)), c.SansTaille) << c.Requete;
}

} // namespace
