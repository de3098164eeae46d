/*
 * Opens the report engine's two firm forms, the first made by the form factory into a static
 * pointer, the second fetched from its own class.
 */
#include "console/fenetres/FormesEditionCabinetRapports.h"

#include "reports/modeles/FormOutilPersonnalisationDocumentsCabinet.h"
#include "reports/output/FormParamPlanClassementFonction.h"
#include "ui/forms/CreerFiches.h"

void TFormesEditionCabinetRapports::AfficherPlanClassement()
{
    ObtenirCreateurFiches()->CreerFiche(FFormPlan);
    FFormPlan->AfficherFeuille();
}

void TFormesEditionCabinetRapports::AfficherPersonnalisationDocumentsCabinet()
{
    TFormOutilPersonnalisationDocumentsCabinet::Fiche().AfficherFeuilleCabinet();
}
