// The declaration of a base's integrity rules, checked against the
// structure of an SQLite base before any rule exists.
#include "data/database/DeclarationIntegrite.h"
#include "data/database/TableIntegrite.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tests/BaseMoteurFichier.h"

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

class DeclarationIntegrite : public TestMoteurFichier<TQELMoteurSQLite, gmSQLite>
{
protected:
    void SetUp() override
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_REGLES.STRUCT")),
                     "#STRUCTURE - VERSION:1\n"
                     "SALARIES;CODE_SAL;VARCHAR;10;N;O;\n"
                     "CONTRATS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "CONTRATS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "AVENANTS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;NUM_AV;INTEGER;4;N;O;\n"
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
    const TCas Cas[] = {
        {"table inconnue", {{"ABSENTE", "A", "", ""}},
         "Règle d'intégrité \"ABSENTE\" : la table \"ABSENTE\" n'existe pas dans la structure de la base !"},
        {"champ de clé inconnu", {{"SALARIES", "CODE", "", ""}},
         "Règle d'intégrité \"SALARIES\" : le champ \"CODE\" n'existe pas dans la table \"SALARIES\" !"},
        {"table référencée non déclarée", {{"CONTRATS", "CODE_SAL;NUM_CONTRAT", "SALARIES", ""}},
         "Règle d'intégrité \"CONTRATS -> SALARIES\" : la table référencée \"SALARIES\" n'est déclarée par aucune règle !"},
        {"nombre de colonnes", {{"SALARIES", "CODE_SAL", "", ""}, {"CONTRATS", "CODE_SAL;NUM_CONTRAT", "SALARIES", "CODE_SAL;NUM_CONTRAT"}},
         "Règle d'intégrité \"CONTRATS -> SALARIES\" : 2 colonne(s) pour les 1 champs de la clé de \"SALARIES\" !"},
        {"types différents", {{"SALARIES", "CODE_SAL", "", ""}, {"AVENANTS", "CODE_SAL;NUM_CONTRAT;NUM_AV", "SALARIES", "NUM_AV"}},
         "Règle d'intégrité \"AVENANTS -> SALARIES\" : la colonne \"NUM_AV\" (INTEGER) ne correspond pas au champ "
         "\"CODE_SAL\" (VARCHAR) de \"SALARIES\" !"},
        {"colonne renommée inconnue", {{"SALARIES", "CODE_SAL", "", ""}, {"AVENANTS", "CODE_SAL;NUM_CONTRAT;NUM_AV", "SALARIES", "SAL"}},
         "Règle d'intégrité \"AVENANTS -> SALARIES\" : le champ \"SAL\" n'existe pas dans la table \"AVENANTS\" !"},
        {"cycle", {{"SALARIES", "CODE_SAL", "SALARIES", ""}},
         "Règle d'intégrité \"SALARIES -> SALARIES\" : les références forment un cycle (SALARIES -> SALARIES) !"},
        {"déclarée deux fois", {{"SALARIES", "CODE_SAL", "", ""}, {"SALARIES", "CODE_SAL", "", ""}},
         "Règle d'intégrité \"SALARIES\" : la table \"SALARIES\" est déclarée plus d'une fois !"},
    };
    for (const TCas& C : Cas) {
        SCOPED_TRACE(C.Nom);
        TDeclarationIntegrite D;
        for (const TRegleIntegriteDeclaree& R : C.Regles)
            D.Ajouter(R.Table, R.ChampsCle, R.TableReferencee, R.ChampsRenommes);
        EXPECT_EQ(MessageDe([&] { D.Appliquer(Base.get()); }), C.Message);
        EXPECT_EQ(Base->RelationsIntegrites(), nullptr);
    }
}

TEST_F(DeclarationIntegrite, ThreeLevelsDeclaredOnceReferToEachOther)
{
    TIntegritesBase* Regles = TDeclarationIntegrite()
                                  .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
                                  .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"),
                                           QStringLiteral("SALARIES"))
                                  .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                                           QStringLiteral("CONTRATS"))
                                  .Appliquer(Base.get());
    ASSERT_EQ(Base->RelationsIntegrites(), Regles);
    TTableIntegrite* Salaries = Regles->Regle(QStringLiteral("SALARIES"));
    ASSERT_NE(Salaries, nullptr);
    ASSERT_EQ(Salaries->ListeTablesReliees().size(), 1);
    TTableIntegrite* Contrats = Salaries->ListeTablesReliees().first();
    EXPECT_EQ(Contrats, Regles->Regle(QStringLiteral("CONTRATS")));
    EXPECT_EQ(Contrats->TypeChamps(), (std::vector<TFieldType>{ftString, ftInteger}));
    ASSERT_EQ(Contrats->ListeTablesReliees().size(), 1);
    EXPECT_EQ(Contrats->ListeTablesReliees().first(), Regles->Regle(QStringLiteral("AVENANTS")));
    EXPECT_TRUE(Regles->Regle(QStringLiteral("AVENANTS"))->ListeTablesReliees().isEmpty());
}

} // namespace
