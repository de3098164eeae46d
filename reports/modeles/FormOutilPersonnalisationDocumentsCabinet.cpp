/*
 * Gives the shared settings window its firm variant: two choices a model, the default or the
 * custom one, and three payslip kinds, with no entry that defers to the firm. Showing it puts
 * TPersonnalisationDocuments in firm mode first, then hands over to the base class's Afficher.
 */
#include "reports/modeles/FormOutilPersonnalisationDocumentsCabinet.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/forms/CreerFiches.h"

TFormOutilPersonnalisationDocumentsCabinet::TFormOutilPersonnalisationDocumentsCabinet(QWidget* Parent)
    : TFormOutilPersonnalisationDocuments(
          Parent,
          {{QStringLiteral("Modèle par défaut"), QStringLiteral("Modèle personnalisé")},
           {QStringLiteral("Modèle par défaut"), QStringLiteral("Modèle personnalisé")},
           {QStringLiteral("Clarifié"), QStringLiteral("Détaillé"), QStringLiteral("Les deux")},
           QStringLiteral("Contrats de travail"),
           QStringLiteral("Paramétrage des documents")},
          true)
{
    setObjectName(QStringLiteral("FormOutilPersonnalisationDocumentsCabinet"));
}

TFormOutilPersonnalisationDocumentsCabinet& TFormOutilPersonnalisationDocumentsCabinet::Fiche()
{
    static TFormOutilPersonnalisationDocumentsCabinet* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}

void TFormOutilPersonnalisationDocumentsCabinet::AfficherFeuilleCabinet()
{
    // A lookup that throws is shown and ends the call, so Afficher runs only once OuvrirCabinet
    // has completed.
    try {
        Personnalisation().OuvrirCabinet();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
        return;
    }
    Afficher();
}
