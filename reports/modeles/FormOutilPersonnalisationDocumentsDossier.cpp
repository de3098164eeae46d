/*
 * Gives the shared settings window its client file variant: each model list starts with the firm's
 * model, and a fourth payslip kind takes the firm's value. The caller's client code is stored
 * before the base class shows the window.
 */
#include "reports/modeles/FormOutilPersonnalisationDocumentsDossier.h"

#include "ui/forms/CreerFiches.h"

TFormOutilPersonnalisationDocumentsDossier::TFormOutilPersonnalisationDocumentsDossier(QWidget* Parent)
    : TFormOutilPersonnalisationDocuments(
          Parent,
          {{QStringLiteral("Modèle du cabinet"), QStringLiteral("Modèle par défaut"),
            QStringLiteral("Modèle personnalisé")},
           {QStringLiteral("Modèle cabinet"), QStringLiteral("Modèle par défaut"), QStringLiteral("Modèle personnalisé")},
           {QStringLiteral("Clarifié"), QStringLiteral("Détaillé"), QStringLiteral("Les deux"),
            QStringLiteral("Récupérer la valeur du cabinet")},
           QStringLiteral("Contrat de travail"),
           QStringLiteral("Paramètrage des documents")},
          false)
{
    setObjectName(QStringLiteral("FormOutilPersonnalisationDocumentsDossier"));
}

TFormOutilPersonnalisationDocumentsDossier& TFormOutilPersonnalisationDocumentsDossier::Fiche()
{
    static TFormOutilPersonnalisationDocumentsDossier* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}

void TFormOutilPersonnalisationDocumentsDossier::AfficherFeuilleDossier(const QString& CodeDossier)
{
    // Has to come before Afficher, since the choices are read and written under this code. It only
    // stores the code and looks nothing up.
    Personnalisation().OuvrirDossier(CodeDossier);
    Afficher();
}
