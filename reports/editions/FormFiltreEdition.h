#pragma once
// "Filtrer": the establishments, job categories and services of an edition
// run, ticked in three lists, and "Trier..." for the sort. The charges
// tables, the labour cost, the fiscal sheet and the salary journal are
// filtered by establishment only: their other two lists are disabled.
// "&Valider" takes the ticks back into the parameters; "&Annuler" leaves
// the selections as they were (a sort already confirmed stays).

#include "reports/editions/FormTrisFiltresBase.h"

class TQELCheckBoxList;

class TFormFiltreEdition : public TFormTrisFiltresBase
{
    Q_OBJECT
public:
    explicit TFormFiltreEdition(QWidget* Parent = nullptr);

    void Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions) override;
    void PreparerCp(TParamsEditionCp* ParamsCp) override;
    void Valider() override;
    // "Trier...": the sort dialog over the same parameters.
    void Trier();

    TQELCheckBoxList* CheckListBoxEtabs() const { return FEtabs; }
    TQELCheckBoxList* CheckListBoxCategories() const { return FCategories; }
    TQELCheckBoxList* CheckListBoxServices() const { return FServices; }
    QPushButton* ButtonTrier() const { return FTrier; }

private:
    TParamsEditionGen* FParams = nullptr;
    TParamsEditionCp* FParamsCp = nullptr;
    TMoteurEditions::TEditions FEditions;
    TQELCheckBoxList* FEtabs = nullptr;
    TQELCheckBoxList* FCategories = nullptr;
    TQELCheckBoxList* FServices = nullptr;
    QPushButton* FTrier = nullptr;
};
