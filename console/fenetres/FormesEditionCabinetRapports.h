#pragma once
// The firm window's report-engine forms: the classification plans and title
// masks editor, created once through the form factory and shown modally.
// The firm's document models are not offered yet: that entry stays
// disabled.

#include "console/fenetres/FormesEditionCabinet.h"

class TFormParamPlanClassementFonction;

class TFormesEditionCabinetRapports : public IFormesEditionCabinet
{
public:
    bool PlanClassementDisponible() const override { return true; }
    bool PersonnalisationDocumentsDisponible() const override { return false; }
    void AfficherPlanClassement() override;
    void AfficherPersonnalisationDocumentsCabinet() override { }

private:
    // The factory keeps this variable's address until the end of the
    // process: it lives as long.
    static inline TFormParamPlanClassementFonction* FFormPlan = nullptr;
};
