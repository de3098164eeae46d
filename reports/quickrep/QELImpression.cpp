/*
 * Copies print settings between printers and reports. Each overload logs its call, then works
 * inside a try block whose handler builds one French message, logged and shown by Signaler. All of
 * them end in CopierImprimante for the printer object itself; those with a report also write the
 * report's stored settings, which PreparerImprimante reads when it first creates the printer and
 * Imprimer reads for the copies and the page range.
 */
#include "reports/quickrep/QELImpression.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/quickrep/QuickRep.h"

#include <QPrinter>

namespace {

void Signaler(const QString& Operation, const std::exception& E)
{
    const QString message = QStringLiteral("Erreur lors de la lecture des informations de l'imprimante ! (%1 : \"%2\")")
                                .arg(Operation, MessageDe(E));
    QELLog::Signaler(message);
    QelMessageDlg::Afficher(message, mtError, mbOK);
}

void CopierImprimante(const QPrinter& Src, QPrinter& Dst)
{
    // The output format goes first because it decides what names the destination: a file for PDF,
    // a system printer otherwise.
    if (Src.outputFormat() == QPrinter::PdfFormat) {
        Dst.setOutputFormat(QPrinter::PdfFormat);
        Dst.setOutputFileName(Src.outputFileName());
    } else {
        Dst.setOutputFormat(QPrinter::NativeFormat);
        Dst.setPrinterName(Src.printerName());
    }
    Dst.setPageLayout(Src.pageLayout());
    Dst.setDuplex(Src.duplex());
    Dst.setPaperSource(Src.paperSource());
    Dst.setColorMode(Src.colorMode());
    Dst.setCopyCount(Src.copyCount());
}

} // namespace

void QELImpression::TransfererParamImpression(const QPrinter& PrinterSrc, TQuickRep& QuickRepDst)
{
    QELLog::Ecrire(QStringLiteral("QRReprendreParametres"), QStringLiteral("PrinterSrc, QuickRepDst"));
    try {
        TReglagesImprimanteQR& reglages = QuickRepDst.ReglagesImprimante();
        // Left empty for PDF, which has no system printer to name; PreparerImprimante sets a
        // printer name just when this one is filled.
        reglages.Imprimante = PrinterSrc.outputFormat() == QPrinter::PdfFormat ? QString() : PrinterSrc.printerName();
        CopierImprimante(PrinterSrc, QuickRepDst.PreparerImprimante());
        // Kept in the settings too, since Imprimer takes the number of copies from there and
        // overwrites the printer's own.
        reglages.Copies = PrinterSrc.copyCount();
    } catch (const std::exception& e) {
        Signaler(QStringLiteral("QRReprendreParametres(Printer)"), e);
        throw;
    }
}

void QELImpression::TransfererParamImpression(const QPrinter& PrinterSrc, QPrinter& PrinterDst)
{
    QELLog::Ecrire(QStringLiteral("TransfererParamImpression"));
    try {
        CopierImprimante(PrinterSrc, PrinterDst);
    } catch (const std::exception& e) {
        Signaler(QStringLiteral("TransfererParamImpression"), e);
        throw;
    }
}

void QELImpression::TransfererParamImpression(const TQuickRep& QuickRepSrc, TQuickRep& QuickRepDst)
{
    QELLog::Ecrire(QStringLiteral("QRReprendreParametres"), QStringLiteral("QuickRepSrc, QuickRepDst"));
    try {
        const QPrinter* source = QuickRepSrc.Imprimante();
        // Thrown before the destination is touched, and caught below.
        if (source == nullptr)
            throw EImpressionQR(QStringLiteral("QRReprendreParametres : édition source non préparée !"));
        const TReglagesImprimanteQR& src = QuickRepSrc.ReglagesImprimante();
        TReglagesImprimanteQR& dst = QuickRepDst.ReglagesImprimante();
        dst.Imprimante = src.Imprimante;
        // Changed on a copy of the destination's layout, so that its margins stay its own.
        QPageLayout mise = QuickRepDst.MiseEnPage();
        mise.setPageSize(QuickRepSrc.MiseEnPage().pageSize());
        mise.setOrientation(QuickRepSrc.MiseEnPage().orientation());
        QuickRepDst.SetMiseEnPage(mise);
        dst.Copies = src.Copies;
        dst.Bac = src.Bac;
        dst.PremierePage = src.PremierePage;
        dst.DernierePage = src.DernierePage;
        CopierImprimante(*source, QuickRepDst.PreparerImprimante());
    } catch (const std::exception& e) {
        Signaler(QStringLiteral("QRReprendreParametres"), e);
    }
}
