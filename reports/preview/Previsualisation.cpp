/*
 * Drives the preview window through a run: AjouterEtat queues states, then Executer loads them,
 * optionally paginates and finally shows or outputs them, giving up if loading or pagination does
 * not succeed. ImprimerPDF is the same run with the window's output settings switched to PDF for
 * its duration.
 */
#include "reports/preview/Previsualisation.h"

#include <QScopeGuard>

TCustomPrevisualisation::TCustomPrevisualisation(QObject* AOwner)
    : TCustomPrevisualisation(std::make_unique<TFormPrev>(), AOwner)
{ }

TCustomPrevisualisation::TCustomPrevisualisation(std::unique_ptr<TFormPrev> Moniteur, QObject* AOwner)
    : QObject(AOwner), FMoniteur(std::move(Moniteur))
{
    FMoniteur->hide();
    SetAfficherProgression(true);
}

TCustomPrevisualisation::~TCustomPrevisualisation() = default;

void TCustomPrevisualisation::SetAfficherProgression(bool Valeur)
{
    // Kept here as well because Executer passes this copy to Paginer.
    FAfficherProgression = Valeur;
    FMoniteur->SetAfficherProgression(Valeur);
}

void TCustomPrevisualisation::AjouterEtat(const QString& Libelle, const QString& Etat)
{
    // Both lists grow together, so a caption and its state keep the same rank.
    FMoniteur->NomEtats().append(Libelle);
    FMoniteur->ListeEtats().append(Etat);
}

bool TCustomPrevisualisation::Executer(bool Afficher)
{
    if (!FMoniteur->ChargerLesEtats())
        return false;
    if (FPagination && FMoniteur->Paginer(FAfficherProgression) != riDocImprimes)
        return false;
    if (Afficher)
        FMoniteur->Previsualiser();
    else
        FMoniteur->Imprimer();
    return true;
}

bool TCustomPrevisualisation::ImprimerPDF(bool DissocierLesDocuments)
{
    TFormPrev& m = *FMoniteur;
    m.SetRepertoirePDF(QStringLiteral("ExportPDF"));
    m.ViderExportsPDF();
    m.SetChoixAutoImpression({cuiPDF});
    m.SetDissocierLesDocumentsPDF(DissocierLesDocuments);
    // Reset even when the outputs fail, so the next run shows the dialog.
    const auto retour = qScopeGuard([&m] {
        m.SetChoixAutoImpression({});
        m.SetDissocierLesDocumentsPDF(false);
    });
    // Imprimer goes through the virtual Executer, so a descendant's override also runs with these
    // settings.
    return Imprimer();
}

void TPrevisualisationGenerique::SetChoixDesEtats(bool Valeur)
{
    Moniteur().SetChoixAutoImpression(Valeur ? TChoixUtilImpressions{} : TChoixUtilImpressions{cuiImprimer});
}
