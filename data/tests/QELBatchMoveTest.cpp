// Batch copies between tables of an SQLite file, the modes as one table of
// cases, checked by the sqlite3 tool.
#include "data/datasets/Field.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/journal/QELDALException.h"
#include "data/tables/QELBatchMove.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/tests/BaseMoteurFichier.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/AttentesCaptures.h"

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Semicolon-separated description of the tables, which has to agree with the CREATE TABLE
// statements in SetUp. The two tables differ on purpose: the key is CODE in SRC but MATRICULE in
// DST, so a copy needs mappings, and AGE is text in SRC but an integer in DST, so its values must
// be converted on the way. NOTE exists in SRC only.
const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                             "SRC;CODE;VARCHAR;10;N;O;\n"
                             "SRC;NOM;VARCHAR;40;O;N;\n"
                             "SRC;NOTE;MEMO;0;O;N;\n"
                             "SRC;SALAIRE;DOUBLE;8;O;N;\n"
                             "SRC;ENTREE;DATETIME;8;O;N;\n"
                             "SRC;AGE;VARCHAR;10;O;N;\n"
                             "DST;MATRICULE;VARCHAR;10;N;O;\n"
                             "DST;NOM;VARCHAR;40;O;N;\n"
                             "DST;SALAIRE;DOUBLE;8;O;N;\n"
                             "DST;ENTREE;DATETIME;8;O;N;\n"
                             "DST;AGE;INTEGER;4;O;N;\n"
                             "#INDEX\n"
                             "SRC;PK_SRC;P;CODE;A\n"
                             "DST;PK_DST;P;MATRICULE;A\n"
                             "#TABLES\n"
                             "SRC\nDST\n";

// googletest builds a new fixture for each test, so SetUp's rows are the starting point every
// time. Tests write through the engine's connection or the batch under test, then read the result
// back with a separate sqlite3 process.
class BatchMove : public TestMoteurFichier<TQELMoteurSQLite, gmSQLite>
{
protected:
    void SetUp() override
    {
        // Written before the base is opened, under the same DB_COPIE name that the opening call
        // receives.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_COPIE.STRUCT")), Structure);
        OuvrirNouvelleBase(QStringLiteral("copie.db"), QStringLiteral("DB_COPIE"));
        // Each source row carries its own traps: A1 an apostrophe, a 15-digit number and the
        // day-zero date; A2 double quotes, an accent and NULLs; A3 a backslash, a real tab and an
        // AGE that is no number. In DST, A1 shares its key with a source row and Z9 matches none,
        // which tells updated rows from untouched ones.
        Moteur->Connexion().Executer(QStringLiteral(
            "CREATE TABLE SRC (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(40), NOTE TEXT, SALAIRE DOUBLE,"
            " ENTREE DATETIME, AGE VARCHAR(10));"
            "INSERT INTO SRC VALUES ('A1', 'd''Artagnan', 'mémo', 1234.56789012345, '1899-12-30 00:00:00', '41'),"
            " ('A2', 'Hélène \"H\"', NULL, NULL, '2024-02-29 23:59:58', NULL),"
            " ('A3', 'C:\\temp\tfin', 'x', 0.1, NULL, 'abc');"
            "CREATE TABLE DST (MATRICULE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(40), SALAIRE DOUBLE, ENTREE DATETIME,"
            " AGE INTEGER);"
            "INSERT INTO DST VALUES ('A1', 'ancien', 1, NULL, 0), ('Z9', 'autre', 2, NULL, 0)"));
    }

    // With an index name, the table is open on that index.
    std::unique_ptr<TQELTable> Table(const QString& Nom, const QString& Index = QString())
    {
        // The caller owns the table, which keeps only a raw pointer to Base and so must not
        // outlive it. Without an index name it is returned unopened, and opening is left to the
        // batch.
        auto t = std::make_unique<TQELTable>();
        t->SetName(Nom);
        t->SetDataBase(Base.get());
        t->SetTableName(Nom);
        if (!Index.isEmpty()) {
            t->Open();
            t->SetIndexName(Index);
        }
        return t;
    }

    // Statements behind the engine's back: the base's cached index table
    // of the table is dropped as the engine would.
    void Executer(const QString& Table, const QString& Requete)
    {
        Moteur->Connexion().Executer(Requete);
        Base->SupprimerTableIndexEnCache(Table);
    }

