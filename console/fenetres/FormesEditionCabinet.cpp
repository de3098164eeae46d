/*
 * Keeps one pointer for the whole process to the registered report forms, and answers with a
 * do-nothing object while it is null, so that callers get a usable reference without a null test.
 */
#include "console/fenetres/FormesEditionCabinet.h"

namespace {

class TFormesIndisponibles : public IFormesEditionCabinet
{
public:
    bool PlanClassementDisponible() const override { return false; }
    bool PersonnalisationDocumentsDisponible() const override { return false; }
    void AfficherPlanClassement() override { }
    void AfficherPersonnalisationDocumentsCabinet() override { }
};

TFormesIndisponibles indisponibles;
IFormesEditionCabinet* enregistrees = nullptr;

} // namespace

void TFormesEditionCabinet::Enregistrer(IFormesEditionCabinet* Formes)
{
    enregistrees = Formes;
}

IFormesEditionCabinet& TFormesEditionCabinet::Formes()
{
    return enregistrees ? *enregistrees : indisponibles;
}
