#pragma once
// The visible rows of a payslip line table read once into plain values, in
// the table's order, so that the amount tokens and line functions of a
// formula scan a vector rather than the dataset. A line table holds one
// row per payslip line: CTT_ID, RUB_ID, BUL_DATE_DEB, BUL_DATE_FIN and the
// amounts LB_R_MT_1 to LB_R_MT_10; the rows of one contract follow each
// other.

#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <array>
#include <vector>

class TQELMemTable;
class TQelModuleInfosVariables;

class TLignesPaie
{
public:
    static constexpr int NbMontants = 10;

    // Reads the table's visible rows (its cursor ends on the last).
    explicit TLignesPaie(TQELMemTable& Table);

    // An amount token: "F" and a column number, "[", a rubric or a range
    // "A:B", an optional date part after a comma ("MM", "YYYYMM", "A@B"),
    // "]". The sum of the column over the contract's rows (every row with
    // -1) whose rubric is in the range and whose payslip lies in the dates.
    Currency SommeMontants(const QString& Expression, int ContratId, const TPeriode& Periode) const;
    // A line function: "@SOMME", "@PREMIERMTTANNUEL", "@PREMIERMTTMENSUEL"
    // or "@PREMIERMTTNONNUL", "[" column "]", "[" families "]".
    Currency FonctionLignes(const QString& Expression, int ContratId, TQelModuleInfosVariables* Module) const;

private:
    struct TLigne
    {
        int Contrat = 0;
        int Rubrique = 0;
        QString Debut;
        QString Fin;
        std::array<qint64, NbMontants> Montants{};
    };

    // The first row of the contract (the first row with -1), or the size.
    size_t Premiere(int ContratId) const;
    bool DansContrat(const TLigne& L, int ContratId) const { return ContratId == -1 || L.Contrat == ContratId; }
    // The column's index, checked against the table's columns.
    size_t Colonne(int Numero, const QString& Expression) const;

    std::vector<TLigne> FLignes;
    std::array<bool, NbMontants> FColonnes{};
    QString FNomTable;
};
