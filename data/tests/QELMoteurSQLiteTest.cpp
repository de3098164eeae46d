// The SQLite engine through a logical database: index statements, the
// primary key made by rebuilding a table, the structure read back from the
// catalogue, real blocks, the ids of each connection's own inserts.
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/bdd/QELBdd.h"
#include "data/tests/BaseMoteurFichier.h"
#include "testsupport/OutilsProcessus.h"
#include "data/tests/ScenarioInsertion.h"
#include "foundation/text/QELValSQL.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>

using namespace qeltest;

namespace {

// The counterpart for SQLite, on a new cache.db for each test. Its Executer passes empty options,
// so the engine gets statements without ForcerAdaptation; tests that want the rewriting ask for it
// themselves. IndexDe turns the structure's index records into texts that can be compared in one
// go.
class MoteurSQLite : public TestMoteurFichier<TQELMoteurSQLite, gmSQLite>
{
protected:
    void SetUp() override { OuvrirNouvelleBase(QStringLiteral("cache.db"), QStringLiteral("DB_CACHE")); }

    void Executer(const QString& Requete) { Moteur->ExecuterSQL(nullptr, Requete, {}); }
    // Gives "index|kind|fields|sort" for each index of the table. The kind is P for the primary
    // key, U for unique and D for duplicates allowed; the sort has C or D for each field, so (A, B
    // DESC) reads "A;B|C;D;". It reads the records held by Base, so Moteur->Rafraichir must come
    // first.
    QStringList IndexDe(const QString& Table)
    {
        QStringList r;
        for (const TEnregStructureIndex& e : Base->EnregistrementsIndex())
            if (e.Table == Table)
                r << e.Index + u'|' + e.Prop + u'|' + e.Champs + u'|' + e.Tri;
        return r;
    }
};

TEST_F(MoteurSQLite, ChaqueIndexPorteLeNomDeSaTableEtSeRelit)
{
    Executer(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10))"));
    Executer(QStringLiteral("CREATE TABLE U (A INTEGER)"));
    Executer(QStringLiteral("CREATE UNIQUE INDEX IX ON T (A, B DESC)"));
    // The same index name on another table: SQLite's names are per file.
    Executer(QStringLiteral("CREATE INDEX IX ON U (A)"));
    // The table's name is put in front of the index name, T_IX and U_IX, which lets both tables
    // have an IX. The rest of the statement is kept as written.
    EXPECT_EQ(Catalogue(QStringLiteral("T_IX")), QStringLiteral("CREATE UNIQUE INDEX T_IX ON T (A, B DESC)"));
    EXPECT_EQ(Catalogue(QStringLiteral("U_IX")), QStringLiteral("CREATE INDEX U_IX ON U (A)"));

    // T was touched by two statements but is listed once; the list holds the tables whose
    // structure has to be read again.
    EXPECT_EQ(Moteur->ListeTablesModifie(), (QStringList{QStringLiteral("T"), QStringLiteral("U")}));
    // True while changed tables wait to be read again. Moteur->Rafraichir reads them and empties
    // the list, after which the same call gives false.
    EXPECT_TRUE(Base->RafraichirBaseDeDonnees());
    Moteur->Rafraichir();
    EXPECT_FALSE(Base->RafraichirBaseDeDonnees());
    EXPECT_TRUE(Moteur->ListeTablesModifie().isEmpty());
    // The records show IX, the program's own name, and not T_IX: the prefix is taken off on
    // reading, so the program can find its index by the name it gave.
    EXPECT_EQ(IndexDe(QStringLiteral("T")), QStringList{QStringLiteral("IX|U|A;B|C;D;")});
    EXPECT_EQ(IndexDe(QStringLiteral("U")), QStringList{QStringLiteral("IX|D|A|C;")});

    // The program drops an index by its own name, with or without its table.
    Executer(QStringLiteral("DROP INDEX IX ON U"));
    // Only U_IX may go here; T_IX is dropped by the next statement, which the engine is told to
    // rewrite first.
    EXPECT_EQ(Catalogue(QStringLiteral("U_IX")), QStringLiteral("<absent>"));
    Moteur->ExecuterSQL(nullptr, QStringLiteral("DROP INDEX IX ON T"), {.ForcerAdaptation = true});
    EXPECT_EQ(Catalogue(QStringLiteral("T_IX")), QStringLiteral("<absent>"));
}

