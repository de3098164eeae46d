/*
 * Passes calls on to the shared TImprimante and remembers in BeginDoc whether it started the
 * document. Callers can thus use the same BeginDoc and EndDoc pair inside a report or alone.
 */
#include "reports/printers/SpecialPrinterWrapper.h"

#include "reports/printers/Imprimante.h"

#include <QPrinter>

QString TSpecialPrinterWrapper::Title() const
{
    return FTitre;
}

void TSpecialPrinterWrapper::SetTitle(const QString& Titre)
{
    FTitre = Titre;
}

QPainter* TSpecialPrinterWrapper::Canvas() const
{
    return FImprimante.Canvas();
}

int TSpecialPrinterWrapper::Copies() const
{
    return FImprimante.Copies();
}

void TSpecialPrinterWrapper::SetCopies(int N)
{
    // A number given during a document is dropped, not kept for the next one.
    if (!FImprimante.Printing())
        FImprimante.SetCopies(N);
}

bool TSpecialPrinterWrapper::Printing() const
{
    return FImprimante.Printing();
}

int TSpecialPrinterWrapper::PageWidth() const
{
    // Measured by the printer's BeginDoc, hence zero before the first document.
    return FImprimante.InfosMargesImp().Largeur;
}

int TSpecialPrinterWrapper::PageHeight() const
{
    return FImprimante.InfosMargesImp().Hauteur;
}

void TSpecialPrinterWrapper::NewPage()
{
    FImprimante.NewPage();
}

void TSpecialPrinterWrapper::BeginDoc()
{
    if (FImprimante.Printing()) {
        FImpressionSeparee = false;
        return;
    }
    FImpressionSeparee = true;
    FImprimante.BeginDoc(FImprimante.Orientation(), FTitre);
}

void TSpecialPrinterWrapper::EndDoc()
{
    // A joined document stays open for whoever began it.
    if (FImpressionSeparee)
        FImprimante.EndDoc();
    FImpressionSeparee = false;
}
