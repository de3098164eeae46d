/*
 * Produces a PDF through a TDocumentPDF held from BeginDoc until EndDoc or Abort. File name,
 * password and title are read in BeginDoc, so a later change waits for the next document. The
 * orientation is read by each DebutPage and can differ from page to page.
 */
#include "reports/printers/PDFPrinterOrientable.h"

#include "reports/printers/Arrondis.h"

#include <QPainter>

namespace {

// The page body at 96 dpi, portrait.
constexpr int LargeurCorps = 748;
constexpr int HauteurCorps = 1078;

int MargeEcran()
{
    // 6 mm at 96 dpi is 22.7, rounded to 23, so the portrait page is 748 + 2 * 23 = 794 wide.
    return ArrondiPair(TDocumentPDF::Resolution * 6 / 25.4);
}

} // namespace

TWPPDFPrinterOrientable::TWPPDFPrinterOrientable() : FMarge(MargeEcran())
{ }

TWPPDFPrinterOrientable::~TWPPDFPrinterOrientable() = default;

QPageLayout TWPPDFPrinterOrientable::MisePage(QPageLayout::Orientation O)
{
    const int marge = MargeEcran();
    // Always described upright with its orientation: the writer turns it.
    const QSizeF points((LargeurCorps + 2 * marge) * 72.0 / TDocumentPDF::Resolution,
                        (HauteurCorps + 2 * marge) * 72.0 / TDocumentPDF::Resolution);
    // ExactMatch keeps 595.5 × 843 points from being replaced by the nearby standard A4 size.
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), O, QMarginsF());
}

void TWPPDFPrinterOrientable::BeginDoc()
{
    Abort();
    TOptionsPDF options = QELPDF::Options(FMotDePasse);
    options.Titre = FTitre;
    FDocument = std::make_unique<TDocumentPDF>(FFileName, options);
    // The page size reads zero until DebutPage sets it.
    FLargeurPageEnCours = 0;
    FHauteurPageEnCours = 0;
}

void TWPPDFPrinterOrientable::DebutPage()
{
    if (!FDocument)
        return;
    const bool portrait = FOrientation == QPageLayout::Portrait;
    // In landscape the body's sides swap while the margins stay: 1124 wide, 794 high.
    FLargeurPageEnCours = (portrait ? LargeurCorps : HauteurCorps) + 2 * FMarge;
    FHauteurPageEnCours = (portrait ? HauteurCorps : LargeurCorps) + 2 * FMarge;
    FDocument->NouvellePage(MisePage(FOrientation));
}

void TWPPDFPrinterOrientable::EndDoc()
{
    if (!FDocument)
        return;
    // The document is gone whatever happens to the file.
    const std::unique_ptr<TDocumentPDF> document = std::move(FDocument);
    // If this throws, Printing already answers false and the local pointer still frees the
    // document.
    document->Terminer();
}

void TWPPDFPrinterOrientable::Abort()
{
    FDocument.reset();
}

QPainter* TWPPDFPrinterOrientable::Canvas() const
{
    return FDocument && FDocument->Commence() ? &FDocument->Painter() : nullptr;
}

void TWPPDFPrinterOrientable::CreerSignet(const QString& Nom)
{
    if (FDocument)
        FDocument->AjouterSignet(Nom);
}

void TWPPDFPrinterOrientable::ImporterPage(const QString& Source, int PageSource, const QRectF& Cible)
{
    if (FDocument && FDocument->Commence())
        FDocument->ImporterPage(Source, PageSource, Cible);
}