TEST_F(MoteurSQLite, LaClePrimaireReconstruitLaTableVideAvecSesIndex)
{
    Executer(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10))"));
    Executer(QStringLiteral("CREATE INDEX IX ON T (B)"));
    // SQLite cannot add a primary key to an existing table, so the engine makes the table again
    // with the key as a constraint. IX was created before, so the rebuild has to bring it back as
    // well.
    Executer(QStringLiteral("CREATE INDEX PK ON T (A) WITH PRIMARY"));
    EXPECT_EQ(Catalogue(QStringLiteral("T")),
              QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10), CONSTRAINT \"PK\" PRIMARY KEY(A))"));
    EXPECT_EQ(Catalogue(QStringLiteral("T_IX")), QStringLiteral("CREATE INDEX T_IX ON T (B)"));
    Moteur->Rafraichir();
    // The key is listed ahead of IX although it was created after it.
    EXPECT_EQ(IndexDe(QStringLiteral("T")), (QStringList{QStringLiteral("PK|P|A|C;"), QStringLiteral("IX|D|B|C;")}));
    // The single INTEGER key numbers the rows.
    Executer(QStringLiteral("INSERT INTO T (B) VALUES ('x')"));
    // The INSERT gave no value for A. In SQLite a single INTEGER primary key is the row's own
    // number, so the first row gets 1.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT A FROM T")).toInt(), 1);

    // A key already there, a table that holds rows: refused, nothing changed.
    EXPECT_EQ(MessageDe([&] { Executer(QStringLiteral("CREATE INDEX PK2 ON T (B) WITH PRIMARY")); }),
              QStringLiteral("Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes"));
    // V stays empty, so its first key is accepted. The second attempt meets an existing key on an
    // empty table and gets a different message from the one for T.
    Executer(QStringLiteral("CREATE TABLE V (A INTEGER)"));
    EXPECT_EQ(MessageDe([&] { Executer(QStringLiteral("CREATE INDEX PK ON V (A) WITH PRIMARY")); }),
              QStringLiteral("<aucune exception>"));
    EXPECT_EQ(MessageDe([&] { Executer(QStringLiteral("CREATE INDEX PK ON V (A) WITH PRIMARY")); }),
              QStringLiteral("Impossible de créer l'index primaire"));
    // W has no key but holds a row, which is enough to be refused.
    Executer(QStringLiteral("CREATE TABLE W (A INTEGER, B VARCHAR(5))"));
    Executer(QStringLiteral("INSERT INTO W VALUES (1, 'x')"));
    const QString avant = Catalogue(QStringLiteral("W"));
    EXPECT_EQ(MessageDe([&] { Executer(QStringLiteral("CREATE INDEX PK ON W (A) WITH PRIMARY")); }),
              QStringLiteral("Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes"));
    // The table's text in the catalogue and its row are both compared, so a rebuild abandoned
    // halfway would be noticed.
    EXPECT_EQ(Catalogue(QStringLiteral("W")), avant);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT B FROM W")).toString(), QStringLiteral("x"));
}

TEST_F(MoteurSQLite, LaStructureDesTablesChangeesEstRelueDuCatalogue)
{
    // One column for each type the structure has to translate. ID, a single INTEGER key, becomes
    // AUTOINC, while V in U is INTEGER without being a key and stays INTEGER. BIT reads back as
    // BOOLEAN, DATETIME as TIMESTAMP and TEXT as MEMO.
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER, NOM VARCHAR(30), N SMALLINT, B BIT, F FLOAT, D DATETIME, "
                            "M TEXT, G BIGINT, CONSTRAINT \"PK_T\" PRIMARY KEY (ID))"));
    // A key declared on its column, without a name.
    Executer(QStringLiteral("CREATE TABLE U (CODE VARCHAR(5) PRIMARY KEY, V INTEGER)"));
    Moteur->Rafraichir();
    QStringList champs;
    // Size is filled only for the VARCHAR columns, 30 and 5; the others give 0.
    for (const TEnregStructureChamp& e : Base->EnregistrementsStructure())
        champs << e.Table + u'.' + e.Champ + u' ' + e.Type + u' ' + e.Taille;
    EXPECT_EQ(
        champs,
        (QStringList{QStringLiteral("T.ID AUTOINC 0"), QStringLiteral("T.NOM VARCHAR 30"),
                     QStringLiteral("T.N SMALLINT 0"), QStringLiteral("T.B BOOLEAN 0"), QStringLiteral("T.F FLOAT 0"),
                     QStringLiteral("T.D TIMESTAMP 0"), QStringLiteral("T.M MEMO 0"), QStringLiteral("T.G BIGINT 0"),
                     QStringLiteral("U.CODE VARCHAR 5"), QStringLiteral("U.V INTEGER 0")}));
    EXPECT_EQ(Base->ObtenirChampAutoInc(QStringLiteral("T")), QStringLiteral("ID"));
    EXPECT_EQ(IndexDe(QStringLiteral("T")), QStringList{QStringLiteral("PK_T|P|ID|C;")});
    // The key of U has no name in its declaration, so the structure gives it the name PrimaryKey.
    EXPECT_EQ(IndexDe(QStringLiteral("U")), QStringList{QStringLiteral("PrimaryKey|P|CODE|C;")});
}

