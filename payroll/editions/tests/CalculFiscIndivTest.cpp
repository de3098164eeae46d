// The sheets' lines over payslip lines held in memory: the line table as
// the sheets print it, a month's sums and first values, the payslip count,
// the printed texts of the amounts and the sorts.
#include "payroll/editions/fiches/CalculFiscIndiv.h"
#include "payroll/editions/fiches/FicheFiscale.h"
#include "payroll/editions/fiches/FicheIndividuelle.h"

#include "reports/editions/ParamsEditionGen.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One payslip line of a test case. The cases fill it by position, so {1, 3, 2181, 1500, 0} is
// contract 1, month 3, rubric 2181, base 1500 and no employee amount; reordering the fields would
// silently change every case.
struct TLigneEssai
{
    int Ctt;
    int Mois;
    int Rubrique;
    double Base;    // LB_R_MT_1
    double Salarie; // LB_R_MT_3
};

// Takes its lines by value, so sorting leaves the case's own list alone. The sort is stable
// because the order of lines within a rubric matters: the case with 2600 at 0 and then at 900
// expects the zero to be met first.
TLignesBlocFiscal Bloc(std::vector<TLigneEssai> Lignes)
{
    // Added in rubric order, as the block's statement reads them.
    std::stable_sort(Lignes.begin(), Lignes.end(),
                     [](const TLigneEssai& a, const TLigneEssai& b) { return a.Rubrique < b.Rubrique; });
    TLignesBlocFiscal bloc;
    for (const TLigneEssai& l : Lignes) {
        TLigneRubrique r;
        r.Rubrique = l.Rubrique;
        // Montants counts from 0 and the columns from 1: index 0 is LB_R_MT_1 and index 2 is
        // LB_R_MT_3.
        r.Montants[0] = Currency::FromDouble(l.Base);
        r.Montants[2] = Currency::FromDouble(l.Salarie);
        bloc.Ajouter(l.Ctt, l.Mois, r);
    }
    // Called once, after the last line is added and before anything reads the block.
    bloc.Terminer();
    return bloc;
}

// Returns the index of the first line from Apres onwards whose label matches exactly, leading and
// trailing spaces included, or -1. MonthAmounts uses the result directly as an index, so the
// labels it asks for must exist in the table.
int Code(const char* Libelle, int Apres = 0)
{
    const auto& types = TCalculFiscIndiv::TypesCalcul();
    for (int i = Apres; i < TCalculFiscIndiv::NbLignes; ++i)
        if (QString::fromUtf8(types[size_t(i)].Libelle) == QString::fromUtf8(Libelle))
            return i;
    return -1;
}

// Fixes the positions of the lines, since the payslip count test below reaches them by number.
// Moving a line in the table means updating both tests.
TEST(CalculFiscIndiv, TheLineTableAsTheSheetsPrintIt)
{
    const auto& types = TCalculFiscIndiv::TypesCalcul();
    EXPECT_EQ(Code("Nbrs. Bulletins"), 0);
    EXPECT_EQ(Code("BRUT "), 1);
    EXPECT_EQ(Code("BASES "), 8);
    EXPECT_EQ(Code("RETENUES "), 17);
    EXPECT_EQ(Code("NET IMP."), 29);
    EXPECT_EQ(Code("NET A PAYER"), 35);
    // The three section headings carry a label only, hence no amount.
    for (int titre : {1, 8, 17})
        EXPECT_EQ(types[size_t(titre)].TypeCalculFourchette, tcfLibelle);
    // The two bases' lists: single rubrics, 37 and 41 of them, 2333 in both.
    const QStringList brute = QString::fromLatin1(types[9].Rubriques).split(u';');
    // Entries are separated by ";" and written as "low-high", a single rubric having equal ends,
    // as in "2100-2100".
    const QStringList plafond = QString::fromLatin1(types[10].Rubriques).split(u';');
    EXPECT_EQ(brute.size(), 37);
    EXPECT_EQ(plafond.size(), 41);
    EXPECT_TRUE(brute.contains(u"2333-2333"_s) && plafond.contains(u"2333-2333"_s));
    EXPECT_FALSE(brute.contains(u"2103-2103"_s));
    EXPECT_EQ(brute.first(), u"2100-2100"_s);
    EXPECT_EQ(plafond.last(), u"2345-2345"_s);
    EXPECT_EQ(types[12].AnneeDebutValidite, 2019);
    // An amount column is turned into its number, and a name beyond the known columns raises
    // instead of returning a position.
    EXPECT_EQ(TCalculFiscIndiv::NumeroColonne(u"LB_R_MT_7"_s), 19);
    EXPECT_THROW(TCalculFiscIndiv::NumeroColonne(u"LB_R_MT_11"_s), EQELException);
}

