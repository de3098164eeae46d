// The reduction and exemption reports without a base: the rubric filters
// and ranges of the line lists, the sort keys, the filter and sort caption,
// the reports' names, printed titles and plan codes, and the loaders'
// refusals.
#include "payroll/editions/exonerations/RapportsExo.h"

#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// In a line list a semicolon separates entries and a colon joins the two inclusive ends of a
// range. Each entry gets its own parentheses and the whole gets another pair, even for a single
// rubric, so the text can be combined with other conditions without the "or" taking in its
// neighbours.
TEST(EditionExo, RubricFilterOfALineList)
{
    const struct
    {
        const char* Liste;
        const char* Filtre;
    } cas[] = {
        {"2561;2571;2577:2578", "((RUB_ID = 2561) or (RUB_ID = 2571) or (RUB_ID >= 2577 and RUB_ID <= 2578))"},
        {"2000", "((RUB_ID = 2000))"},
        {"7463;7464", "((RUB_ID = 7463) or (RUB_ID = 7464))"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Liste);
        EXPECT_EQ(ChargementExo::FiltreRubriques(QLatin1String(c.Liste)), QLatin1String(c.Filtre));
    }
    // Through a loader: line 8 of the general reduction, line 1 of ACRE.
    TFormReducGeneGlobale f;
    TEditionReducGene reduc(&f);
    EXPECT_EQ(reduc.ObtenirFiltreRubriques(8),
              u"((RUB_ID = 2561) or (RUB_ID = 2571) or (RUB_ID >= 2577 and RUB_ID <= 2578) or (RUB_ID = 2563) or "
              "(RUB_ID = 2573))"_s);
    EXPECT_EQ(TEditionEtatExoAcre::ObtenirFiltreRubriques(1), u"((RUB_ID = 2000))"_s);
    // A line number the loader doesn't know must raise an error and not return a filter.
    EXPECT_THROW(reduc.ObtenirFiltreRubriques(9), EQELException);
}

// Rubric 2578 appears both alone and inside 2577:2578. It must come out in one range only, or its
// amount would be added twice. The result is also sorted, whatever the order of the list.
TEST(EditionExo, RangesAreMergedSoThatARubricCountsOnce)
{
    const auto plages = ChargementExo::Plages(u"2577:2578;2561;2571;2578;2563"_s);
    std::vector<std::pair<int, int>> vues;
    for (const auto& p : plages)
        vues.emplace_back(p.Debut, p.Fin);
    EXPECT_EQ(vues, (std::vector<std::pair<int, int>>{{2561, 2561}, {2563, 2563}, {2571, 2571}, {2577, 2578}}));
}

class EditionExoParams : public ::testing::Test
{
protected:
    // Null pointers are enough because these tests only set and read the sort and selection
    // settings. The loops change this one object from case to case, so each case has to set every
    // setting its result depends on.
    TParamsEdition Params{nullptr, nullptr, nullptr, TInfosEdition{}, TPeriode{}};
};

// The descending mark ":D" goes on the chosen criterion alone: by category, EtabMatricule behind
// it stays ascending. It carries the mark only when the establishment is itself the criterion.
// With no criterion the requested order has no effect.
TEST_F(EditionExoParams, SortKeysByCriterionAndOrder)
{
    using P = TParamsEditionGen;
    const struct
    {
        P::TCritereTri Critere;
        P::TOrdreTri Ordre;
        const char* Cle;
    } cas[] = {
        {P::ctCategorie, P::otCroissant, "CttCateg;EtabMatricule"},
        {P::ctCategorie, P::otDecroissant, "CttCateg:D;EtabMatricule"},
        {P::ctService, P::otCroissant, "CttService;EtabMatricule"},
        {P::ctService, P::otDecroissant, "CttService:D;EtabMatricule"},
        {P::ctEtab, P::otCroissant, "EtabMatricule"},
        {P::ctEtab, P::otDecroissant, "EtabMatricule:D"},
        {P::ctAucun, P::otCroissant, "EtabMatricule"},
        {P::ctAucun, P::otDecroissant, "EtabMatricule"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cle);
        Params.SetCritereTri(c.Critere);
        Params.SetOrdreTri(c.Ordre);
        // Both keys end with employee and contract, which settle ties between rows of the same
        // group. The detailed report adds Code, since it can have several rows for one contract.
        EXPECT_EQ(ChargementExo::CleTri(Params, teGlobale), QLatin1String(c.Cle) + u";SalMatricule;CttId"_s);
        EXPECT_EQ(ChargementExo::CleTri(Params, teDetaillee), QLatin1String(c.Cle) + u";SalMatricule;CttId;Code"_s);
    }
}