TEST_F(MoteurSQLite, ExecuterNEstPasGere)
{
    QStringList liste;
    // Both overloads of Executer are refused with the same text; the Jet engine refuses only the
    // one that takes a list.
    const QString attendu = QStringLiteral("\"Executer\" - n'est pas géré par le moteur \"TQELMoteurSQLite\" !");
    EXPECT_EQ(MessageDe([&] { Moteur->Executer(QStringLiteral("SELECT 1")); }), attendu);
    EXPECT_EQ(MessageDe([&] { Moteur->Executer(QStringLiteral("SELECT 1"), liste); }), attendu);
    // ExecuterSQL decides what to do by the kind of statement, and one it does not recognise is
    // refused instead of being passed on.
    EXPECT_EQ(MessageDe([&] { Moteur->ExecuterSQL(nullptr, QStringLiteral("PRAGMA x"), {}); }),
              QStringLiteral("Ordre SQL non reconnu !"));
}

TEST_F(MoteurSQLite, LitterauxDeDates)
{
    // Unlike Jet, this engine writes one form, DATETIME with the full date and time. A time alone
    // is placed on 1899-12-30, the day zero of TDateTime, and a date alone gets 00:00:00. With
    // neither, the literal is 0.
    const TCasLitteral cas[] = {
        {2024, 1, 5, 8, 5, 0, "DATETIME('2024-01-05 08:05:00')"},
        {2024, 1, 5, 0, 0, 0, "DATETIME('2024-01-05 00:00:00')"},
        {0, 0, 0, 14, 30, 5, "DATETIME('1899-12-30 14:30:05')"},
        {0, 0, 0, 0, 0, 0, "0"},
    };
    for (const TCasLitteral& c : cas) {
        const QString litteral = LitteralVerifie(c);
        // What the base stores reads back as the same date-time.
        TDateTime relu = -1;
        // SQLite evaluates the literal and the result is read back as text. A text that cannot be
        // read stops the test, since relu would then mean nothing.
        ASSERT_TRUE(QELDatesSQLite::Lire(Valeur(QStringLiteral("SELECT ") + litteral).toString(), relu)) << c.Attendu;
        // The unit is a day, so the tolerance of 1e-6 is about 0.09 second: rounding passes, a
        // wrong second does not.
        EXPECT_NEAR(relu, c.Valeur(), 1e-6) << c.Attendu;
    }
}

TEST_F(MoteurSQLite, UnBlocEstUneVraieTransaction)
{
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOM VARCHAR(10))"));
    Moteur->DebutBlocTransactionnel();
    Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO T (NOM) VALUES ('a')"));
    // Blocks do not nest. The refused second start must leave the first block active, since it is
    // cancelled just below.
    EXPECT_EQ(MessageDe([&] { Moteur->DebutBlocTransactionnel(); }),
              QStringLiteral("Bloc transactionnel est déjà actif !"));
    Moteur->AnnulerBlocTransactionnel();
    EXPECT_FALSE(Moteur->BlocTransactionnelActif());
    // The row "a" went with the cancelled block.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);

    // A failure inside the block leaves nothing of it.
    EXPECT_THROW(Base->BlocTransactionnel([&] {
        // The first insert succeeds and the second fails on a missing table. The exception must
        // come out of BlocTransactionnel, and the row "b" must be undone on the way.
        Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO T (NOM) VALUES ('b')"));
        Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO INCONNUE VALUES (1)"));
    }),
                 ESQLiteErreur);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);

    // A second logical database on the same file. It has to use another connection: on the one
    // with the open block it would see the rows before they are committed.
    auto autre = OuvrirBase(QStringLiteral("DB_AUTRE"), Chemin);
    Moteur->DebutBlocTransactionnel();
    Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO T (NOM) VALUES ('c')"));
    Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO T (NOM) VALUES ('d')"));
    auto* moteurAutre = static_cast<TQELMoteurSQLite*>(autre->Moteur());
    // Still 0 while the block is open. Once it has ended, the same connection sees both rows,
    // "c,d".
    EXPECT_EQ(moteurAutre->Connexion().Valeur(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    Moteur->FinBlocTransactionnel();
    EXPECT_EQ(moteurAutre->Connexion().Valeur(QStringLiteral("SELECT GROUP_CONCAT(NOM) FROM T")).toString(),
              QStringLiteral("c,d"));
}

TEST_F(MoteurSQLite, LIdRenduEstCeluiDeLInsertionDuMoteur)
{
    // ID is a single INTEGER key, so SQLite numbers the rows by itself.
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER, NOM VARCHAR(10), CONSTRAINT \"PK\" PRIMARY KEY (ID))"));
    Executer(QStringLiteral("CREATE TABLE JOURNAL (ID INTEGER PRIMARY KEY, NOM VARCHAR(10))"));
    // Each insert brings rows with higher ids along, in T and elsewhere: the
    // highest id of T is never the row just inserted.
    Moteur->Connexion().Executer(
        QStringLiteral("CREATE TRIGGER SUIVI AFTER INSERT ON T WHEN NEW.NOM <> 'suivi' BEGIN "
                       "INSERT INTO T (NOM) VALUES ('suivi'); INSERT INTO JOURNAL (NOM) VALUES (NEW.NOM); END"));
    // The table was made by the statements above, and its auto-increment field is known to the
    // structure only after this.
    Moteur->Rafraichir();
    ASSERT_EQ(Base->ObtenirChampAutoInc(QStringLiteral("T")), QStringLiteral("ID"));
    for (int i = 0; i < 3; ++i) {
        const qint64 id =
            Moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (NOM) VALUES (\"moi%1\")").arg(i), true);
        // The id is checked by reading the row it points to: it must hold the text just inserted,
        // not 'suivi'.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT NOM FROM T WHERE ID = %1").arg(id)).toString(),
                  QStringLiteral("moi%1").arg(i));
    }
    // Without an auto-increment field known to the structure, the row's own number.
    const qint64 id =
        Moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO JOURNAL (NOM) VALUES ('x')"), true);
    // The trigger has already put three rows in JOURNAL, so the expected id is read from the row
    // itself and not written as a number.
    EXPECT_EQ(id, Valeur(QStringLiteral("SELECT ID FROM JOURNAL WHERE NOM = 'x'")).toLongLong());
    // With false the id is not asked for, and -1 is returned in its place.
    EXPECT_EQ(Moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (NOM) VALUES ('x')"), false), -1);
}

