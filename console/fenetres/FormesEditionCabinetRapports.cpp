#include "console/fenetres/FormesEditionCabinetRapports.h"

#include "reports/output/FormParamPlanClassementFonction.h"
#include "ui/forms/CreerFiches.h"

void TFormesEditionCabinetRapports::AfficherPlanClassement()
{
    ObtenirCreateurFiches()->CreerFiche(FFormPlan);
    FFormPlan->AfficherFeuille();
}