// The caption joins two independent halves, the filter and the sort. The establishment criterion
// reads "Aucun tri" even in descending order, although the sort key above does honour it.
TEST_F(EditionExoParams, FilterAndSortCaption)
{
    using P = TParamsEditionGen;
    const struct
    {
        bool Categories, Services, Etabs;
        P::TCritereTri Critere;
        P::TOrdreTri Ordre;
        const char* Libelle;
    } cas[] = {
        {true, true, false, P::ctCategorie, P::otDecroissant,
         "Filtre sur catégories et services/équipes - Tri décroissant par catégorie"},
        {true, false, false, P::ctCategorie, P::otCroissant, "Filtre sur catégories - Trié par catégorie"},
        {false, true, false, P::ctService, P::otDecroissant,
         "Filtre sur services/équipes - Tri décroissant par service"},
        {false, false, false, P::ctService, P::otCroissant, "Aucun filtre - Trié par service"},
        // An establishment selection is not mentioned.
        {false, false, true, P::ctEtab, P::otDecroissant, "Aucun filtre - Aucun tri"},
        {false, false, false, P::ctAucun, P::otCroissant, "Aucun filtre - Aucun tri"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Libelle);
        // Only whether a selection is empty matters to the caption; the identifiers never show in
        // it. Assigning an empty list also clears what the previous case selected.
        Params.Categories().IdsSel = c.Categories ? QStringList{u"01"_s} : QStringList{};
        Params.ServicesEquipes().IdsSel = c.Services ? QStringList{u"3"_s} : QStringList{};
        Params.Etabs().IdsSel = c.Etabs ? QStringList{u"1"_s} : QStringList{};
        Params.SetCritereTri(c.Critere);
        Params.SetOrdreTri(c.Ordre);
        EXPECT_EQ(ChargementExo::LibFiltreEtTri(Params), QString::fromUtf8(c.Libelle));
    }
}

// Checks one generator together with the integration class it works with. The caller names only
// the generator type; the integration type is worked out from it, so a generator tied to the wrong
// class shows up as a wrong ClassName.
template <class G>
void VerifierGenerateur(const char* Nom, const char* Plan, const char* Integration)
{
    SCOPED_TRACE(Nom);
    G g;
    EXPECT_EQ(g.GetNom(), QString::fromUtf8(Nom));
    EXPECT_EQ(g.GetPlanClassCode(), QLatin1String(Plan));
    // decltype only looks at the return type and never calls IQRCharge, so no integration object
    // has to exist yet. Removing the pointer gives the class, and a fresh instance of it is asked
    // for its name.
    typename std::remove_pointer_t<decltype(g.IQRCharge())> iqr;
    EXPECT_EQ(iqr.ClassName(), QLatin1String(Integration));
}

