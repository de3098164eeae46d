/*
 * Runs one print job at a time on a QPrinter. The painter exists from BeginDoc until EndDoc or
 * Abort, and Printing, Canvas and NewPage all depend on it. BeginDoc sets the page layout,
 * measures the printer, computes the printing rectangle and then opens the painter, each step
 * relying on the one before.
 */
#include "reports/printers/Imprimante.h"

#include "reports/printers/Arrondis.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

TInfosMargesImp CalculerMargesImp(const TMesuresImprimante& M)
{
    // 0.6 cm at the printer's resolution.
    const int mx = ArrondiPair(M.PixelsPouceX * 6 / 25.4);
    // At 254 dpi, 6 mm comes to 254 * 6 / 25.4 = 60 pixels.
    const int my = ArrondiPair(M.PixelsPouceY * 6 / 25.4);
    TInfosMargesImp infos;
    // The painter's origin already lies inside the paper, so only the rest of the margin is added:
    // 60 - 40 = 20 for an offset of 40. An offset of 70 gives 0, and the printer's larger margin
    // wins.
    infos.Page.Left = std::max(mx - M.DecalageX, 0);
    infos.Page.Top = std::max(my - M.DecalageY, 0);
    // The far strip is what remains of the paper: 2100 - 2020 - 40 = 40 pixels, which puts Right
    // at 2020 - 20 = 2000.
    const int nonImprimableDroite = M.LargeurPhysique - M.LargeurImprimable - M.DecalageX;
    infos.Page.Right = M.LargeurImprimable - std::max(mx - nonImprimableDroite, 0);
    const int nonImprimableBas = M.HauteurPhysique - M.HauteurImprimable - M.DecalageY;
    infos.Page.Bottom = M.HauteurImprimable - std::max(my - nonImprimableBas, 0);
    infos.Largeur = infos.Page.Right - infos.Page.Left;
    infos.Hauteur = infos.Page.Bottom - infos.Page.Top;
    return infos;
}

TImprimante::TImprimante() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The painter starts at the printable area: the layout's margins are
    // the printer's own.
    FPrinter->setFullPage(false);
}

TImprimante::~TImprimante()
{
    // A document still open is cancelled, where merely ending its painter would send it.
    Abort();
}

TMesuresImprimante TImprimante::Mesures(const QPrinter& P)
{
    TMesuresImprimante m;
    m.PixelsPouceX = P.logicalDpiX();
    m.PixelsPouceY = P.logicalDpiY();
    const QPageLayout mise = P.pageLayout();
    const QRect papier = mise.fullRectPixels(P.resolution());
    // The printer's unprintable margins, read in points.
    QPageLayout enPoints = mise;
    // The conversion acts on a copy, so the printer's layout keeps its own units.
    enPoints.setUnits(QPageLayout::Point);
    const QMarginsF mp = enPoints.minimumMargins();
    // Pixels per point: at 600 dpi, a 12-point margin becomes 12 * 600 / 72 = 100 pixels.
    const double echelle = P.resolution() / 72.0;
    m.DecalageX = qRound(mp.left() * echelle);
    m.DecalageY = qRound(mp.top() * echelle);
    m.LargeurPhysique = papier.width();
    m.HauteurPhysique = papier.height();
    m.LargeurImprimable = m.LargeurPhysique - m.DecalageX - qRound(mp.right() * echelle);
    m.HauteurImprimable = m.HauteurPhysique - m.DecalageY - qRound(mp.bottom() * echelle);
    return m;
}

void TImprimante::BeginDoc(QPageLayout::Orientation OrientationImprimante, const QString& NomSpool)
{
    if (Printing())
        Abort();
    // Comes before the margins and the measures, which both read the page as turned here.
    SetOrientation(OrientationImprimante);
    // The margins of the layout are the printer's unprintable ones, so the
    // painter's origin is the printable area's corner.
    QPageLayout mise = FPrinter->pageLayout();
    FPrinter->setPageMargins(mise.minimumMargins(), mise.units());
    FInfosMargesImp = CalculerMargesImp(Mesures(*FPrinter));
    FPrinter->setDocName(NomSpool);
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter.get())) {
        // Without this reset a refused document would leave an inactive painter behind. The
        // rectangle computed above stays.
        FPainter.reset();
        throw EMoteurImpression(ceAutreErreur,
                                QStringLiteral("impossible d'imprimer sur \"%1\"").arg(FPrinter->printerName()));
    }
}

void TImprimante::NewPage()
{
    if (Printing())
        FPrinter->newPage();
}

void TImprimante::EndDoc()
{
    if (!FPainter)
        return;
    // Ending the painter completes the job.
    FPainter->end();
    FPainter.reset();
}

void TImprimante::Abort()
{
    if (!FPainter)
        return;
    // Cancelled while the painter is still active, since ending it first would complete the job.
    FPrinter->abort();
    if (FPainter->isActive())
        FPainter->end();
    FPainter.reset();
}

bool TImprimante::Printing() const
{
    return FPainter && FPainter->isActive();
}

QPainter* TImprimante::Canvas() const
{
    return Printing() ? FPainter.get() : nullptr;
}

QPageLayout::Orientation TImprimante::Orientation() const
{
    return FPrinter->pageLayout().orientation();
}

void TImprimante::SetOrientation(QPageLayout::Orientation O)
{
    FPrinter->setPageOrientation(O);
}

int TImprimante::Copies() const
{
    return FPrinter->copyCount();
}

void TImprimante::SetCopies(int N)
{
    FPrinter->setCopyCount(N);
}
