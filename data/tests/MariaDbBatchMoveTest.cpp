// Batch copies from an SQLite file into the private MariaDB server: the rows
// read back by the sqlite3 and mariadb clients, normalised alike, give the
// same checksum; a copy with structure is refused there before any row.
#include "data/datasets/Field.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELBatchMove.h"
#include "data/tables/QELTable.h"
#include "data/tests/BaseMariaDbTest.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/OutilsProcessus.h"

#include <QTemporaryDir>

using namespace qeltest;

namespace {

// Declares SRC to the program with the column names that LignesSource creates; SetUp writes it
// beside the SQLite file. INUTILE has no counterpart in DST, and LIBELLE goes by another name
// there.
const QByteArray StructureSource = "#STRUCTURE - VERSION:1\n"
                                   "SRC;CODE;VARCHAR;10;N;O;\n"
                                   "SRC;NOM;VARCHAR;60;O;N;\n"
                                   "SRC;LIBELLE;VARCHAR;40;O;N;\n"
                                   "SRC;INUTILE;VARCHAR;10;O;N;\n"
                                   "SRC;NOTE;MEMO;0;O;N;\n"
                                   "SRC;SALAIRE;DOUBLE;8;O;N;\n"
                                   "SRC;PRIME;DOUBLE;8;O;N;\n"
                                   "SRC;ACTIF;BOOLEAN;1;O;N;\n"
                                   "SRC;ENTREE;DATETIME;8;O;N;\n"
                                   "SRC;AGE;INTEGER;4;O;N;\n"
                                   "#INDEX\n"
                                   "SRC;PK_SRC;P;CODE;A\n"
                                   "#TABLES\n"
                                   "SRC\n";

// Differs from SRC where the copy has work to do: ID is numbered by the server, LIBELLE becomes
// INTITULE, and PRIME passes from a double to a decimal. CODE is neither key nor unique here, so a
// duplicate is refused only once a test adds that constraint.
const QByteArray StructureDestination = "#STRUCTURE - VERSION:1\n"
                                        "DST;ID;AUTOINC;4;N;O;\n"
                                        "DST;CODE;VARCHAR;10;N;N;\n"
                                        "DST;NOM;VARCHAR;60;O;N;\n"
                                        "DST;INTITULE;VARCHAR;40;O;N;\n"
                                        "DST;NOTE;MEMO;0;O;N;\n"
                                        "DST;SALAIRE;DOUBLE;8;O;N;\n"
                                        "DST;PRIME;DECIMAL;8;O;N;\n"
                                        "DST;ACTIF;BOOLEAN;1;O;N;\n"
                                        "DST;ENTREE;DATETIME;8;O;N;\n"
                                        "DST;AGE;INTEGER;4;O;N;\n"
                                        "#INDEX\n"
                                        "DST;PK_DST;P;ID;A\n"
                                        "#TABLES\n"
                                        "DST\n";

// Accents, quotes, backslashes, tabs and line feeds, NULLs of every type,
// day zero and times on it, floats of 17 digits, amounts of four decimals.
const char* const LignesSource =
    "CREATE TABLE SRC (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(60), LIBELLE VARCHAR(40), INUTILE VARCHAR(10),"
    " NOTE TEXT, SALAIRE DOUBLE, PRIME DOUBLE, ACTIF BOOLEAN, ENTREE DATETIME, AGE INTEGER);"
    "INSERT INTO SRC VALUES"
    " ('A1', 'd''Artagnan é à ç', 'lib', 'x', 'mémo' || char(10) || 'ligne 2', 1234.5678901234567, 12345678.9012, 1,"
    " '1899-12-30 00:00:00', 41),"
    " ('A2', 'C:\\temp' || char(9) || 'fin \"q\"', 'l\\2', 'y', 'a\\nb', 0.30000000000000004, -0.0001, 0,"
    " '1899-12-30 08:30:15', -7),"
    " ('A3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    " ('A4', 'Ünïcödé ✓ €', 'x''y', 'z', '\\', 0.6666666666666666, 0, 1, '2024-02-29 23:59:58', 0),"
    " ('A5', '%_*?', '''', NULL, 'fin', -1.2345678901234567e-300, 922337203685.4775, 0, '1999-12-31 00:00:01',"
    " 2147483647);";

// One line per row, tab-separated: texts in hexadecimal (NULL and the empty
// text alike), floats as Python writes them back, dates, Booleans and
// integers as they are. The checksum of the lines comes last.
const QString Normaliser = QStringLiteral("import hashlib, sys\n"
                                          "lignes = []\n"
                                          "for ligne in sys.stdin.read().splitlines():\n"
                                          "    v = ligne.split('\\t')\n"
                                          "    for i in (3, 4):\n"
                                          "        if v[i] != 'NULL':\n"
                                          "            v[i] = repr(float(v[i]))\n"
                                          "    lignes.append('\\t'.join(v))\n"
                                          "texte = '\\n'.join(lignes)\n"
                                          "print(texte)\n"
                                          "print(hashlib.sha256(texte.encode()).hexdigest())\n");

// Holds two open databases, Source on an SQLite file and Destination on the private server. The
// tests copy between them through the engines, then compare LuParSqlite3 with LuParMariadb. Both
// readers call the command-line clients, so an engine that wrote and read back the same wrong
// value would still be caught.
class MariaDbBatchMove : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        // A fatal failure here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(Dossier.isValid());
        Fichier = Dossier.filePath(QStringLiteral("source.db"));
        // The rows are inserted by the sqlite3 client, not by the engine being tested. The file
        // must be complete before Source opens it.
        ExecuterCommande(QStringLiteral("sqlite3"), {Fichier, QString::fromUtf8(LignesSource)});
        // The file name carries the database name given to Source below, COPIE_SRC, and must
        // change with it.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_COPIE_SRC.STRUCT")), StructureSource);
        // Registered before ChoisirClasseMoteur picks an engine class for the file; TearDown
        // withdraws it again, so the registration lasts for one test.
        TQELMoteurSQLite::EnregistrerClasse();
        Source = std::make_unique<TQELDataBase>();
        Source->SetDatabaseName(QStringLiteral("COPIE_SRC"));
        Source->SetRepertoireStructure(Dossier.path());
        Source->CreerMoteur(ChoisirClasseMoteur(Fichier), Fichier);
        Source->Open();
        // Numbering starts at 1001, so ids counted from 1 would show up in the tests.
        // DECIMAL(19,4) has room for 15 digits before the point and 4 after it, which holds the
        // amount 922337203685.4775 of row A5 exactly.
        SortieClientMariaDb(Serveur, Base,
                            {QStringLiteral("-e"),
                             QStringLiteral("CREATE TABLE DST (ID INT AUTO_INCREMENT PRIMARY KEY,"
                                            " CODE VARCHAR(10) NOT NULL, NOM VARCHAR(60), INTITULE VARCHAR(40),"
                                            " NOTE TEXT, SALAIRE DOUBLE, PRIME DECIMAL(19,4), ACTIF TINYINT(1),"
                                            " ENTREE DATETIME, AGE INT) AUTO_INCREMENT = 1001")});
        // Opened once DST exists on the server, with the structure that describes it.
        Destination = OuvrirBaseLogique(QStringLiteral("COPIE_DST"), Dossier.path(), StructureDestination);
    }
    void TearDown() override
    {
        // Both databases go before the SQLite class is withdrawn, and the server's base is left to
        // the parent's TearDown, which comes last because Destination still works on it until
        // here.
        Destination.reset();
        Source.reset();
        QELClassesMoteur::Retirer(gmSQLite);
        BaseMariaDb::TearDown();
    }

    // The table comes back closed, so each test decides when to open it. The caller owns it and
    // must let it go before its database; as a local of the test body it is destroyed before
    // TearDown.
    static std::unique_ptr<TQELTable> Table(TQELDataBase* Db, const QString& Nom)
    {
        auto table = std::make_unique<TQELTable>();
        table->SetDataBase(Db);
        table->SetTableName(Nom);
        return table;
    }
    // Feeds the lines to Python on its standard input and returns them followed by their checksum:
    // two rows give three lines. The script converts the columns of index 3 and 4, so both readers
    // must put SALAIRE and PRIME there.
    QString Normalise(const QByteArray& Lignes) const
    {
        return QString::fromUtf8(
                   ExecuterCommande(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Normaliser}, Lignes))
            .trimmed();
    }
    // The rows as the sqlite3 client reads them in the source file.
    QString LuParSqlite3() const
    {
        // Hexadecimal keeps the tab in A2's name and the line feed in A1's note from breaking the
        // tab-separated lines. The IIF tests are needed because SQLite's printf turns a NULL into
        // 0. Seventeen significant digits are enough to recover a double exactly, so Python's repr
        // then gives one text for one value.
        return Normalise(ExecuterCommande(
            QStringLiteral("sqlite3"),
            {QStringLiteral("-separator"), QStringLiteral("\t"), QStringLiteral("-nullvalue"), QStringLiteral("NULL"),
             Fichier,
             QStringLiteral(
                 "SELECT CODE, IFNULL(hex(NOM), ''), IFNULL(hex(LIBELLE), ''), IIF(SALAIRE IS NULL, NULL, "
                 "printf('%!.17g', SALAIRE)),"
                 " IIF(PRIME IS NULL, NULL, printf('%!.17g', PRIME)), ACTIF, ENTREE, AGE, IFNULL(hex(NOTE), '')"
                 " FROM SRC ORDER BY CODE")}));
    }
    // The rows as the mariadb client reads them at the destination; the
    // engine keeps a time of day zero without its date.
    QString LuParMariadb() const
    {
        // The options drop the heading, separate columns by tabs and leave characters unescaped,
        // to match the sqlite3 output. A date below the year 1000 is a bare time: A2's 08:30:15
        // becomes 1899-12-30 08:30:15 again. A NULL date fails the comparison and comes out as
        // NULL by the other branch.
        return Normalise(SortieClientMariaDb(
            Serveur, Base,
            {QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-r"), QStringLiteral("-e"),
             QStringLiteral("SELECT CODE, IFNULL(HEX(NOM), ''), IFNULL(HEX(INTITULE), ''), SALAIRE, PRIME,"
                            " ACTIF, IF(ENTREE < '1000-01-01', CONCAT('1899-12-30 ', TIME(ENTREE)), ENTREE),"
                            " AGE, IFNULL(HEX(NOTE), '') FROM DST ORDER BY CODE")}));
    }

    QTemporaryDir Dossier;
    QString Fichier;
    std::unique_ptr<TQELDataBase> Source;
    std::unique_ptr<TQELDataBase> Destination;
};

