// The sums and first values over rubric ranges: every line of a range
// counts wherever it stands in the list (an employee's second contract,
// rubrics out of order), a first value is the first non-zero one in list
// order, a range without line gives zero.
#include "payroll/editions/communs/SommesRubriques.h"

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

using namespace SommesRubriques;

namespace {

// Amounts are written with a point in these tests and handed to StrToCurr with a comma, so "12.5"
// goes in as "12,5". The expected values pass through the same conversion as the inputs.
Currency M(const char* Texte)
{
    return StrToCurr(QString::fromLatin1(Texte).replace(u'.', u','));
}

// Lines of (rubric, amount in column Colonne).
TLignesRubriques Lignes(std::initializer_list<std::pair<int, const char*>> Valeurs, int Colonne = clSalarial)
{
    // The lines keep the order of the braces, which the first-value tests depend on. Nothing is
    // sorted or merged, so a rubric given twice stays two lines.
    std::vector<TLigneRubrique> lignes;
    for (const auto& [rubrique, montant] : Valeurs) {
        TLigneRubrique l;
        l.Rubrique = rubrique;
        // Colonne is a column number, not an index: subtracting PremiereColonne gives the place in
        // Montants. It must therefore be one of the ten amount columns.
        l.Montants[size_t(Colonne - TLigneRubrique::PremiereColonne)] = M(montant);
        lignes.push_back(l);
    }
    return TLignesRubriques(std::move(lignes));
}

TEST(SommesRubriques, EveryLineOfTheRangeCountsWhereverItStands)
{
    // Rubric 2000 stands first and last, with other rubrics between, so a sum that stopped at the
    // first line leaving the range would give 150 instead of 180 for 2000 to 2009.
    const TLignesRubriques deuxContrats = Lignes({{2000, "100"}, {2005, "50"}, {2100, "7"}, {2000, "30"}});
    struct Cas
    {
        const char* Nom;
        int Debut;
        int Fin;
        const char* Attendu;
    } cas[] = {
        {"both contracts' gross", 2000, 2009, "180"}, {"the range's low bound has no line", 1999, 2000, "130"},
        {"one rubric alone", 2005, 2005, "50"},       {"the range above", 2010, 2199, "7"},
        {"no line in the range", 3000, 3999, "0"},    {"everything", 0, 9999, "187"},
    };
    // Both bounds are inclusive: 2005 to 2005 finds its 50, and 1999 to 2000 finds 100 + 30 = 130.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(SommeFourchette(deuxContrats, clSalarial, c.Debut, c.Fin), M(c.Attendu));
    }
    // The other columns of these lines are zero.
    EXPECT_EQ(SommeFourchette(deuxContrats, clPatronal, 2000, 2009), Currency{});
}

TEST(SommesRubriques, SignedSumsKeepTheirSign)
{
    // The negatives up to 8999 are -5, -3 and -0.0001, which make -8.0001; with the 20 the plain
    // sum is 11.9999. The -100 on 9000 lies past the upper bound and must stay out of all three.
    // The fourth decimal shows that the sums are not rounded to the cent.
    const TLignesRubriques l = Lignes({{6000, "20"}, {6100, "-5"}, {6200, "-3"}, {6950, "-0.0001"}, {9000, "-100"}});
    EXPECT_EQ(SommeNegatifsFourchette(l, clSalarial, 6000, 8999), M("-8.0001"));
    EXPECT_EQ(SommePositifsFourchette(l, clSalarial, 6000, 8999), M("20"));
    EXPECT_EQ(SommeFourchette(l, clSalarial, 6000, 8999), M("11.9999"));
    EXPECT_EQ(SommePositifsFourchette(l, clSalarial, 6100, 6200), Currency{});
}

TEST(SommesRubriques, FirstValuesFollowTheListOrder)
{
    // 2602 stands before 2601, and 2600 is present but zero. A range follows the list and gives
    // 900, while a set of rubrics follows its own order, passes over the zero of 2600 and gives
    // the 1200 of 2601.
    const TLignesRubriques l = Lignes({{2602, "900"}, {2600, "0"}, {2601, "1200"}, {2700, "0"}, {2650, "45.5"}});
    struct Cas
    {
        const char* Nom;
        Currency Valeur;
        const char* Attendu;
    } cas[] = {
        {"a range: the first non-zero line of the list", PremiereValeurFourchette(l, clSalarial, 2600, 2608), "900"},
        {"a range whose lines are zero", PremiereValeurFourchette(l, clSalarial, 2700, 2799), "0"},
        {"a range without line", PremiereValeurFourchette(l, clSalarial, 5000, 5999), "0"},
        {"rubrics: the first rubric given with a value", PremiereValeurRubriques(l, clSalarial, {2600, 2601, 2602}),
         "1200"},
        {"rubrics without value", PremiereValeurRubriques(l, clSalarial, {2600, 2700, 1}), "0"},
        {"ranges: the first range with a value",
         PremiereValeurFourchettes(l, clSalarial, {Fourchette(2700, 2799), Fourchette(2610, 2699)}), "45.5"},
        {"ranges: the first one wins",
         PremiereValeurFourchettes(l, clSalarial, {Fourchette(2600, 2608), Fourchette(2610, 2999)}), "900"},
        {"ranges without value", PremiereValeurFourchettes(l, clSalarial, {Fourchette(1, 10), Fourchette(2700, 2700)}),
         "0"},
    };
    // The calls already ran while the array was being built, so the trace names the case for a
    // wrong value but not for an exception.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.Valeur, M(c.Attendu));
    }
}