TEST_F(MoteurSQLite, DropTableSupprimeLaTableQueLaRequeteNomme)
{
    Executer(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Executer(QStringLiteral("CREATE TABLE U (A INTEGER)"));
    // The dataset names U while the statement drops T. The engine must go by the statement, or the
    // wrong table would disappear.
    TDataSetTable u(QStringLiteral("U"));
    Moteur->ExecuterSQL(&u, QStringLiteral("DROP TABLE T"), {});
    QStringList tables;
    Moteur->ObtenirListeTables(tables);
    EXPECT_EQ(tables, QStringList{QStringLiteral("U")});
}

TEST_F(MoteurSQLite, SansConserverLaConnexionElleSeFermeHorsDesBlocs)
{
    Executer(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // From here on the connection is closed after each statement, unless a block is active.
    Moteur->SetConserverConnexion(false);
    Executer(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_FALSE(Moteur->ConnexionOuverte());
    Moteur->DebutBlocTransactionnel();
    Executer(QStringLiteral("INSERT INTO T VALUES (2)"));
    // Inside the block the connection must outlive the statement, because the transaction belongs
    // to it.
    EXPECT_TRUE(Moteur->ConnexionOuverte());
    Executer(QStringLiteral("INSERT INTO T VALUES (3)"));
    // Closing here would have rolled the first insert of the block back.
    Moteur->FinBlocTransactionnel();
    // 1 + 2 + 3: the row inserted before the block and the two from inside it are all in the file.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT SUM(A) FROM T")).toInt(), 6);
}

TEST_F(MoteurSQLite, UneBaseAccessOuUnFichierAbsentSontRefuses)
{
    const QString mdb = Dossier.filePath(QStringLiteral("paie.db"));
    // The name ends in .db, but the content starts like an Access file, so the refusal has to come
    // from the bytes read. The length, 20, is given because of the zero bytes in the header.
    qeltest::EcrireOctets(mdb, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(500, '\0'));
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_PAIE"));
    base.CreerMoteur(ChoisirClasseMoteur(mdb), mdb);
    EXPECT_TRUE(MessageDe([&] { base.Open(); }).contains(QStringLiteral("base Microsoft Access")));
    EXPECT_FALSE(base.Connected());
    // SQLite by default creates a file that does not exist when it opens it. The engine must
    // refuse instead, and the check that follows makes sure no empty file was left at the mistyped
    // path.
    const QString absent = Dossier.filePath(QStringLiteral("absent.db"));
    TQELDataBase base2;
    base2.CreerMoteur(ChoisirClasseMoteur(absent), absent);
    EXPECT_TRUE(MessageDe([&] { base2.Open(); }).contains(QStringLiteral("n'existe pas")));
    EXPECT_FALSE(QFileInfo::exists(absent));
    // Chemin is the database this test has open; creating a base over it is refused, so its
    // content is not replaced.
    EXPECT_TRUE(MessageDe([&] { TQELMoteurSQLite::CreerBase(Chemin); }).contains(QStringLiteral("existe déjà")));
}

// ---- Datasets ------------------------------------------------------------------------------------

TEST_F(MoteurSQLite, CreerTableEcritLesTypesDuMoteur)
{
    TDataSetTable source(QStringLiteral("T"));
    source.FieldDefs().Add(QStringLiteral("NOM"), ftString, 20);
    source.FieldDefs().Add(QStringLiteral("D"), ftDateTime);
    // With false, only the table is made. The true further down also creates the key and the
    // indexes.
    Moteur->CreerTable(false, &source, nullptr);
    EXPECT_EQ(Catalogue(QStringLiteral("T")), QStringLiteral("CREATE TABLE [T] (NOM VARCHAR(20),D DATETIME)"));
    // A table made from definitions is marked as changed, just like one made by a CREATE TABLE
    // statement.
    EXPECT_EQ(Moteur->ListeTablesModifie(), QStringList{QStringLiteral("T")});
    EXPECT_EQ(MessageDe([&] { Moteur->CreerTable(false, &source, nullptr); }),
              QStringLiteral("Table: \"T\" existe déjà !"));

    TDataSetTable large(QStringLiteral("L"));
    large.FieldDefs().Add(QStringLiteral("NOM"), ftWideString, 20);
    EXPECT_EQ(MessageDe([&] { Moteur->CreerTable(false, &large, nullptr); }),
              QStringLiteral("WideString n'est pas un DataType connue !"));
    // No field definitions at all: the engine reports this itself before SQLite could object to an
    // empty column list.
    TDataSetTable vide(QStringLiteral("V"));
    EXPECT_EQ(MessageDe([&] { Moteur->CreerTable(false, &vide, nullptr); }),
              QStringLiteral("Aucun champ n'a été indiqué pour la création de la table \"V\" !"));

    // With its indexes: the key as a named constraint, the others after it.
    TDataSetTable avecIndex(QStringLiteral("I"));
    avecIndex.FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
    avecIndex.FieldDefs().Add(QStringLiteral("CODE"), ftString, 5);
    avecIndex.IndexDefs().Add(QStringLiteral("PK_I"), QStringLiteral("ID"), ixPrimary);
    // "CODE;ID" becomes (CODE,ID), and the index gets the table prefix, I_IX_CODE, as those
    // created by a statement do.
    avecIndex.IndexDefs().Add(QStringLiteral("IX_CODE"), QStringLiteral("CODE;ID"), ixUnique);
    Moteur->CreerTable(true, &avecIndex, nullptr);
    EXPECT_EQ(Catalogue(QStringLiteral("I")),
              QStringLiteral("CREATE TABLE [I] (ID INTEGER,CODE VARCHAR(5), CONSTRAINT \"PK_I\" PRIMARY KEY (ID))"));
    EXPECT_EQ(Catalogue(QStringLiteral("I_IX_CODE")), QStringLiteral("CREATE UNIQUE INDEX I_IX_CODE ON I (CODE,ID)"));
}

TEST_F(MoteurSQLite, LesEnregistrementsVontEtViennentParLeDataSet)
{
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER, NOM VARCHAR(20), D DATETIME, F FLOAT, "
                            "CONSTRAINT \"PK\" PRIMARY KEY (ID))"));
    // The text is stored with three trailing blanks, to check that they are removed on loading and
    // not by the INSERT.
    Executer(QStringLiteral("INSERT INTO T VALUES (1, 'Dupont   ', '2024-01-05 08:05:00', 12.5)"));
    Executer(QStringLiteral("INSERT INTO T VALUES (2, ' ', NULL, NULL)"));
    Moteur->Rafraichir();

    TDataSetTable t(QStringLiteral("T"));
    t.SetDataBase(Base.get());
    t.SetChampsClePrimaire(QStringLiteral("ID"));
    // CreerChampsPersistants makes the dataset build its fields from the result; the FieldByName
    // calls below rely on them.
    Moteur->ExecuterSQL(&t, QStringLiteral("SELECT * FROM T ORDER BY ID"), {.CreerChampsPersistants = true});
    ASSERT_TRUE(t.Active());
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    // Trailing blanks go, a single blank stays; dates and floats keep their values.
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Dupont"));
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 0, 0));
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("F"))->AsFloat(), 12.5);
    t.Next();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral(" "));
    // A NULL date must stay null, and not become the zero date.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("D"))->IsNull());

    // One record loaded by its key; several rows are refused.
    TDataSetTable c(QStringLiteral("T"));
    c.SetDataBase(Base.get());
    // Matches no row: c receives its fields and stays empty until ChargerEnregistrement fills it.
    Moteur->ExecuterSQL(&c, QStringLiteral("SELECT * FROM T WHERE ID = 0"), {.CreerChampsPersistants = true});
    // A key that is found loads one record and gives true. The unknown key 7 gives false without
    // an exception.
    EXPECT_TRUE(Moteur->ChargerEnregistrement(&c, QStringLiteral("ID"), {2}));
    EXPECT_EQ(c.RecordCount(), 1);
    EXPECT_FALSE(Moteur->ChargerEnregistrement(&c, QStringLiteral("ID"), {7}));
    // A null key value must not raise an error. At this point row 2 is the only one whose F is
    // NULL.
    EXPECT_EQ(MessageDe([&] { Moteur->ChargerEnregistrement(&c, QStringLiteral("F"), {QVariant()}); }),
              QStringLiteral("<aucune exception>"));
    // Several rows now have the name Dupont, so a load by NOM no longer points to a single record
    // and must be refused.
    Executer(QStringLiteral("INSERT INTO T VALUES (3, 'Dupont', NULL, NULL), (4, 'Dupont', NULL, 1)"));
    EXPECT_EQ(MessageDe([&] { Moteur->ChargerEnregistrement(&c, QStringLiteral("NOM"), {QStringLiteral("Dupont")}); }),
              QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));

    // The reference dataset of partial loads.
    std::unique_ptr<TQELDataSet> reference(Moteur->ObtenirDataSetReference(&t, QStringLiteral("ID")));
    // Only the rows of the given keys, 3 and 1, are loaded, whatever t itself holds.
    Moteur->RecupererEnregistrements(&t, reference.get(), QStringLiteral("ID"),
                                     {QStringLiteral("3"), QStringLiteral("1")});
    EXPECT_EQ(reference->RecordCount(), 2);
    // This also places the reference dataset on row 1, from which the next call takes its value.
    EXPECT_TRUE(reference->Locate(QStringLiteral("ID"), 1));
    // The field is given by its index in each of the two datasets. Row 1 was stored with trailing
    // blanks, so "Dupont" shows that they are removed on this path too.
    EXPECT_EQ(Moteur
                  ->ObtenirValeurChamp(&t, reference.get(), t.FieldByName(QStringLiteral("NOM"))->Index(),
                                       reference->FieldByName(QStringLiteral("NOM"))->Index())
                  .toString(),
              QStringLiteral("Dupont"));
}

