#pragma once
// "Trier": the sort criterion and order of an edition run. The charges
// tables sort only by establishment: their dialog offers "(Aucun)" and
// "Établissement", and a stored category or service criterion becomes
// "(Aucun)". "&Valider" writes the choice into the parameters at once.

#include "reports/editions/MoteurEditions.h"
#include "ui/forms/QELFormAbstraite.h"

class QPushButton;
class TGroupeRadio;
class TParamsEditionGen;
class TParamsEditionCp;

class TFormTriEdition : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormTriEdition(QWidget* Parent = nullptr);

    // Preparer, then shown modally; true on OK.
    bool AfficherFeuille(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions);
    bool AfficherFeuilleCp(TParamsEditionCp* ParamsCp);
    // The same without showing (tests, and AfficherFeuille).
    void Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions);
    void PreparerCp(TParamsEditionCp* ParamsCp);
    void Valider();

    TGroupeRadio* RadioGroupCritere() const { return FCritere; }
    TGroupeRadio* RadioGroupOrdre() const { return FOrdre; }
    QPushButton* ButtonValider() const { return FValider; }

private:
    void Selectionner();

    TParamsEditionGen* FParams = nullptr;
    TGroupeRadio* FCritere = nullptr;
    TGroupeRadio* FOrdre = nullptr;
    QPushButton* FValider = nullptr;
    QPushButton* FAnnuler = nullptr;
};
