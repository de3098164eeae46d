// The catalogue: one row per member of the engine's enumerations in their
// order, with the titles and plan codes the editions print and file under;
// registering fills the engine's registries with the built editions only,
// whose generators say the catalogue's title and plan code.
#include "payroll/editions/catalogue/CatalogueEditions.h"

#include "foundation/runtime/QELException.h"
#include "reports/editions/GenererEditionGen.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

using E = TMoteurEditions::TEdition;

TEST(CatalogueEditions, EveryEditionInTheEnginesOrder)
{
    const auto& editions = TCatalogueEditions::Editions();
    // A wrong size stops the test here, because the cases further down index the catalogue by
    // enumeration value without any bounds check.
    ASSERT_EQ(editions.size(), size_t(TMoteurEditions::NbEditions));
    for (size_t i = 0; i < editions.size(); ++i)
        EXPECT_EQ(int(editions[i].Edition), int(i)) << qPrintable(editions[i].Generateur);
    const auto& cp = TCatalogueEditions::EditionsCp();
    ASSERT_EQ(cp.size(), size_t(TMoteurEditions::NbEditionsCp));
    for (size_t i = 0; i < cp.size(); ++i) {
        EXPECT_EQ(int(cp[i].Edition), int(i));
        EXPECT_EQ(cp[i].PlanClassCode, u"PECP"_s);
    }
    // A few rows as the editions file them.
    struct Cas
    {
        E Edition;
        const char* Generateur;
        const char* Nom;
        const char* Plan;
    } cas[] = {
        {E::eTabChargesDetaille, "TGenererEditionTabChargesDetaille", "Tableau des charges détaillé", "PECD"},
        {E::eRegistrePersonnel, "TGenererEditionRegistreUniquePers", "Registre unique du personnel", "PRUP"},
        {E::eVirements, "TGenererEditionVirements", "Virements", "PVIR"},
        {E::eExoLODEOMGlobale, "TGenererEditionExoLODEOMGlobale", "Exonération Outre-mer globale", "PERG"},
        {E::eCoutMoyenMainOeuvre, "TGenererEditionCoutMoyenMainOeuvre", "Coût moyen de la main d'oeuvre", "PEMO"},
        {E::eJournalSalaire, "TGenererEditionJournalSalaire", "Journal des salaires", "PEJS"},
    };
    for (const Cas& c : cas) {
        // The enumeration value serves directly as the index, which is right only while each row
        // sits at its own edition's position, as the first loop checks.
        const TEntreeCatalogueEdition& e = editions[size_t(c.Edition)];
        SCOPED_TRACE(c.Generateur);
        EXPECT_EQ(e.Generateur, QString::fromUtf8(c.Generateur));
        EXPECT_EQ(e.Nom, QString::fromUtf8(c.Nom));
        EXPECT_EQ(e.PlanClassCode, QString::fromUtf8(c.Plan));
    }
}

TEST(CatalogueEditions, RegisteringFillsTheRegistriesWithTheBuiltEditions)
{
    // Registrations left by an earlier test would hide a row that Enregistrer fails to register,
    // so the test starts from empty registries.
    TMoteurEditions::ViderRegistres();
    // The guard also runs when an ASSERT leaves the test early, so the registrations don't leak
    // into other tests. On the normal path Retirer is therefore called twice and has to accept the
    // second call.
    const auto fin = qScopeGuard([] { TCatalogueEditions::Retirer(); });
    TCatalogueEditions::Enregistrer();
    int construites = 0;
    for (const TEntreeCatalogueEdition& e : TCatalogueEditions::Editions()) {
        SCOPED_TRACE(e.Generateur.toStdString());
        // A row without a factory must stay unknown to the engine: asking for it has to raise the
        // engine's own message with the edition's name filled in. ADD_FAILURE is reached only if
        // nothing was thrown.
        if (!e.Fabrique) {
            try {
                TMoteurEditions::GetClassEdition(e.Edition);
                ADD_FAILURE() << "registered without a factory";
            } catch (const EQELException& x) {
                EXPECT_EQ(x.Details(), TMoteurEditions::MessageSansClasse.arg(TMoteurEditions::Nom(e.Edition)));
            }
            continue;
        }
        ++construites;
        const std::unique_ptr<TGenererEditionGen> g = TMoteurEditions::GetClassEdition(e.Edition);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetNom(), e.Nom);
        EXPECT_EQ(g->GetPlanClassCode(), e.PlanClassCode);
    }
    // If no row had a factory, the loop would pass without building a single generator; this count
    // rules that out.
    EXPECT_GE(construites, 1);
    EXPECT_NO_THROW(TMoteurEditions::GetClassEdition(E::eJournalSalaire));

    // The salary journal was found just above, so the exception now can only come from the
    // withdrawal and not from an edition that was never registered.
    TCatalogueEditions::Retirer();
    EXPECT_THROW(TMoteurEditions::GetClassEdition(E::eJournalSalaire), EQELException);
}

} // namespace
