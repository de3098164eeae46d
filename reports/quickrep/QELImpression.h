#pragma once
// Copies what the user chose in a print dialog (printer, page layout,
// copies, duplex, paper source, colour) from one printer or report to
// another, so that a report prints as chosen. On this platform a printer
// always exists (Qt prints to a PDF file when the system has no queue), so
// every copy runs. The first two copies log and show their failure and
// pass it on; the third logs and shows it only.

class QPrinter;
class TQuickRep;

class QELImpression
{
public:
    QELImpression() = delete;

    // The report takes the printer (preparing its own printer object when
    // it has none) and its number of copies.
    static void TransfererParamImpression(const QPrinter& PrinterSrc, TQuickRep& QuickRepDst);
    static void TransfererParamImpression(const QPrinter& PrinterSrc, QPrinter& PrinterDst);
    // The destination takes the source's printer, paper, orientation,
    // copies, paper source and page range, then its printer object's
    // settings; a source that was never prepared is an error.
    static void TransfererParamImpression(const TQuickRep& QuickRepSrc, TQuickRep& QuickRepDst);
};
