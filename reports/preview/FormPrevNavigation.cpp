// The preview window: moving through pages and states, the zoom, and the
// thumbnails of the paginated states.
#include "reports/preview/FormPrev.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/GrilleEtiquettes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSplitter>

#include <algorithm>

// ---- Pages --------------------------------------------------------------------------------

int TFormPrev::PageCourante() const
{
    // The position is read from the visible printer and not from the preview widget; AllerPage
    // keeps the two in step.
    return TPrinterPrevu::Visible().PageNumber();
}

int TFormPrev::NbPagesCourantes() const
{
    return TPrinterPrevu::Visible().PageCount();
}

void TFormPrev::AllerPage(int Page)
{
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    // The empty case must leave before std::clamp, whose upper bound of 0 would fall below the
    // lower bound of 1. With 5 pages, 0 becomes 1 and 9 becomes 5.
    if (prevu.PageCount() <= 0)
        return;
    Page = std::clamp(Page, 1, prevu.PageCount());
    prevu.SetPageNumber(Page);
    FPreview->SetPageNumber(Page);
    FPreview->Repaint();
    FEditPage->setText(QString::number(Page));
}

void TFormPrev::Suivant()
{
    // Past the last page the next state is shown, and on the last page of the last state nothing
    // happens.
    if (PageCourante() < NbPagesCourantes())
        AllerPage(PageCourante() + 1);
    else if (FNumeroEtat < NbEtats() - 1)
        AfficherEtat(FNumeroEtat + 1, false);
}

void TFormPrev::Precedent()
{
    // Going back over a state boundary lands on the last page of the earlier state.
    // Moteur(FNumeroEtat) is read after AfficherEtat has succeeded, so it relies on FNumeroEtat
    // having moved by then.
    if (PageCourante() > 1)
        AllerPage(PageCourante() - 1);
    else if (FNumeroEtat > 0 && AfficherEtat(FNumeroEtat - 1, false))
        AllerPage(Moteur(FNumeroEtat).NbPagesReel());
}

void TFormPrev::Premier()
{
    if (NbEtats() > 0 && AfficherEtat(0, false))
        AllerPage(1);
}

void TFormPrev::Dernier()
{
    // The page count is read only once the last state is displayed, because it belongs to whatever
    // the visible printer holds at that moment.
    if (NbEtats() > 0 && AfficherEtat(NbEtats() - 1, false))
        AllerPage(NbPagesCourantes());
}

void TFormPrev::ValiderPage()
{
    if (NbEtats() == 0)
        return;
    bool nombre = false;
    const int page = FEditPage->text().trimmed().toInt(&nombre);
    if (!nombre) {
        FEditPage->setText(QStringLiteral("1"));
        QelMessageDlg::Afficher(QStringLiteral("Entier incorrect !"), mtWarning, mbOK);
        return;
    }
    // std::max keeps the bounds valid for a state that reports 0 pages. Typing 12 in a 7-page
    // state goes to page 7, and AllerPage clamps again against the visible printer's own count.
    AllerPage(std::clamp(page, 1, std::max(1, Moteur(FNumeroEtat).NbPagesReel())));
}

void TFormPrev::ValiderNumeroEtat()
{
    bool nombre = false;
    const int numero = FEditNbDoc->text().trimmed().toInt(&nombre);
    if (nombre && numero >= 1 && numero <= NbEtats())
        ChoisirEtat(numero - 1);
    // The field is rewritten in every case: after a valid entry it confirms the state reached, and
    // after text or a number out of range it returns to the current one. Users count from 1, so
    // typing 3 asks for index 2.
    FEditNbDoc->setText(QString::number(FNumeroEtat + 1));
}

// ---- States --------------------------------------------------------------------------------

