// The declaration of a base's integrity rules, checked against the
// structure of an SQLite base before any rule exists.
#include "data/database/DeclarationIntegrite.h"
#include "data/database/TableIntegrite.h"
#include "data/datasets/Field.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELTable.h"
#include "data/tests/BaseMoteurFichier.h"
#include "testsupport/OutilsProcessus.h"

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Opens a fresh SQLite base for each test, described by a structure file with three tables whose
// keys nest: CODE_SAL, then NUM_CONTRAT, then NUM_AV. No SQL table is created at this level; the
// rules are compared with the described structure, not with rows.
class DeclarationIntegrite : public TestMoteurFichier<TQELMoteurSQLite, gmSQLite>
{
protected:
    void SetUp() override
    {
        // Written before the base is opened under the same name, DB_REGLES. The error messages
        // expected below quote these table names, field names and types, so a change here has to
        // be carried over to them.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_REGLES.STRUCT")),
                     "#STRUCTURE - VERSION:1\n"
                     "SALARIES;CODE_SAL;VARCHAR;10;N;O;\n"
                     "CONTRATS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "CONTRATS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "AVENANTS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;NUM_AV;INTEGER;4;N;O;\n"
                     "#INDEX\n"
                     "SALARIES;PK_SALARIES;P;CODE_SAL;A\n"
                     "CONTRATS;PK_CONTRATS;P;CODE_SAL;NUM_CONTRAT;A;A\n"
                     "AVENANTS;PK_AVENANTS;P;CODE_SAL;NUM_CONTRAT;NUM_AV;A;A;A\n"
                     "#TABLES\n"
                     "SALARIES\nCONTRATS\nAVENANTS\n");
        OuvrirNouvelleBase(QStringLiteral("regles.db"), QStringLiteral("DB_REGLES"));
    }
};

TEST_F(DeclarationIntegrite, ADeclarationIsCheckedAgainstTheStructureBeforeAnyRuleExists)
{
    struct TCas
    {
        const char* Nom;
        std::vector<TRegleIntegriteDeclaree> Regles;
        QString Message;
    };
    // Each row breaks one rule of a declaration and expects the exact message. A rule holds a
    // table, its key fields, the table it refers to and the columns that match the referenced key,
    // the last left empty when the names are the same. The rows that test the columns declare
    // SALARIES first, because a reference to an undeclared table has a message of its own.
    const TCas Cas[] = {
        {"table inconnue",
         {{"ABSENTE", "A", "", ""}},
         "Règle d'intégrité \"ABSENTE\" : la table \"ABSENTE\" n'existe pas dans la structure de la base !"},
        {"champ de clé inconnu",
         {{"SALARIES", "CODE", "", ""}},
         "Règle d'intégrité \"SALARIES\" : le champ \"CODE\" n'existe pas dans la table \"SALARIES\" !"},
        {"table référencée non déclarée",
         {{"CONTRATS", "CODE_SAL;NUM_CONTRAT", "SALARIES", ""}},
         "Règle d'intégrité \"CONTRATS -> SALARIES\" : la table référencée \"SALARIES\" n'est déclarée par aucune "
         "règle !"},
        {"nombre de colonnes",
         {{"SALARIES", "CODE_SAL", "", ""}, {"CONTRATS", "CODE_SAL;NUM_CONTRAT", "SALARIES", "CODE_SAL;NUM_CONTRAT"}},
         "Règle d'intégrité \"CONTRATS -> SALARIES\" : 2 colonne(s) pour les 1 champs de la clé de \"SALARIES\" !"},
        {"types différents",
         {{"SALARIES", "CODE_SAL", "", ""}, {"AVENANTS", "CODE_SAL;NUM_CONTRAT;NUM_AV", "SALARIES", "NUM_AV"}},
         "Règle d'intégrité \"AVENANTS -> SALARIES\" : la colonne \"NUM_AV\" (INTEGER) ne correspond pas au champ "
         "\"CODE_SAL\" (VARCHAR) de \"SALARIES\" !"},
        {"colonne renommée inconnue",
         {{"SALARIES", "CODE_SAL", "", ""}, {"AVENANTS", "CODE_SAL;NUM_CONTRAT;NUM_AV", "SALARIES", "SAL"}},
         "Règle d'intégrité \"AVENANTS -> SALARIES\" : le champ \"SAL\" n'existe pas dans la table \"AVENANTS\" !"},
        {"cycle",
         {{"SALARIES", "CODE_SAL", "SALARIES", ""}},
         "Règle d'intégrité \"SALARIES -> SALARIES\" : les références forment un cycle (SALARIES -> SALARIES) !"},
        {"déclarée deux fois",
         {{"SALARIES", "CODE_SAL", "", ""}, {"SALARIES", "CODE_SAL", "", ""}},
         "Règle d'intégrité \"SALARIES\" : la table \"SALARIES\" est déclarée plus d'une fois !"},
    };
    for (const TCas& C : Cas) {
        SCOPED_TRACE(C.Nom);
        TDeclarationIntegrite D;
        // Ajouter runs outside the lambda whose message is captured, so a faulty rule must be
        // accepted here and reported only by Appliquer.
        for (const TRegleIntegriteDeclaree& R : C.Regles)
            D.Ajouter(R.Table, R.ChampsCle, R.TableReferencee, R.ChampsRenommes);
        EXPECT_EQ(MessageDe([&] { D.Appliquer(Base.get()); }), C.Message);
        // A refused declaration must leave no rules behind. The next case also relies on it, since
        // the cases share one base.
        EXPECT_EQ(Base->RelationsIntegrites(), nullptr);
    }
}