// Floats of 16 and 17 significant digits reach the file unchanged, by an
// insert and by an update (read back by Python's sqlite3 module).
TEST_F(MoteurSQLite, UnFlottantGardeChacunDeSesChiffres)
{
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER, F FLOAT, CONSTRAINT \"PK\" PRIMARY KEY (ID))"));
    Moteur->Rafraichir();
    // Values that 15 digits cannot hold: 0.1 + 0.2, for example, is 0.30000000000000004 as a
    // double, and would come back as 0.3 if it were written with fewer digits.
    const double valeurs[] = {0.1 + 0.2, 1234.5678901234567, 2.0 / 3.0, -123456789.12345679, 98765.432109876543};
    TQELTable t;
    t.SetDataBase(Base.get());
    t.SetTableName(QStringLiteral("T"));
    t.Open();
    int id = 0;
    for (const double valeur : valeurs) {
        t.Append();
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(++id);
        // Row 1 first receives 0.5, and its real value only through the update below. The other
        // four go in directly, so both ways of writing are tested.
        t.FieldByName(QStringLiteral("F"))->SetAsFloat(id == 1 ? 0.5 : valeur);
        t.Post();
    }
    // The first one by an update.
    ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 1));
    t.Edit();
    t.FieldByName(QStringLiteral("F"))->SetAsFloat(valeurs[0]);
    t.Post();
    QStringList attendu;
    for (const double valeur : valeurs) {
        char texte[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double. Python's repr follows the same rule, so the two can be compared as texts. 32
        // characters are enough, as the longest such text has 24.
        attendu << QString::fromLatin1(texte, std::to_chars(texte, texte + sizeof texte, valeur).ptr - texte);
    }
    // Another program reads the file, so a loss of digits on writing cannot be hidden by the
    // engine's own reading. The rows come out one per line, by ID, in the order of the array.
    const QString lu = QString::fromUtf8(ExecuterCommande(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sqlite3, sys\n"
                        "for (f,) in sqlite3.connect(sys.argv[1]).execute('SELECT F FROM T ORDER BY ID'):\n"
                        "    print(repr(f))"),
         Chemin}));
    EXPECT_EQ(lu.trimmed().split(u'\n'), attendu);
}

