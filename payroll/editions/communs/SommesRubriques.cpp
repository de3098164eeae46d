/*
 * Keeps payslip lines in list order beside an index of positions sorted by rubric, and computes
 * sums or first non-zero values of one amount column over inclusive rubric ranges. Rows go from a
 * dataset through LireLignes into vectors, and each vector is indexed once it is complete. The
 * calculations then ask Plage for a slice of the index and read amounts through Montant. Sums can
 * walk the slice in any order, but first values must compare positions, because the slice follows
 * rubrics and not the list.
 */
#include "payroll/editions/communs/SommesRubriques.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "foundation/runtime/QELException.h"

#include <algorithm>
#include <numeric>

// Shifts the table's column number to an array index: column 15 gives 15 - 13 = 2, the third
// amount. Columns 12 and 23 give -1 and 10, both refused before the array is read.
Currency TLigneRubrique::Montant(int Colonne) const
{
    const int i = Colonne - PremiereColonne;
    if (i < 0 || i >= NbMontants)
        throw EQELException(QStringLiteral("TLigneRubrique.Montant()"),
                            QStringLiteral("La colonne %1 n'est pas un montant de ligne de bulletin").arg(Colonne));
    return Montants[size_t(i)];
}

// Sorts positions rather than lines, so FLignes keeps the list order that first values depend on.
// Rubrics 2200, 2100, 2200 give the index 1, 0, 2; the stable sort leaves the two lines of 2200 in
// list order. Positions also stay right when the object is copied.
TLignesRubriques::TLignesRubriques(std::vector<TLigneRubrique> Lignes) : FLignes(std::move(Lignes))
{
    FIndex.resize(FLignes.size());
    std::iota(FIndex.begin(), FIndex.end(), std::uint32_t(0));
    std::stable_sort(FIndex.begin(), FIndex.end(),
                     [this](std::uint32_t A, std::uint32_t B) { return FLignes[A].Rubrique < FLignes[B].Rubrique; });
}

namespace {

// Reads the rows of a payslip-line table, handing each line to Ajouter
// with its contract (0 without a CTT_ID column).
template <class A>
void LireLignes(TDataSet& Table, A Ajouter)
{
    TField* contrat = Table.FindField(QStringLiteral("CTT_ID"));
    TField* rubrique = Table.FieldByName(QStringLiteral("RUB_ID"));
    std::array<TField*, TLigneRubrique::NbMontants> montants{};
    for (int i = 0; i < TLigneRubrique::NbMontants; ++i)
        montants[size_t(i)] = Table.FieldByName(QStringLiteral("LB_R_MT_%1").arg(i + 1));
    for (Table.First(); !Table.Eof(); Table.Next()) {
        TLigneRubrique l;
        l.Rubrique = rubrique->AsInteger();
        // A null amount becomes zero, so it adds nothing to a sum and is passed over as a first
        // value.
        for (size_t i = 0; i < montants.size(); ++i)
            l.Montants[i] = montants[i]->IsNull() ? Currency{} : Currency::FromDouble(montants[i]->AsFloat());
        Ajouter(contrat ? contrat->AsInteger() : 0, l);
    }
}

} // namespace

TLignesRubriques TLignesRubriques::DepuisTable(TDataSet& Table)
{
    std::vector<TLigneRubrique> lignes;
    LireLignes(Table, [&lignes](int, const TLigneRubrique& L) { lignes.push_back(L); });
    return TLignesRubriques(std::move(lignes));
}

// Groups the raw lines first and indexes them afterwards, since an index covers just the lines
// handed to the constructor. A contract whose lines are all refused by Garder gets no entry, and a
// table without CTT_ID puts its lines under key 0.
std::map<int, TLignesRubriques> TLignesRubriques::ParContrat(TDataSet& Table,
                                                             const std::function<bool(int Rubrique)>& Garder)
{
    std::map<int, std::vector<TLigneRubrique>> parContrat;
    LireLignes(Table, [&](int Contrat, const TLigneRubrique& L) {
        if (!Garder || Garder(L.Rubrique))
            parContrat[Contrat].push_back(L);
    });
    std::map<int, TLignesRubriques> resultat;
    for (auto& [contrat, lignes] : parContrat)
        resultat.emplace(contrat, TLignesRubriques(std::move(lignes)));
    return resultat;
}

// The second search starts at the result of the first, so reversed bounds such as 2200 to 2100
// give an empty range. The pointers lead into FIndex: they hold only while this object lives and
// is not assigned to.
std::pair<const std::uint32_t*, const std::uint32_t*> TLignesRubriques::Plage(int Debut, int Fin) const
{
    const std::uint32_t* debut = FIndex.data();
    const std::uint32_t* fin = debut + FIndex.size();
    const auto premier =
        std::lower_bound(debut, fin, Debut, [this](std::uint32_t i, int r) { return FLignes[i].Rubrique < r; });
    const auto dernier =
        std::upper_bound(premier, fin, Fin, [this](int r, std::uint32_t i) { return r < FLignes[i].Rubrique; });
    return {premier, dernier};
}

