/*
 * Answers the report engine's requests about work contracts. A model lookup goes straight to
 * TParamDocument, while a preview request becomes a window with one group, holding one document,
 * per contract. Each document runs its queries while it is being added, so the request's databases
 * are read before the window is shown.
 */
#include "payroll/payslips/contrats/DocumentsContratPaie.h"

#include "payroll/payslips/contrats/FormPrevisuContrat.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/ServicesGedEdition.h"

QString TDocumentsContratPaie::RecupererDocumentContrat(TQELDataBase& BaseDossier, const QString& CodeDossier,
                                                        QString& ModeleContrat, int IdContrat,
                                                        bool IgnorerNiveauContrat)
{
    return TParamDocument::RecupererDocumentContrat(BaseDossier, CodeDossier, ModeleContrat, IdContrat,
                                                    IgnorerNiveauContrat);
}

std::unique_ptr<TFormPrevisuContrat> TDocumentsContratPaie::Creer(const TDemandeEditionsContrat& Demande)
{
    auto fenetre = std::make_unique<TFormPrevisuContrat>(
        nullptr, [] { return std::make_unique<TGestionDocGedEdition>(); }, Demande.CodeCabinet, Demande.ModeleContrat,
        Demande.RepTemp, Demande.CodeDossier);
    // The password is not among them: filing asks the services when needed.
    const IServicesGedEdition& services = TServicesGedEdition::Services();
    for (const TContratAEditer& c : Demande.Contrats) {
        TGroupeEditionContrat& groupe = fenetre->Ajouter(c.Libelle);
        // The final true makes the document own these parameters. Several neighbouring arguments
        // share a type, so a swap would compile unnoticed: keep the constructor's order.
        groupe.Ajouter(new TParamEditionContrat(
                           c.ContratId, [] { return std::make_unique<TClassementGEDEdition>(); }, services.BaseOrsa(),
                           services.AdresseOrsa(), services.CodeCollab(), c.FichierCMTOrigine, c.FichierCMT,
                           Demande.FichierVEQ, Demande.CodeDossier, Demande.BaseZovivivazud, Demande.BaseCPaie,
                           Demande.BaseDossier),
                       true);
    }
    return fenetre;
}

void TDocumentsContratPaie::PrevisualiserContrats(const TDemandeEditionsContrat& Demande)
{
    std::unique_ptr<TFormPrevisuContrat> fenetre = Creer(Demande);
    // A request without contracts shows nothing, and the unused window is destroyed on return.
    if (fenetre->NbGroupes() == 0)
        return;
    // Ownership is given up before the call, so the window is not destroyed when this function
    // returns.
    fenetre.release()->Previsualiser(true);
}