// What sqlite3 itself shows of a base the engine made: every index carries
// its table's name, the primary key is the constraint named by the program,
// whether it came with the table or by rebuilding it.
TEST_F(MoteurSQLite, LeSchemaQueMontreSqlite3)
{
    TDataSetTable source(QStringLiteral("SALARIE"));
    source.FieldDefs().Add(QStringLiteral("SAL_ID"), ftAutoInc);
    source.FieldDefs().Add(QStringLiteral("SAL_CODE"), ftString, 10);
    source.FieldDefs().Add(QStringLiteral("SAL_NOM"), ftString, 40);
    source.IndexDefs().Add(QStringLiteral("PK_SALARIE"), QStringLiteral("SAL_ID"), ixPrimary);
    source.IndexDefs().Add(QStringLiteral("IX_CODE"), QStringLiteral("SAL_CODE"), ixUnique);
    Moteur->CreerTable(true, &source, nullptr);
    Executer(QStringLiteral("CREATE INDEX IX_NOM ON SALARIE (SAL_NOM DESC)"));
    Executer(QStringLiteral("CREATE TABLE CONTRAT (CTT_ID INTEGER, SAL_ID INTEGER)"));
    // Created before the key, so that the rebuild on the next line has an index to carry over.
    Executer(QStringLiteral("CREATE INDEX IX_SAL ON CONTRAT (SAL_ID)"));
    Executer(QStringLiteral("CREATE INDEX PK_CONTRAT ON CONTRAT (CTT_ID) WITH PRIMARY"));
    // The two tables show where their key came from. SALARIE, made from definitions, has its name
    // in brackets and a space in "PRIMARY KEY (SAL_ID)"; CONTRAT, rebuilt for its key, keeps the
    // program's text and ends in "PRIMARY KEY(CTT_ID)". The comparison depends on these details.
    VerifierSchemaSqlite3({
        "CREATE TABLE [SALARIE] (SAL_ID INTEGER,SAL_CODE VARCHAR(10),SAL_NOM VARCHAR(40), "
        "CONSTRAINT \"PK_SALARIE\" PRIMARY KEY (SAL_ID));",
        "CREATE UNIQUE INDEX SALARIE_IX_CODE ON SALARIE (SAL_CODE);",
        "CREATE INDEX SALARIE_IX_NOM ON SALARIE (SAL_NOM DESC);",
        "CREATE TABLE CONTRAT (CTT_ID INTEGER, SAL_ID INTEGER, CONSTRAINT \"PK_CONTRAT\" PRIMARY KEY(CTT_ID));",
        "CREATE INDEX CONTRAT_IX_SAL ON CONTRAT (SAL_ID);",
    });
}

