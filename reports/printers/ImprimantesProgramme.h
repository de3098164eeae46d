#pragma once
// The output objects the whole program shares: its printer, the shared PDF
// writer (file "defaut.pdf" in the private temporary folder until someone
// names another) and the way rich text prints on that printer. Made by
// Initialiser and freed by Finaliser, in the order main calls them (the
// tests call them again to start from fresh objects).

class TImprimante;
class TSpecialPrinterWrapper;
class TWPPDFPrinterOrientable;

class QELImprimantes
{
public:
    QELImprimantes() = delete;

    static void Initialiser();
    static void Finaliser();
    static bool Initialise();

    // Raise EMoteurImpression before Initialiser.
    static TImprimante& Imprimante();
    static TWPPDFPrinterOrientable& PDFPartage();
    static TSpecialPrinterWrapper& Wrapper();
};
