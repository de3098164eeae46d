#pragma once
// "Trier": the sort criterion and order of an edition run. The charges
// tables sort only by establishment: their dialog offers "(Aucun)" and
// "Établissement", and a stored category or service criterion becomes
// "(Aucun)". "&Valider" writes the choice into the parameters at once.

#include "reports/editions/FormTrisFiltresBase.h"

class TGroupeRadio;

class TFormTriEdition : public TFormTrisFiltresBase
{
    Q_OBJECT
public:
    explicit TFormTriEdition(QWidget* Parent = nullptr);

    void Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions) override;
    void Valider() override;

    TGroupeRadio* RadioGroupCritere() const { return FCritere; }
    TGroupeRadio* RadioGroupOrdre() const { return FOrdre; }

private:
    void Selectionner();

    TParamsEditionGen* FParams = nullptr;
    TGroupeRadio* FCritere = nullptr;
    TGroupeRadio* FOrdre = nullptr;
};
