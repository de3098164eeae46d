#pragma once
// The 52 cells of a contract's block in the salary journal: four lines
// (pay elements, contribution bases, employee deductions, employer
// contributions) of thirteen cells, each computed from the contract's
// payslip lines of the period, summed per rubric. A cell is exact
// (Currency); the two CSG and CRDS deductions recompute the deduction from
// the base and the rate, the product and the quotient rounded to four
// decimals (halves to even) before the subtraction.

#include "payroll/editions/communs/SommesRubriques.h"

#include <QString>

#include <array>

class TCellulesJournal
{
public:
    static constexpr int NbLignes = 4;
    static constexpr int NbColonnes = 13;

    // Line 1 to 4, column 1 to 13; EQELException outside.
    Currency Cellule(int Ligne, int Colonne) const;
    void SetCellule(int Ligne, int Colonne, Currency Montant);
    void Ajouter(const TCellulesJournal& Autres);
    bool operator==(const TCellulesJournal&) const = default;

    // The cells of a contract's lines.
    static TCellulesJournal Calculer(const TLignesRubriques& Lignes);

    // The printed text of an amount: two decimals, rounded halves away
    // from zero, decimal comma and blank thousands ("1 234,57"); a zero
    // amount gives "" unless ZeroVisible ("0,00").
    static QString Texte(Currency Montant, bool ZeroVisible);

private:
    static void Verifier(int Ligne, int Colonne);
    std::array<std::array<Currency, NbColonnes>, NbLignes> FCellules{};
};