TEST_F(MariaDbBatchMove, AnAppendWithMappingsGivesTheSameRowsOnBothSides)
{
    auto source = Table(Source.get(), QStringLiteral("SRC"));
    auto destination = Table(Destination.get(), QStringLiteral("DST"));
    // Open before the copy: it stays open, reopened by it.
    destination->Open();
    TQELBatchMove copie;
    copie.SetSource(source.get());
    copie.SetDestination(destination.get());
    // A renamed field; INUTILE has no field at the destination; ID is the
    // server's.
    copie.SetMappings({"INTITULE=LIBELLE", "CODE=CODE"});
    copie.Execute();
    EXPECT_TRUE(copie.Erreurs().isEmpty()) << copie.Erreurs().join(u'\n').toStdString();

    const QString sqlite3 = LuParSqlite3();
    // Five rows and the checksum make six lines, hence five line feeds. Without this count, two
    // empty results would compare as equal.
    EXPECT_EQ(sqlite3.count(u'\n'), 5);
    EXPECT_EQ(LuParMariadb(), sqlite3);

    // The reopened destination shows the ids the server gave.
    ASSERT_TRUE(destination->Active());
    QStringList ids;
    for (destination->First(); !destination->Eof(); destination->Next())
        ids << destination->FieldByName(QStringLiteral("ID"))->AsString();
    // The sort is on text, which agrees with the server's numeric order because ids from 1001 to
    // 1005 have the same width.
    ids.sort();
    EXPECT_EQ(ids.join(u'\n'),
              QString::fromUtf8(SortieClientMariaDb(Serveur, Base,
                                                    {QStringLiteral("-N"), QStringLiteral("-e"),
                                                     QStringLiteral("SELECT ID FROM DST ORDER BY ID")}))
                  .trimmed());
    // value(0) gives an empty text on an empty list, so a copy without rows fails here instead of
    // stopping the program.
    EXPECT_EQ(ids.value(0), QStringLiteral("1001"));
}

