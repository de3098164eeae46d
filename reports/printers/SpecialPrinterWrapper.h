#pragma once
// How rich text prints on the program's printer: it joins a document that
// a report is printing, else begins and ends one of its own; the number of
// copies changes only between documents.

#include <QPageLayout>
#include <QString>

class QPainter;
class TImprimante;

class TSpecialPrinterWrapper
{
public:
    explicit TSpecialPrinterWrapper(TImprimante& Imprimante) : FImprimante(Imprimante) { }

    TImprimante& Imprimante() const { return FImprimante; }
    QString Title() const;
    void SetTitle(const QString& Titre);
    QPainter* Canvas() const;
    int Copies() const;
    void SetCopies(int N);
    bool Printing() const;
    // The printable rectangle's size in printer pixels.
    int PageWidth() const;
    int PageHeight() const;
    void NewPage();
    void BeginDoc();
    void EndDoc();

    // This wrapper began the running document itself.
    bool ImpressionSeparee() const { return FImpressionSeparee; }

private:
    TImprimante& FImprimante;
    QString FTitre;
    bool FImpressionSeparee = false;
};