TEST_F(DeclarationIntegrite, ThreeLevelsDeclaredOnceReferToEachOther)
{
    // The declaration is a temporary that dies at the end of this statement. The rules it returns
    // are used afterwards, so they must not depend on it.
    TIntegritesBase* Regles =
        TDeclarationIntegrite()
            .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"), QStringLiteral("SALARIES"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("CONTRATS"))
            .Appliquer(Base.get());
    ASSERT_EQ(Base->RelationsIntegrites(), Regles);
    TTableIntegrite* Salaries = Regles->Regle(QStringLiteral("SALARIES"));
    ASSERT_NE(Salaries, nullptr);
    // ListeTablesReliees goes downwards, to the rules that refer to this one. SALARIES lists
    // CONTRATS alone, because AVENANTS refers to CONTRATS and not to the top table. The size is
    // asserted before first() is called, which needs a non-empty list.
    ASSERT_EQ(Salaries->ListeTablesReliees().size(), 1);
    TTableIntegrite* Contrats = Salaries->ListeTablesReliees().first();
    EXPECT_EQ(Contrats, Regles->Regle(QStringLiteral("CONTRATS")));
    // The types follow the order of the declared key: CODE_SAL is a VARCHAR, NUM_CONTRAT an
    // INTEGER.
    EXPECT_EQ(Contrats->TypeChamps(), (std::vector<TFieldType>{ftString, ftInteger}));
    ASSERT_EQ(Contrats->ListeTablesReliees().size(), 1);
    EXPECT_EQ(Contrats->ListeTablesReliees().first(), Regles->Regle(QStringLiteral("AVENANTS")));
    EXPECT_TRUE(Regles->Regle(QStringLiteral("AVENANTS"))->ListeTablesReliees().isEmpty());
}

// A table that refers to two tables has one rule for each, the second
// under the table's name, "__" and its number.
TEST_F(DeclarationIntegrite, ATableReferringToTwoTablesHasTwoRules)
{
    TIntegritesBase* regles =
        TDeclarationIntegrite()
            .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"), QStringLiteral("SALARIES"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("CONTRATS"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Appliquer(Base.get());
    // The names come in alphabetical order, not in the order of declaration, which began with
    // SALARIES.
    EXPECT_EQ(regles->ListeTablesIntegrite(),
              (QStringList{QStringLiteral("AVENANTS"), QStringLiteral("AVENANTS__2"), QStringLiteral("CONTRATS"),
                           QStringLiteral("SALARIES")}));
    // Only the second AVENANTS rule refers to SALARIES. The first one, under the plain table name,
    // hangs below CONTRATS and must not show up here.
    EXPECT_EQ(regles->Regle(QStringLiteral("SALARIES"))->ListeTablesReliees(),
              (QList<TTableIntegrite*>{regles->Regle(QStringLiteral("CONTRATS")),
                                       regles->Regle(QStringLiteral("AVENANTS__2"))}));
}

