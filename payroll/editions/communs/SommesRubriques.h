#pragma once
// The sums and first values of a column of payslip lines over rubric
// ranges, which the payroll reports compute their figures from (the salary
// journal's cells, the labour cost).
//
// A range's sum adds every line whose rubric lies in the range, wherever
// the line stands in the list: the lines of an employee's second contract,
// or of a rubric listed out of order, count as well. A range's first value
// is the first non-zero value, in list order, among the lines of the range.
// The lines are indexed by rubric once, so that a range costs a lookup and
// the lines it holds, never a scan of the list per rubric number.
//
// Columns keep the numbers of the payslip-line table: LB_R_MT_1 to
// LB_R_MT_10 are 13 to 22 (13 base, 14 rate, 15 employee amount, 18
// employer amount, 19 net). All amounts are exact (Currency).

#include "foundation/runtime/SysUtils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class TDataSet;

// Column numbers of the payslip-line table.
enum TColonneLigne : int
{
    clBase = 13,     // LB_R_MT_1
    clTaux = 14,     // LB_R_MT_2
    clSalarial = 15, // LB_R_MT_3
    clMontant4 = 16, // LB_R_MT_4
    clPatronal = 18, // LB_R_MT_6
    clNet = 19,      // LB_R_MT_7
};

struct TLigneRubrique
{
    static constexpr int NbMontants = 10;
    static constexpr int PremiereColonne = 13;

    int Rubrique = 0;
    // LB_R_MT_1 to LB_R_MT_10.
    std::array<Currency, NbMontants> Montants{};

    // The amount of a column (13 to 22); EQELException outside.
    Currency Montant(int Colonne) const;
};

// An inclusive rubric range.
struct TFourchetteRubriques
{
    int Debut = 0;
    int Fin = 0;
};
constexpr TFourchetteRubriques Fourchette(int Debut, int Fin)
{
    return {Debut, Fin};
}

// The lines of one contract (or one employee) with their rubric index.
class TLignesRubriques
{
public:
    TLignesRubriques() = default;
    explicit TLignesRubriques(std::vector<TLigneRubrique> Lignes);

    // Every row of a payslip-line table (RUB_ID, LB_R_MT_1 to LB_R_MT_10),
    // from the first; the table's cursor ends past the last row.
    static TLignesRubriques DepuisTable(TDataSet& Table);
    // The same, one list per contract (CTT_ID); with Garder, only the lines
    // of the rubrics it keeps.
    static std::map<int, TLignesRubriques> ParContrat(TDataSet& Table,
                                                      const std::function<bool(int Rubrique)>& Garder = {});

    const std::vector<TLigneRubrique>& Lignes() const { return FLignes; }
    bool Vide() const { return FLignes.empty(); }

    // The positions in the list of the lines of rubrics Debut to Fin,
    // ordered by rubric then position: [first, last).
    std::pair<const std::uint32_t*, const std::uint32_t*> Plage(int Debut, int Fin) const;

private:
    std::vector<TLigneRubrique> FLignes;
    // Positions sorted by (rubric, position).
    std::vector<std::uint32_t> FIndex;
};

namespace SommesRubriques {

// The rubrics whose first values make the gross social security base and
// the capped base, in this order.
const std::vector<int>& RubriquesBaseBruteSS();
const std::vector<int>& RubriquesBasePlafondSS();

Currency SommeFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin);
Currency SommeNegatifsFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin);
Currency SommePositifsFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin);
Currency SommeRubrique(const TLignesRubriques& Lignes, int Colonne, int Rubrique);
Currency SommeRubriques(const TLignesRubriques& Lignes, int Colonne, std::initializer_list<int> Rubriques);
Currency SommeBaseBruteSS(const TLignesRubriques& Lignes, int Colonne);
Currency SommeBasePlafondSS(const TLignesRubriques& Lignes, int Colonne);
// The first non-zero value of the range's lines in list order; 0 when none.
Currency PremiereValeurFourchette(const TLignesRubriques& Lignes, int Colonne, int Debut, int Fin);
// The first non-zero PremiereValeurFourchette of each rubric, or of each
// range, taken in the order given; 0 when none.
Currency PremiereValeurRubriques(const TLignesRubriques& Lignes, int Colonne, std::initializer_list<int> Rubriques);
Currency PremiereValeurFourchettes(const TLignesRubriques& Lignes, int Colonne,
                                   std::initializer_list<TFourchetteRubriques> Fourchettes);

} // namespace SommesRubriques