// A query that is not live holds the program's statement as written: the
// engine rewrites it even unasked; a live query's statement is the
// engine's own and runs as it is.
TEST_F(MoteurSQLite, UneRequeteNonVivanteEstReecrite)
{
    Executer(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10))"));
    // The * tells the two cases apart: for the program's dialect it stands for any text, while in
    // SQLite's LIKE it is an ordinary character.
    const QString requete = QStringLiteral("UPDATE T SET A = 0 WHERE B LIKE 'x*'");
    const struct
    {
        bool Vivante;
        // The number of rows the UPDATE must miss. Rewritten, the pattern matches both 'x*' and
        // 'xy' and leaves 0; run as it is, it matches only the text 'x*' and leaves 1.
        int Restants;
    } cas[] = {{false, 0}, {true, 1}};
    for (const auto& c : cas) {
        // Each case starts again from the same two rows, since the UPDATE changes A.
        Executer(QStringLiteral("DELETE FROM T"));
        Executer(QStringLiteral("INSERT INTO T VALUES (1, 'x*'), (2, 'xy')"));
        TQELQuery q;
        q.SetDataBase(Base.get());
        q.SetSQL(requete);
        q.SetRequestLive(c.Vivante);
        // The options are empty, so the choice to rewrite can come only from the query itself.
        Moteur->ExecuterSQL(&q, requete, {});
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM T WHERE A <> 0")).toInt(), c.Restants)
            << "vivante: " << c.Vivante;
    }
}

// A separate fixture for the insertion scenario, which needs a structure file and tables holding
// data. The scenario itself is called with the logical database alone.
class MoteurSQLiteInsertion : public TestMoteurFichier<TQELMoteurSQLite, gmSQLite>
{
protected:
    void SetUp() override
    {
        // Written before the base is opened, in the same folder and under the logical database's
        // name, DB_PAIE.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT")), StructureInsertion);
        OuvrirNouvelleBase(QStringLiteral("paie.db"), QStringLiteral("DB_PAIE"));
        // Sent straight to the connection, several statements in one call, so the tables are
        // exactly as written here, without the engine's rewriting.
        Moteur->Connexion().Executer(QStringLiteral(
            "CREATE TABLE SALARIE (MATRICULE VARCHAR(10) NOT NULL PRIMARY KEY, NOM VARCHAR(40));"
            "INSERT INTO SALARIE VALUES ('M001', 'Dupont'), ('M002', 'Martin');"
            "CREATE TABLE CONTRAT (NUM INTEGER PRIMARY KEY AUTOINCREMENT, MATRICULE VARCHAR(10) NOT NULL,"
            " LIBELLE VARCHAR(60))"));
    }
};