// Covers two ways of reaching an amount. Lines made of single rubrics take one first value per
// contract and rubric, so 2600 at 0 then 900 adds nothing and 2601 gives the 1200. Lines made of a
// range add up what falls inside it: in month 3, 105 and 119 give 30 + 20 = 50, while 120 is
// outside and its 7 is left out.
TEST(CalculFiscIndiv, MonthAmounts)
{
    const int brute = Code("   S.S. Brute");
    const int divers = Code("Divers +");
    const int base = Code("   Sal. de base");
    const int assedic = Code("   Assedic");
    // Ligne is an index in the line table, Mois the month asked for, which may differ from the
    // months of the lines.
    const struct Cas
    {
        const char* Nom;
        int Ligne;
        std::vector<TLigneEssai> Lignes;
        int Mois;
        double Attendu;
    } cas[] = {
        {"each single rubric adds its first non-zero value",
         brute,
         {{1, 3, 2180, 0, 0}, {1, 3, 2181, 1500, 0}},
         3,
         1500},
        {"a zero first line of a rubric moves on to the next rubric",
         assedic,
         {{1, 3, 2600, 0, 0}, {1, 3, 2600, 900, 0}, {1, 3, 2601, 1200, 0}},
         3,
         1200},
        {"first values add up over the contracts", assedic, {{1, 3, 2601, 1200, 0}, {2, 3, 2602, 800, 0}}, 3, 2000},
        {"first values of another month do not count", assedic, {{1, 2, 2601, 1200, 0}, {1, 3, 2602, 700, 0}}, 3, 700},
        {"Divers + takes 6551 to 6555 off", divers, {{1, 3, 6000, 0, 100}, {1, 3, 6552, 0, 40}}, 3, 60},
        {"a range whose lowest rubric is in another month",
         base,
         {{1, 2, 100, 0, 50}, {1, 3, 105, 0, 30}, {1, 3, 119, 0, 20}, {1, 3, 120, 0, 7}},
         3,
         50},
        {"the same range in that other month",
         base,
         {{1, 2, 100, 0, 50}, {1, 3, 105, 0, 30}, {1, 3, 119, 0, 20}},
         2,
         50},
        {"a month without lines", base, {{1, 2, 100, 0, 50}}, 4, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new block for each case, so no amount carries over to the next.
        const TLignesBlocFiscal bloc = Bloc(c.Lignes);
        EXPECT_EQ(TCalculFiscIndiv::MontantMois(TCalculFiscIndiv::TypesCalcul()[size_t(c.Ligne)], bloc, c.Mois),
                  Currency::FromDouble(c.Attendu));
    }
}

TEST(CalculFiscIndiv, TheCountIsTheMonthsPayslipsAndHeadingsHaveNoAmount)
{
    TLignesBlocFiscal bloc = Bloc({{1, 3, 2000, 151.67, 2000}});
    // Month 3 is given two payslips although the block holds one line, which shows that the count
    // comes from this call and not from the lines. Month 4 was given none and yields zero.
    bloc.SetNombreBulletins(3, 2);
    const auto& types = TCalculFiscIndiv::TypesCalcul();
    EXPECT_EQ(TCalculFiscIndiv::MontantMois(types[0], bloc, 3), Currency::FromInt(2));
    EXPECT_EQ(TCalculFiscIndiv::MontantMois(types[0], bloc, 4), Currency{});
    // A heading yields zero even in a month that has lines.
    EXPECT_EQ(TCalculFiscIndiv::MontantMois(types[1], bloc, 3), Currency{});
    // The same payslip line feeds both checks: its base gives the 151.67 and its employee amount
    // the 2000.
    EXPECT_EQ(TCalculFiscIndiv::MontantMois(types[2], bloc, 3), Currency::FromDouble(151.67));
    EXPECT_EQ(TCalculFiscIndiv::MontantMois(types[7], bloc, 3), Currency::FromInt(2000));
}

// The text depends on the label and on whether the cell is a total. Hours of 0.5 print nothing,
// the payslip count has no decimals, and a space separates the thousands in the BRUT and NET A
// PAYER totals but not in the hours total.
TEST(CalculFiscIndiv, PrintedAmountsOfTheIndividualSheet)
{
    const struct Cas
    {
        const char* Libelle;
        bool Total;
        double Valeur;
        const char* Texte;
    } cas[] = {
        {"   Heures", false, 0.004, ""},           {"   Heures", false, 0.5, ""},
        {"   Heures", false, 1.5, "1,50"},         {"   Heures", true, 1820.04, "1820,04"},
        {"NET A PAYER", false, 1234.5, "1234,50"}, {"NET A PAYER", true, 12345.5, "12 345,50"},
        {"BRUT ", true, 1234.5, "1 234,50"},       {"Nbrs. Bulletins", false, 1, "1"},
        {"Nbrs. Bulletins", true, 12, "12"},       {"NET IMP.", true, -1234.5, "-1234,50"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Libelle) + " " + std::to_string(c.Valeur));
        EXPECT_EQ(TFormFicheIndividuelle::TexteMontant(QString::fromUtf8(c.Libelle), c.Total, c.Valeur),
                  QString::fromUtf8(c.Texte));
    }
    // The label must match exactly: "BRUT" without the trailing space it has in the line table is
    // not found and gives -1.
    EXPECT_EQ(TFormFicheIndividuelle::PositionLibelle(u"NET A PAYER"_s), 4);
    EXPECT_EQ(TFormFicheIndividuelle::PositionLibelle(u"BRUT"_s), -1);
    EXPECT_EQ(TFormFicheIndividuelle::PositionLibelle(u"   TOTAL"_s), -1);
}

