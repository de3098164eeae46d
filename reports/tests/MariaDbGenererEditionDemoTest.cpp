// The demo edition over a client file's contracts: the selection and the
// sort of the parameters reach its statement (a category code holding a
// quote included), its CSV file reads back in Python, an empty period has
// nothing to print.
#include "reports/tests/BasesEditionMariaDb.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/editions/GenererEditionDemo.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class MariaDbGenererEditionDemo : public qeltest::BasesEditionMariaDb
{
protected:
    // The integration list is set up only once the bases are known to be ready, and before any
    // generator is loaded.
    void SetUp() override
    {
        BasesEditionMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        TListeIntegrationQR::Initialiser();
        ContratsEssai();
    }
    // Takes things down in the reverse order of SetUp().
    void TearDown() override
    {
        TListeIntegrationQR::Finaliser();
        BasesEditionMariaDb::TearDown();
    }

    // The contract ids of the exported file (the column CTT_ID).
    static QStringList Contrats(const QList<QStringList>& Lignes)
    {
        QStringList ids;
        // The column is found by its heading, so the position of CTT_ID may change. The ids keep
        // the order of the file, which lets the tests check the sort as well as the selection. If
        // the heading is missing, value() gives empty strings and the comparison fails without a
        // crash.
        const qsizetype colonne = Lignes.value(0).indexOf(QStringLiteral("CTT_ID"));
        for (qsizetype i = 1; i < Lignes.size(); ++i)
            ids << Lignes[i].value(colonne);
        return ids;
    }

    // Runs the whole path: folder set, parameters loaded, file written, then read back by Python
    // so that the CSV is judged by an independent reader.
    QList<QStringList> Exporter(TParamsEdition& P)
    {
        P.SetCheminExport(Rep("export"));
        TGenererEditionDemo g;
        g.Charger(&P, {}, nullptr);
        return qeltest::LireCSVAvecPython(g.ExporterCSV());
    }
};

// The expected ids are in order. In the descending case, 12 comes first because its establishment
// differs from that of 11 and 13, which keep their ascending order within their own.
TEST_F(MariaDbGenererEditionDemo, SelectionAndSortReachTheStatement)
{
    struct Cas
    {
        const char* Nom;
        int IdEtab;
        QStringList Categories;
        QStringList Services;
        TParamsEditionGen::TCritereTri Critere;
        TParamsEditionGen::TOrdreTri Ordre;
        QStringList Attendu;
    };
    const Cas cas[] = {
        {"everything present in March",
         0,
         {},
         {},
         TParamsEditionGen::ctAucun,
         TParamsEditionGen::otCroissant,
         {"11", "12", "13"}},
        {"one establishment", 1, {}, {}, TParamsEditionGen::ctAucun, TParamsEditionGen::otCroissant, {"11", "13"}},
        {"a category code holding a quote",
         0,
         {"A'B"},
         {},
         TParamsEditionGen::ctAucun,
         TParamsEditionGen::otCroissant,
         {"11"}},
        {"a team selects its whole service",
         0,
         {},
         {"2"},
         TParamsEditionGen::ctAucun,
         TParamsEditionGen::otCroissant,
         {"11", "13"}},
        {"by establishment, descending",
         0,
         {},
         {},
         TParamsEditionGen::ctEtab,
         TParamsEditionGen::otDecroissant,
         {"12", "11", "13"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case starts from fresh parameters for March, so no filter or sort is carried over.
        const auto p = Params(TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)}, c.IdEtab);
        p->Categories().IdsSel = c.Categories;
        p->ServicesEquipes().IdsSel = c.Services;
        p->SetCritereTri(c.Critere);
        p->SetOrdreTri(c.Ordre);
        EXPECT_EQ(Contrats(Exporter(*p)), c.Attendu);
    }
}

TEST_F(MariaDbGenererEditionDemo, TheFileHoldsTheLabelsAndTheRawValues)
{
    const auto p = Params(TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)}, 1);
    const QList<QStringList> lignes = Exporter(*p);
    // One heading line and the two contracts of establishment 1.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_EQ(lignes[0],
              QStringList({"Établissement", "Matricule", "Nom", "Prénom", "Catégorie", "Service", "Entrée", "Sortie",
                           "Heures", "CTT_ID", "ETAB_ID"}));
    EXPECT_EQ(
        lignes[1],
        QStringList({"E01", "0001", "Martin", "Anne", "Cadre A'B", "S1 - EQ1", "15/01/2020", "", "151,67", "11", "1"}));
    // The name holds a separator, double quotes and a line break, and must come back as one field.
    EXPECT_EQ(lignes[2],
              QStringList({"E01", "0003", "Petit;\"Grand\"\nJr", "Léa", "Non cadre", "S1", "01/01/2024", "", "1607",
                           "13", "1"}));
    // The file name carries the file code and the month of the period.
    EXPECT_TRUE(QFileInfo::exists(Rep("export") + QStringLiteral("/Contrats et établissements (D1 03.2025).csv")));
}

TEST_F(MariaDbGenererEditionDemo, NothingInThePeriodHasNothingToPrint)
{
    const auto p = Params(TPeriode{EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31)});
    TGenererEditionDemo g;
    EXPECT_THROW(g.Charger(p.get(), {}, nullptr), ERienAImprimerException);
    TVarianteEditionDemo variante;
    // The variant forces the same exception for March 2025, a month that does have contracts.
    variante.RienAImprimer = true;
    TGenererEditionDemo forcee(variante);
    const auto mars = Params(TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)});
    EXPECT_THROW(forcee.Charger(mars.get(), {}, nullptr), ERienAImprimerException);
}

} // namespace