// SALARIES <- CONTRATS <- AVENANTS on the file, declared once; 450
// contracts under one employee.
class CascadesSQLite : public DeclarationIntegrite
{
protected:
    void SetUp() override
    {
        DeclarationIntegrite::SetUp();
        // S1 gets contracts 1 to 450 and S2 gets contract 1. Each contract has amendment 1, and
        // those numbered up to 10 also have amendment 2: 451 + 11 = 462 amendments, the 11 being
        // ten of S1 and one of S2.
        Moteur->Connexion().Executer(QStringLiteral(
            "CREATE TABLE SALARIES (CODE_SAL VARCHAR(10) PRIMARY KEY);"
            "CREATE TABLE CONTRATS (CODE_SAL VARCHAR(10), NUM_CONTRAT INTEGER, PRIMARY KEY (CODE_SAL, NUM_CONTRAT));"
            "CREATE TABLE AVENANTS (CODE_SAL VARCHAR(10), NUM_CONTRAT INTEGER, NUM_AV INTEGER,"
            " PRIMARY KEY (CODE_SAL, NUM_CONTRAT, NUM_AV));"
            "INSERT INTO SALARIES VALUES ('S1'), ('S2');"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 450)"
            " INSERT INTO CONTRATS SELECT 'S1', I FROM N;"
            "INSERT INTO CONTRATS VALUES ('S2', 1);"
            "INSERT INTO AVENANTS SELECT CODE_SAL, NUM_CONTRAT, 1 FROM CONTRATS;"
            "INSERT INTO AVENANTS SELECT CODE_SAL, NUM_CONTRAT, 2 FROM CONTRATS WHERE NUM_CONTRAT <= 10"));
        TDeclarationIntegrite()
            .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"), QStringLiteral("SALARIES"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("CONTRATS"))
            .Appliquer(Base.get());
    }

    // Asks the sqlite3 command-line program, a separate process that reads the file itself. It
    // sees committed changes only, so work left in an open transaction would not count as done.
    std::string Sqlite3(const QString& Requete)
    {
        return QString::fromUtf8(ExecuterCommande(QStringLiteral("sqlite3"), {Chemin, Requete}))
            .trimmed()
            .toStdString();
    }
    // Sums up the three tables in one text: the employees, the contracts as count and sum of
    // numbers, the amendments as count and distinct employees. An empty table would make the whole
    // text empty, because || with NULL gives NULL; the rows of S2 prevent that once S1 is deleted.
    std::string Etat()
    {
        return Sqlite3(QStringLiteral("SELECT (SELECT group_concat(CODE_SAL) FROM SALARIES) || ' ' ||"
                                      " (SELECT COUNT(*) || ':' || SUM(NUM_CONTRAT) FROM CONTRATS) || ' ' ||"
                                      " (SELECT COUNT(*) || ':' || group_concat(DISTINCT CODE_SAL) FROM AVENANTS)"));
    }
    // Returns an open table placed on the given employee, owned by the caller. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TQELTable> Salarie(const QString& Code)
    {
        auto T = std::make_unique<TQELTable>();
        T->SetDataBase(Base.get());
        T->SetTableName(QStringLiteral("SALARIES"));
        T->Open();
        EXPECT_TRUE(T->Locate(QStringLiteral("CODE_SAL"), Code));
        return T;
    }
};

TEST_F(CascadesSQLite, DeletingATopKeyRemovesEveryLevelBelow)
{
    // The sum of the contract numbers is 450 * 451 / 2 = 101475 for S1, plus 1 for S2.
    EXPECT_EQ(Etat(), "S1,S2 451:101476 462:S1,S2");
    Salarie(QStringLiteral("S1"))->Delete();
    EXPECT_EQ(Etat(), "S2 1:1 2:S2");
    EXPECT_FALSE(Base->BlocTransactionnelActif());
}

TEST_F(CascadesSQLite, ADeepRowTheBaseRefusesToDeleteLeavesEveryTableAsItWas)
{
    // Contract 300 has a single amendment, two levels below the deleted row. RAISE(ABORT) undoes
    // only the statement that meets it, so an unchanged state also requires a rollback of whatever
    // earlier statements had removed.
    Moteur->Connexion().Executer(
        QStringLiteral("CREATE TRIGGER GARDE BEFORE DELETE ON AVENANTS"
                       " WHEN OLD.NUM_CONTRAT = 300 BEGIN SELECT RAISE(ABORT, 'protégé'); END"));
    const std::string Avant = Etat();
    EXPECT_THROW(Salarie(QStringLiteral("S1"))->Delete(), std::exception);
    EXPECT_EQ(Etat(), Avant);
    // After the failure no transaction may stay open, or later work on this base would fall inside
    // it.
    EXPECT_FALSE(Base->BlocTransactionnelActif());
}

TEST_F(CascadesSQLite, AChangedTopKeyReachesEveryLevel)
{
    auto T = Salarie(QStringLiteral("S2"));
    T->Edit();
    T->FieldByName(QStringLiteral("CODE_SAL"))->SetAsString(QStringLiteral("S9"));
    T->Post();
    // Counts and sum are those of the starting state, so rows were renamed and neither lost nor
    // duplicated. S9 in the last part shows that the change went down two levels.
    EXPECT_EQ(Etat(), "S1,S9 451:101476 462:S1,S9");
}

} // namespace
