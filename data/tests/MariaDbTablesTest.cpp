// Table and query datasets on real tables of the private server, through the
// MySQL engine: the three loads, the writes keyed on the old key, live
// queries, parameters, and a change made by another connection during an edit.
#include "BaseMariaDbTest.h"
#include "data/datasets/Field.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/tests/OutilsDonnees.h"
#include "data/tests/ScenarioInsertion.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using qeltest::BaseMariaDb;
using qeltest::MessageDe;

// Compared as a whole with the message that Post raises, spacing and accents included. The table
// name is part of the text, so it fits only datasets on SALARIE.
const QString ModifieSupprime = QStringLiteral("Enregistrement/Clé de la table \"SALARIE\" a été modifié/supprimé !");

// Each test starts with five rows in SALARIE and none in CONTRAT. The two tables are described
// twice, once as structure text for the logical base and once as SQL for the server, so a column
// added to one description has to be added to the other.
class MariaDbTables : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        // A failure here leaves SetUp with Db and Moteur still null. GoogleTest then skips the
        // test body but still runs TearDown, where resetting a null Db does nothing.
        ASSERT_TRUE(Dossier.isValid());
        // These lines have to agree with the CREATE TABLE statements below: MEMO with size 0 goes
        // with TEXT, AUTOINC with INT AUTO_INCREMENT, and VARCHAR sizes are the same on both
        // sides.
        Db = OuvrirBaseLogique(QStringLiteral("PAIE"), Dossier.path(),
                               "#STRUCTURE - VERSION:1\n"
                               "SALARIE;MATRICULE;VARCHAR;10;N;O;\n"
                               "SALARIE;NOM;VARCHAR;40;O;N;\n"
                               "SALARIE;NOTE;MEMO;0;O;N;\n"
                               "SALARIE;ENTREE;DATETIME;8;O;N;\n"
                               "CONTRAT;NUM;AUTOINC;4;N;O;\n"
                               "CONTRAT;MATRICULE;VARCHAR;10;N;N;\n"
                               "CONTRAT;LIBELLE;VARCHAR;60;O;N;\n"
                               "CONTRAT;DEBUT;DATETIME;8;O;N;\n"
                               "#INDEX\n"
                               "SALARIE;PK_SALARIE;P;MATRICULE;A\n"
                               "SALARIE;IDX_NOM;I;NOM;A\n"
                               "CONTRAT;PK_CONTRAT;P;NUM;A\n"
                               "#TABLES\n"
                               "SALARIE\n"
                               "CONTRAT\n");
        Db->SetName(QStringLiteral("paie"));
        Moteur = Db->Moteur();
        // Brought down to 2, below the five rows of SALARIE, so that a load reading in lots of
        // this size needs several of them (2, 2, then 1) and the passage from one lot to the next
        // is tested.
        Moteur->SetNbEnregLecture(2);
        Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE SALARIE (MATRICULE VARCHAR(10) NOT NULL PRIMARY KEY,"
                                              " NOM VARCHAR(40), NOTE TEXT, ENTREE DATETIME, KEY IDX_NOM (NOM))"));
        Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE CONTRAT (NUM INT AUTO_INCREMENT PRIMARY KEY,"
                                              " MATRICULE VARCHAR(10) NOT NULL, LIBELLE VARCHAR(60), DEBUT DATETIME)"));
        // Each NOTE is different, so a memo attached to the wrong record shows up. The names are
        // not in the order of the keys, and only M001 has an ENTREE.
        Moteur->EnvoyerRequete(
            QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM, NOTE, ENTREE) VALUES "
                           "('M001', 'Dupont', 'un', '2020-01-02 00:00:00'), ('M002', 'Martin', 'deux', NULL),"
                           " ('M003', 'Bernard', 'trois', NULL), ('M004', 'Petit', 'quatre', NULL), ('M005', 'Robert', "
                           "'cinq', NULL)"));
    }
    void TearDown() override
    {
        // The logical base goes first, while what the parent fixture set up for it is still there.
        Db.reset();
        BaseMariaDb::TearDown();
    }

    // Gives back a closed table, so the caller can still adjust it before Open. It keeps a pointer
    // to Db and must therefore be destroyed before TearDown, which a local variable of the test
    // body ensures.
    std::unique_ptr<TQELTable> Salarie(TQELModeChargement Mode)
    {
        auto t = std::make_unique<TQELTable>();
        t->SetDataBase(Db.get());
        t->SetTableName(QStringLiteral("SALARIE"));
        // The tests count on this order: FindKey receives a MATRICULE, and the expected lists run
        // from M001 to M005.
        t->SetIndexFieldNames(QStringLiteral("MATRICULE"));
        t->SetModeChargement(Mode);
        return t;
    }

    // Declared before Db, hence destroyed after it: the directory outlives the base opened on its
    // path.
    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> Db;
    // Obtained from Db and not deleted here.
    TQELDAL* Moteur = nullptr;
};

