#pragma once
// The lists the payroll data extraction's windows pick from, as open
// queries for their record pickers: the payslip lines by label, the
// groupings, the establishments and the employees of a client file. The
// windows only choose which columns they show and under which titles.

#include <memory>

class TQELDataBase;
class TQELQuery;

class TListesExtractionPaie
{
public:
    TListesExtractionPaie() = delete;

    // LIBELLE (the line's own label, else the rubric's long label in the
    // common payroll base) and RUB_ID, each pair once.
    static std::unique_ptr<TQELQuery> LignesBulletin(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie);
    // REG_CODE and REG_LIB of the common payroll base.
    static std::unique_ptr<TQELQuery> Regroupements(TQELDataBase* BaseCPaie);
    // ETAB_ID, ETAB_MATRICULE and ETAB_LIBELLE, by code.
    static std::unique_ptr<TQELQuery> Etablissements(TQELDataBase* BaseDossier);
    // SAL_ID, SAL_MATRICULE, SAL_PRENOM and SAL_NOM (the usage name, else
    // the birth name), by code.
    static std::unique_ptr<TQELQuery> Salaries(TQELDataBase* BaseDossier);
};