TEST_F(MariaDbBatchMove, ACopyWithStructureIsRefusedBeforeAnyRow)
{
    auto source = Table(Source.get(), QStringLiteral("SRC"));
    auto nouvelle = Table(Destination.get(), QStringLiteral("NOUVELLE"));
    // MessageDe returns this marker when nothing was thrown, so a different text means the copy
    // was refused. NOUVELLE is never opened, as it does not exist on the server.
    EXPECT_NE(MessageDe([&] { nouvelle->BatchMove(source.get(), batCopy); }), QStringLiteral("<aucune exception>"));
    // The refusal must come before the table is created, not only before its rows: the server's
    // catalogue knows no such table.
    EXPECT_EQ(SortieClientMariaDb(Serveur, Base,
                                  {QStringLiteral("-N"), QStringLiteral("-e"),
                                   QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES"
                                                  " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nouvelle'")})
                  .trimmed(),
              "0");
}

// Enough rows, with long notes, for the copy to take several statements.
void AjouterLignesLongues(const QString& Fichier)
{
    // Adds codes C000001 to C003000, padded with zeros so that text order is numeric order. Notes
    // vary in length: for row 3000, 3000 % 7 is 4, so 404 zeros follow the accented letter. The
    // day stays a single digit, 1 + I % 9 running from 1 to 9. The notes alone exceed 1.2 million
    // characters.
    ExecuterCommande(
        QStringLiteral("sqlite3"),
        {Fichier, QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000)"
                                 " INSERT INTO SRC SELECT printf('C%06d', I), 'Nom d''' || I, 'lib ' || I, NULL,"
                                 " 'é' || substr(hex(zeroblob(250)), 1, 400 + I % 7), I * 1.0 / 7, ROUND(I * 0.37, 2),"
                                 " I % 2, '2020-01-0' || (1 + I % 9) || ' 08:30:00', I FROM N")});
}

