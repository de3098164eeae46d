#pragma once
// The program's dialog buttons. A TXPBitBtn finds its own picture from its
// caption through the caption image registry ("&Imprimer..." shows the
// print icon) unless it was given a glyph or an image list; a disabled
// button shows a grey copy of its picture, and a caption picture next to a
// caption too wide for the button drops the caption's trailing "...".
// TXPSpeedButton is the flat tool button of the same family.

#include "ui/buttons/DispositionBouton.h"

#include <QImage>
#include <QList>
#include <QPushButton>
#include <QToolButton>

// The glyph cell drawn for a button state (1 normal, 2 hot, 3 pressed, 4
// disabled); a disabled single-cell glyph is drawn from a grey copy.
void DessinerGlyphe(QPainter& Canvas, const QImage& Glyphe, const QPoint& Position, int NbGlyphes, int Etat,
                    bool Actif);
// Every pixel becomes the mean of its red, green and blue (alpha kept).
QImage CopieGrise(const QImage& Image);

class TXPBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TXPBitBtn(QWidget* Parent = nullptr);
    explicit TXPBitBtn(const QString& Caption, QWidget* Parent = nullptr);

    bool ImageAuto() const { return FImageAuto; }
    void SetImageAuto(bool Auto);
    const QImage& Glyph() const { return FGlyphe; }
    // A strip of NumGlyphs cells (normal, disabled, pressed, hot).
    void SetGlyph(const QImage& Glyphe, int NumGlyphs = 1);
    int NumGlyphs() const { return FNbGlyphes; }
    // An image list and the index of this button's image in it.
    void SetImages(const QList<QImage>* Images, int ImageIndex);
    TButtonLayout Layout() const { return FDisposition; }
    void SetLayout(TButtonLayout Disposition);
    int Margin() const { return FMarge; }
    void SetMargin(int Marge);
    int Spacing() const { return FEspacement; }
    void SetSpacing(int Espacement);

    // The picture the button shows: the caption's when ImageAuto, no image
    // list and no glyph, else its own.
    QImage Image() const;
    bool ImageDuLibelle() const;
    // The caption as drawn (without "&" markers and, when narrow, without
    // its trailing "...").
    QString LibelleAffiche() const;
    TDispositionBouton Disposition() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Evenement) override;

private:
    int EtatGlyphe() const;

    bool FImageAuto = true;
    QImage FGlyphe;
    int FNbGlyphes = 1;
    const QList<QImage>* FImages = nullptr;
    int FImageIndex = -1;
    TButtonLayout FDisposition = blGlyphLeft;
    int FMarge = -1;
    int FEspacement = 4;
};

class TXPSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TXPSpeedButton(QWidget* Parent = nullptr);

    const QImage& Glyph() const { return FGlyphe; }
    void SetGlyph(const QImage& Glyphe, int NumGlyphs = 1);
    void SetLayout(TButtonLayout Disposition);

    QSize sizeHint() const override { return QSize(50, 25); }

protected:
    void paintEvent(QPaintEvent* Evenement) override;

private:
    QImage FGlyphe;
    int FNbGlyphes = 1;
    TButtonLayout FDisposition = blGlyphLeft;
};