TEST_F(MariaDbTables, EachLoadModeGivesEveryColumnOfEveryRecord)
{
    const QStringList attendu{"M001=un", "M002=deux", "M003=trois", "M004=quatre", "M005=cinq"};
    // mcRecherche is left out because it opens with no record, so a walk from First to Eof would
    // read nothing.
    for (TQELModeChargement mode : {mcComplet, mcPartiel}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto t = Salarie(mode);
        t->Open();
        QStringList lu;
        for (t->First(); !t->Eof(); t->Next())
            lu << t->FieldByName("MATRICULE")->AsString() + u'=' + t->FieldByName("NOTE")->AsString();
        EXPECT_EQ(lu, attendu);
        // Backwards from the end as well.
        QStringList arriere;
        // Reads M005 first and M001 last; prepending puts the list back in key order, so the same
        // expected list serves both directions.
        for (t->Last(); !t->Bof(); t->Prior())
            arriere.prepend(t->FieldByName("MATRICULE")->AsString() + u'=' + t->FieldByName("NOTE")->AsString());
        EXPECT_EQ(arriere, attendu);
    }
    // A fresh table, because the one above had already been walked through when it went backwards.
    // Here Last is the first move, so the memo of M005 is asked for before the records in between
    // have been visited.
    auto partielle = Salarie(mcPartiel);
    partielle->Open();
    partielle->Last();
    EXPECT_EQ(partielle->FieldByName("NOTE")->AsString(), QStringLiteral("cinq"));
    partielle->First();
    EXPECT_EQ(partielle->FieldByName("ENTREE")->AsDateTime(), EncodeDate(2020, 1, 2));

    // In this mode FindKey brings the record in: 0 records after Open, 1 once M004 is found, and
    // still 1 after the miss on M009, which neither adds a record nor empties the dataset.
    auto recherche = Salarie(mcRecherche);
    recherche->Open();
    EXPECT_EQ(recherche->RecordCount(), 0);
    ASSERT_TRUE(recherche->FindKey({"M004"}));
    EXPECT_EQ(recherche->FieldByName("NOM")->AsString(), QStringLiteral("Petit"));
    EXPECT_EQ(recherche->FieldByName("NOTE")->AsString(), QStringLiteral("quatre"));
    EXPECT_FALSE(recherche->FindKey({"M009"}));
    EXPECT_EQ(recherche->RecordCount(), 1);
}

