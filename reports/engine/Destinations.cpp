/*
 * Routes the steps of a print job to the object that carries them out: a recorder, the printer or
 * a PDF writer. The functions that run a document first ask Prevu for a recorder, then choose
 * between printer and PDF, and raise an error for what is left. Nothing is remembered between
 * calls, so a caller passes the same destination, and for a PDF the same writer, from beginning to
 * end. A document goes through DebutDocumentDestination, then NouvellePageDestination for further
 * pages, then FinDocumentDestination or AbandonnerDestination.
 */
#include "reports/engine/Destinations.h"

#include "foundation/log/QELLog.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"

namespace {

constexpr int MargeFenetre = 20;

// Being noreturn, it can close the default case of functions that must return a value. The message
// carries the enum's number: diFichiers gives "(2)".
[[noreturn]] void DestinationIncorrecte(TDestinationImpression Destination)
{
    throw EMoteurImpression(
        ceAutreErreur,
        QStringLiteral("La destination d'impression n'est pas correcte (%1) !").arg(static_cast<int>(Destination)));
}

// Null selects the shared writer, so leaving the pointer out of one call would act on another
// document than the one begun.
TWPPDFPrinterOrientable& ImprimantePDF(TWPPDFPrinterOrientable* PDF)
{
    return PDF ? *PDF : QELImprimantes::PDFPartage();
}

// The recorder of a destination, or none for the others.
TPrinterPrevu* Prevu(TDestinationImpression Destination)
{
    // diEMF gets no recorder here and so ends in the error, although CanvasDestination accepts it.
    if (Destination == diNeant)
        return &TPrinterPrevu::Cache();
    if (Destination == diPrevu)
        return &TPrinterPrevu::Visible();
    return nullptr;
}

} // namespace

void DebutDocumentDestination(TDestinationImpression Destination, QPageLayout::Orientation Orientation,
                              const QString& Titre, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination)) {
        // The orientation is set before the recorder begins. Titre serves the printer alone.
        prevu->SetOrientation(Orientation);
        prevu->BeginDoc();
        return;
    }
    switch (Destination) {
    case diImprimante: QELImprimantes::Imprimante().BeginDoc(Orientation, Titre); return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(PDF);
        // The orientation is set before DebutPage so that page 1 opens with it. As page 1 is
        // opened here, NouvellePageDestination is called from page 2 on.
        pdf.BeginDoc();
        pdf.SetOrientation(Orientation);
        pdf.DebutPage();
        return;
    }
    default: DestinationIncorrecte(Destination);
    }
}

void NouvellePageDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination)) {
        prevu->NewPage();
        return;
    }
    switch (Destination) {
    case diImprimante: QELImprimantes::Imprimante().NewPage(); return;
    case diPDF:
        // The writer ends the open page itself when it begins the next.
        ImprimantePDF(PDF).DebutPage();
        return;
    default: DestinationIncorrecte(Destination);
    }
}

bool ImpressionEnCoursDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination))
        return prevu->Status() == mpBusy;
    switch (Destination) {
    case diImprimante: return QELImprimantes::Imprimante().Printing();
    case diPDF: return ImprimantePDF(PDF).Printing();
    default: DestinationIncorrecte(Destination);
    }
}

void AbandonnerDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination)) {
        prevu->Cancel();
        return;
    }
    switch (Destination) {
    case diImprimante: QELImprimantes::Imprimante().Abort(); return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(PDF);
        // A PDF takes both calls, in this order, where the printer and the recorders are abandoned
        // with one.
        pdf.Abort();
        pdf.EndDoc();
        return;
    }
    default: DestinationIncorrecte(Destination);
    }
}

QPageLayout::Orientation OrientationDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination))
        return prevu->Orientation();
    switch (Destination) {
    case diImprimante: return QELImprimantes::Imprimante().Orientation();
    case diPDF: return ImprimantePDF(PDF).Orientation();
    default: DestinationIncorrecte(Destination);
    }
}

void FinDocumentDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF)
{
    if (TPrinterPrevu* prevu = Prevu(Destination)) {
        prevu->EndDoc();
        return;
    }
    switch (Destination) {
    case diImprimante: QELImprimantes::Imprimante().EndDoc(); return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(PDF);
        pdf.EndDoc();
        // Reached only when EndDoc has returned without raising.
        QELLog::Signaler(QStringLiteral("Génération du PDF terminée : \"%1\"").arg(pdf.FileName()));
        return;
    }
    default: DestinationIncorrecte(Destination);
    }
}

QPainter* CanvasDestination(TDestinationImpression Destination)
{
    // There is no writer parameter here: diPDF gives the shared writer's painter even when the
    // document was begun on another one. diEMF draws on the visible recorder, and diFichiers and
    // diFenModif raise.
    switch (Destination) {
    case diNeant: return TPrinterPrevu::Cache().Canvas();
    case diImprimante: return QELImprimantes::Imprimante().Canvas();
    case diPrevu:
    case diEMF: return TPrinterPrevu::Visible().Canvas();
    case diPDF: return QELImprimantes::PDFPartage().Canvas();
    default: throw EMoteurImpression(ceAutreErreur, QStringLiteral("Canvas non défini pour cette destination !"));
    }
}

// The window's point (20, 20) is the page's (0, 0). RectPageVersFenetre is the exact inverse, so
// both must keep using the same margin; the size of the rectangle does not change.
QRect RectFenetreVersPage(const QRect& R)
{
    return R.translated(-MargeFenetre, -MargeFenetre);
}

QRect RectPageVersFenetre(const QRect& R)
{
    return R.translated(MargeFenetre, MargeFenetre);
}
