#pragma once
// A PDF being written: Qt's writer at 96 units per inch (the program's page
// coordinates) into a private temporary file, pages of any layout one after
// another, outlines at the current page; Terminer hands the file to the
// finisher, which writes the destination. A document dropped without
// Terminer leaves no file behind and the destination untouched.

#include "reports/pdf/FinisseurPDF.h"
#include "reports/pdf/QELPDF.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QTemporaryFile;

class TDocumentPDF
{
public:
    static constexpr int Resolution = 96;

    TDocumentPDF(const QString& Fichier, const TOptionsPDF& Options);
    ~TDocumentPDF();
    TDocumentPDF(const TDocumentPDF&) = delete;
    TDocumentPDF& operator=(const TDocumentPDF&) = delete;

    // The first page is begun by Commencer, the next ones by NouvellePage;
    // the painter draws in 96-dpi units from the paper's top-left corner.
    QPainter& Commencer(const QPageLayout& Mise);
    QPainter& NouvellePage(const QPageLayout& Mise);
    QPainter& Painter();
    bool Commence() const { return FPainter != nullptr; }
    // Pages begun so far.
    int NbPages() const { return FNbPages; }

    // An outline entry opening the current page.
    void AjouterSignet(const QString& Titre);
    // A page of another PDF (from 0) laid under the current page's drawing
    // by the finisher, fitted into Cible (96-dpi units from the paper's
    // corner).
    void ImporterPage(const QString& Source, int PageSource, const QRectF& Cible);

    // Ends the document and writes the destination (EFinitionPDF on failure).
    void Terminer();
    // Ends the document and writes each part as a file of its own instead
    // (see TFinisseurPDF::Decouper); the destination is not written.
    void Decouper(const QList<TPartiePDF>& Parties);

    const QString& Fichier() const { return FFichier; }

private:
    static QPageLayout SansMarges(const QPageLayout& Mise);
    // Ends Qt's writing (a blank page when nothing was drawn).
    void Fermer();
    void NoterTaille(const QPageLayout& Mise);

    QString FFichier;
    TOptionsPDF FOptions;
    std::unique_ptr<QTemporaryFile> FTemporaire;
    std::unique_ptr<QPdfWriter> FEcrivain;
    std::unique_ptr<QPainter> FPainter;
    QList<TSignetPDF> FSignets;
    QList<TPageImporteePDF> FImportees;
    // Per page: the exact size of a page defined in fractional points.
    QList<QSizeF> FTailles;
    int FNbPages = 0;
};