int LignesVues(TQELTable& Table)
{
    // Walks the table through the engine and leaves its cursor at the end; a table without rows
    // gives 0.
    int lignes = 0;
    for (Table.First(); !Table.Eof(); Table.Next())
        ++lignes;
    return lignes;
}

TEST_F(MariaDbBatchMove, ThousandsOfRowsArriveWhole)
{
    // Inserted while Source is already open, but before a table is opened on it, so the copy has
    // 3005 rows to read: five from LignesSource and 3000 from here.
    AjouterLignesLongues(Fichier);
    auto source = Table(Source.get(), QStringLiteral("SRC"));
    auto destination = Table(Destination.get(), QStringLiteral("DST"));
    destination->Open();
    TQELBatchMove copie;
    copie.SetSource(source.get());
    copie.SetDestination(destination.get());
    copie.SetMappings({"INTITULE=LIBELLE"});
    copie.Execute();
    EXPECT_TRUE(copie.Erreurs().isEmpty()) << copie.Erreurs().join(u'\n').toStdString();

    const QString sqlite3 = LuParSqlite3();
    // The 3005 rows are followed by the checksum line, so the line feeds number 3005 as well.
    EXPECT_EQ(sqlite3.count(u'\n'), 3005);
    EXPECT_EQ(LuParMariadb(), sqlite3);
    ASSERT_TRUE(destination->Active());
    // Counts again through the engine, so the reopened table must show the whole copy and not a
    // first batch.
    EXPECT_EQ(LignesVues(*destination), 3005);
}

// A row the base refuses, at the end of the copy, leaves none of the
// copy's rows; the destination shows the base as it was.
TEST_F(MariaDbBatchMove, ARefusedRowLeavesNoneOfTheCopy)
{
    AjouterLignesLongues(Fichier);
    // The planted row holds the highest code of the source, which sorts after A1 to A5 and the
    // other C codes. The unique constraint makes the copy's own C003000 collide with it. The other
    // columns accept NULL or are numbered by the server, so CODE is enough.
    SortieClientMariaDb(Serveur, Base,
                        {QStringLiteral("-e"), QStringLiteral("ALTER TABLE DST ADD UNIQUE (CODE);"
                                                              " INSERT INTO DST (CODE) VALUES ('C003000')")});
    auto source = Table(Source.get(), QStringLiteral("SRC"));
    auto destination = Table(Destination.get(), QStringLiteral("DST"));
    destination->Open();
    TQELBatchMove copie;
    copie.SetSource(source.get());
    copie.SetDestination(destination.get());
    const QString message = MessageDe([&] { copie.Execute(); });
    // The message must name the duplicate value, so that the user can find the row that stopped
    // the copy.
    EXPECT_TRUE(message.contains(QStringLiteral("C003000"))) << message.toStdString();
    // The client reads over its own connection and sees what was committed: the planted row alone,
    // though thousands of others preceded the refusal.
    EXPECT_EQ(SortieClientMariaDb(Serveur, Base,
                                  {QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) FROM DST")})
                  .trimmed(),
              "1");
    // After a failed copy the destination must still be open and reread; a count above 1 would
    // mean it shows rows that were rolled back.
    ASSERT_TRUE(destination->Active());
    EXPECT_EQ(LignesVues(*destination), 1);
}

} // namespace