TEST(SommesRubriques, RubricListsAndSocialSecurityBases)
{
    // 2100 twice (two contracts): the base takes its first value only;
    // 2101 is no gross base rubric, 2213 a capped one.
    const TLignesRubriques l = Lignes(
        {{2100, "3000"}, {2101, "99"}, {2177, "12.5"}, {2344, "0.25"}, {2100, "2000"}, {2213, "3864"}, {2345, "1"}},
        clBase);
    // 3000 + 12.5 + 0.25 = 3012.75: the second 2100 line, 2000, is left out.
    EXPECT_EQ(SommeBaseBruteSS(l, clBase), M("3012.75"));
    // 3864 + 1 = 3865, from 2213 and 2345.
    EXPECT_EQ(SommeBasePlafondSS(l, clBase), M("3865"));
    // Unlike the bases, this sum takes both 2100 lines: 3000 + 2000 + 99 = 5099. Rubric 9999 has
    // no line and adds nothing.
    EXPECT_EQ(SommeRubriques(l, clBase, {2100, 2101, 9999}), M("5099"));
    EXPECT_EQ(SommeRubrique(l, clBase, 2177), M("12.5"));
    // The two sizes pin the rubric lists, so adding or removing a rubric there means changing
    // these numbers too.
    EXPECT_EQ(RubriquesBaseBruteSS().size(), 38u);
    EXPECT_EQ(RubriquesBasePlafondSS().size(), 41u);
}

TEST(SommesRubriques, ReadFromAPayslipLineTableByContract)
{
    TQELMemTable t;
    t.FieldDefs().Add(QStringLiteral("CTT_ID"), ftInteger, 0, false);
    t.FieldDefs().Add(QStringLiteral("RUB_ID"), ftInteger, 0, false);
    for (int i = 1; i <= 10; ++i)
        t.FieldDefs().Add(QStringLiteral("LB_R_MT_%1").arg(i), ftFloat, 0, false);
    t.Open();
    // The values follow the order of the field definitions: contract, rubric, then ten amounts.
    // Only the third and tenth are set; the others are null and must read as zero.
    const auto ligne = [&t](int Ctt, int Rub, double Mt3, double Mt10) {
        QVariantList v{Ctt, Rub};
        for (int i = 1; i <= 10; ++i)
            v << (i == 3 ? QVariant(Mt3) : i == 10 ? QVariant(Mt10) : QVariant());
        t.AppendRecord(v);
    };
    ligne(7, 2000, 1234.5678, 1);
    ligne(7, 2005, 0.0001, 0);
    ligne(9, 2000, -10, 2.5);
    const std::map<int, TLignesRubriques> parContrat = TLignesRubriques::ParContrat(t);
    ASSERT_EQ(parContrat.size(), 2u);
    EXPECT_EQ(SommeFourchette(parContrat.at(7), clSalarial, 2000, 2009), M("1234.5679"));
    EXPECT_EQ(SommeFourchette(parContrat.at(9), clSalarial, 2000, 2009), M("-10"));
    EXPECT_EQ(SommeFourchette(parContrat.at(9), 22, 0, 9999), M("2.5"));
    // The same table is read a second time, without regard to the contract: 1234.5679 - 10 =
    // 1224.5679. The earlier read by contract must not leave this one starting at the end of the
    // rows.
    EXPECT_EQ(SommeFourchette(TLignesRubriques::DepuisTable(t), clSalarial, 0, 9999), M("1224.5679"));
    // A column outside the ten amounts is refused.
    EXPECT_THROW(SommeFourchette(parContrat.at(7), 12, 0, 9999), EQELException);
    // With 12 refused as well, the accepted columns run from 13 to 22, and 22 gave LB_R_MT_10
    // above.
    EXPECT_THROW(SommeFourchette(parContrat.at(7), 23, 0, 9999), EQELException);
}

} // namespace
