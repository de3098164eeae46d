#pragma once
// The two firm-level forms of the report engine that the firm window opens:
// the document-store classification plans and the firm's document models.
// The console registers them from main; until then the headless default
// answers that neither is available and the window disables their entries.
// Each form says on its own whether it is available.

class IFormesEditionCabinet
{
public:
    virtual ~IFormesEditionCabinet() = default;
    virtual bool PlanClassementDisponible() const = 0;
    virtual bool PersonnalisationDocumentsDisponible() const = 0;
    virtual void AfficherPlanClassement() = 0;
    virtual void AfficherPersonnalisationDocumentsCabinet() = 0;
};

class TFormesEditionCabinet
{
public:
    TFormesEditionCabinet() = delete;
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IFormesEditionCabinet* Formes);
    static IFormesEditionCabinet& Formes();
};
