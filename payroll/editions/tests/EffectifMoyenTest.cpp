// The average headcount counted from contract rows: presence in each month,
// working time, the cap of 1 per employee and month, the months that divide
// the year's sum, the list shared across establishments, the working-time
// ratio of variables 33 and 2.
#include "payroll/editions/effectif/CalculEffectifMoyen.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using G = TGenreSalarie;

// Dates are written yyyymmdd, and an empty exit date means the contract is still running. The
// establishment is always 1, so the cases differ only by contract, employee, dates and sex.
TContratEffectif Contrat(int Ctt, int Sal, const char* Entree, const char* Sortie, G Genre = G::Homme)
{
    TContratEffectif c;
    c.CttId = Ctt;
    c.SalId = Sal;
    c.EtabId = 1;
    c.DateEntree = QString::fromLatin1(Entree);
    c.DateSortie = QString::fromLatin1(Sortie);
    c.Genre = Genre;
    return c;
}

// Ratio per contract, 1 when not listed.
TCalculEffectifMoyen::TRatioTemps Ratios(std::map<int, double> ParContrat)
{
    // The map is captured by value because the returned function outlives the parameter. The
    // second argument is ignored: a contract keeps the same ratio throughout.
    return [ParContrat](const TContratEffectif& c, int) {
        const auto it = ParContrat.find(c.CttId);
        return it == ParContrat.end() ? 1.0 : it->second;
    };
}

// Month (1-12) -> value; the others 0.
using Mois = std::map<int, double>;

// All twelve months are checked, not just the listed ones, so a headcount that spills into a
// neighbouring month is caught.
void VerifierMois(const TTableauEffectifsMensuels& T, const Mois& Hommes, const Mois& Femmes)
{
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const auto h = Hommes.find(m);
        const auto f = Femmes.find(m);
        EXPECT_NEAR(T[size_t(m - 1)].NbH, h == Hommes.end() ? 0 : h->second, 1e-12);
        EXPECT_NEAR(T[size_t(m - 1)].NbF, f == Femmes.end() ? 0 : f->second, 1e-12);
    }
}

// Both ends are included: Plein(1, 6) fills January to June.
Mois Plein(int De, int A, double Valeur = 1)
{
    Mois m;
    for (int i = De; i <= A; ++i)
        m[i] = Valeur;
    return m;
}

