// One script of the program's statements (Access dialect) run through the
// logical database on MariaDB, on an SQLite base and on an Access base: the
// rows read back are the same everywhere, and the Jet-only constructs give
// on the Access engine what their MySQL rewriting gives on MariaDB.
#include "BaseMariaDbTest.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tests/OutilsDonnees.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using qeltest::BaseMariaDb;
using qeltest::TDataSetTable;

// The script: tables, indexes, rows, changes, deletions.
const char* const Script[] = {
    "CREATE TABLE SALARIE (SAL_ID INTEGER NOT NULL, SAL_MATRICULE VARCHAR(10), SAL_NOM VARCHAR(40), "
    "SAL_PRENOM VARCHAR(40), SAL_SALAIRE DECIMAL(10,2), SAL_ACTIF SMALLINT, SAL_DATE_ENTREE VARCHAR(8), "
    "CONSTRAINT PK_SALARIE PRIMARY KEY (SAL_ID))",
    "CREATE UNIQUE INDEX IX_MATRICULE ON SALARIE (SAL_MATRICULE)",
    "CREATE TABLE CONTRAT (CTT_ID INTEGER NOT NULL, SAL_ID INTEGER, CTT_LIBELLE VARCHAR(60), CTT_HEURES FLOAT, "
    "CONSTRAINT PK_CONTRAT PRIMARY KEY (CTT_ID))",
    "CREATE INDEX IX_SALARIE ON CONTRAT (SAL_ID)",
    "INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE) "
    "VALUES (1, \"S001\", \"Dupont\", \"Jean\", 2500.5, 1, \"20200115\")",
    "INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE) "
    "VALUES (2, \"S002\", \"L'Hôte\", NULL, 1800, 1, \"20210301\")",
    "INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE) "
    "VALUES (3, \"S003\", \"Durand\", \"Élise \"\"Lili\"\"\", 3100.25, 0, \"20190901\")",
    "INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE) "
    "VALUES (4, \"S004\", \"Martin\", \"Paul\", 2000, 1, \"20220110\")",
    "INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE) "
    "VALUES (5, \"S005\", \"Bernard\", \"Zoé\", 2200.75, 1, \"20230515\")",
    "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES) VALUES (1, 1, \"Comptable\", 151.5)",
    "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES) VALUES (2, 2, \"Stagiaire\", 35)",
    "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES) VALUES (3, 3, \"Directrice\", 169)",
    "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES) VALUES (4, 5, \"Stagiaire d'été\", 20.5)",
    "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES) VALUES (5, 5, \"Assistante\", 151.5)",
    "UPDATE SALARIE SET SAL_SALAIRE = SAL_SALAIRE + 100 WHERE SAL_ACTIF = 1",
    "UPDATE SALARIE SET SAL_PRENOM = \"?\" WHERE SAL_PRENOM = NULL",
    "UPDATE CONTRAT SET CTT_LIBELLE = CONCAT(CTT_LIBELLE, \" (CDI)\") WHERE CTT_ID IN (1, 5)",
    "DELETE * FROM CONTRAT WHERE CTT_LIBELLE LIKE \"Stag*\"",
    "DELETE FROM SALARIE WHERE SAL_ID = 4",
    "ALTER TABLE SALARIE ADD COLUMN SAL_SERVICE VARCHAR(20)",
    "UPDATE SALARIE SET SAL_SERVICE = \"Paie\" WHERE SAL_ID IN (1, 3)",
    "DROP INDEX IX_SALARIE ON CONTRAT",
    "CREATE TABLE TEMPO (T_ID INTEGER)",
    "INSERT INTO TEMPO (T_ID) VALUES (1)",
    "DROP TABLE TEMPO",
};