TEST_F(MoteurSQLiteInsertion, AnInsertByTheBaseNameIsSeenByThePartialLoadThatFollows)
{
    VerifierInsertionParNom(*Base);
}

} // namespace

namespace {

// The literal the program writes of a value (between double quotes) is a
// value on SQLite too, by every way a statement reaches the engine: it never
// names the column that happens to bear the same name.
TEST_F(MoteurSQLite, UneValeurEntreGuillemetsNeDevientPasUneColonne)
{
    Executer(QStringLiteral("CREATE TABLE T (ID INTEGER, V VARCHAR(20), W VARCHAR(20))"));
    // The three ways for a statement to reach the engine: EnvoyerRequete, the logical database
    // through QELBdd, and ExecuterSQL with empty options. Each must treat a double-quoted text as
    // a value.
    const std::function<void(const QString&)> envois[] = {
        [&](const QString& R) { Moteur->EnvoyerRequete(R); },
        [&](const QString& R) { QELBdd::ExecuterSQL(Base.get(), R); },
        [&](const QString& R) { Executer(R); },
    };
    int n = 0;
    for (const auto& envoyer : envois) {
        // Numbers the way being tested, from 1 to 3, in the message of any failure.
        SCOPED_TRACE(++n);
        // Sent directly and with single quotes, so the starting rows do not depend on the
        // rewriting under test.
        Moteur->Connexion().Executer(
            QStringLiteral("DELETE FROM T; INSERT INTO T VALUES (1, 'a', 'a'), (2, 'W', 'b'), (3, 'x', 'y')"));
        // Row 1 has V = W: read as a column, "W" would delete it instead of row 2.
        envoyer(QStringLiteral("DELETE FROM T WHERE V = ") + QELValSQLJet::Texte(QStringLiteral("W")));
        // Row 2, whose V holds the text W, is the one that must go.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM T")).toString(), QStringLiteral("1,3"));
        envoyer(QStringLiteral("UPDATE T SET V = ") + QELValSQLJet::Texte(QStringLiteral("W"))
                + QStringLiteral(" WHERE ID = 3"));
        // Read as a column, "W" would have copied 'y' from the same row into V.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT V FROM T WHERE ID = 3")).toString(), QStringLiteral("W"));
        // Holds both kinds of quotes, a semicolon and a comment mark. It must come back character
        // for character, with nothing in it run as SQL.
        const QString piege = QStringLiteral("l'\"W\" ; DROP TABLE T; --");
        envoyer(QStringLiteral("UPDATE T SET V = ") + QELValSQLJet::Texte(piege) + QStringLiteral(" WHERE ID = 3"));
        EXPECT_EQ(Valeur(QStringLiteral("SELECT V FROM T WHERE ID = 3")).toString(), piege);
    }
}

// TIMESERIAL gives the time the engine stores for a time alone: a row
// written through the dataset's literal is found, and an update stores the
// same day.
TEST_F(MoteurSQLite, TimeSerialRetrouveUneHeureEnregistree)
{
    Executer(QStringLiteral("CREATE TABLE H (ID INTEGER, HEURE DATETIME)"));
    // No date part, so the engine writes the time on 1899-12-30, and the row is stored with that
    // day.
    const TCasLitteral huitHeures{0, 0, 0, 8, 5, 0, "DATETIME('1899-12-30 08:05:00')"};
    Executer(QStringLiteral("INSERT INTO H VALUES (1, ") + LitteralVerifie(huitHeures) + u')');
    QString lecture = QStringLiteral("SELECT COUNT(*) FROM H WHERE HEURE = TIMESERIAL(8, 5, 0)");
    // Changes the text in place. Valeur then runs the rewritten query, in which TIMESERIAL has to
    // give the same stored text as the literal above, or the equality finds no row.
    Moteur->AdapterRequete(lecture);
    EXPECT_EQ(Valeur(lecture).toInt(), 1) << lecture.toStdString();
    TQELQuery q;
    q.SetDataBase(Base.get());
    const QString ecriture = QStringLiteral("UPDATE H SET HEURE = TIMESERIAL(17, 45, 30) WHERE ID = 1");
    q.SetSQL(ecriture);
    // The query is not live, so its TIMESERIAL is rewritten although the options ask for nothing.
    Moteur->ExecuterSQL(&q, ecriture, {});
    TDateTime relu = -1;
    ASSERT_TRUE(QELDatesSQLite::Lire(Valeur(QStringLiteral("SELECT HEURE FROM H")).toString(), relu));
    // Day 1899-12-30 counts as zero, so the value read back equals the time alone. A time stored
    // on any other day would be off by at least a whole day.
    EXPECT_NEAR(relu, EncodeTime(17, 45, 30, 0), 1e-6);
}

} // namespace
