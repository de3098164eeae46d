// The SQLite connection layer: which files it opens, typed values, real
// transactions, the rowid of each connection's own insert, French errors.
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/tests/OutilsDonnees.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Gives each test an empty temporary directory, where Chemin turns a bare file name into a full
// path.
class ConnexionSQLite : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Dossier.isValid()); }
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }

    // A new base with table T (ID INTEGER PRIMARY KEY, NOM VARCHAR(20) UNIQUE).
    void CreerBase(TQELConnexionSQLite& C, const QString& Nom = QStringLiteral("base.db"))
    {
        C.Ouvrir(Chemin(Nom), true);
        // V has no declared type, so SQLite applies no conversion to what is stored in it; the
        // test of value types depends on this. UNIQUE on NOM provides the duplicate errors.
        C.Executer(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOM VARCHAR(20) UNIQUE, V)"));
    }

    QTemporaryDir Dossier;
};

TEST_F(ConnexionSQLite, OuvreLesBasesSQLiteEtRefuseLesAutresFichiers)
{
    {
        // The inner block ends this connection before the file is examined. The table matters:
        // SQLite writes its header with the first change, so without one the file would stay empty
        // and look like vide.db.
        TQELConnexionSQLite c;
        c.Ouvrir(Chemin(QStringLiteral("sqlite.db")), true);
        c.Executer(QStringLiteral("CREATE TABLE X (A)"));
    }
    qeltest::EcrireOctets(Chemin(QStringLiteral("vide.db")), QByteArray());
    // The header of an Access 2000 file: a page number, then the engine name.
    qeltest::EcrireOctets(Chemin(QStringLiteral("paie.mdb")),
                          QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24)
                              + QByteArray(2000, '\0'));
    qeltest::EcrireOctets(Chemin(QStringLiteral("ace.accdb")),
                          QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20) + QByteArray(2000, '\0'));
    qeltest::EcrireOctets(Chemin(QStringLiteral("texte.db")), "ceci n'est pas une base");
    QDir(Dossier.path()).mkdir(QStringLiteral("dossier.db"));

    struct TCas
    {
        const char* Fichier;
        TGenreFichierBase Genre;
        const char* Erreur; // empty: opens
    };
    // The kind is judged from the content, not the extension. An empty file counts as an empty
    // base and opens, whereas a directory is reported like any file of unknown content.
    const TCas cas[] = {
        {"sqlite.db", TGenreFichierBase::SQLite, ""},
        {"vide.db", TGenreFichierBase::Vide, ""},
        {"absent.db", TGenreFichierBase::Absent, "n'existe pas"},
        {"paie.mdb", TGenreFichierBase::Access, "base Microsoft Access (.mdb) : ce format n'est pas pris en charge"},
        {"ace.accdb", TGenreFichierBase::Access, "base Microsoft Access"},
        {"texte.db", TGenreFichierBase::Inconnu, "n'est pas une base de données SQLite"},
        {"dossier.db", TGenreFichierBase::Inconnu, "n'est pas une base de données SQLite"},
    };
    for (const TCas& c : cas) {
        const QString chemin = Chemin(QString::fromLatin1(c.Fichier));
        // The bytes are read before the attempt, to be compared once the file has been refused.
        const QByteArray avant = qeltest::LireOctets(chemin);
        EXPECT_EQ(TQELConnexionSQLite::GenreFichier(chemin), c.Genre) << c.Fichier;
        TQELConnexionSQLite connexion;
        if (*c.Erreur == '\0') {
            EXPECT_NO_THROW(connexion.Ouvrir(chemin)) << c.Fichier;
            EXPECT_TRUE(connexion.Ouverte()) << c.Fichier;
            continue;
        }
        try {
            connexion.Ouvrir(chemin);
            // Reached when Ouvrir has not thrown, which is the failure here.
            ADD_FAILURE() << c.Fichier << " ouvert";
        } catch (const ESQLiteErreur& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Erreur)))
                << c.Fichier << ": " << e.Message().toStdString();
            // The message must also give the full path, so that the user knows which file was
            // refused.
            EXPECT_TRUE(e.Message().contains(chemin)) << e.Message().toStdString();
        }
        EXPECT_FALSE(connexion.Ouverte());
        // A refused file is left as it was, a missing one is not created.
        EXPECT_EQ(qeltest::LireOctets(chemin), avant) << c.Fichier;
    }
    // SQLite creates missing files when it is allowed to, so this checks that a plain Ouvrir does
    // not ask for it.
    EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("absent.db"))));
}