// These run once the script is done, when SALARIE holds ids 1, 2, 3 and 5 and CONTRAT holds 1, 3
// and 5. A reading that can return several rows needs its ORDER BY, because the results are
// compared as text, line by line. For example, TOP 2 by descending name gives L'Hôte then Durand,
// the left join gives L'Hôte a null contract, and SUM(SAL_ACTIF) is 3 over 4 rows. In SAL_PRENOM =
// "?" the mark is a plain character and finds S002, whereas in LIKE it stands for one character.
const char* const Lectures[] = {
    "SELECT SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_SALAIRE, SAL_ACTIF, SAL_DATE_ENTREE, SAL_SERVICE "
    "FROM SALARIE ORDER BY SAL_ID",
    "SELECT CTT_ID, SAL_ID, CTT_LIBELLE, CTT_HEURES FROM CONTRAT ORDER BY CTT_ID",
    "SELECT TOP 2 SAL_NOM FROM SALARIE ORDER BY SAL_NOM DESC",
    "SELECT S.SAL_NOM, C.CTT_LIBELLE FROM SALARIE S INNER JOIN CONTRAT C ON S.SAL_ID = C.SAL_ID ORDER BY C.CTT_ID",
    "SELECT S.SAL_NOM, C.CTT_ID FROM SALARIE S LEFT JOIN CONTRAT C ON S.SAL_ID = C.SAL_ID "
    "ORDER BY S.SAL_ID, C.CTT_ID",
    "SELECT COUNT(*) AS NB, SUM(SAL_ACTIF) AS ACTIFS FROM SALARIE",
    "SELECT SAL_ACTIF, COUNT(*) AS NB FROM SALARIE GROUP BY SAL_ACTIF ORDER BY SAL_ACTIF",
    "SELECT SAL_NOM FROM SALARIE WHERE SAL_NOM LIKE \"D*\" AND SAL_PRENOM <> NULL ORDER BY SAL_NOM",
    "SELECT SAL_NOM FROM SALARIE WHERE SAL_MATRICULE LIKE \"S00?\" AND SAL_SERVICE = NULL ORDER BY SAL_NOM",
    "SELECT SAL_MATRICULE FROM SALARIE WHERE SAL_PRENOM = \"?\"",
    "SELECT SAL_ID FROM SALARIE WHERE SAL_ID IN (SELECT SAL_ID FROM CONTRAT) ORDER BY SAL_ID",
};

// The same database statement, written for Access and for MySQL: with no
// MySQL text, the program's one statement goes through each engine's
// rewriting; with one, the statement the program writes for MySQL where the
// Access one has no MySQL rewriting (NZ, the & operator).
struct TCasJet
{
    // Always the text given to the Access engine, and also the one given to MariaDB when MySQL is
    // null.
    const char* Access;
    // Null when the engine's own rewriting is what the case tests; a text here replaces Access on
    // MariaDB, so both texts must ask for the same columns, aliases and order.
    const char* MySQL;
};

