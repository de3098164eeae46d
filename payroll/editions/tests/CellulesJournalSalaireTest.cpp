// The salary journal's cells on small line sets: which rubric feeds which
// cell, the CSG and CRDS recomputed on exact amounts (product and quotient
// rounded to four decimals, halves to even), the printed texts.
#include "payroll/editions/journal/CellulesJournalSalaire.h"

#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

namespace {

// Amounts are written with a point in the tables below and handed to StrToCurr with a comma, so
// "151.67" is read as "151,67". Going through text keeps a binary floating-point value out of the
// expected amounts.
Currency M(const char* Texte)
{
    return StrToCurr(QString::fromLatin1(Texte).replace(u'.', u','));
}

struct TLigneEssai
{
    int Rubrique;
    int Colonne;
    const char* Montant;
};

// Each value becomes a line of its own with a single amount filled in, even when the rubric
// repeats: {2000, 13} and {2000, 15} give two lines for rubric 2000. The cells therefore have to
// add up across lines and can't expect one line per rubric.
TLignesRubriques Lignes(std::initializer_list<TLigneEssai> Valeurs)
{
    std::vector<TLigneRubrique> lignes;
    for (const TLigneEssai& v : Valeurs) {
        TLigneRubrique l;
        l.Rubrique = v.Rubrique;
        // Column numbers start at PremiereColonne, so the subtraction gives the array index. A
        // smaller column would go negative and wrap to a huge size_t.
        l.Montants[size_t(v.Colonne - TLigneRubrique::PremiereColonne)] = M(v.Montant);
        lignes.push_back(l);
    }
    return TLignesRubriques(std::move(lignes));
}

// Most cases mix in a rubric or column that must stay out, so a range that is too wide fails as
// surely as one that is too narrow.
TEST(CellulesJournalSalaire, EachCellReadsItsRubricsAndColumn)
{
    struct Cas
    {
        const char* Nom;
        TLignesRubriques Lignes;
        int Ligne;
        int Colonne;
        const char* Attendu;
    };
    // Some sums to follow: "base salary" is 2500 + 10, with rubric 120 left out. "various minus"
    // is -40 - 30, since the positive 6552 is turned negative and 6905 is an advance. "CSG base"
    // is 100 + 1 + 30 + 2, without 5200. Rubric 2457 counts in the employee's gross SS cell (10 +
    // 1 + 2 = 13) but not in the employer's (10 + 3 + 4 = 17).
    const Cas cas[] = {
        {"hours: the gross rubrics' base", Lignes({{2000, 13, "151.67"}, {2000, 15, "3000"}}), 1, 1, "151.67"},
        {"base salary", Lignes({{100, 15, "2500"}, {119, 15, "10"}, {120, 15, "99"}}), 1, 2, "2510"},
        {"other gross items leave base salary and benefits out",
         Lignes({{100, 15, "2500"}, {500, 15, "80"}, {1500, 15, "300"}, {1999, 15, "-20"}}), 1, 4, "280"},
        {"time savings account, employee", Lignes({{3145, 15, "4"}, {4146, 15, "6"}, {3147, 15, "100"}}), 1, 7, "10"},
        {"time savings account, employer", Lignes({{3145, 18, "7"}, {4145, 18, "8"}}), 1, 8, "15"},
        {"various plus: positive items outside advances and 6551-6555",
         Lignes({{6000, 15, "50"}, {6552, 15, "30"}, {6900, 15, "200"}, {7000, 15, "-40"}, {8999, 15, "5"}}), 1, 10,
         "55"},
        {"various minus", Lignes({{7000, 15, "-40"}, {6905, 15, "-7"}, {6552, 15, "30"}}), 1, 11, "-70"},
        {"advance", Lignes({{6900, 15, "200"}, {6909, 15, "-50"}}), 1, 12, "150"},
        {"net to pay is the net column", Lignes({{9950, 19, "2345.67"}, {9950, 15, "1"}}), 1, 13, "2345.67"},
        {"unemployment base: first range first", Lignes({{2610, 13, "500"}, {2605, 13, "0"}, {2607, 13, "3000"}}), 2, 3,
         "3000"},
        {"unemployment base: column 4 as a last resort", Lignes({{2950, 16, "1800"}, {2600, 13, "0"}}), 2, 3, "1800"},
        {"band T1 base from 3400 when 3100-3299 is empty", Lignes({{3400, 13, "777"}}), 2, 4, "777"},
        {"CSG base", Lignes({{5231, 13, "100"}, {5233, 13, "1"}, {5200, 13, "40"}, {5080, 13, "30"}, {5201, 13, "2"}}),
         2, 11, "133"},
        {"relief", Lignes({{2196, 18, "-10"}, {2490, 18, "-5"}, {2576, 18, "-1"}, {2575, 18, "-100"}}), 2, 13, "-16"},
        {"employee gross SS deductions", Lignes({{2100, 15, "10"}, {2199, 15, "1"}, {2457, 15, "2"}, {2198, 15, "50"}}),
         3, 1, "13"},
        {"employer gross SS contributions",
         Lignes({{2100, 18, "10"}, {2493, 18, "3"}, {2457, 18, "2"}, {2350, 18, "4"}}), 4, 1, "17"},
        {"employee capped deductions", Lignes({{2200, 15, "8"}, {2233, 15, "99"}, {2345, 15, "1"}}), 3, 2, "9"},
        {"employee T1 leaves the time savings account out", Lignes({{3100, 15, "5"}, {3146, 15, "50"}}), 3, 4, "5"},
        {"employer T1 keeps it", Lignes({{3100, 18, "5"}, {3146, 18, "50"}}), 4, 4, "55"},
        {"employer CSG is positive", Lignes({{5080, 18, "-12"}, {5200, 18, "-3"}}), 4, 11, "15"},
        {"employer CRDS is positive", Lignes({{5095, 18, "-2"}, {5225, 18, "-30"}}), 4, 12, "2"},
        {"total deductions", Lignes({{5000, 15, "-654.32"}}), 3, 13, "-654.32"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TCellulesJournal::Calculer(c.Lignes).Cellule(c.Ligne, c.Colonne), M(c.Attendu));
    }
}

TEST(CellulesJournalSalaire, CsgAndCrdsAreRecomputedOnExactAmounts)
{
    struct Cas
    {
        const char* Nom;
        TLignesRubriques Lignes;
        const char* Csg;
        const char* Crds;
    };
    // In the last case the base is 3000 + 100 = 3100 and the CSG rate 6.8 + 2.4 = 9.2, which gives
    // 285.2. The deducted amounts total -285.2 and are subtracted, hence 570.4. For the CRDS, 3100
    // x 0.5 / 100 = 15.5, less -15.5 and less -1, gives 32.
    const Cas cas[] = {
        // 2.5 x 101.3333 = 253.33325, halves to even: 253.3332; / 100 = 2.5333.
        {"the product rounded to four decimals", Lignes({{5231, 13, "2.5"}, {5080, 14, "101.3333"}}), "2.5333", "0"},
        // 0.5 x 2.4901 = 1.24505 -> 1.2450 (even); / 100 = 0.012450 -> 0.0124
        // (even). Rounding halves away from zero would give 0.0125.
        {"halves go to the even digit twice", Lignes({{5231, 13, "0.5"}, {5200, 14, "2.4901"}}), "0.0124", "0"},
        {"the deductions taken off",
         Lignes({{5231, 13, "3000"},
                 {5232, 13, "100"},
                 {5080, 14, "6.8"},
                 {5200, 14, "2.4"},
                 {5080, 15, "-210.8"},
                 {5200, 15, "-74.4"},
                 {5220, 14, "0.5"},
                 {5220, 15, "-15.5"},
                 {5095, 15, "-1"}}),
         "570.4", "32"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TCellulesJournal cellules = TCellulesJournal::Calculer(c.Lignes);
        EXPECT_EQ(cellules.Cellule(3, 11), M(c.Csg));
        EXPECT_EQ(cellules.Cellule(3, 12), M(c.Crds));
    }
}

// An empty line set must equal a default-constructed grid. Rows run from 1 to 4 and columns from 1
// to 13, so 0, 5 and 14 fall just outside and must raise an error.
TEST(CellulesJournalSalaire, NoLineGivesZeroEverywhere)
{
    const TCellulesJournal cellules = TCellulesJournal::Calculer(TLignesRubriques());
    EXPECT_EQ(cellules, TCellulesJournal());
    EXPECT_THROW(cellules.Cellule(0, 1), EQELException);
    EXPECT_THROW(cellules.Cellule(5, 1), EQELException);
    EXPECT_THROW(cellules.Cellule(1, 14), EQELException);
}

// Printing rounds differently from the calculation: 2.345 prints as 2,35, where halves to even
// would give 2,34. ZeroVisible matters only for an exact zero, which is otherwise left blank;
// 0.0049 isn't zero and prints as 0,00 even with the flag off.
TEST(CellulesJournalSalaire, TextsHaveTwoDecimalsHalvesAwayFromZero)
{
    struct Cas
    {
        const char* Montant;
        bool ZeroVisible;
        const char* Attendu;
    } cas[] = {
        {"1234.5678", false, "1 234,57"},
        {"1.005", false, "1,01"},
        {"-1.005", false, "-1,01"},
        {"2.345", false, "2,35"},
        {"0.0049", false, "0,00"},
        {"0", false, ""},
        {"0", true, "0,00"},
        {"-1234567.1", true, "-1 234 567,10"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Montant);
        EXPECT_EQ(TCellulesJournal::Texte(M(c.Montant), c.ZeroVisible), QString::fromUtf8(c.Attendu));
    }
}

} // namespace
