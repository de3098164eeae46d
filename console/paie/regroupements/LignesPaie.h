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
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TQELMemTable;
class TQelModuleInfosVariables;

class TLignesPaie
{
public:
    static constexpr int NbMontants = 10;

    // Reads the table's visible rows; the table's cursor stays where it was.
    explicit TLignesPaie(TQELMemTable& Table);

    // The rows of one contract whose payslip lies within [Debut, Fin]
    // ("yyyymmdd"), in the same order: what a month's evaluation sees. Kept
    // once made, so that the groupings of one month share them.
    std::shared_ptr<const TLignesPaie> Extrait(const QString& Debut, const QString& Fin, int ContratId) const;
    size_t Nombre() const { return FLignes.size(); }
    // The contracts present, as texts sorted as texts ("10" before "9").
    QStringList Contrats() const;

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

    TLignesPaie() = default;

    std::vector<TLigne> FLignes;
    std::array<bool, NbMontants> FColonnes{};
    QString FNomTable;
    mutable std::map<std::pair<QString, int>, std::shared_ptr<const TLignesPaie>> FExtraits;
};
