// The average headcount on the private server, with an establishment and
// contracts of the test's own beside the demo firm's: which contracts the
// query keeps (kinds of contract, excluded natures and motifs), the last
// payslips of the asked year, the working time read from variables 33 and 2
// through the variables module.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "payroll/editions/effectif/CalculEffectifMoyen.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Etab = 901;

class MariaDbEffectifMoyen : public qeltest::DemoPaieMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        DemoPaieMariaDb::SetUpTestSuite();
        if (!Serveur.Valid())
            return;
        const auto sql = [](const QString& Requete) {
            qeltest::SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, Requete});
        };
        sql(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (%1, 'E901', 'Effectif')"_s.arg(
            Etab));
        sql(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR, "
            "SAL_TITRE) VALUES (9501, 'F1', 'Un', 'Un', 'Homme', '1840575123456', ''), "
            "(9502, 'F2', 'Deux', 'Deux', 'Femme', '', '02'), "
            "(9503, 'F3', 'Trois', 'Trois', 'Homme', '1850575123456', ''), "
            "(9504, 'F4', 'Quatre', 'Quatre', 'Homme', '1860575123456', ''), "
            "(9505, 'F5', 'Cinq', 'Cinq', 'Homme', '1870575123456', '')"_s);
        // Full-time permanent; part-time fixed-term with an empty motif;
        // nature 03 with motif 00; fixed-term under motif 01 and an
        // apprenticeship-like nature 29, both never counted.
        sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_NATURE_CONTRAT, "
            "CTT_MOTIF_RECOURS, CTT_MODALITE_EXERCICE, CTT_DISPOSITIF_PUBLIC) VALUES "
            "(9601, 9501, %1, '20230101', '', '01', '', '10', '99'), "
            "(9602, 9502, %1, '20230601', '20240229', '02', '', '20', '99'), "
            "(9603, 9503, %1, '20240101', '20240131', '03', '00', '20', '99'), "
            "(9604, 9504, %1, '20240101', '20240131', '02', '01', '20', '99'), "
            "(9605, 9505, %1, '20240101', '20240131', '29', '', '20', '99')"_s.arg(Etab));
        sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "
            "(99601, 9601, '20231201', '20231231', '202312'), (99602, 9601, '20240301', '20240331', '202403'), "
            "(99603, 9602, '20231201', '20231231', '202312'), (99604, 9602, '20240201', '20240229', '202402'), "
            "(99605, 9603, '20240101', '20240131', '202401'), (99606, 9604, '20240101', '20240131', '202401'), "
            "(99607, 9605, '20240101', '20240131', '202401')"_s);
    }

    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        TCalculEffectifMoyen::LibererKbm();
        Module = std::make_unique<TQelModuleInfosVariables>(Commune.get());
        // Variable 33 and the reference of variable 2 on every contract and
        // month: the part-time one works half, in weekly hours.
        for (int annee : {2023, 2024})
            for (int mois = 1; mois <= 12; ++mois)
                for (int ctt = 9601; ctt <= 9605; ++ctt) {
                    Ajouter(2, Currency::FromRaw(1516700), {}, ctt, annee, mois);
                    if (ctt == 9602)
                        Ajouter(33, {}, Currency::FromRaw(175000), ctt, annee, mois);
                    else
                        Ajouter(33, Currency::FromRaw(1516700), {}, ctt, annee, mois);
                }
    }
    void TearDown() override { TCalculEffectifMoyen::LibererKbm(); }

    void Ajouter(int Var, Currency Premier, Currency Second, int Ctt, int Annee, int Mois)
    {
        TInfosVariable v = TQelModuleInfosVariables::InitialiserInfosVariableVide();
        v.VarCode = Var;
        v.Montants[1] = Premier;
        v.Montants[2] = Second;
        v.ZeroNull[1] = v.ZeroNull[2] = false;
        Module->AjouterVariableActivite(v, Ctt, Annee, Mois);
    }

    std::unique_ptr<TQelModuleInfosVariables> Module;
};