TEST_F(ConnexionSQLite, LesChainesEntreGuillemetsRestentUneSecondeGarde)
{
    TQELConnexionSQLite c;
    CreerBase(c);
    // A double-quoted word that names no column is a string...
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT \"texte libre\"")).toString(), QStringLiteral("texte libre"));
    // Dupont names no column of T, so SQLite falls back to reading it as text. The COUNT that
    // follows relies on the same fallback.
    c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES (\"Dupont\")"));
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT COUNT(*) FROM T WHERE NOM = \"Dupont\"")).toInt(), 1);
    // ...while one that names a column is still the column.
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT \"NOM\" FROM T")).toString(), QStringLiteral("Dupont"));
}

TEST_F(ConnexionSQLite, LesValeursGardentLeurTypeEtLeurContenu)
{
    TQELConnexionSQLite c;
    CreerBase(c);
    // The explicit length of 4 keeps the zero byte and what follows it; the value checks that
    // blobs are not cut there.
    const QByteArray binaire("a\0b\xff", 4);
    // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold: a detour through
    // floating point would return a number ending in 992.
    const QVariant valeurs[] = {
        QVariant(),
        QVariant(Q_INT64_C(9007199254740993)),
        QVariant(-0.125),
        QVariant(QStringLiteral("L'Hôte \"dit\"\r\n\tfin\\ €")),
        QVariant(binaire),
        QVariant(true),
        QVariant(QDateTime(QDate(2024, 1, 5), QTime(8, 5, 0))),
    };
    // The last two values come back changed, since SQLite has no storage type for them: true
    // becomes the integer 1 and the date becomes text.
    const QVariant attendus[] = {
        QVariant(),
        QVariant(Q_INT64_C(9007199254740993)),
        QVariant(-0.125),
        QVariant(QStringLiteral("L'Hôte \"dit\"\r\n\tfin\\ €")),
        QVariant(binaire),
        QVariant(Q_INT64_C(1)),
        QVariant(QStringLiteral("2024-01-05 08:05:00")),
    };
    auto insertion = c.Preparer(QStringLiteral("INSERT INTO T (ID, V) VALUES (:ID, :V)"));
    for (int i = 0; i < 7; ++i) {
        // SQLite refuses new bindings on a statement that has run and has not been reset, so this
        // comes before the two Lier calls in each round.
        insertion->Reinitialiser();
        insertion->Lier(QStringLiteral(":ID"), i + 1);
        insertion->Lier(QStringLiteral(":V"), valeurs[i]);
        EXPECT_EQ(insertion->Executer(), 1);
    }
    auto lecture = c.Preparer(QStringLiteral("SELECT V FROM T ORDER BY ID"));
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(lecture->Suivant());
        const QVariant v = lecture->Valeur(0);
        EXPECT_EQ(v.isNull(), attendus[i].isNull()) << i;
        // The type is compared as well as the value, because QVariant can find numbers of
        // different types equal.
        EXPECT_EQ(v.typeId(), attendus[i].typeId()) << i;
        EXPECT_EQ(v, attendus[i]) << i;
    }
    // After the seventh row Suivant returns false instead of raising an error.
    EXPECT_FALSE(lecture->Suivant());
    // Binding a name that the statement does not contain is an error and is not ignored.
    EXPECT_THROW(insertion->Lier(QStringLiteral(":X"), 1), ESQLiteErreur);
}

