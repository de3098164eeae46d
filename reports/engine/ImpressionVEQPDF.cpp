// Printing a PDF state: QtPdf reads the source (page count, sizes, turns),
// the visible recorder shows its pages one at a time, the printer takes
// them as pictures at its own resolution (at most ImpressionDpiMax), and a
// PDF takes them as they are: the finisher lays each source page under the
// page the engine drew its stamps on, so the text stays text. The page-file
// destinations draw nothing.
#include "reports/engine/ImpressionVEQ.h"

#include "reports/engine/CChampDynamique.h"
#include "reports/engine/COle.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "ui/wait/FeuilleProgression.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScopeGuard>

#include <algorithm>

namespace {

// A printer page rendered at 1200 dpi would take more than 500 MB.
constexpr int ImpressionDpiMax = 300;

QPageLayout::Orientation OrientationPage(QPdfDocument& Pdf, int Page)
{
    const QSizeF points = Pdf.pagePointSize(Page - 1);
    return points.width() < points.height() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QPageLayout::Orientation OrientationRect(const QSizeF& Taille)
{
    return Taille.width() < Taille.height() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// Page (from 1) as a picture on white, as large as fits in Taille pixels
// with its proportions; Tourner turns it a quarter clockwise first.
QImage RenduPage(QPdfDocument& Pdf, int Page, const QSize& Taille, bool Tourner)
{
    QPdfDocumentRenderOptions options;
    QSizeF points = Pdf.pagePointSize(Page - 1);
    if (Tourner) {
        options.setRotation(QPdfDocumentRenderOptions::Rotation::Clockwise90);
        points.transpose();
    }
    const QSize taille = points.scaled(QSizeF(Taille), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage rendu = Pdf.render(Page - 1, taille, options);
    QImage papier(taille, QImage::Format_RGB32);
    papier.fill(Qt::white);
    QPainter(&papier).drawImage(0, 0, rendu);
    return papier;
}

// The picture fitted into Cible with its proportions, centred.
QRectF Centrer(const QSizeF& Taille, const QRectF& Cible)
{
    const QSizeF t = Taille.scaled(Cible.size(), Qt::KeepAspectRatio);
    return QRectF(Cible.left() + (Cible.width() - t.width()) / 2, Cible.top() + (Cible.height() - t.height()) / 2,
                  t.width(), t.height());
}

// Page (from 1) drawn into Cible, rendered at Finesse pixels a unit of the
// painter; a page of the other orientation is turned a quarter.
void DessinerPage(QPdfDocument& Pdf, int Page, QPainter& Peintre, const QRectF& Cible, qreal Finesse)
{
    const bool tourner = OrientationPage(Pdf, Page) != OrientationRect(Cible.size());
    const QImage image = RenduPage(Pdf, Page, (Cible.size() * Finesse).toSize(), tourner);
    Peintre.drawImage(Centrer(image.size(), Cible), image);
}

QPageLayout::Orientation OrientationHeader(const TEnregHeader& H)
{
    return H.Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// ---- The PDF source ----------------------------------------------------------------------------

QPdfDocument* TImpressionVEQ::CreerPrevisualisateurPDF()
{
    if (FPrevisualisateurPDF)
        return FPrevisualisateurPDF.get();
    auto pdf = std::make_unique<QPdfDocument>();
    if (pdf->load(FFichierSource) != QPdfDocument::Error::None || pdf->pageCount() < 1)
        throw EMoteurImpression(ceOuvertureImpossible, FFichierSource);
    // The page size QtPdf gives is the page as shown: a page turned by 90 or
    // 270 degrees already has its width and height swapped.
    const QSizeF taille = pdf->pagePointSize(0);
    FHeader.SetOrientation(taille.width() < taille.height() ? 0 : 1);
    FPrevisualisateurPDF = std::move(pdf);
    return FPrevisualisateurPDF.get();
}

void TImpressionVEQ::LibererPrevisualisateurPDF()
{
    if (!FPrevisualisateurPDF)
        return;
    try {
        TPrinterPrevu& prevu = TPrinterPrevu::Visible();
        if (prevu.Visualisateur() == FPrevisualisateurPDF.get()) {
            prevu.DetacherVisualisateur();
            prevu.SurChangementDePage = nullptr;
        }
    } catch (const EMoteurImpression&) {
        // The recorders are gone already: nothing points at the document.
    }
    FPrevisualisateurPDF.reset();
}

// ---- Overlay ---------------------------------------------------------------------------------------

TCOle* TImpressionVEQ::TrouverOleAncre() const
{
    if (FFichierExcelEnPdf.isEmpty())
        return nullptr;
    for (int i = 1; i <= FComposantsOle.NbComposants(); ++i)
        if (auto* ole = dynamic_cast<TCOle*>(FComposantsOle.LComposant(i)); ole && ole->AncreStyle() != esAucun)
            return ole;
    return nullptr;
}

void TImpressionVEQ::ImprimerSurcharge(int Page)
{
    if (FFichierExcelEnPdf.isEmpty() || (FDestImp != diImprimante && FDestImp != diPrevu && FDestImp != diPDF))
        return;
    for (int i = 1; i <= FComposants.NbComposants(); ++i) {
        TCComposant* c = FComposants.LComposant(i);
        if (c->AncreStyle() == esAucun || dynamic_cast<TCOle*>(c))
            continue;
        if (auto* systeme = dynamic_cast<TCSysteme*>(c)) {
            systeme->SetNumeroDePageLocal(Page);
            if (systeme->Code() == QStringLiteral("PAGE(G)"))
                systeme->SetNbPagesAvant(FNbPagesAvant);
            systeme->Evaluer();
        } else if (auto* dyna = dynamic_cast<TCDyna*>(c)) {
            dyna->Evaluer();
        }
        ImprimerComposant(*c);
    }
}

void TImpressionVEQ::SurChangementDePagePDF(TPrinterPrevu& Prevu)
{
    // The handler outlives the print: whatever the engine printed to since,
    // it draws on the page shown.
    const TDestinationImpression destination = FDestImp;
    const auto retour = qScopeGuard([this, destination] { FDestImp = destination; });
    FDestImp = diPrevu;
    ImprimerTampons();
    ImprimerSurcharge(Prevu.PageNumber());
}

// ---- Printing ---------------------------------------------------------------------------------------

void TImpressionVEQ::ImprimerPDF(TFormProgression* ProgressionImprimer, const QString& TexteProgression)
{
    if (!FFichierExcelEnPdf.isEmpty())
        SetFichierSource(FFichierExcelEnPdf);
    if (!FFichierWordEnPdf.isEmpty())
        SetFichierSource(FFichierWordEnPdf);
    const auto retour = qScopeGuard([this] {
        if (!FFichierExcelEnPdf.isEmpty())
            SetFichierSource(FFichierSourceOrigine);
    });
    if (FDestImp == diEMF && FFichierDestination.trimmed().isEmpty())
        throw EMoteurImpression(ceEcritureImpossible, QStringLiteral("aucun fichier de destination"));
    QPdfDocument& pdf = *CreerPrevisualisateurPDF();
    const int n = pdf.pageCount();
    if (FDestImp != diFichiers && FDestImp != diFenModif) {
        DebuterDocumentPDF(pdf);
        if (FDestImp != diPrevu) {
            const int derniere = FDestImp == diNeant ? 1 : n;
            for (int i = 1; i <= derniere; ++i) {
                if (FDestImp != diNeant && ProgressionImprimer)
                    ProgressionImprimer->setWindowTitle(
                        TexteProgression + QStringLiteral(" (Page %1/%2)").arg(i).arg(n));
                ImprimerPagePDF(pdf, i);
            }
            ImprimerTampons();
            if (ProgressionImprimer)
                ProgressionImprimer->setWindowTitle(TexteProgression);
        }
        TerminerDocumentPDF();
    }
    FNumPageEnCoursImpression = n;
}

void TImpressionVEQ::DebuterDocumentPDF(QPdfDocument& Pdf)
{
    const QPageLayout::Orientation orientation = OrientationHeader(FHeader);
    switch (FDestImp) {
    case diNeant: DebutDocumentDestination(diNeant, orientation, FFichierSource); break;
    case diImprimante:
    case diPDF:
        if (FGestionSpool)
            DebutDocumentDestination(FDestImp, orientation, QString(), PDFPropre());
        break;
    case diEMF: DebutDocumentDestination(diPrevu, orientation, FFichierSource); break;
    case diPrevu: {
        // Nothing is drawn now: the recorder fetches each page when it is
        // shown, and the handler draws over it then.
        TPrinterPrevu& prevu = TPrinterPrevu::Visible();
        prevu.SetOrientation(orientation);
        prevu.BeginDoc(&Pdf);
        prevu.SurChangementDePage = [this](TPrinterPrevu& P) { SurChangementDePagePDF(P); };
        break;
    }
    default: break;
    }
}

void TImpressionVEQ::ImprimerPagePDF(QPdfDocument& Pdf, int Page)
{
    if (Page > 1 && FDestImp != diPDF)
        NouvellePage(true);
    switch (FDestImp) {
    case diNeant:
    case diEMF: {
        TPrinterPrevu& prevu = FDestImp == diNeant ? TPrinterPrevu::Cache() : TPrinterPrevu::Visible();
        if (QPainter* c = prevu.Canvas())
            DessinerPage(Pdf, Page, *c, QRectF(0, 0, prevu.LargeurPage(), prevu.HauteurPage()),
                         TPrinterPrevu::RatioAffichage());
        break;
    }
    case diImprimante: ImprimerPagePDFImprimante(Pdf, Page); break;
    case diPDF: ImprimerPagePDFEcrivain(Pdf, Page); break;
    default: break;
    }
}

void TImpressionVEQ::ImprimerPagePDFImprimante(QPdfDocument& Pdf, int Page)
{
    TImprimante& imprimante = QELImprimantes::Imprimante();
    QPainter* c = imprimante.Canvas();
    if (!c)
        return;
    // The painter's origin is the printable area's corner, in the
    // printer's pixels.
    QRectF cible(0, 0, c->device()->width(), c->device()->height());
    if (const TCOle* ole = TrouverOleAncre())
        cible.setTopLeft(TCComposant::RectVersDestination(ole->BoundsRect(), diImprimante,
                                                          imprimante.InfosMargesImp(), imprimante.Orientation(), 0)
                             .topLeft());
    const int dpi = std::max(1, c->device()->logicalDpiX());
    DessinerPage(Pdf, Page, *c, cible, qreal(std::min(dpi, ImpressionDpiMax)) / dpi);
    ImprimerSurcharge(Page);
}

void TImpressionVEQ::ImprimerPagePDFEcrivain(QPdfDocument& Pdf, int Page)
{
    TWPPDFPrinterOrientable& ecrivain = PDFPropre() ? *PDFPropre() : QELImprimantes::PDFPartage();
    if (Page > 1) {
        ecrivain.SetOrientation(OrientationPage(Pdf, Page));
        NouvellePage(true);
    }
    const qreal l = ecrivain.LargeurPageEnCours(), h = ecrivain.HauteurPageEnCours();
    QRectF cible(0, 0, l, h);
    if (const TCOle* ole = TrouverOleAncre()) {
        // As far from the right and bottom edges as from the left and top.
        const QPoint coin = TCComposant::RectVersDestination(ole->BoundsRect(), diPDF, TInfosMargesImp{},
                                                             QPageLayout::Portrait, ecrivain.Marge())
                                .topLeft();
        cible = QRectF(QPointF(coin), QPointF(l - coin.x(), h - coin.y()));
    }
    ecrivain.ImporterPage(FFichierSource, Page - 1, cible);
    ImprimerSurcharge(Page);
}

void TImpressionVEQ::TerminerDocumentPDF()
{
    switch (FDestImp) {
    case diNeant: FinDocumentDestination(diNeant); break;
    case diImprimante:
    case diPDF:
        if (FGestionSpool)
            FinDocumentDestination(FDestImp, PDFPropre());
        break;
    case diPrevu:
        FinDocumentDestination(diPrevu);
        TPrinterPrevu::Visible().SetPageNumber(1);
        break;
    case diEMF:
        FinDocumentDestination(diPrevu);
        TPrinterPrevu::Visible().SauverEtatEMF(FFichierDestination);
        break;
    default: break;
    }
}