// Zero prints as an empty cell, for the count as well as for amounts. Hours are grouped here, "1
// 234,50", unlike on the individual sheet.
TEST(CalculFiscIndiv, PrintedAmountsOfTheFiscalSheet)
{
    EXPECT_EQ(TFormFicheFiscale::TexteMontant(u"   Heures"_s, 0), QString());
    EXPECT_EQ(TFormFicheFiscale::TexteMontant(u"   Heures"_s, 1234.5), u"1 234,50"_s);
    EXPECT_EQ(TFormFicheFiscale::TexteMontant(u"Nbrs. Bulletins"_s, 0), QString());
    EXPECT_EQ(TFormFicheFiscale::TexteMontant(u"Nbrs. Bulletins"_s, 14), u"14"_s);
}

// Each sort ends with the same fields, so rows that tie on the chosen criterion still come out in
// a fixed order. Sorting by establishment adds no field, as that one already leads; descending
// order only marks it with ":D". With ctService the list carries no mark, even in descending
// order.
TEST(CalculFiscIndiv, SortsOfTheIndividualSheet)
{
    using P = TParamsEditionGen;
    EXPECT_EQ(TCalculFiscIndiv::ChampsTri(P::ctAucun, P::otCroissant), u"ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE"_s);
    EXPECT_EQ(TCalculFiscIndiv::ChampsTri(P::ctEtab, P::otCroissant), u"ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE"_s);
    EXPECT_EQ(TCalculFiscIndiv::ChampsTri(P::ctEtab, P::otDecroissant),
              u"ETAB_MATRICULE:D;SAL_MATRICULE;CTT_ID;CODE"_s);
    EXPECT_EQ(TCalculFiscIndiv::ChampsTri(P::ctCategorie, P::otCroissant),
              u"CTT_CATEG;ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE"_s);
    EXPECT_EQ(TCalculFiscIndiv::ChampsTri(P::ctService, P::otDecroissant),
              u"CTT_SERVICE;ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE"_s);
}

} // namespace