TEST_F(MariaDbTables, InsertsUpdatesAndDeletesAreWrittenBackOnTheOldKey)
{
    // Holds an apostrophe, double quotes and a final backslash, which would end the SQL literal
    // too early or swallow its closing quote if badly escaped.
    const QString nom = QStringLiteral("L'Hôte \"dit\" \\");
    // SetUp runs once for the three modes, so each pass has to put the rows back before the next
    // one.
    for (TQELModeChargement mode : {mcComplet, mcPartiel, mcRecherche}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto t = Salarie(mode);
        t->Open();
        ASSERT_TRUE(t->FindKey({"M002"}));
        t->Edit();
        // The key itself changes, from M002 to M009. The UPDATE must look for M002, since no row
        // has M009 yet; NOTE is not touched and must still be "deux" afterwards.
        t->FieldByName("MATRICULE")->SetAsString("M009");
        t->FieldByName("NOM")->SetAsString(nom);
        t->Post();
        t->Append();
        t->FieldByName("MATRICULE")->SetAsString("M006");
        t->FieldByName("NOM")->SetAsString("Neuf");
        t->FieldByName("NOTE")->SetAsString("note d'été");
        t->Post();
        ASSERT_TRUE(t->FindKey({"M001"}));
        t->Delete();
        EXPECT_EQ(LireLignes("SELECT MATRICULE, NOM, NOTE FROM SALARIE ORDER BY MATRICULE"),
                  (QStringList{"M003|Bernard|trois", "M004|Petit|quatre", "M005|Robert|cinq", "M006|Neuf|note d'été",
                               "M009|" + nom + "|deux"}));
        // Back as it was for the next mode (statements of a query drop the
        // cached copy of the table).
        for (const char* retour : {"DELETE FROM SALARIE WHERE MATRICULE IN ('M006', 'M009')",
                                   "INSERT INTO SALARIE (MATRICULE, NOM, NOTE, ENTREE) VALUES ('M001', 'Dupont', 'un',"
                                   " '2020-01-02 00:00:00'), ('M002', 'Martin', 'deux', NULL)"}) {
            TQELQuery q;
            q.SetDataBase(Db.get());
            q.SetSQL(QString::fromUtf8(retour));
            q.ExecSQL();
        }
    }
}

TEST_F(MariaDbTables, AChangeByAnotherConnectionDuringTheEditIsRefusedAtPostKeepingWhatWasTyped)
{
    struct Cas
    {
        const char* Nom;
        const char* Autre;      // what the other connection does
        QStringList LigneApres; // the row of M003 once refused
    };
    const Cas cas[] = {
        {"changed",
         "UPDATE SALARIE SET NOTE = 'changée ailleurs' WHERE MATRICULE = 'M003'",
         {"M003|Bernard|changée ailleurs"}},
        {"deleted", "DELETE FROM SALARIE WHERE MATRICULE = 'M003'", {}},
    };
    // A separate connection, so its statements reach the server without going through the dataset
    // or its engine.
    auto autre = NouvelleConnexion();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto t = Salarie(mcComplet);
        t->Open();
        ASSERT_TRUE(t->FindKey({"M003"}));
        t->Edit();
        t->FieldByName("NOM")->SetAsString("Saisie");
        t->FieldByName("NOTE")->SetAsString("tapée");
        // Has to come between Edit and Post: the dataset has already read the old row and must
        // find out at Post that it no longer matches.
        autre->Executer(QString::fromUtf8(c.Autre));
        EXPECT_EQ(MessageDe([&] { t->Post(); }), ModifieSupprime);
        // The refusal leaves the dataset in edit with both typed values, while the row on the
        // server stays as the other connection left it.
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_EQ(t->FieldByName("NOM")->AsString(), QStringLiteral("Saisie"));
        EXPECT_EQ(t->FieldByName("NOTE")->AsString(), QStringLiteral("tapée"));
        EXPECT_EQ(LireLignes("SELECT MATRICULE, NOM, NOTE FROM SALARIE WHERE MATRICULE = 'M003'"), c.LigneApres);
        t->Cancel();
        // The DELETE is needed after the "changed" case, where M003 still exists and the INSERT
        // would hit the primary key. After "deleted" it simply matches nothing.
        autre->Executer("DELETE FROM SALARIE WHERE MATRICULE = 'M003'");
        autre->Executer("INSERT INTO SALARIE (MATRICULE, NOM, NOTE) VALUES ('M003', 'Bernard', 'trois')");
    }
    // Without another change the same edit goes through.
    auto t = Salarie(mcPartiel);
    t->Open();
    ASSERT_TRUE(t->FindKey({"M003"}));
    t->Edit();
    t->FieldByName("NOM")->SetAsString("Saisie");
    t->Post();
    EXPECT_EQ(LireLignes("SELECT NOM FROM SALARIE WHERE MATRICULE = 'M003'"), QStringList{"Saisie"});
}