TEST(EffectifMoyen, MonthlyHeadcountsAndYearlyAverage)
{
    // Maps each contract to the date of its last payslip. A contract missing from the map counts
    // for nothing, which is what the cases using contract 9, or a map without contract 1, rely on.
    const std::map<int, QString> decembre{{1, u"20241231"_s}, {2, u"20241231"_s}, {3, u"20241231"_s}};
    struct Cas
    {
        const char* Nom;
        std::vector<TContratEffectif> Contrats;
        std::map<int, QString> Derniers;
        std::map<int, double> Ratios;
        Mois Hommes;
        Mois Femmes;
        TNombreEffectif Moyenne;
    } cas[] = {
        {"du 15 mars au 10 avril, temps plein",
         {Contrat(1, 1, "20240315", "20240410")},
         decembre,
         {},
         {{3, 17.0 / 31}, {4, 10.0 / 30}},
         {},
         {(17.0 / 31 + 10.0 / 30) / 2, 0}},
        {"entrée et sortie dans le même mois",
         {Contrat(1, 1, "20240510", "20240520", G::Femme)},
         decembre,
         {},
         {},
         {{5, 11.0 / 31}},
         {0, 11.0 / 31}},
        {"dernier bulletin de l'année en juin",
         {Contrat(1, 1, "20200101", "")},
         {{1, u"20240630"_s}},
         {},
         Plein(1, 6),
         {},
         {1, 0}},
        {"aucun bulletin dans l'année", {Contrat(1, 1, "20200101", "")}, {{9, u"20241231"_s}}, {}, {}, {}, {0, 0}},
        {"deux contrats à 0,6 le même mois comptent 1",
         {Contrat(1, 1, "20240301", "20240331"), Contrat(2, 1, "20240301", "20240331")},
         decembre,
         {{1, 0.6}, {2, 0.6}},
         {{3, 1}},
         {},
         {1, 0}},
        {"une année sans effectif", {}, {}, {}, {}, {}, {0, 0}},
        {"entrée l'année d'avant, sortie l'année d'après",
         {Contrat(1, 1, "20230915", "20250228", G::Femme)},
         decembre,
         {{1, 0.5}},
         {},
         Plein(1, 12, 0.5),
         {0, 0.5}},
        {"le diviseur ne compte que les mois avec effectif",
         {Contrat(1, 1, "20240101", "20240331"), Contrat(2, 2, "20240201", "20240331", G::Femme)},
         decembre,
         {},
         Plein(1, 3),
         Plein(2, 3),
         {1, 2.0 / 3}},
        {"un salarié de sexe inconnu ne compte ni homme ni femme",
         {Contrat(1, 1, "20240101", "", G::Inconnu), Contrat(2, 2, "20240101", "20240131", G::Femme)},
         decembre,
         {},
         {},
         {{1, 1}},
         {0, 1}},
        {"un contrat sans bulletin n'ôte rien au contrat suivant du salarié",
         {Contrat(9, 1, "20240101", "20240131"), Contrat(1, 1, "20240201", "20240229")},
         decembre,
         {},
         {{2, 1}},
         {},
         {1, 0}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Starts at zero and comes back as the yearly average. For 15 March to 10 April, March
        // gives 17/31 and April 10/30, and the sum is divided by the 2 months that have a
        // headcount, not by 12.
        TNombreEffectif cumul;
        // The null list means nothing is shared with other establishments, yet the cap still holds
        // within the call: two contracts at 0.6 for one employee in March are cut from 1.2 to 1.
        const TTableauEffectifsMensuels t =
            TCalculEffectifMoyen::Compter(c.Contrats, c.Derniers, 2024, Ratios(c.Ratios), cumul, nullptr);
        VerifierMois(t, c.Hommes, c.Femmes);
        EXPECT_NEAR(cumul.NbH, c.Moyenne.NbH, 1e-12);
        EXPECT_NEAR(cumul.NbF, c.Moyenne.NbF, 1e-12);
    }
}

TEST(EffectifMoyen, CumulOnEntryIsAddedBeforeDividing)
{
    // 10 men and 6 women over January to April.
    const std::vector<TContratEffectif> contrats{
        Contrat(1, 1, "20240101", "20240430"),           Contrat(2, 2, "20240101", "20240430"),
        Contrat(3, 3, "20240101", "20240229"),           Contrat(4, 4, "20240101", "20240430", G::Femme),
        Contrat(5, 5, "20240101", "20240229", G::Femme),
    };
    std::map<int, QString> derniers;
    for (int i = 1; i <= 5; ++i)
        derniers[i] = u"20240430"_s;
    // The values on entry join the year's sum before the division. Men: contracts 1 and 2 give 4
    // months each and contract 3 gives 2, so (10 + 2) / 4 = 3. Women: 4 + 2 = 6, so (6 + 3) / 4 =
    // 2.25.
    TNombreEffectif cumul{2, 3};
    TCalculEffectifMoyen::Compter(contrats, derniers, 2024, Ratios({}), cumul, nullptr);
    EXPECT_DOUBLE_EQ(cumul.NbH, 3);
    EXPECT_DOUBLE_EQ(cumul.NbF, 2.25);
}

TEST(EffectifMoyen, SharedListCountsAnEmployeeAtMostOncePerMonth)
{
    const std::map<int, QString> derniers{{1, u"20241231"_s}, {2, u"20241231"_s}, {3, u"20241231"_s}};
    // Each call stands for one more establishment: a new contract for the same employee 7 in
    // January, with the list carried over from the calls before. Index 0 of the result is January.
    const auto janvier = [&](int Ctt, double Ratio, QStringList& Liste) {
        TNombreEffectif cumul;
        return TCalculEffectifMoyen::Compter({Contrat(Ctt, 7, "20240101", "20240131")}, derniers, 2024,
                                             Ratios({{Ctt, Ratio}}), cumul, &Liste)[0]
            .NbH;
    };
    // A contract that would take the employee above 1 is refused whole and not trimmed: 0.4516 +
    // 0.55 = 1.0016, so the second counts 0 and not 0.5484. In the last case 17/31 + 14/31 must be
    // taken as 1, with no rounding error tipping it over.
    struct Cas
    {
        const char* Nom;
        std::vector<double> Ratios;
        std::vector<double> Comptes;
    } cas[] = {
        {"0,5 puis 0,5 acceptés, 0,5 de plus refusé", {0.5, 0.5, 0.5}, {0.5, 0.5, 0}},
        {"0,4516 puis 0,55 refusé", {0.4516, 0.55}, {0.4516, 0}},
        {"17/31 puis 14/31 font 1", {17.0 / 31, 14.0 / 31}, {17.0 / 31, 14.0 / 31}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QStringList liste;
        for (size_t i = 0; i < c.Ratios.size(); ++i)
            EXPECT_DOUBLE_EQ(janvier(int(i) + 1, c.Ratios[i], liste), c.Comptes[i]) << i;
        // One entry for the employee and the month.
        ASSERT_EQ(liste.size(), 1);
        // The key is the employee, "#" and the month number. Later establishments must update this
        // entry, not add another, or the cap would see only part of the total.
        EXPECT_TRUE(liste[0].startsWith(u"7#1="_s)) << liste[0].toStdString();
    }
    // The list's value reads back to the value counted.
    QStringList liste;
    janvier(1, 0.4516, liste);
    ASSERT_EQ(liste.size(), 1);
    // mid(4) skips the four characters "7#1=". The text has to keep enough digits to read back as
    // the same double, since later establishments compute from it. The factor 31 / 31 repeats the
    // full month's presence.
    EXPECT_DOUBLE_EQ(liste[0].mid(4).toDouble(), 0.4516 * 31 / 31);
    // Another month of the same employee is a key of its own.
    TNombreEffectif cumul;
    TCalculEffectifMoyen::Compter({Contrat(1, 7, "20240201", "20240229")}, derniers, 2024, Ratios({}), cumul, &liste);
    ASSERT_EQ(liste.size(), 2);
    EXPECT_EQ(liste[1], u"7#2=1"_s);
}

// Monthly hours are divided by the reference. When they are zero, the weekly hours x 52 / 12,
// rounded to two decimals, take their place: 35 gives 151.67, and over 200 that is 0.75835. With
// neither, the contract counts as full time. A zero reference gives 0 instead of a division by
// zero, and 200 hours over 151.67 is capped at 1.
TEST(EffectifMoyen, WorkingTimeRatio)
{
    struct Cas
    {
        const char* Nom;
        double Heures;
        double Hebdo;
        double Reference;
        double Attendu;
    } cas[] = {
        {"heures du mois égales à la référence", 151.67, 0, 151.67, 1},
        {"mi-temps", 75.835, 0, 151.67, 0.5},
        {"35 heures par semaine pour 151,67", 0, 35, 151.67, 1},
        // 35 x 52 / 12 = 151.666... taken as 151.67.
        {"heures hebdomadaires arrondies à deux décimales", 0, 35, 200, 0.75835},
        {"variable 33 vide : temps plein", 0, 0, 151.67, 1},
        {"référence nulle", 100, 0, 0, 0},
        {"au plus 1", 200, 0, 151.67, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_DOUBLE_EQ(TCalculEffectifMoyen::RatioTemps(c.Heures, c.Hebdo, c.Reference), c.Attendu);
    }
}

// A date with dashes must raise an error and not be read as some other day, which would quietly
// change the headcount.
TEST(EffectifMoyen, MalformedDateRaisesConversionError)
{
    TNombreEffectif cumul;
    EXPECT_THROW(TCalculEffectifMoyen::Compter({Contrat(1, 1, "2024-01-01", "")}, {{1, u"20241231"_s}}, 2024,
                                               Ratios({}), cumul, nullptr),
                 EConvertError);
}

// A month counts once if it has any men or women, whatever the amount: February at 0.5 weighs as
// much as May at 1. The result never falls below 1, so that an empty year or a reversed range such
// as 6 to 3 can still be divided by. Months 3 to 6 contain only May.
TEST(EffectifMoyen, DivisorCountsMonthsWithHeadcountInTheRange)
{
    TTableauEffectifsMensuels t{};
    EXPECT_EQ(TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(t, 1, 12), 1);
    t[1].NbH = 0.5;
    t[4].NbF = 1;
    t[10].NbH = 1;
    EXPECT_EQ(TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(t, 1, 12), 3);
    EXPECT_EQ(TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(t, 3, 6), 1);
    EXPECT_EQ(TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(t, 6, 3), 1);
}

} // namespace
