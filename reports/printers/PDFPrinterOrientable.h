#pragma once
// The report engine's PDF writer: pages of the program's A4 page (the page
// body and a 0.6 cm margin on each side, 794 × 1124 at 96 dpi) turned page
// by page, outlines at the current page, the settings of every PDF of the
// program (encryption, "/COMPRESSPDF-"). The file is written when the
// document ends (through a temporary file, see TDocumentPDF); an abandoned
// document leaves the file as it was.

#include "reports/pdf/DocumentPDF.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;

class TWPPDFPrinterOrientable
{
public:
    TWPPDFPrinterOrientable();
    ~TWPPDFPrinterOrientable();
    TWPPDFPrinterOrientable(const TWPPDFPrinterOrientable&) = delete;
    TWPPDFPrinterOrientable& operator=(const TWPPDFPrinterOrientable&) = delete;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Fichier) { FFileName = Fichier; }
    // A user password for the next document (none by default).
    const QString& MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString& MotDePasse) { FMotDePasse = MotDePasse; }
    void SetTitre(const QString& Titre) { FTitre = Titre; }

    // A document already running is dropped first.
    void BeginDoc();
    // Begins a page in the current orientation (the open one, if any, ends).
    void DebutPage();
    // Writes the file (EFinitionPDF on failure); nothing without a document.
    void EndDoc();
    // Drops the document: no file written.
    void Abort();
    bool Printing() const { return FDocument != nullptr; }
    // The painter of the open page (96 dpi from the paper's corner), or none.
    QPainter* Canvas() const;

    // An outline entry at the current page.
    void CreerSignet(const QString& Nom);
    // A page of another PDF (from 0) under the current page's drawing, as
    // vectors, fitted into Cible (96-dpi units from the paper's corner);
    // nothing without a page.
    void ImporterPage(const QString& Source, int PageSource, const QRectF& Cible);

    QPageLayout::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(QPageLayout::Orientation O) { FOrientation = O; }
    int LargeurPageEnCours() const { return FLargeurPageEnCours; }
    int HauteurPageEnCours() const { return FHauteurPageEnCours; }
    int Marge() const { return FMarge; }

    // The page of an orientation, in points (595.5 × 843 in portrait).
    static QPageLayout MisePage(QPageLayout::Orientation O);

private:
    QString FFileName;
    QString FMotDePasse;
    QString FTitre;
    std::unique_ptr<TDocumentPDF> FDocument;
    QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
    int FLargeurPageEnCours = 0;
    int FHauteurPageEnCours = 0;
    int FMarge;
};