// The cases are read from the four PERSONNE rows of the test below. LEN must count characters, not
// bytes: "Élise" is 5 long, so LEN(PRENOM) = 5 finds Durand. BETWEEN includes both ends, which are
// the birth dates of Martin and Dupont. ID + 1 & "-" & ID * 2 gives "4-6" for ID 3, and "<" &
// SURNOM & ">" gives "<>" for Martin, who has no SURNOM. The sum of PRIME with its null taken as 0
// is 100.5 + 0 + 20 + 0.25 = 120.75.
const TCasJet CasJet[] = {
    {"SELECT ID, IIF(ACTIF = 1, \"actif\", \"inactif\") AS ETAT FROM PERSONNE ORDER BY ID", nullptr},
    {"SELECT ID, IIF(SURNOM = NULL, 0, 1) AS A_SURNOM FROM PERSONNE ORDER BY ID", nullptr},
    {"SELECT ID, LEN(NOM) AS L, LEN(PRENOM) AS LP, MID(NOM, 2, 3) AS M, MID(PRENOM, 2) AS MP, LEFT(PRENOM, 2) AS G, "
     "RIGHT(NOM, 3) AS D FROM PERSONNE ORDER BY ID",
     nullptr},
    {"SELECT NOM FROM PERSONNE WHERE LEN(PRENOM) = 5 ORDER BY NOM", nullptr},
    {"SELECT ID, NAISSANCE FROM PERSONNE ORDER BY ID", nullptr},
    {"SELECT ID, HEURE FROM PERSONNE ORDER BY ID", nullptr},
    {"SELECT NOM FROM PERSONNE WHERE NAISSANCE < DATESERIAL(1990, 1, 1) ORDER BY NOM", nullptr},
    {"SELECT NOM FROM PERSONNE WHERE NAISSANCE = DATESERIAL(2001, 12, 31)", nullptr},
    {"SELECT NOM FROM PERSONNE WHERE NAISSANCE = DATEVALUE(\"31/12/2001\")", nullptr},
    {"SELECT NOM FROM PERSONNE WHERE NAISSANCE BETWEEN DATESERIAL(1975, 11, 3) AND DATESERIAL(1980, 5, 17) "
     "ORDER BY NOM",
     nullptr},
    {"SELECT TOP 2 NOM FROM PERSONNE ORDER BY NAISSANCE DESC", nullptr},
    {"SELECT NOM FROM PERSONNE WHERE NOM LIKE \"?u*\" ORDER BY NOM", nullptr},
    {"SELECT COUNT(*) AS NB FROM [PERSONNE] WHERE [PRENOM] <> NULL AND ACTIF = TRUE", nullptr},
    {"SELECT CONCAT(PRENOM, \" \", NOM) AS COMPLET FROM PERSONNE ORDER BY ID", nullptr},
    {"SELECT PRENOM & \" \" & NOM AS COMPLET FROM PERSONNE ORDER BY ID",
     "SELECT CONCAT(PRENOM, \" \", NOM) AS COMPLET FROM PERSONNE ORDER BY ID"},
    // Arithmetic binds tighter than &, and a null operand counts as "".
    {"SELECT ID + 1 & \"-\" & ID * 2 AS CALCUL, \"<\" & SURNOM & \">\" AS ENTOURE FROM PERSONNE ORDER BY ID",
     "SELECT CONCAT(ID + 1, \"-\", ID * 2) AS CALCUL, CONCAT(\"<\", IFNULL(SURNOM, \"\"), \">\") AS ENTOURE "
     "FROM PERSONNE ORDER BY ID"},
    {"SELECT NOM FROM PERSONNE WHERE NOM & PRENOM = \"DupontJean\"",
     "SELECT NOM FROM PERSONNE WHERE CONCAT(NOM, PRENOM) = \"DupontJean\""},
    {"SELECT ID, NZ(SURNOM, \"-\") AS S, NZ(SURNOM) & \"|\" AS T FROM PERSONNE ORDER BY ID",
     "SELECT ID, IFNULL(SURNOM, \"-\") AS S, CONCAT(IFNULL(SURNOM, \"\"), \"|\") AS T FROM PERSONNE ORDER BY ID"},
    {"SELECT SUM(NZ(PRIME, 0)) AS TOTAL FROM PERSONNE", "SELECT SUM(IFNULL(PRIME, 0)) AS TOTAL FROM PERSONNE"},
};

// Holds one open database per engine for the length of a test. The three share a structure file
// but no data, so a test has to create its tables in each base it uses.
class MariaDbMoteursCompare : public BaseMariaDb
{
protected:
    // The order matters: the server details come from the base class, the structure file must be
    // on disk before a database opens, and the engine classes must be registered before an engine
    // is created.
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        // The structure the three bases share (the table of the dataset test).
        QFile structure(Dossier.filePath(QStringLiteral("COMPARE.STRUCT")));
        ASSERT_TRUE(structure.open(QIODevice::WriteOnly));
        // The index lines match the primary and unique definitions that the dataset test adds by
        // hand, and the columns match its CREATE TABLE for MariaDB. A column changed here has to
        // be changed there too.
        structure.write("#STRUCTURE - VERSION:1\n"
                        "EMPLOYE;ID;AUTOINC;4;N;O;\n"
                        "EMPLOYE;MATRICULE;VARCHAR;10;N;O;\n"
                        "EMPLOYE;NOM;VARCHAR;40;O;N;\n"
                        "EMPLOYE;SALAIRE;FLOAT;8;O;N;\n"
                        "EMPLOYE;ENTREE;DATETIME;8;O;N;\n"
                        "EMPLOYE;CADRE;BOOLEAN;1;O;N;\n"
                        "#INDEX\n"
                        "EMPLOYE;PK_EMPLOYE;P;ID;A\n"
                        "EMPLOYE;UK_MATRICULE;U;MATRICULE;A\n"
                        "#TABLES\n"
                        "EMPLOYE\n");
        // QFile buffers what it writes, so the file is closed here, before the databases opened
        // below are pointed at it.
        structure.close();
        // Registered ahead of the lookups by QELClassesMoteur::Classe and ChoisirClasseMoteur
        // further down; TearDown removes the three registrations again.
        TQELMoteurMySQL::EnregistrerClasse();
        TQELMoteurSQLite::EnregistrerClasse();
        TQELMoteurJet::EnregistrerClasse();

