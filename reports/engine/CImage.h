#pragma once
// A picture of the template, read from a bitmap, JPEG or PNG file through
// the process-wide picture cache: every image of one file shows the same
// picture. A picture that cannot be loaded shows its file name followed by
// "?" in a frame.

#include "reports/engine/CComposant.h"

#include <QImage>
#include <QString>

// The images folder (empty at start): when set, images are read from it
// by their file name, whatever folder the template stored.
QString RepertoireImages();
void SetRepertoireImages(const QString& Repertoire);

class TCImage : public TCComposant
{
public:
    TCImage();

    TTypeEnreg TypeEnreg() const override { return teImage; }
    TEnregVEQ Copier() const override;
    // Then loads the file (the size kept).
    void Coller(const TEnregVEQ& Enreg) override;

    QString NomFichier() const { return FNomFichier; }
    // On the printer, white parts of the picture are left out.
    bool Transparence() const { return FTransparence; }
    void SetTransparence(bool T) { FTransparence = T; }
    // "#AUCUNE" before any load, empty once a picture is loaded, the file
    // name followed by "?" after a failed load.
    QString Caption() const { return FCaption; }
    // The picture shown (shared with the cache), or a null one.
    const QImage& Image() const { return FImage; }

    // From the images folder when set; Redimensionner: the component takes
    // the picture's size. A failure is logged and shown in the caption.
    void ChargerFichier(const QString& Nom, bool Redimensionner);

    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;
    // The drawing into R (as mapped) on a painter given.
    void Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const;

private:
    QImage FImage;
    QString FNomFichier;
    QString FCaption = QStringLiteral("#AUCUNE");
    bool FTransparence = false;
};

// R's box as GDI fills it: its right and bottom edges left out.
QRect BoiteGDI(const QRect& R);
// The frame and caption of a component without its picture.
void DessinerCadreLegende(QPainter& C, const QRect& R, const QString& Legende);