namespace SommesRubriques {

namespace {

// Expands the ranges in the order given: {2102, 2104} gives 2102, 2103, 2104. Overlapping ranges
// would repeat a rubric, and SommePremieresValeurs would then count it twice.
std::vector<int> Liste(std::initializer_list<TFourchetteRubriques> Fourchettes)
{
    std::vector<int> rubriques;
    for (const TFourchetteRubriques& f : Fourchettes)
        for (int r = f.Debut; r <= f.Fin; ++r)
            rubriques.push_back(r);
    return rubriques;
}

// The sum of the column over the range's lines whose value passes Garder.
template <class G>
Currency Somme(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin, G Garder)
{
    Currency total;
    const auto [premier, dernier] = Lignes.Plage(Debut, Fin);
    for (auto i = premier; i != dernier; ++i) {
        // *i is a position in the list, not a rubric. The column is checked here, so a wrong one
        // raises only when the range holds a line.
        const Currency v = Lignes.Lignes()[*i].Montant(Colonne);
        if (Garder(v))
            total = total + v;
    }
    return total;
}

template <class R>
Currency PremiereValeurParmi(const TLignesRubriques& Lignes, int Colonne, const R& Rubriques)
{
    for (int r : Rubriques)
        if (const Currency v = PremiereValeurFourchette(Lignes, Colonne, r, r); v != Currency{})
            return v;
    return {};
}

// Takes one value per rubric, unlike SommeRubriques, which adds every line: two lines of rubric
// 2100 with 50 and 30 count for 50, not 80.
template <class R>
Currency SommePremieresValeurs(const TLignesRubriques& Lignes, int Colonne, const R& Rubriques)
{
    Currency total;
    for (int r : Rubriques)
        total = total + PremiereValeurFourchette(Lignes, Colonne, r, r);
    return total;
}

} // namespace

// The list is built on the first call and kept, so the returned reference stays valid. Rubrics
// 2178 and 2190 fall between the ranges and are left out.
const std::vector<int>& RubriquesBaseBruteSS()
{
    static const std::vector<int> rubriques = Liste({{2100, 2100},
                                                     {2102, 2104},
                                                     {2106, 2109},
                                                     {2179, 2189},
                                                     {2191, 2199},
                                                     {2176, 2177},
                                                     {2243, 2243},
                                                     {2331, 2331},
                                                     {2333, 2333},
                                                     {2335, 2335},
                                                     {2337, 2337},
                                                     {2340, 2340},
                                                     {2342, 2342},
                                                     {2344, 2344}});
    return rubriques;
}

const std::vector<int>& RubriquesBasePlafondSS()
{
    static const std::vector<int> rubriques = Liste({{2200, 2209},
                                                     {2213, 2213},
                                                     {2244, 2244},
                                                     {2279, 2289},
                                                     {2291, 2299},
                                                     {2276, 2276},
                                                     {2332, 2334},
                                                     {2336, 2336},
                                                     {2338, 2338},
                                                     {2341, 2341},
                                                     {2343, 2343},
                                                     {2345, 2345}});
    return rubriques;
}

Currency SommeFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin)
{
    return Somme(Lignes, Colonne, Debut, Fin, [](Currency) { return true; });
}

Currency SommeNegatifsFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin)
{
    return Somme(Lignes, Colonne, Debut, Fin, [](Currency v) { return v < Currency{}; });
}

Currency SommePositifsFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin)
{
    return Somme(Lignes, Colonne, Debut, Fin, [](Currency v) { return v > Currency{}; });
}

Currency SommeRubrique(const TLignesRubriques& Lignes, int Colonne, int Rubrique)
{
    return SommeFourchette(Lignes, Colonne, Rubrique, Rubrique);
}

Currency SommeRubriques(const TLignesRubriques& Lignes, int Colonne, std::initializer_list<int> Rubriques)
{
    Currency total;
    for (int r : Rubriques)
        total = total + SommeRubrique(Lignes, Colonne, r);
    return total;
}

Currency SommeBaseBruteSS(const TLignesRubriques& Lignes, int Colonne)
{
    return SommePremieresValeurs(Lignes, Colonne, RubriquesBaseBruteSS());
}

Currency SommeBasePlafondSS(const TLignesRubriques& Lignes, int Colonne)
{
    return SommePremieresValeurs(Lignes, Colonne, RubriquesBasePlafondSS());
}

Currency PremiereValeurFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin)
{
    // The range's lines come by rubric: the first in list order is the
    // non-zero line of smallest position.
    const auto [premier, dernier] = Lignes.Plage(Debut, Fin);
    // Starts above any real position, so the first non-zero line is accepted. Take 2201 = 0, 2203
    // = 7, 2200 = 5 in list order: the index visits positions 2, 0, 1. It keeps 5 at position 2,
    // passes over the zero at 0, then replaces 5 with 7 at position 1, which is the result.
    std::uint32_t position = UINT32_MAX;
    Currency valeur;
    for (auto i = premier; i != dernier; ++i) {
        if (*i >= position)
            continue;
        if (const Currency v = Lignes.Lignes()[*i].Montant(Colonne); v != Currency{}) {
            position = *i;
            valeur = v;
        }
    }
    return valeur;
}

Currency PremiereValeurRubriques(const TLignesRubriques& Lignes, int Colonne, std::initializer_list<int> Rubriques)
{
    return PremiereValeurParmi(Lignes, Colonne, Rubriques);
}

// The order of the ranges comes before the order of the list: with 2200 to 2209 given ahead of
// 2100, a value on 2205 is returned even if a line of 2100 stands earlier.
Currency PremiereValeurFourchettes(const TLignesRubriques& Lignes, int Colonne,
                                   std::initializer_list<TFourchetteRubriques> Fourchettes)
{
    for (const TFourchetteRubriques& f : Fourchettes)
        if (const Currency v = PremiereValeurFourchette(Lignes, Colonne, f.Debut, f.Fin); v != Currency{})
            return v;
    return {};
}

} // namespace SommesRubriques