        MariaDb = std::make_unique<TQELDataBase>();
        MariaDb->SetDatabaseName(QStringLiteral("DB_COMPARE_MARIADB"));
        MariaDb->SetRepertoireStructure(Dossier.path());
        MariaDb->SetNomFichierStruct(QStringLiteral("COMPARE.STRUCT"));
        // The server engine is asked for by its kind, since there is no file path to choose it
        // from. Host and port travel as one text: host "h" and port 3307 give "h:3307".
        MariaDb->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                             Serveur.Password, Base, QString(), Serveur.User);
        MariaDb->Open();

        const QString cheminSQLite = Dossier.filePath(QStringLiteral("compare.db"));
        // The empty file is made first, because OuvrirFichier opens a base and does not create
        // one. The same goes for the Access file below.
        TQELMoteurSQLite::CreerBase(cheminSQLite);
        SQLite = OuvrirFichier(QStringLiteral("DB_COMPARE_SQLITE"), cheminSQLite);
        const QString cheminAccess = Dossier.filePath(QStringLiteral("compare.mdb"));
        TQELMoteurJet::CreerBase(cheminAccess);
        Access = OuvrirFichier(QStringLiteral("DB_COMPARE_ACCESS"), cheminAccess);
        // The engines of the two file bases were picked from their paths, "compare.db" and
        // "compare.mdb". Checking the kinds here keeps a wrong pick from turning the comparison
        // into one engine against itself.
        ASSERT_EQ(MariaDb->Moteur()->Genre(), gmMySQL);
        ASSERT_EQ(SQLite->Moteur()->Genre(), gmSQLite);
        ASSERT_EQ(Access->Moteur()->Genre(), gmJet);
    }
    void TearDown() override
    {
        // The databases go first: their engines come from the classes removed just below, and
        // their files lie in the temporary folder, which is deleted after this method.
        MariaDb.reset();
        SQLite.reset();
        Access.reset();
        // Undoes the registrations of SetUp, so that the next test registers the classes anew
        // instead of finding them already there.
        for (TGenreMoteur g : {gmMySQL, gmSQLite, gmJet})
            QELClassesMoteur::Retirer(g);
        BaseMariaDb::TearDown();
    }

    // Opens a file base on the shared structure and hands its ownership to the caller. The file
    // must exist already and COMPARE.STRUCT must have been written.
    std::unique_ptr<TQELDataBase> OuvrirFichier(const QString& Nom, const QString& Chemin) const
    {
        auto base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(Nom);
        base->SetRepertoireStructure(Dossier.path());
        base->SetNomFichierStruct(QStringLiteral("COMPARE.STRUCT"));
        // The path alone decides the engine class, so the extension of the file matters; unlike
        // the server base, no user or password is passed.
        base->CreerMoteur(ChoisirClasseMoteur(Chemin), Chemin);
        base->Open();
        return base;
    }

    // A statement of the program, rewritten by the engine as the program's
    // queries have it; a failure is reported with the engine and the
    // statement. A MySQL engine takes structure statements through the
    // procedural interface only (its ExecuterSQL refuses them).
    static void Executer(TQELDataBase* Base, const char* Requete)
    {
        // The literals hold accented letters such as those of "L'Hôte", encoded in UTF-8.
        const QString texte = QString::fromUtf8(Requete);
        // The leading verb selects the route below. "CREATE TABLE TEMPO ..." gives CREATE, which
        // on MariaDB goes through QELBdd and on the file bases straight to the engine; "DELETE *
        // FROM ..." gives DELETE and goes to the engine on all three.
        const QString ordre = QELBdd::ExtraireOrdre(texte);
        try {
            if (Base->Moteur()->Genre() == gmMySQL && ordre != u"SELECT" && ordre != u"INSERT" && ordre != u"UPDATE"
                && ordre != u"DELETE")
                QELBdd::ExecuterSQL(Base, texte);
            else
                Base->Moteur()->ExecuterSQL(nullptr, texte, {.ForcerAdaptation = true});
        } catch (const Exception& e) {
            // ADD_FAILURE does not stop the test, so the rest of the script still runs. One failed
            // CREATE TABLE can therefore bring a string of later failures, and the first one
            // reported is the one to look at.
            ADD_FAILURE() << Base->DatabaseName().toStdString() << ": " << Requete << "\n" << e.Message().toStdString();
        }
    }

    // The rows of a statement as the dataset writes them to CSV, less the
    // line of column types (each engine types its columns its own way).
    static QString Lire(TQELDataBase* Base, const char* Requete)
    {
        TQELDataSet ds;
        ds.SetDataBase(Base);
        try {
            Base->Moteur()->ExecuterSQL(&ds, QString::fromUtf8(Requete),
                                        {.CreerChampsPersistants = true, .ForcerAdaptation = true});
        } catch (const Exception& e) {
            // The message takes the place of the rows, so an engine that fails shows its error in
            // the mismatch printed by the caller, and the other readings still run.
            return QStringLiteral("<erreur> ") + e.Message();
        }
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        ds.SaveToCSV(tampon);
        // Item 0 is the header, item 1 the column types, then come the rows and an empty item
        // after the final line end. With one row that makes 4 items, 3 once the types are gone,
        // joined by 2 newlines: hence the minimum of 2 that the callers check.
        QStringList lignes = QString::fromUtf8(tampon.data()).split(QStringLiteral("\r\n"));
        // removeAt needs a valid index, so a text without a second line is left as it is.
        if (lignes.size() > 1)
            lignes.removeAt(1);
        return lignes.join(u'\n');
    }

    // Declared before the databases, and so destroyed after them: the folder must outlive the
    // files they hold open.
    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> MariaDb, SQLite, Access;
};

