// The charges tables' groupings and accumulators over slip lines written
// by hand: the expected rows are worked out on paper.
#include "data/datasets/Field.h"
#include "foundation/runtime/QELException.h"
#include "payroll/slips/calcul/CalculBordereau.h"
#include "payroll/slips/charges/EditionTabCharges.h"

#include <gtest/gtest.h>

namespace {

using TE = TEditionTabCharges;

Currency C(const char* Texte)
{
    return Currency::FromDouble(QString::fromLatin1(Texte).toDouble());
}

// Lines are written as brace lists, so the order of the members is the order of the columns. Rates
// are percentages: a base of 2000 at 8.55 gives an amount of 171.
struct TLigneSlip
{
    const char* Ctp;
    const char* Qualif;
    int Contrat;
    int Rubrique;
    const char* Date;
    const char* Base;
    const char* TauxSal;
    const char* TauxPat;
    const char* MontantSal;
    const char* MontantPat;
};

// Takes its columns from the table that TCalculBordereau creates. ETAB_ID, INSEE and TAUX_DECL are
// the same on every line, so no grouping can separate rows because of them. The caller owns the
// result.
std::unique_ptr<TQELMemTable> Table(std::initializer_list<TLigneSlip> Lignes)
{
    auto t = TCalculBordereau::CreerTableResultatBordereau();
    for (const TLigneSlip& l : Lignes) {
        t->Append();
        t->FieldByName("CTP")->SetAsString(QString::fromLatin1(l.Ctp));
        t->FieldByName("QUALIF")->SetAsString(QString::fromLatin1(l.Qualif));
        t->FieldByName("CTT_ID")->SetAsInteger(l.Contrat);
        t->FieldByName("ETAB_ID")->SetAsInteger(1);
        t->FieldByName("RUB_ID")->SetAsInteger(l.Rubrique);
        t->FieldByName("DATE")->SetAsString(QString::fromLatin1(l.Date));
        t->FieldByName("INSEE")->SetAsString(QString());
        t->FieldByName("BASE")->SetAsCurrency(C(l.Base));
        t->FieldByName("TAUX_SAL")->SetAsCurrency(C(l.TauxSal));
        t->FieldByName("TAUX_PAT")->SetAsCurrency(C(l.TauxPat));
        t->FieldByName("TAUX_DECL")->SetAsCurrency(Currency());
        t->FieldByName("MONTANT_SAL")->SetAsCurrency(C(l.MontantSal));
        t->FieldByName("MONTANT_PAT")->SetAsCurrency(C(l.MontantPat));
        t->Post();
    }
    return t;
}

// "CTP|QUALIF|DATE|nb contracts|base|rate sal|rate pat|amount sal|amount pat", in table order.
QStringList Lignes(TQELMemTable& T)
{
    QStringList r;
    for (T.First(); !T.Eof(); T.Next()) {
        const auto m = [&](const char* N) { return CurrToStr(T.FieldByName(QLatin1String(N))->AsCurrency()); };
        // The contract count is read from CTT_ID: contracts 1, 2 and 3 merged into one row come
        // out as 3, and contract 2 alone as 1.
        r << QStringList{T.FieldByName("CTP")->AsString(), T.FieldByName("QUALIF")->AsString(),
                         T.FieldByName("DATE")->AsString(), T.FieldByName("CTT_ID")->AsString(), m("BASE"),
                         m("TAUX_SAL"), m("TAUX_PAT"), m("MONTANT_SAL"), m("MONTANT_PAT")}
                 .join(u'|');
    }
    return r;
}

// The order of the two calls matters. Rates of several rubrics are first summed within a contract,
// and the second grouping then compares those sums between contracts.
QStringList Grouper(std::unique_ptr<TQELMemTable> T)
{
    TE::GrouperDonneesURSSAFParContratEtBase(T);
    TE::GrouperDonneesURSSAFParDateEtTaux(T);
    return Lignes(*T);
}

// Nom becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. Attendu lists the rows in table order.
struct TCasGroupement
{
    const char* Nom;
    std::vector<TLigneSlip> Entree;
    QStringList Attendu;
};

class TabChargesGroupements : public ::testing::TestWithParam<TCasGroupement>
{ };

TEST_P(TabChargesGroupements, LesDeuxGroupementsDonnentLesLignesCalculeesALaMain)
{
    // Table takes an initializer list, which cannot be made from a vector at run time. So the
    // lines are built one by one and appended to an empty table of the same structure.
    auto entree = Table({});
    for (const TLigneSlip& l : GetParam().Entree) {
        auto une = Table({l});
        entree->LoadFromDataSet(une.get(), mtcpoAppend);
    }
    EXPECT_EQ(Grouper(std::move(entree)), GetParam().Attendu);
}

// Within a contract the base counts once and rates add: 0.4 + 6.9 = 7.3 and 8.55 + 1.9 = 10.45 on
// 2000. Across contracts the rates stay and bases and amounts add: 2000 + 3000 + 1500 = 6500 and
// 138 + 207 + 103.5 = 448.5.
INSTANTIATE_TEST_SUITE_P(
    Cas, TabChargesGroupements,
    ::testing::Values(
        // Two rubrics of one code at one base: their rates and amounts add.
        TCasGroupement{"deux_rubriques_un_contrat",
                       {{"100", "921", 1, 2100, "202503", "2000", "0.4", "8.55", "8", "171"},
                        {"100", "921", 1, 2200, "202503", "2000", "6.9", "1.9", "138", "38"}},
                       {"100|921|202503|1|2000|7,3|10,45|146|209"}},
        // Three contracts sharing code, month, rates and commune.
        TCasGroupement{"trois_contrats",
                       {{"100", "921", 1, 2100, "202503", "2000", "6.9", "8.55", "138", "171"},
                        {"100", "921", 2, 2100, "202503", "3000", "6.9", "8.55", "207", "256.5"},
                        {"100", "921", 3, 2100, "202503", "1500", "6.9", "8.55", "103.5", "128.25"}},
                       {"100|921|202503|3|6500|6,9|8,55|448,5|555,75"}},
        // One contract, one base, two months: the months stay apart and the
        // rates are not added over them.
        TCasGroupement{"un_contrat_deux_mois",
                       {{"100", "921", 1, 2100, "202502", "2000", "6.9", "8.55", "138", "171"},
                        {"100", "921", 1, 2100, "202503", "2000", "6.9", "8.55", "138", "171"}},
                       {"100|921|202502|1|2000|6,9|8,55|138|171", "100|921|202503|1|2000|6,9|8,55|138|171"}},
        // Different rates stay on rows of their own; another code too.
        TCasGroupement{"taux_differents",
                       {{"100", "921", 1, 2100, "202503", "2000", "6.9", "8.55", "138", "171"},
                        {"100", "921", 2, 2100, "202503", "1000", "7", "8.55", "70", "85.5"},
                        {"260", "", 1, 5080, "202503", "1965", "6.8", "0", "133.62", "0"}},
                       {"100|921|202503|1|2000|6,9|8,55|138|171", "100|921|202503|1|1000|7|8,55|70|85,5",
                        "260||202503|1|1965|6,8|0|133,62|0"}}),
    [](const ::testing::TestParamInfo<TCasGroupement>& I) { return std::string(I.param.Nom); });

TEST(TabChargesGroupementsErreurs, UneTableAbsenteEstRefuseeAvecLeMessageDuGroupement)
{
    std::unique_ptr<TQELMemTable> rien;
    // Both groupings have the same signature, so one loop over two function pointers puts the same
    // check to each.
    for (auto* grouper : {&TE::GrouperDonneesURSSAFParContratEtBase, &TE::GrouperDonneesURSSAFParDateEtTaux}) {
        try {
            grouper(rien);
            // FAIL returns from the test, so a grouping that accepts the null table ends it at
            // once. An exception of another type is not caught here and fails the test too.
            FAIL() << "aucune exception";
        } catch (const EQELException& E) {
            EXPECT_EQ(E.Details(), QStringLiteral("La table des données doit être assignée"));
        }
    }
}

// The rate of a row gathering several contracts: the one they share, else
// the amount over the base.
TEST(TabChargesCumul, UnTauxCommunResteLeTauxSinonMontantSurBase)
{
    // On a base of 1000 the amount is ten times the rate. Rates 6.9 and 7 differ, so the result is
    // 139 over 2000, or 6.95 percent; 1, 1 and 2 give 40 over 3000, or 1.3333 with four decimals.
    struct TCas
    {
        std::vector<std::pair<const char*, const char*>> TauxMontant; // rate, amount on a base of 1000
        const char* Attendu;
    } cas[] = {
        {{{"6.9", "69"}, {"6.9", "69"}}, "6,9"},
        {{{"6.9", "69"}, {"7", "70"}}, "6,95"},
        {{{"1", "10"}, {"1", "10"}, {"2", "20"}}, "1,3333"},
        {{{"2", "20"}}, "2"},
    };
    for (const TCas& c : cas) {
        auto lignes = Table({});
        // Incremented before use, so the lines of a case belong to contracts 1, 2, 3 and so on.
        int contrat = 0;
        for (const auto& [Taux, Montant] : c.TauxMontant) {
            auto une = Table({{"100", "", ++contrat, 2100, "202503", "1000", Taux, "0", Montant, "0"}});
            lignes->LoadFromDataSet(une.get(), mtcpoAppend);
        }
        // Created anew for each case, otherwise the amounts of the previous one would enter the
        // rate.
        TE::TCumulCharges cumul;
        for (lignes->First(); !lignes->Eof(); lignes->Next())
            cumul.CumulerDepuisEnreg(*lignes);
        EXPECT_EQ(CurrToStr(cumul.TauxSal()), QString::fromLatin1(c.Attendu)) << c.Attendu;
    }
}

TEST(TabChargesCumul, SansBaseDesTauxDifferentsDonnentZeroPlutotQuUneDivisionParZero)
{
    // Rates 1 and 2 rule out a common rate, and the bases add up to 0, so amount over base has no
    // divisor.
    auto zero = Table({{"100", "", 1, 2100, "202503", "0", "1", "0", "0", "0"},
                       {"100", "", 2, 2100, "202503", "0", "2", "0", "0", "0"}});
    TE::TCumulCharges cumul;
    for (zero->First(); !zero->Eof(); zero->Next())
        cumul.CumulerDepuisEnreg(*zero);
    EXPECT_EQ(cumul.TauxSal(), Currency());
}

TEST(TabChargesCumul, RAZMontantsGardeLeNombreDeSalariesEtOublieLesTaux)
{
    auto t = Table({{"100", "", 1, 2100, "202503", "1000", "6.9", "0", "69", "0"}});
    TE::TCumulCharges cumul;
    t->First();
    cumul.CumulerDepuisEnreg(*t);
    // Set by hand to a number that one accumulated line would not explain, so that its survival
    // through RAZMontants can be seen.
    cumul.NbSal = 4;
    cumul.RAZMontants();
    EXPECT_EQ(cumul.NbSal, 4);
    // The employee count is still 4 here, so it does not count as a value.
    EXPECT_FALSE(cumul.PossedeValeurs());
    // If the first line were still held, the rate would be 139 over 2000, that is 6.95; 7 shows
    // that only this line counts.
    auto u = Table({{"100", "", 1, 2100, "202503", "1000", "7", "0", "70", "0"}});
    u->First();
    cumul.CumulerDepuisEnreg(*u);
    EXPECT_EQ(CurrToStr(cumul.TauxSal()), QStringLiteral("7"));
}

TEST(TabChargesReferences, QualifiantsGroupesEtRubriquesDesAutresOrganismes)
{
    EXPECT_EQ(TE::ObtenirLibQualif(920), QStringLiteral("Autre ass."));
    EXPECT_EQ(TE::ObtenirLibQualif(921), QStringLiteral("Ass. plaf."));
    EXPECT_EQ(TE::ObtenirLibQualif(0), QString());
    EXPECT_EQ(TE::ObtenirLibQualif(922), QString());
    // Each pair is the subtotal group, then the display order. URSSAF and AGIRC-ARRCO share group
    // 0, the others group 1; MSA and the undetermined type also share order 4.
    const std::pair<int, std::pair<int, int>> groupes[] = {
        {TGestionOrgs::toURSSAF, {0, 0}}, {TGestionOrgs::toAGIRC_ARRCO, {0, 1}}, {TGestionOrgs::toOrgComp, {1, 2}},
        {TGestionOrgs::toDGFIP, {1, 3}},  {TGestionOrgs::toMSA, {1, 4}},          {TGestionOrgs::toIndetermine, {1, 4}}};
    for (const auto& [Type, Attendu] : groupes) {
        EXPECT_EQ(TE::ObtenirGrpSTotal(Type), Attendu.first) << Type;
        EXPECT_EQ(TE::ObtenirOrdreAff(Type), Attendu.second) << Type;
    }
    // These rubrics are not one range: 5106, 5107 and 5110 lie between them and are refused below.
    for (int r : {5105, 5108, 5109, 5111, 5112, 5113, 5114})
        EXPECT_TRUE(TE::EstRubriqueDGFIP(r)) << r;
    for (int r : {5100, 5106, 5107, 5110, 5115})
        EXPECT_FALSE(TE::EstRubriqueDGFIP(r)) << r;
    // 2563 and 2573 are taken singly, as the refusal of 2564 shows. The other values are the first
    // and last of 3000 to 3499 and 4000 to 4499.
    for (int r : {2563, 2573, 3000, 3499, 4000, 4499})
        EXPECT_TRUE(TE::EstRubriqueAgircArrco(r)) << r;
    // Mostly the direct neighbours of the accepted values, to catch a bound that is off by one.
    for (int r : {2562, 2564, 2999, 3500, 3999, 4500})
        EXPECT_FALSE(TE::EstRubriqueAgircArrco(r)) << r;
}

} // namespace