    // Reads the file from another process, so it sees only what has been committed. Columns come
    // out separated by '|' and a NULL as nothing. Trimming removes the last newline, so an empty
    // table gives an empty string.
    std::string Sqlite3(const QString& Requete)
    {
        return QString::fromUtf8(ExecuterCommande(QStringLiteral("sqlite3"), {Chemin, Requete}))
            .trimmed()
            .toStdString();
    }
};

// The engine stores the date of day zero (30/12/1899 at midnight) as 0, the
// value it reads back as that date.
const QString EntreeSource = QStringLiteral("CASE WHEN ENTREE = '1899-12-30 00:00:00' THEN 0 ELSE quote(ENTREE) END");

// Destination field on the left, source field on the right.
const QStringList MappingsDst{"MATRICULE=CODE", "NOM=NOM", "SALAIRE=SALAIRE", "ENTREE=ENTREE", "AGE=AGE"};

TEST_F(BatchMove, EachModeDoesWhatItSays)
{
    struct TCas
    {
        const char* Nom;
        TQELBatchMode Mode;
        QStringList Mappings;
        QString Index;
        QString Attendu; // DST as sqlite3 lists it
        int NbErreurs;
    };
    // In the second case, A2's NULL age arrives as 0, while A3's 'abc' cannot be converted: the
    // row is still added with a NULL age, shown as nothing after the last '|', and one error is
    // counted. Without an index name there is no key to match on, and the batch does nothing
    // without counting an error. Leaving MATRICULE, the index field, unmapped does count one and
    // changes no row.
    const TCas Cas[] = {
        {"mise à jour des correspondants, clés intactes", batUpdate, MappingsDst, "PK_DST",
         "A1|d'Artagnan|41\nZ9|autre|0", 0},
        {"mise à jour puis ajout du reste", batAppendUpdate, MappingsDst, "PK_DST",
         "A1|d'Artagnan|41\nA2|Hélène \"H\"|0\nA3|C:\\temp\tfin|\nZ9|autre|0", 1},
        {"sans nom d'index rien n'est fait", batUpdate, MappingsDst, QString(), "A1|ancien|0\nZ9|autre|0", 0},
        {"champ de clé sans correspondance", batUpdate, {"NOM=NOM"}, "PK_DST", "A1|ancien|0\nZ9|autre|0", 1},
        {"vidage", batDelete, {}, QString(), QString(), 0},
    };
    for (const TCas& C : Cas) {
        SCOPED_TRACE(C.Nom);
        // Puts back the two starting rows, since the case before may have changed, added or
        // removed some.
        Executer(QStringLiteral("DST"),
                 QStringLiteral("DELETE FROM DST; INSERT INTO DST VALUES"
                                " ('A1', 'ancien', 1, NULL, 0), ('Z9', 'autre', 2, NULL, 0)"));
        auto Src = Table(QStringLiteral("SRC"));
        auto Dst = Table(QStringLiteral("DST"), C.Index);
        // A new object for each case, because errors add up over the runs of one object and would
        // spoil the next count.
        TQELBatchMove Copie;
        Copie.setObjectName(QStringLiteral("Copie"));
        Copie.SetSource(Src.get());
        Copie.SetDestination(Dst.get());
        Copie.SetMode(C.Mode);
        Copie.SetMappings(C.Mappings);
        Copie.Execute();
        EXPECT_EQ(Copie.NbProbleme(), C.NbErreurs) << Copie.Erreurs().join(u'\n').toStdString();
        EXPECT_EQ(Sqlite3(QStringLiteral("SELECT MATRICULE, NOM, AGE FROM DST ORDER BY MATRICULE")),
                  C.Attendu.toStdString());
    }
}

