#pragma once
// Where the report engine prints, and the operations through which it and
// the preview windows begin, continue, test, abandon, orient and end a
// document there. Page files and metafiles are turned into other
// destinations by the engine first: these operations take the hidden
// recorder (diNeant), the printer (diImprimante), the visible recorder
// (diPrevu) and a PDF writer (diPDF: the one given, else the shared one).

#include <QPageLayout>
#include <QRect>
#include <QString>

class QPainter;
class TWPPDFPrinterOrientable;

enum TDestinationImpression : quint8
{
    diNeant = 0,
    diImprimante = 1,
    diFichiers = 2,
    diFenModif = 3,
    diPrevu = 4,
    diEMF = 5,
    diPDF = 6
};

// Any other destination raises EMoteurImpression (ceAutreErreur).
void DebutDocumentDestination(TDestinationImpression Destination, QPageLayout::Orientation Orientation,
                              const QString& Titre, TWPPDFPrinterOrientable* PDF = nullptr);
void NouvellePageDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF = nullptr);
bool ImpressionEnCoursDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF = nullptr);
void AbandonnerDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF = nullptr);
QPageLayout::Orientation OrientationDestination(TDestinationImpression Destination,
                                                TWPPDFPrinterOrientable* PDF = nullptr);
// Ends the document; for a PDF the file is written and logged.
void FinDocumentDestination(TDestinationImpression Destination, TWPPDFPrinterOrientable* PDF = nullptr);

// The painter of a destination's running page (the shared PDF writer's for
// diPDF); none when nothing is being drawn there.
QPainter* CanvasDestination(TDestinationImpression Destination);

// The design window draws the page 20 pixels right of and below its corner.
QRect RectFenetreVersPage(const QRect& R);
QRect RectPageVersFenetre(const QRect& R);
