// The preview window: running a state to its destination, pagination and
// the numbering of pages across the states, showing, and the print button.
#include "reports/preview/FormPrev.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/GrilleEtiquettes.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/richtext/EditeurCommentaires.h"
#include "ui/wait/QELProgressBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>

namespace {

// Runs a state's engine to its destination and numbers its pages within the whole document.
// Showing, recalculating and coming back after printing all go through AfficherEtat, which updates
// the controls for a screen run, passes the engine the page offset from NumeroPage, opens the
// printer or PDF document through OuvrirDestination, then runs the engine. NumeroPage adds up the
// page counts of the preceding states, so an offset is only right once those states have been
// counted. FNumeroEtat and FMoteurEnCours are shared by these steps, the second refusing a nested
// run.
QPageLayout::Orientation OrientationEtat(const TImpressionVEQ& Moteur)
{
    return Moteur.Header().Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// ---- One state --------------------------------------------------------------------------

void TFormPrev::MettreAJourBoutonsEtat(TImpressionVEQ& Moteur)
{
    const TFormatEtat format = Moteur.FormatEtat();
    FToolButtonCommentaires->setEnabled(!Moteur.Header().FichierCom().isEmpty() && EditeurCommentaires::Disponible());
    FToolButtonTampon->setEnabled((format == feVEQ || format == fePDF) && FAutoriserFiligrane && FBaseTampons);
    FToolButtonInteraction->setEnabled(bool(Moteur.SurInteraction) || format == feExcel || format == feWord
                                       || format == feCmt || (Moteur.FDP() && FFenetreFDP && Moteur.Accessible()));
}

// Called before the engine draws, so that a document is open and the state begins on a fresh page.
// The first state opens the document; a later one adds a page or, on a printer whose orientation
// must change, starts another document.
void TFormPrev::OuvrirDestination(TImpressionVEQ& Moteur, TDestinationImpression Destination)
{
    const QPageLayout::Orientation orientation = OrientationEtat(Moteur);
    const bool pdf = Destination == diPDF;
    if (!pdf) {
        // Only a destination other than PDF is filtered by format. Once the open printer document
        // is ended here, the next state that draws has to open a new one.
        const TFormatEtat format = Moteur.FormatEtatImpression();
        if (format != feVEQ && format != fePDF && format != feQuickRep) {
            // Those documents print by themselves.
            if (ImpressionEnCoursDestination(diImprimante))
                FinDocumentDestination(diImprimante);
            return;
        }
    }
    if (!ImpressionEnCoursDestination(Destination)) {
        DebutDocumentDestination(Destination, orientation, TitreDocument());
        return;
    }
    if (OrientationDestination(Destination) == orientation) {
        NouvellePageDestination(Destination);
    } else if (pdf) {
        // The orientation is set before the new page, so the PDF stays one document with mixed
        // orientations. On a printer, portrait, landscape, portrait gives three documents.
        QELImprimantes::PDFPartage().SetOrientation(orientation);
        NouvellePageDestination(Destination);
    } else {
        FinDocumentDestination(Destination);
        DebutDocumentDestination(Destination, orientation,
                                 TitreDocument() + QStringLiteral(" (changement d'orientation)"));
    }
}

bool TFormPrev::AfficherEtat(int Idx, bool Forcer)
{
    // FNumeroEtat is also 0 when nothing is loaded, so no engine is looked up in that case; a
    // running state 0 is caught by FMoteurEnCours.
    if (FMoteurEnCours != nullptr || (FNumeroEtat != 0 && !Moteur(FNumeroEtat).Termine()))
        return false;
    // True therefore also means that the state was already current and nothing ran; pass Forcer to
    // run it again.
    if (!Forcer && Idx == FNumeroEtat)
        return true;
    TImpressionVEQ& moteur = Moteur(Idx);
    FNumeroEtat = Idx;
    if (moteur.FormatEtat() == fePDF)
        moteur.CreerPrevisualisateurPDF();
    const TDestinationImpression destination = moteur.DestImp();
    const bool ecran = destination == diPrevu;
    if (ecran) {
        FEditNbDoc->setText(QString::number(Idx + 1));
        {
            // Setting the index from code would otherwise emit the combo box's signals as if the
            // user had picked a state. The check box below is blocked for the same reason.
            const QSignalBlocker bloque(FComboBoxDoc);
            FComboBoxDoc->setCurrentIndex(Idx);
        }
        if (FPaginationEffectuee)
            FDrawGridEtiquette->SelectionnerEtat(Idx);
        {
            const QSignalBlocker bloque(FCheckBoxConserver);
            FCheckBoxConserver->setChecked(FListeImpressionVEQ.ImprimerEtat(Idx));
        }
        MettreAJourBoutonsEtat(moteur);
        SetTexteStatut(QStringLiteral("Chargement en cours..."));
    }
    // A state not counted yet starts at its own page 1 rather than at 0.
    if (moteur.GestionAutoPagination())
        moteur.SetNbPagesAvant(std::max(0, NumeroPage(Idx) - 1));
    if (SurAvantImprimerEtat)
        SurAvantImprimerEtat(*this);
    if (ecran)
        MettreAJourPanelAvance();
    if (destination == diPDF || destination == diImprimante)
        OuvrirDestination(moteur, destination);
    // The bookmark comes after OuvrirDestination has moved to the state's first page, since it
    // would otherwise belong to the previous state's last page.
    if (destination == diPDF && NbEtats() > 1)
        QELImprimantes::PDFPartage().CreerSignet(FNomEtats.value(Idx));
    {
        FMoteurEnCours = &moteur;
        // Cleared even when Imprimer throws; a pointer left behind would make every later call of
        // AfficherEtat return false.
        const auto fin = qScopeGuard([this] { FMoteurEnCours = nullptr; });
        moteur.Imprimer(FFeuilleProgression.Forme(), TexteOrgProgression);
    }
    if (ecran) {
        const TFormatEtat format = moteur.FormatEtat();
        const bool premierePageSeule = format == feWord || (format == feExcel && moteur.FichierExcelEnPdf().isEmpty());
        SetTexteStatut(premierePageSeule
                           ? QStringLiteral("ATTENTION : seule la première page du document est visible en "
                                            "prévisualisation")
                           : QString());
    }
    if (SurApresImprimerEtat)
        SurApresImprimerEtat(*this);
    if (ecran) {
        AllerPage(1);
        FStaticTextNbPages->setText(QStringLiteral("/ %1").arg(moteur.NbPagesReel()));
        FPanelDernierEtat->hide();
    }
    return true;
}

// ---- Numbering -------------------------------------------------------------------------------

int TFormPrev::NbPages(int NumeroDoc) const
{
    // States before the first numbered one count as zero pages, which also keeps them out of the
    // sum in NumeroPage.
    if (NumeroDoc < FNumPremierEtatPagine)
        return 0;
    return Moteur(NumeroDoc).NbPages();
}

int TFormPrev::NumeroPage(int Idx) const
{
    if (Idx >= NbEtats())
        throw EMoteurImpression(ceNumEtatIncorrect, QString::number(Idx));
    if (NbPages(Idx) == 0)
        return 0;
    const TImpressionVEQ& moteur = Moteur(Idx);
    // An engine that manages its own numbering keeps its own offset, whether or not it is
    // selected.
    if (!moteur.GestionAutoPagination())
        return moteur.NbPagesAvant() + 1;
    if (!FListeImpressionVEQ.ImprimerEtat(Idx) || Idx < FNumPremierEtatPagine)
        return 0;
    // With 2, 3 and 4 pages, state 2 starts on page 6. If numbering begins at state 1 it starts on
    // page 4; if state 1 is unticked and the selection alone is paginated, on page 3.
    int page = 1;
    for (int i = 0; i < Idx; ++i)
        if (!PaginerSelection() || FListeImpressionVEQ.ImprimerEtat(i))
            page += NbPages(i);
    return page;
}

TResultatImpression TFormPrev::Paginer(bool AvecProgression)
{
    FFormChoixEtats->ToutCocher();
    const TResultatImpression resultat = ImprimerEtats(diNeant, AvecProgression);
    if (SurApresPagination)
        SurApresPagination(*this);
    // Raised after the event, so during a first pagination a handler that shows a state does not
    // yet select its thumbnail.
    FPaginationEffectuee = true;
    return resultat;
}

void TFormPrev::CalculerEtats()
{
    // Each state runs to its engine's own destination, and the last one run stays current.
    // RafraichirEtats therefore goes back to state 0 afterwards.
    for (int i = 0; i < NbEtats(); ++i)
        AfficherEtat(i, true);
}

void TFormPrev::RafraichirApercu()
{
    MettreAJourPanelAvance();
    if (NbEtats() == 0)
        return;
    AfficherEtat(FNumeroEtat, true);
    AllerPage(1);
}

void TFormPrev::RafraichirEtats()
{
    hide();
    RemplirComboEtats();
    FFormChoixEtats->SetPaginerSelection(false);
    // When loading is cancelled or leaves no state, nothing is run and the window simply
    // reappears.
    if (ChargerLesEtats()) {
        CalculerEtats();
        RafraichirApercu();
        AfficherNbEtats();
        AfficherEtat(0, true);
    }
    show();
}

// ---- Showing ---------------------------------------------------------------------------------

void TFormPrev::PreparerAffichage()
{
    FEstEnRevision = false;
    RemplirComboEtats();
    AfficherNbEtats();
    FFormChoixEtats->SetPaginerSelection(false);
    if (NbEtats() > 0) {
        AfficherEtat(0, true);
        return;
    }
    // Nothing queued: the pages a caller drew on the visible recorder itself
    // (the designer's test print) show as they stand.
    FStaticTextNbPages->setText(QStringLiteral("/ %1").arg(TPrinterPrevu::Visible().PageCount()));
}

void TFormPrev::Previsualiser()
{
    PreparerAffichage();
    // In this mode the interaction takes the place of the preview window, which is not opened from
    // here.
    if (FModeInteraction) {
        Interaction();
        return;
    }
    // The recorder calls back this window only while it shows it.
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    prevu.OnPreview = [this] { AfficherModal(); };
    // The callback holds this window's pointer, so it is removed on every way out, exceptions
    // included.
    const auto oublier = qScopeGuard([&prevu] { prevu.OnPreview = nullptr; });
    prevu.Preview();
}

void TFormPrev::Afficher()
{
    PreparerAffichage();
    AllerPage(1);
    show();
    raise();
}

void TFormPrev::AfficherModal()
{
    AllerPage(1);
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void TFormPrev::CliquerImprimer()
{
    if (NbEtats() == 0)
        throw EMoteurImpression(ceRienAImprimer, QString());
    // Stops only when the outputs are preset and no state is selected; with no preset output the
    // call goes on to Imprimer.
    if (!FChoixAutoImpression.EstVide() && FListeImpressionVEQ.NbSelectionnes() == 0) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun document n'a été sélectionné !"), mtInformation, mbOK);
        return;
    }
    bool continuer = true;
    if (SurClickBoutonImprimer)
        SurClickBoutonImprimer(*this, continuer);
    if (!continuer)
        return;
    // Printing can change the current state and page, so both are saved first. AfficherEtat ends a
    // screen run on page 1, hence AllerPage after it. When there was nothing to print, the view is
    // left as it stands.
    const int etat = FNumeroEtat;
    const int page = PageCourante();
    if (Imprimer() == riRienAImprimer)
        return;
    AfficherEtat(etat, true);
    AllerPage(page);
}