// No mode is set, so this exercises the default one, which adds the source rows to the emptied
// table.
TEST_F(BatchMove, ValuesCrossAsTextsThatKeepEveryDigitAndTheSecond)
{
    Executer(QStringLiteral("DST"), QStringLiteral("DELETE FROM DST"));
    auto Src = Table(QStringLiteral("SRC"));
    auto Dst = Table(QStringLiteral("DST"));
    TQELBatchMove Copie;
    Copie.SetSource(Src.get());
    Copie.SetDestination(Dst.get());
    Copie.SetMappings(MappingsDst);
    Copie.Execute();
    // The text that is no whole number is listed; the copy went on.
    EXPECT_EQ(Copie.Erreurs(), QStringList{"'abc' n'est pas une valeur entière correcte"});
    // The expected text is computed from SRC by SQLite itself. quote() keeps NULL apart from an
    // empty text and a number apart from a text of digits. For AGE, '41' gives 41, NULL gives 0,
    // and 'abc' meets neither branch and so gives NULL.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT MATRICULE, quote(NOM), quote(SALAIRE), quote(ENTREE), quote(AGE)"
                                     " FROM DST ORDER BY MATRICULE")),
              Sqlite3(QStringLiteral("SELECT CODE, quote(NOM), quote(SALAIRE), ") + EntreeSource
                      + QStringLiteral(
                          ","
                          " quote(CASE WHEN AGE GLOB '[0-9]*' THEN CAST(AGE AS INTEGER) WHEN AGE IS NULL THEN 0 END)"
                          " FROM SRC ORDER BY CODE")));
    // Compared inside SQLite as a number, so the check does not depend on how many digits get
    // printed.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT SALAIRE = 1234.56789012345 FROM DST WHERE MATRICULE = 'A1'")), "1");

    // Erreurs keeps earlier runs; NbProbleme counts them all.
    Executer(QStringLiteral("DST"), QStringLiteral("DELETE FROM DST"));
    // DST was emptied first, or the keys A1 to A3 would clash. 'abc' fails once per run: 1 + 1 =
    // 2.
    Copie.Execute();
    EXPECT_EQ(Copie.NbProbleme(), 2);
}

TEST_F(BatchMove, AMappingToAMissingFieldCopiesNothing)
{
    auto Src = Table(QStringLiteral("SRC"));
    auto Dst = Table(QStringLiteral("DST"));
    TQELBatchMove Copie;
    Copie.SetSource(Src.get());
    Copie.SetDestination(Dst.get());
    Copie.SetMappings({"MATRICULE=CODE", "ABSENT=NOM"});
    EXPECT_EQ(MessageDe([&] { Copie.Execute(); }),
              QStringLiteral("SRC: Mappage du BatchMove n'est pas correct. Champ \"ABSENT\" non trouvé."));
    // The two rows from SetUp: the valid MATRICULE mapping did not lead to a partial copy.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM DST")), "2");
    // Source and destination are now the same object. The faulty mappings are still set, so
    // getting this other message shows that the check on the tables comes first.
    Copie.SetDestination(Src.get());
    EXPECT_EQ(MessageDe([&] { Copie.Execute(); }), QStringLiteral("Paramètres du batch incorrects !"));
}

TEST_F(BatchMove, AnAppendThatTheBaseRefusesLeavesNoRow)
{
    Executer(QStringLiteral("SRC"), QStringLiteral("DELETE FROM SRC"));
    Executer(QStringLiteral("DST"), QStringLiteral("DELETE FROM DST"));
    // One transaction for the 600 inserts, which would otherwise each be committed alone.
    Moteur->Connexion().DebutTransaction();
    // The number is padded to four digits, 7 giving K0007, so that key order is also numeric
    // order.
    for (int i = 1; i <= 600; ++i)
        Moteur->Connexion().Executer(
            QStringLiteral("INSERT INTO SRC (CODE, NOM) VALUES ('K%1', 'n')").arg(i, 4, 10, QChar(u'0')));
    Moteur->Connexion().Valider();
    Base->SupprimerTableIndexEnCache(QStringLiteral("SRC"));
    // The 500th row meets a key the destination already holds.
    Executer(QStringLiteral("DST"), QStringLiteral("INSERT INTO DST (MATRICULE, NOM) VALUES ('K0500', 'déjà')"));
    auto Src = Table(QStringLiteral("SRC"));
    auto Dst = Table(QStringLiteral("DST"));
    // Must exist before Execute, since it records the waits shown while it is alive.
    TAttentesCaptures Attentes;
    TQELBatchMove Copie;
    Copie.SetSource(Src.get());
    Copie.SetDestination(Dst.get());
    Copie.SetMappings({"MATRICULE=CODE"});
    Copie.SetBarreProgression(true);
    // A refusal by the base stops the copy with an exception, unlike an unconvertible value, which
    // is only listed.
    EXPECT_THROW(Copie.Execute(), std::exception);
    // Only the row inserted beforehand is left: those added before the clash were rolled back.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT group_concat(MATRICULE) FROM DST")), "K0500");
    EXPECT_FALSE(Base->BlocTransactionnelActif());
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(Attentes.Attentes.size(), 1);
    EXPECT_EQ(Attentes.Attentes[0].Options.Texte, QStringLiteral("Traitement des données ..."));
    EXPECT_EQ(Attentes.Attentes[0].ValeurMax, 600);

    // Without the conflict, all rows, one step each.
    Executer(QStringLiteral("DST"), QStringLiteral("DELETE FROM DST"));
    // The same object runs again after its failure. Its wait is recorded after the first one,
    // hence index 1 below.
    Copie.Execute();
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM DST")), "600");
    EXPECT_EQ(Attentes.Attentes[1].NbPas, 600);
}