// 17.5 hours a week: 75.83 hours over 151.67.
constexpr double MiTemps = 75.83 / 151.67;

TEST_F(MariaDbEffectifMoyen, KindsOfContractAndTheirMonths)
{
    struct Cas
    {
        const char* Nom;
        TTypeRechercheEffectif Type;
        std::array<double, 12> Hommes;
        std::array<double, 12> Femmes;
    } cas[] = {
        // The permanent contract up to its last payslip in March, nature 03
        // in January; the part-time woman up to her exit in February.
        {"tous les contrats", TTypeRechercheEffectif::TRETout, {2, 1, 1}, {MiTemps, MiTemps}},
        {"temps partiel", TTypeRechercheEffectif::TREPartiel, {}, {MiTemps, MiTemps}},
        {"contrats à durée indéterminée", TTypeRechercheEffectif::TRECDI, {1, 1, 1}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCalculEffectifMoyen::ChargerKbm(Dossier.get(), 2024);
        TNombreEffectif cumul;
        const TTableauEffectifsMensuels t = TCalculEffectifMoyen::CalculerEffectifMoyenAnnuelSpecifique(
            Dossier.get(), cumul, c.Type, 2024, Etab, Module.get(), nullptr);
        double h = 0, f = 0;
        for (size_t m = 0; m < 12; ++m) {
            SCOPED_TRACE(m + 1);
            EXPECT_NEAR(t[m].NbH, c.Hommes[m], 1e-9);
            EXPECT_NEAR(t[m].NbF, c.Femmes[m], 1e-9);
            h += c.Hommes[m];
            f += c.Femmes[m];
        }
        const int n = TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(t, 1, 12);
        EXPECT_NEAR(cumul.NbH, h / n, 1e-9);
        EXPECT_NEAR(cumul.NbF, f / n, 1e-9);
    }
}

TEST_F(MariaDbEffectifMoyen, AnotherYearReloadsTheLastPayslips)
{
    // 2023: the permanent contract all year, the part-time one from June.
    const TNombreEffectif e2023 =
        TCalculEffectifMoyen::CalculerEffectifMoyenAnnuel(Dossier.get(), 2023, Etab, Module.get());
    EXPECT_NEAR(e2023.NbH, 1, 1e-9);
    EXPECT_NEAR(e2023.NbF, 7 * MiTemps / 12, 1e-9);
    EXPECT_EQ(TCalculEffectifMoyen::AnneeKbm(), 2023);
    // The table loaded for 2023 would run the permanent contract to December.
    TNombreEffectif cumul;
    const TTableauEffectifsMensuels t = TCalculEffectifMoyen::CalculerEffectifMoyenAnnuelSpecifique(
        Dossier.get(), cumul, TTypeRechercheEffectif::TRECDI, 2024, Etab, Module.get(), nullptr);
    EXPECT_EQ(TCalculEffectifMoyen::AnneeKbm(), 2024);
    EXPECT_DOUBLE_EQ(t[2].NbH, 1);
    EXPECT_DOUBLE_EQ(t[3].NbH, 0);
    EXPECT_DOUBLE_EQ(t[11].NbH, 0);
    const TNombreEffectif e2024 =
        TCalculEffectifMoyen::CalculerEffectifMoyenAnnuel(Dossier.get(), 2024, Etab, Module.get());
    EXPECT_NEAR(e2024.NbH, 4.0 / 3, 1e-9);
    EXPECT_NEAR(e2024.NbF, 2 * MiTemps / 3, 1e-9);
}

TEST_F(MariaDbEffectifMoyen, AnEstablishmentWithoutContractsCountsNothing)
{
    const TNombreEffectif e =
        TCalculEffectifMoyen::CalculerEffectifMoyenAnnuel(Dossier.get(), 2024, 99999, Module.get());
    EXPECT_EQ(e.NbH, 0);
    EXPECT_EQ(e.NbF, 0);
}

} // namespace