TEST_F(MariaDbMoteursCompare, LeMemeScriptDonneLesMemesLignes)
{
    // Each statement reaches the three bases before the next one is sent, and the readings start
    // only when the whole script has run. What MariaDB returns then serves as the reference for
    // the two others.
    for (const char* s : Script)
        for (TQELDataBase* base : {MariaDb.get(), SQLite.get(), Access.get()})
            Executer(base, s);
    for (const char* l : Lectures) {
        const QString attendu = Lire(MariaDb.get(), l);
        // A header and at least one row: the comparison compares something.
        EXPECT_GE(attendu.count(u'\n'), 2) << l << "\n" << attendu.toStdString();
        EXPECT_EQ(Lire(SQLite.get(), l), attendu) << l;
        EXPECT_EQ(Lire(Access.get(), l), attendu) << l;
    }
}

// Statements written with Jet's own functions: their MySQL rewriting on
// MariaDB and the Access engine give the same values.
TEST_F(MariaDbMoteursCompare, LesConstructionsDeJetValentLeurReecritureMySQL)
{
    // The gaps are deliberate inputs for the cases: SURNOM is null for 2 and 3, PRIME for 2, and
    // HEURE for 2 and 4, since the updates set it for 1 and 3 only. The dates are written with
    // both DATESERIAL and DATEVALUE, the latter with the day first.
    const char* const tables[] = {
        "CREATE TABLE PERSONNE (ID INTEGER NOT NULL, NOM VARCHAR(30), PRENOM VARCHAR(30), SURNOM VARCHAR(30), "
        "ACTIF SMALLINT, PRIME FLOAT, NAISSANCE DATETIME, HEURE DATETIME, CONSTRAINT PK_PERSONNE PRIMARY KEY (ID))",
        "INSERT INTO PERSONNE (ID, NOM, PRENOM, SURNOM, ACTIF, PRIME, NAISSANCE) VALUES (1, \"Dupont\", \"Jean\", "
        "\"Jeannot\", 1, 100.5, DATESERIAL(1980, 5, 17))",
        "INSERT INTO PERSONNE (ID, NOM, PRENOM, SURNOM, ACTIF, PRIME, NAISSANCE) VALUES (2, \"Martin\", \"Hélène\", "
        "NULL, 0, NULL, DATEVALUE(\"03/11/1975\"))",
        "INSERT INTO PERSONNE (ID, NOM, PRENOM, SURNOM, ACTIF, PRIME, NAISSANCE) VALUES (3, \"Durand\", \"Élise\", "
        "NULL, 1, 20, DATESERIAL(2001, 12, 31))",
        "INSERT INTO PERSONNE (ID, NOM, PRENOM, SURNOM, ACTIF, PRIME, NAISSANCE) VALUES (4, \"Lefèvre\", \"Luc\", "
        "\"Lulu\", 1, 0.25, DATESERIAL(1990, 1, 1))",
        "UPDATE PERSONNE SET HEURE = TIMESERIAL(8, 5, 0) WHERE ID = 1",
        "UPDATE PERSONNE SET HEURE = TIMESERIAL(17, 45, 30) WHERE ID = 3",
    };
    // SQLite is left out: neither the table nor the cases below are run on it.
    for (const char* t : tables)
        for (TQELDataBase* base : {MariaDb.get(), Access.get()})
            Executer(base, t);

    for (const TCasJet& c : CasJet) {
        // A MySQL text also passes through Lire and so through the engine's adaptation; it differs
        // from the Access text only in the constructs it spells out itself.
        const QString attendu = Lire(MariaDb.get(), c.MySQL ? c.MySQL : c.Access);
        EXPECT_GE(attendu.count(u'\n'), 2) << c.Access << "\n" << attendu.toStdString();
        EXPECT_EQ(Lire(Access.get(), c.Access), attendu) << c.Access;
    }
}