TEST_F(BatchMove, ACopyWithStructureMakesTheTableFromTheSource)
{
    auto Src = Table(QStringLiteral("SRC"));
    auto Nouvelle = Table(QStringLiteral("COPIE_SRC"));
    // No mappings and no existing COPIE_SRC: batCopy takes the fields from the source. The empty
    // result means that no error was listed.
    EXPECT_TRUE(Nouvelle->BatchMove(Src.get(), batCopy).isEmpty());
    // The .schema command prints nothing for a table that does not exist.
    EXPECT_NE(Sqlite3(QStringLiteral(".schema COPIE_SRC")).find("CREATE TABLE"), std::string::npos);
    EXPECT_EQ(
        Sqlite3(QStringLiteral("SELECT CODE, quote(NOM), quote(SALAIRE), quote(ENTREE) FROM COPIE_SRC ORDER BY CODE")),
        Sqlite3(QStringLiteral("SELECT CODE, quote(NOM), quote(SALAIRE), ") + EntreeSource
                + QStringLiteral(" FROM SRC ORDER BY CODE")));
    // Into the Access engine: the table is made in the Jet dialect, in the
    // SQLite file that holds the Access base.
    TQELMoteurJet::EnregistrerClasse();
    const QString cheminAccess = Dossier.filePath(QStringLiteral("paie.mdb"));
    TQELMoteurJet::CreerBase(cheminAccess);
    {
        // The inner block destroys the copy, then the base it points to, before the engine class
        // is withdrawn and the file is read by sqlite3.
        auto access = OuvrirBase(QStringLiteral("DB_ACCESS"), cheminAccess);
        auto copieAccess = std::make_unique<TQELTable>();
        copieAccess->SetDataBase(access.get());
        copieAccess->SetTableName(QStringLiteral("COPIE_SRC"));
        EXPECT_TRUE(copieAccess->BatchMove(Src.get(), batCopy).isEmpty());
    }
    // The registration is not tied to the fixture, so it is undone here to keep it from reaching
    // other tests.
    QELClassesMoteur::Retirer(gmJet);
    const QString schemaAccess = QString::fromUtf8(
        ExecuterCommande(QStringLiteral("sqlite3"), {cheminAccess, QStringLiteral(".schema COPIE_SRC")}));
    EXPECT_TRUE(schemaAccess.contains(QStringLiteral("CREATE TABLE"))) << schemaAccess.toStdString();
    // The Sqlite3 helper reads the fixture's own file, so the tool is called directly with the
    // other path. Dates are not compared here.
    EXPECT_EQ(QString::fromUtf8(ExecuterCommande(QStringLiteral("sqlite3"),
                                                 {cheminAccess,
                                                  QStringLiteral("SELECT CODE, quote(NOM), quote(SALAIRE)"
                                                                 " FROM COPIE_SRC ORDER BY CODE")}))
                  .trimmed()
                  .toStdString(),
              Sqlite3(QStringLiteral("SELECT CODE, quote(NOM), quote(SALAIRE) FROM SRC ORDER BY CODE")));

    // A query is not emptied.
    TQELQuery Requete;
    Requete.SetDataBase(Base.get());
    Requete.SetSQL({QStringLiteral("SELECT * FROM DST")});
    TQELBatchMove Vidage;
    Vidage.SetSource(Src.get());
    Vidage.SetDestination(&Requete);
    Vidage.SetMode(batDelete);
    // batDelete empties DST when given a table, as the modes test shows. Given a query on the same
    // rows, it returns without an exception and both rows stay.
    Vidage.Execute();
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM DST")), "2");
}

} // namespace
