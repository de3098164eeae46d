#pragma once
// The payslip lines of a client file's payroll base for a range of months,
// as an in-memory table: for one contract, one establishment (optionally
// with an extra condition) or one employee, line by line or summed by a
// grouping. These tables are the line tables the payroll groupings
// evaluator and the payroll reports read.
//
// The range selects the payslips that start on or after the first day of
// the first month and end on or before the last day of the last month. The
// result's key (contract, payslip dates, regularisation period, rubric) is
// unique: a payslip holds one line per rubric, and the groupings make their
// rows unique; the columns a grouping leaves out keep their defaults.

#include "data/datasets/QELMemTable.h"

#include <QString>

#include <memory>

class TQELDataBase;
class TQelModuleInfosVariables;

enum TRegroupementLigne
{
    rlAucun = 0,                // one row per payslip line
    rlContrat = 1,              // summed by contract and rubric
    rlEtablissement = 2,        // summed by establishment and rubric
    rlEtablissementPeriode = 3, // summed by establishment, payslip dates and rubric
    rlContratPeriode = 4,       // summed by contract, payslip dates and rubric
};

class TFichierBulletin
{
public:
    // Opens the common payroll base; both bases are borrowed.
    TFichierBulletin(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaieQel);
    ~TFichierBulletin();
    TFichierBulletin(const TFichierBulletin&) = delete;
    TFichierBulletin& operator=(const TFichierBulletin&) = delete;

    // Each returns a new table that the caller owns. With RubImprimer only
    // the lines of rubrics marked printable are kept. A grouping value
    // outside the enumeration raises "Le regroupement %d n'est pas géré".
    std::unique_ptr<TQELMemTable> CreerKbmContrat(int ContratId, int AnneeDebut, int MoisDebut, int AnneeFin,
                                                  int MoisFin, bool RubImprimer, TRegroupementLigne Regroupement);
    std::unique_ptr<TQELMemTable> CreerKbmEtablissement(int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin,
                                                        int MoisFin, bool RubImprimer, TRegroupementLigne Regroupement);
    // ClauseWhere is a condition of the program's own SQL (never user input).
    std::unique_ptr<TQELMemTable> CreerKbmEtablissementAvecClauseWhere(int EtabId, int AnneeDebut, int MoisDebut,
                                                                       int AnneeFin, int MoisFin, bool RubImprimer,
                                                                       const QString& ClauseWhere,
                                                                       TRegroupementLigne Regroupement);
    std::unique_ptr<TQELMemTable> CreerKbmSalarie(int SalId, int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin,
                                                  int MoisFin, bool RubImprimer, TRegroupementLigne Regroupement);

    // The statement a grouping sends for a condition.
    static QString Requete(TRegroupementLigne Regroupement, const QString& Condition);
    // An empty result table (columns, defaults and indexes).
    static std::unique_ptr<TQELMemTable> CreerTableResultat();

private:
    std::unique_ptr<TQELMemTable> Creer(const QString& Condition, bool RubImprimer, TRegroupementLigne Regroupement);
    TQelModuleInfosVariables& InfosVar();

    TQELDataBase* FBaseDossier;
    TQELDataBase* FBaseCPaieQel;
    std::unique_ptr<TQelModuleInfosVariables> FInfosVar;
};