void TFormPrev::ChoisirEtat(int NumEtat)
{
    if (NumEtat < 0 || NumEtat >= NbEtats())
        return;
    if (AfficherEtat(NumEtat, false)) {
        AllerPage(1);
        return;
    }
    // The state could not be shown, so the box goes back to the one still displayed. Its signals
    // are blocked so that this correction is not taken for a new choice.
    const QSignalBlocker bloque(FComboBoxDoc);
    FComboBoxDoc->setCurrentIndex(FNumeroEtat);
}

void TFormPrev::CliquerVignette(int Ligne, int Colonne)
{
    const int etat = FDrawGridEtiquette->EtatCellule(Ligne, Colonne);
    if (etat >= 0 && AfficherEtat(etat, false))
        AllerPage(1);
    // The selection is realigned on FNumeroEtat even after a click on a cell without a state or a
    // state that could not be shown, so the grid does not mark a state that is not displayed.
    FDrawGridEtiquette->SelectionnerEtat(FNumeroEtat);
}

void TFormPrev::RevenirEtatParDefaut()
{
    if (NbEtats() > 0)
        AfficherEtat(IndexEtatParDefaut(), true);
}

// ---- Zoom ------------------------------------------------------------------------------------

int TFormPrev::Zoom() const
{
    return FPreview->Zoom();
}

void TFormPrev::SetZoom(int Valeur)
{
    // -1 is not a percentage but the request to fit the width, which ZoomAjuster sends.
    if (Valeur == -1)
        FPreview->ZoomToWidth();
    else
        FPreview->SetZoom(Valeur);
}

void TFormPrev::ZoomAvant()
{
    if (Zoom() < ZoomMaximal)
        SetZoom(Zoom() + PasZoom);
}

void TFormPrev::ZoomArriere()
{
    SetZoom(std::max(ZoomMinimal, Zoom() - PasZoom));
}

void TFormPrev::ZoomMinimum()
{
    SetZoom(ZoomInitial);
}

void TFormPrev::ZoomMaximum()
{
    SetZoom(ZoomMaximal);
}

void TFormPrev::ZoomAjuster()
{
    SetZoom(-1);
}

// ---- Thumbnails ---------------------------------------------------------------------------------

void TFormPrev::AppliquerVignettes()
{
    // Thumbnails are pushed in state order, so a thumbnail's rank is its state's index.
    std::vector<TGrilleEtiquettes::TVignette> vignettes;
    for (int i = 0; i < NbEtats(); ++i)
        vignettes.push_back({Moteur(i).BitMapEtiquette(), Moteur(i).NbPagesReel()});
    FDrawGridEtiquette->SetVignettes(std::move(vignettes));
    DisposerVignettes(true);
}

void TFormPrev::DisposerVignettes(bool Forcer)
{
    FDrawGridEtiquette->Disposer(Forcer, FNumeroEtat);
}

int TFormPrev::LargeurPanelGaucheActuelle() const
{
    return FSplitter->sizes().value(0);
}

void TFormPrev::SetLargeurPanelGauche(int Largeur)
{
    const QList<int> tailles = FSplitter->sizes();
    // The total width of the two panes is preserved: 200 and 800 with a request for 300 become 300
    // and 700. A request wider than the total leaves 0 for the right pane, not a negative size.
    const int total = tailles.value(0) + tailles.value(1);
    FSplitter->setSizes({Largeur, std::max(0, total - Largeur)});
    DisposerVignettes(false);
}

void TFormPrev::CliquerOngletVignettes()
{
    // Repeated clicks open the panel, widen it and finally fold it. A folded panel opens at its
    // base width; with 2 columns it goes to the base plus two thumbnail widths; from 4 columns on
    // it folds back to MinimumSplitter.
    if (LargeurPanelGaucheActuelle() <= MinimumSplitter)
        SetLargeurPanelGauche(LargeurPanelGauche);
    else if (FDrawGridEtiquette->NbColonnes() >= 4)
        SetLargeurPanelGauche(MinimumSplitter);
    else
        SetLargeurPanelGauche(LargeurPanelGauche + LargeurVignette * FDrawGridEtiquette->NbColonnes());
}