// Records written through datasets: each engine's INSERT, UPDATE and DELETE
// builders with its own literals (dates with and without a time, a time
// alone, Booleans, texts with quotes and backslashes, nulls). The new ids
// come back into the records alike, the rows read back are the same, and a
// record is found again by its date on every engine.
TEST_F(MariaDbMoteursCompare, LesEnregistrementsDesDataSetsSontLesMemes)
{
    // Sent through QELBdd because the MySQL engine refuses structure statements. The types are the
    // server's counterparts of those in the structure file, such as TINYINT for BOOLEAN and DOUBLE
    // for FLOAT.
    QELBdd::ExecuterSQL(MariaDb.get(),
                        QStringLiteral("CREATE TABLE EMPLOYE (ID INT AUTO_INCREMENT, MATRICULE VARCHAR(10) NOT NULL, "
                                       "NOM VARCHAR(40), SALAIRE DOUBLE, ENTREE DATETIME, CADRE TINYINT, "
                                       "CONSTRAINT PK_EMPLOYE PRIMARY KEY (ID), UNIQUE KEY UK_MATRICULE (MATRICULE))"));
    for (TQELDataBase* base : {SQLite.get(), Access.get()}) {
        // File bases make their tables from the dataset's definitions.
        TDataSetTable source(QStringLiteral("EMPLOYE"));
        // This call gives the source its fields but not its indexes, which are added to IndexDefs
        // before CreerTable reads the definitions.
        base->CreerChampsPersistantsTable(&source, QStringLiteral("EMPLOYE"));
        source.IndexDefs().Add(QStringLiteral("PK_EMPLOYE"), QStringLiteral("ID"), ixPrimary);
        source.IndexDefs().Add(QStringLiteral("UK_MATRICULE"), QStringLiteral("MATRICULE"), ixUnique);
        base->Moteur()->CreerTable(true, &source, nullptr);
        base->Moteur()->Rafraichir();
    }

    // A TDateTime counts days, with the time as a fraction, which is why dates and times can be
    // added. Here are a date without a time, a moment two seconds before a new year, where any
    // rounding would show, and a time alone: 08:05 is 485 minutes of 1440, about 0.3368.
    const TDateTime date = EncodeDate(2024, 1, 5);
    const TDateTime dateHeure = EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0);
    const TDateTime heure = EncodeTime(8, 5, 0, 0);
    const struct
    {
        const char* Matricule;
        const char* Nom;
        // QVariant lets a row say "no value": M004 has a null salary, while M003 has 0.0, and the
        // two must not be confused when read back.
        QVariant Salaire;
        QVariant Entree;
        QVariant Cadre;
    } lignes[] = {
        {"M001", "Dupont", 2500.5, date, true},    {"M002", "O'Brien \"\\\" l'été", 1800.25, dateHeure, false},
        {"M003", "Heure seule", 0.0, heure, true}, {"M004", "", QVariant(), QVariant(), QVariant()},
        {"M005", "Supprimé", 1.0, date, false},
    };
    for (TQELDataBase* base : {MariaDb.get(), SQLite.get(), Access.get()}) {
        SCOPED_TRACE(base->DatabaseName().toStdString());
        TQELDAL* moteur = base->Moteur();
        TDataSetTable t(QStringLiteral("EMPLOYE"));
        t.SetDataBase(base);
        base->CreerChampsPersistantsTable(&t, QStringLiteral("EMPLOYE"));
        // The automatic field and the primary key are given to the dataset before OuvrirTable, as
        // the engine calls below work from the dataset they receive.
        t.SetChampAutoInc(base->ObtenirChampAutoInc(QStringLiteral("EMPLOYE")));
        t.SetChampsClePrimaire(base->ObtenirChampsClePrimaire(QStringLiteral("EMPLOYE")));
        ASSERT_EQ(t.ChampAutoInc(), QStringLiteral("ID"));
        moteur->OuvrirTable(&t);
        QList<int> ids;
        for (const auto& l : lignes) {
            t.Append();
            t.FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QString::fromUtf8(l.Matricule));
            t.FieldByName(QStringLiteral("NOM"))->SetAsString(QString::fromUtf8(l.Nom));
            t.FieldByName(QStringLiteral("SALAIRE"))->SetValue(l.Salaire);
            t.FieldByName(QStringLiteral("ENTREE"))->SetValue(l.Entree);
            t.FieldByName(QStringLiteral("CADRE"))->SetValue(l.Cadre);
            // Ajouter sends the row to the base while the record is still being inserted; Post
            // then settles it in the dataset. ID was never set by hand, so the value read
            // afterwards is the one the base assigned.
            moteur->Ajouter(&t, {});
            t.Post();
            ids << t.FieldByName(QStringLiteral("ID"))->AsInteger();
        }
        EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));

        // Fatal on purpose: the edit applies to the current record, so going on after a failed
        // Locate would change whichever record happened to be current.
        ASSERT_TRUE(t.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M001")));
        t.Edit();
        t.FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Dupont-Martin"));
        t.FieldByName(QStringLiteral("ENTREE"))->SetAsDateTime(date + EncodeTime(12, 30, 0, 0));
        // Names the two fields to write, and runs before Post, while the record is still being
        // edited.
        moteur->Modifier(&t, QStringLiteral("NOM,ENTREE"), {}, {});
        t.Post();
        ASSERT_TRUE(t.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M005")));
        // The row is deleted in the base while M005 is still the current record. Delete then moves
        // the dataset on, so the reverse order would hand Supprimer another record.
        moteur->Supprimer(&t);
        t.Delete();

        // Found again by a date alone, a date and a time, a time alone.
        for (const TDateTime d : {dateHeure, date + EncodeTime(12, 30, 0, 0), heure}) {
            // A fresh dataset for each search, so that what was found before cannot count as found
            // again. The three values belong to M002, to M001 as changed above, and to M003.
            TDataSetTable c(QStringLiteral("EMPLOYE"));
            c.SetDataBase(base);
            base->CreerChampsPersistantsTable(&c, QStringLiteral("EMPLOYE"));
            c.Open();
            // In this format mm is the month and nn the minutes: dateHeure becomes "31/12/2023
            // 23:59:58". A time alone has day 0, which is 30/12/1899 in TDateTime.
            const QString texte = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), d);
            EXPECT_TRUE(moteur->ChargerEnregistrement(&c, QStringLiteral("ENTREE"), {texte})) << texte.toStdString();
        }
    }

    const char* const lecture = "SELECT ID, MATRICULE, NOM, SALAIRE, ENTREE, CADRE FROM EMPLOYE ORDER BY ID";
    const QString attendu = Lire(MariaDb.get(), lecture);
    // Four records are left after the deletion of M005: the header and 4 rows, each ended by a
    // newline, make 5. The exact count shows that the deletion reached the base.
    EXPECT_EQ(attendu.count(u'\n'), 5) << attendu.toStdString();
    EXPECT_EQ(Lire(SQLite.get(), lecture), attendu);
    EXPECT_EQ(Lire(Access.get(), lecture), attendu);
}

} // namespace