// Several generators share a plan code: the four global reports other than ACRE all use PERG. The
// code alone can't tell them apart, so the title and the integration class are checked as well.
TEST(RapportsExo, NamesPlanCodesAndRegistrations)
{
    VerifierGenerateur<TGenererEditionReducGeneGlobale>("Réduction générale globale", "PERG", "TIQRReducGeneGlobale");
    VerifierGenerateur<TGenererEditionReducGeneDetaillee>("Réduction générale détaillée", "PERD",
                                                          "TIQRReducGeneDetaillee");
    VerifierGenerateur<TGenererEditionExoADFGlobale>("Exonération aide à domicile globale", "PERG",
                                                     "TIQRExoADFGlobale");
    VerifierGenerateur<TGenererEditionExoADFDetaillee>("Exonération aide à domicile détaillé", "PERD",
                                                       "TIQRExoADFDetaillee");
    VerifierGenerateur<TGenererEditionExoLODEOMGlobale>("Exonération Outre-mer globale", "PERG",
                                                        "TIQRExoLODEOMGlobale");
    VerifierGenerateur<TGenererEditionExoLODEOMDetaillee>("Exonération Outre-mer détaillée", "PERD",
                                                          "TIQRExoLODEOMDetaillee");
    VerifierGenerateur<TGenererEditionExoZrrZrdZfuGlobale>("Exonération ZRR-ZRD-ZFU globale", "PERG",
                                                           "TIQRExoZrrZrdZfuGlobale");
    VerifierGenerateur<TGenererEditionExoZrrZrdZfuDetaillee>("Exonération ZRR-ZRD-ZFU détaillée", "PERD",
                                                             "TIQRExoZrrZrdZfuDetaillee");
    VerifierGenerateur<TGenererEditionEtatExoAcreGlobale>("Etat exonération ACRE globale", "PEAG",
                                                          "TIQREtatExoAcreGlobale");
    VerifierGenerateur<TGenererEditionEtatExoAcreDetaillee>("Etat exonération ACRE détaillée", "PEAD",
                                                            "TIQREtatExoAcreDetaillee");
}

TEST(RapportsExo, ColumnTablesAndDisplayFormats)
{
    const auto& glob = TEditionExo::DefTableGlobale();
    // The size is asserted before any indexing, since operator[] does no bounds check. A column
    // added or removed must change this figure and the enumeration that indexes the table
    // together.
    ASSERT_EQ(glob.size(), 22u);
    EXPECT_EQ(glob[cegCoefficient].FormatNum, u"0.000"_s);
    EXPECT_EQ(glob[cegCoefficient4Dec].FormatNum, u"0.0000"_s);
    EXPECT_EQ(glob[cegReduction].Libelle, u"Réduction"_s);
    ASSERT_EQ(TEditionExo::DefTableDetaillee().size(), 30u);
    // Février at index 18 and ValTotal at 29 leave exactly twelve places, 17 to 28, before the
    // total. A column inserted ahead of the months would shift both and fail here.
    EXPECT_EQ(TEditionExo::DefTableDetaillee()[18].Libelle, u"Février"_s);
    EXPECT_EQ(TEditionExo::DefTableDetaillee()[29].Nom, u"ValTotal"_s);
    const auto& acre = TEditionEtatExoAcre::DefTableGlobale();
    ASSERT_EQ(acre.size(), 23u);
    EXPECT_EQ(acre[TEditionEtatExoAcre::ceg75PPlafond].Nom, u"75PPlafond"_s);
    EXPECT_EQ(acre[TEditionEtatExoAcre::ceg75PPlafond].Libelle, u"75% du Plafond"_s);
}

// The refusal comes at two moments. A null parent is rejected by the constructor, while a form of
// the wrong kind is accepted there and rejected only when Charger runs.
TEST(RapportsExo, LoadersRefuseNoParentOrAnUnknownForm)
{
    EXPECT_THROW(TEditionReducGene(nullptr), EQELException);
    EXPECT_THROW(TEditionEtatExoAcre(nullptr), EQELException);
    TFormReducGeneGlobale f;
    // A general-reduction loader on an ACRE form and the reverse: unknown.
    TFormEtatExoAcreGlobale acre;
    TEditionReducGene reduc(&acre);
    // A try block is used in place of EXPECT_THROW because the message has to be read. It must
    // name the form that asked for the data, so that a wrong pairing can be traced; the rest of
    // its wording is left free.
    try {
        reduc.Charger();
        ADD_FAILURE() << "aucune erreur";
    } catch (const EQELException& e) {
        EXPECT_TRUE(e.Message().contains(u"L'édition demandeuse des données pour la réduction générale est inconnue"_s))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"TFormEtatExoAcreGlobale.Charger()"_s)) << e.Message().toStdString();
    }
    EXPECT_THROW(TEditionEtatExoAcre(&f).Charger(), EQELException);
}

} // namespace