TEST_F(ConnexionSQLite, UneTransactionEstToutOuRien)
{
    TQELConnexionSQLite c, autre;
    CreerBase(c);
    // Opened after CreerBase, because without the creation argument the file must exist already.
    autre.Ouvrir(c.Chemin());
    c.DebutTransaction();
    EXPECT_TRUE(c.EnTransaction());
    c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('A')"));
    c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('B')"));
    c.Annuler();
    EXPECT_FALSE(c.EnTransaction());
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);

    c.DebutTransaction();
    c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('A')"));
    // Not visible to another connection before the commit.
    EXPECT_EQ(autre.Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    // From the commit on, the other connection counts the row that it could not see just before.
    c.Valider();
    EXPECT_EQ(autre.Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    // Rolling back with no transaction open does nothing.
    EXPECT_NO_THROW(c.Annuler());
}

// The three inserts receive IDs 1, 2 and 3. Connection a must still read 1 after b has added two
// rows; taking the highest ID in the table would give 3, the row of b.
TEST_F(ConnexionSQLite, ChaqueConnexionLitLIdDeSaPropreInsertion)
{
    TQELConnexionSQLite a, b;
    CreerBase(a);
    b.Ouvrir(a.Chemin());
    a.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('A1')"));
    b.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('B1')"));
    b.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('B2')"));
    EXPECT_EQ(a.DernierIdInsere(), 1);
    EXPECT_EQ(b.DernierIdInsere(), 3);
    EXPECT_EQ(a.Valeur(QStringLiteral("SELECT NOM FROM T WHERE ID = %1").arg(a.DernierIdInsere())).toString(),
              QStringLiteral("A1"));
}

TEST_F(ConnexionSQLite, LesErreursSontEnFrancaisAvecLeCodeEtLeTexteDeSQLite)
{
    TQELConnexionSQLite c;
    CreerBase(c);
    c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('A')"));
    struct TCas
    {
        const char* Requete;
        int Code;
        const char* Libelle;
    };
    // Code returns SQLite's extended code: a duplicate is SQLITE_CONSTRAINT_UNIQUE and not the
    // general SQLITE_CONSTRAINT. The last case looks for SQLite's own English text, which is kept
    // within the French message.
    const TCas cas[] = {
        {"INSERT INTO T (NOM) VALUES ('A')", SQLITE_CONSTRAINT_UNIQUE, "Valeur en double"},
        {"SELEC * FROM T", SQLITE_ERROR, "Erreur dans la requête"},
        {"SELECT * FROM INCONNUE", SQLITE_ERROR, "no such table: INCONNUE"},
    };
    for (const TCas& t : cas) {
        try {
            c.Executer(QString::fromUtf8(t.Requete));
            ADD_FAILURE() << t.Requete;
        } catch (const ESQLiteErreur& e) {
            EXPECT_EQ(e.Code(), t.Code) << t.Requete;
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(t.Libelle))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("erreur SQLite %1").arg(t.Code)))
                << e.Message().toStdString();
        }
    }
    // A second statement is refused rather than silently skipped.
    EXPECT_THROW(c.Preparer(QStringLiteral("SELECT 1; DELETE FROM T")), ESQLiteErreur);
    // A final semicolon followed by spaces does not count as a second statement.
    EXPECT_NO_THROW(c.Preparer(QStringLiteral("SELECT 1 ;  ")));
    // One row is left: the duplicate was not added, and the DELETE placed after SELECT 1 did not
    // run.
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

TEST_F(ConnexionSQLite, ExecuterEnchaineLesInstructionsEtCompterLesDernieres)
{
    TQELConnexionSQLite c;
    CreerBase(c);
    // The result is the row count of the last statement: the UPDATE touches both rows, hence 2,
    // where each INSERT alone counts 1.
    EXPECT_EQ(c.Executer(QStringLiteral("INSERT INTO T (NOM) VALUES ('A'); INSERT INTO T (NOM) VALUES ('B');\n"
                                        "UPDATE T SET V = 1;")),
              2);
    // A failing statement in the middle stops the rest.
    EXPECT_THROW(c.Executer(QStringLiteral("DELETE FROM T WHERE NOM = 'A'; INSERT INTO T (NOM) VALUES ('B'); "
                                           "DELETE FROM T")),
                 ESQLiteErreur);
    // The script is not atomic. The first DELETE removed A and stays applied, the duplicate B
    // raised the error, and the final DELETE did not run, so B remains. A caller wanting all or
    // nothing must open a transaction.
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT GROUP_CONCAT(NOM) FROM T")).toString(), QStringLiteral("B"));
    EXPECT_EQ(c.Tables(), QStringList{QStringLiteral("T")});
    // Table names are compared without regard to case, and a quote inside a name must give a plain
    // "no" rather than a broken query.
    EXPECT_TRUE(c.TableExiste(QStringLiteral("t")));
    EXPECT_FALSE(c.TableExiste(QStringLiteral("T'")));
}

