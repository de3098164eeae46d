#pragma once
// The firm window's report-engine forms: the classification plans and title
// masks editor and the firm's document model settings, each created once
// through the form factory and shown modally.

#include "console/fenetres/FormesEditionCabinet.h"

class TFormParamPlanClassementFonction;

class TFormesEditionCabinetRapports : public IFormesEditionCabinet
{
public:
    bool PlanClassementDisponible() const override { return true; }
    bool PersonnalisationDocumentsDisponible() const override { return true; }
    void AfficherPlanClassement() override;
    void AfficherPersonnalisationDocumentsCabinet() override;

private:
    // The factory keeps this variable's address until the end of the
    // process: it lives as long.
    static inline TFormParamPlanClassementFonction* FFormPlan = nullptr;
};
