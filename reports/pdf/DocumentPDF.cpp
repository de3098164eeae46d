/*
 * Draws a document page by page into a temporary PDF, then hands that file to TFinisseurPDF to
 * produce the final output. Commencer sets up the file, writer and painter, and NouvellePage adds
 * pages; meanwhile bookmarks, exact page sizes and imported pages are only noted in lists for the
 * finisher. Terminer produces one file and Decouper several parts, both after Fermer has ended the
 * drawing.
 */
#include "reports/pdf/DocumentPDF.h"

#include "foundation/files/QelGestionFichier.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cmath>

TDocumentPDF::TDocumentPDF(const QString& Fichier, const TOptionsPDF& Options) : FFichier(Fichier), FOptions(Options)
{ }

TDocumentPDF::~TDocumentPDF()
{
    // Covers a document abandoned before Fermer: painting must end while the writer it draws on
    // still exists.
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

QPageLayout TDocumentPDF::SansMarges(const QPageLayout& Mise)
{
    // The pages are drawn whole, margins included: the writer adds none.
    QPageLayout mise(Mise.pageSize(), Mise.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    mise.setMode(QPageLayout::FullPageMode);
    return mise;
}

void TDocumentPDF::NoterTaille(const QPageLayout& Mise)
{
    // Qt's writer rounds a page to whole points; a page defined in points
    // with a fraction gets its exact size back from the finisher.
    const QPageSize& taille = Mise.pageSize();
    QSizeF exacte;
    if (taille.definitionUnits() == QPageSize::Point) {
        const QSizeF d = taille.definitionSize();
        // A page of 595.28 x 841.89 points is noted, as 841.89 x 595.28 in landscape; one of 595 x
        // 842 leaves the size invalid, meaning nothing to restore.
        if (d.width() != std::floor(d.width()) || d.height() != std::floor(d.height()))
            exacte = Mise.orientation() == QPageLayout::Landscape ? d.transposed() : d;
    }
    // Added for whole sizes too, so that the list's index stays equal to the page's index.
    FTailles.append(exacte);
}

QPainter& TDocumentPDF::Commencer(const QPageLayout& Mise)
{
    if (FPainter)
        return NouvellePage(Mise);
    FTemporaire =
        std::make_unique<QTemporaryFile>(QDir(RepertoireTemporaire()).filePath(QStringLiteral("pdf_XXXXXX.pdf")));
    if (!FTemporaire->open())
        throw EFinitionPDF(QStringLiteral("Impossible de créer le fichier PDF temporaire : ")
                           + FTemporaire->errorString());
    FEcrivain = std::make_unique<QPdfWriter>(FTemporaire.get());
    FEcrivain->setResolution(Resolution);
    // Set before the painter begins, because begin opens the first page with the layout in force.
    FEcrivain->setPageLayout(SansMarges(Mise));
    FEcrivain->setTitle(FOptions.Titre);
    FEcrivain->setCreator(QELPDF::Producteur());
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FEcrivain.get()))
        throw EFinitionPDF(QStringLiteral("Impossible de commencer le fichier PDF \"%1\".").arg(FFichier));
    FNbPages = 1;
    NoterTaille(Mise);
    return *FPainter;
}

QPainter& TDocumentPDF::NouvellePage(const QPageLayout& Mise)
{
    if (!FPainter)
        return Commencer(Mise);
    // The layout must come before newPage, since it applies to the page about to be opened.
    FEcrivain->setPageLayout(SansMarges(Mise));
    FEcrivain->newPage();
    ++FNbPages;
    NoterTaille(Mise);
    return *FPainter;
}

QPainter& TDocumentPDF::Painter()
{
    Q_ASSERT(FPainter);
    return *FPainter;
}

void TDocumentPDF::AjouterSignet(const QString& Titre)
{
    // Page indexes start at 0: while the third page is drawn, FNbPages is 3 and the bookmark gets
    // 2. Before any page, max turns -1 into 0, the first page to come.
    FSignets.append({Titre, std::max(0, FNbPages - 1)});
}

void TDocumentPDF::ImporterPage(const QString& Source, int PageSource, const QRectF& Cible)
{
    FImportees.append({std::max(0, FNbPages - 1), Source, PageSource, Cible});
}

void TDocumentPDF::Fermer()
{
    // A document on which nothing was drawn still gets one blank A4 page.
    if (!FPainter)
        Commencer(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    FPainter->end();
    // The painter goes before the writer it draws on, and the flush comes last so that the
    // finisher, which opens the file by name, finds all of it on disk.
    FPainter.reset();
    FEcrivain.reset();
    FTemporaire->flush();
}

void TDocumentPDF::Terminer()
{
    Fermer();
    TFinisseurPDF::Finir(FTemporaire->fileName(), FFichier, FOptions, FSignets, FTailles, FImportees);
}

void TDocumentPDF::Decouper(const QList<TPartiePDF>& Parties)
{
    // Leaves before Fermer, so with no parts the document stays open for drawing.
    if (Parties.isEmpty())
        return;
    Fermer();
    TFinisseurPDF::Decouper(FTemporaire->fileName(), Parties, FOptions);
}