TEST_F(ConnexionSQLite, CompacterRendLaPlaceLibre)
{
    TQELConnexionSQLite c;
    CreerBase(c);
    c.DebutTransaction();
    auto insertion = c.Preparer(QStringLiteral("INSERT INTO T (V) VALUES (?1)"));
    for (int i = 0; i < 2000; ++i) {
        insertion->Reinitialiser();
        // 2000 rows of 200 characters take at least 400000 bytes, of which the ten rows kept need
        // about 2000.
        insertion->Lier(1, QString(200, QChar(u'x')));
        insertion->Executer();
    }
    // The statement is released and the transaction committed before compaction, since SQLite
    // cannot run VACUUM inside a transaction.
    insertion.reset();
    c.Valider();
    c.Executer(QStringLiteral("DELETE FROM T WHERE ID > 10"));
    const qint64 avant = QFileInfo(c.Chemin()).size();
    c.Compacter();
    const qint64 apres = QFileInfo(c.Chemin()).size();
    // Multiplying the new size, rather than dividing the old one, avoids the rounding of an
    // integer division.
    EXPECT_LT(apres * 10, avant);
    EXPECT_EQ(c.Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 10);
}

TEST(DatesSQLite, TexteEtLecture)
{
    // The 700 milliseconds are cut off, not rounded up to second 10.
    EXPECT_EQ(QELDatesSQLite::Texte(EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 9, 700)),
              QStringLiteral("2024-01-05 08:05:09"));
    // A time alone is a fraction of day 0, and day 0 is 1899-12-30.
    EXPECT_EQ(QELDatesSQLite::Texte(EncodeTime(23, 59, 0, 0)), QStringLiteral("1899-12-30 23:59:00"));
    struct TCas
    {
        const char* Texte;
        bool Lu;
        TDateTime Valeur;
    };
    // Before day 0 the fraction still counts forward as the time: 1899-12-29 is -1 and 06:00 is a
    // quarter of a day, giving -1.25 and not -0.75. A bare number is taken as the day count
    // itself. Impossible days or hours, missing leading zeros, day-first order and empty text are
    // refused.
    const TCas cas[] = {
        {"2024-01-05", true, EncodeDate(2024, 1, 5)},
        {"2024-01-05 08:05:09", true, EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 9, 0)},
        {"2024-01-05T08:05", true, EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 0, 0)},
        {"2024-01-05 08:05:09.250", true, EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 9, 250)},
        {"08:05:00", true, EncodeTime(8, 5, 0, 0)},
        {"1899-12-29 06:00:00", true, -1.25},
        {"45296.5", true, 45296.5},
        {"2024-02-30", false, 0},
        {"2024-1-5", false, 0},
        {"05/01/2024", false, 0},
        {"2024-01-05 25:00", false, 0},
        {"", false, 0},
    };
    for (const TCas& c : cas) {
        // No case expects -99, so a Lire that returned true without setting the value would be
        // noticed.
        TDateTime v = -99;
        EXPECT_EQ(QELDatesSQLite::Lire(QString::fromLatin1(c.Texte), v), c.Lu) << c.Texte;
        if (c.Lu) {
            // The tolerance is in days: 1e-9 is less than a tenth of a millisecond, so the 250 ms
            // case is really checked.
            EXPECT_NEAR(v, c.Valeur, 1e-9) << c.Texte;
        }
    }
}

} // namespace