TEST_F(MariaDbTables, ALiveQueryWritesItsChangesBack)
{
    TQELQuery q;
    q.SetDataBase(Db.get());
    // Leaves out M004 (Petit), hence 4 records out of 5. That row must come through the changes
    // below untouched.
    q.SetSQL(QStringLiteral("SELECT * FROM SALARIE WHERE NOM <> :NOM ORDER BY MATRICULE"));
    q.ParamByName("NOM").SetAsString("Petit");
    q.SetRequestLive(true);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4);
    ASSERT_TRUE(q.Locate("MATRICULE", "M002"));
    q.Edit();
    q.FieldByName("NOM")->SetAsString("Martin-Durand");
    q.Post();
    q.Append();
    q.FieldByName("MATRICULE")->SetAsString("M007");
    q.FieldByName("NOM")->SetAsString("Ajouté");
    q.Post();
    ASSERT_TRUE(q.Locate("MATRICULE", "M005"));
    q.Delete();
    // Read from the server rather than from q, to prove that the update, the insert and the delete
    // all left the dataset.
    EXPECT_EQ(LireLignes("SELECT MATRICULE, NOM FROM SALARIE ORDER BY MATRICULE"),
              (QStringList{"M001|Dupont", "M002|Martin-Durand", "M003|Bernard", "M004|Petit", "M007|Ajouté"}));
}

TEST_F(MariaDbTables, ParameterValuesWithQuotesAndDatesReachTheBaseUnchanged)
{
    // The last label is spelled like a parameter marker: once put in place it must not be taken
    // for one and replaced again.
    const QString libelles[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("a \"cité\" b"),
        QStringLiteral("fin \\"),
        QStringLiteral("x\\\" OR \"1\"=\"1"),
        QStringLiteral("'); DROP TABLE SALARIE; --"),
        QStringLiteral(":IDX"),
    };
    // Half a day is noon, so the server must give back 2024-02-29 12:00:00.
    const TDateTime debut = EncodeDate(2024, 2, 29) + 0.5;
    for (const QString& libelle : libelles) {
        SCOPED_TRACE(libelle.toStdString());
        TQELQuery insertion;
        insertion.SetDataBase(Db.get());
        // The name ID is the beginning of IDX. A plain text replacement of :ID would also hit :IDX
        // and leave the value of ID followed by a stray X.
        insertion.SetSQL(QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE, DEBUT) VALUES (:ID, :IDX, :D)"));
        insertion.ParamByName("ID").SetAsString("M001");
        insertion.ParamByName("IDX").SetAsString(libelle);
        insertion.ParamByName("D").SetAsDateTime(debut);
        // Returns the NUM given by the server, used below to find this very row again.
        const int num = insertion.ExecSQLInsert(true);
        EXPECT_GT(num, 0);
        EXPECT_EQ(LireLignes(QStringLiteral("SELECT MATRICULE, LIBELLE, DEBUT FROM CONTRAT WHERE NUM = %1").arg(num)),
                  QStringList{"M001|" + libelle + "|2024-02-29 12:00:00"});

        TQELQuery lecture;
        lecture.SetDataBase(Db.get());
        lecture.SetSQL(QStringLiteral("SELECT NUM, LIBELLE FROM CONTRAT WHERE LIBELLE = :IDX AND DEBUT = :D"));
        lecture.ParamByName("IDX").SetAsString(libelle);
        lecture.ParamByName("D").SetAsDateTime(debut);
        lecture.Open();
        // Rows of earlier passes stay in CONTRAT with the same DEBUT, so only the label tells them
        // apart and exactly one may match.
        ASSERT_EQ(lecture.RecordCount(), 1);
        EXPECT_EQ(lecture.FieldByName("NUM")->AsInteger(), num);
        EXPECT_EQ(lecture.FieldByName("LIBELLE")->AsString(), libelle);
    }
    // The label containing DROP TABLE was stored as text: SALARIE still has its five rows.
    EXPECT_EQ(LireLignes("SELECT COUNT(*) FROM SALARIE"), QStringList{"5"});
}

TEST_F(MariaDbTables, AnInsertByTheBaseNameIsSeenByThePartialLoadThatFollows)
{
    // The steps and checks are in the shared scenario; this test runs them on the base backed by
    // the server.
    qeltest::VerifierInsertionParNom(*Db);
}

} // namespace
