#pragma once
// The designer's rulers: graduated every half centimetre from their own
// left (or top) edge, numbered every centimetre, with a red marker at the
// mouse's position. Places are worked out at the screen's logical
// resolution and rounded halves to even, so a ruler of a given length
// always carries the same ticks.

#include <QColor>
#include <QList>
#include <QWidget>

enum TRegleOrientation
{
    roHorizontale,
    roVerticale
};

class TRegle : public QWidget
{
public:
    explicit TRegle(QWidget* Parent = nullptr);

    QColor CouleurDeFond() const { return FCouleurDeFond; }
    void SetCouleurDeFond(const QColor& C);
    // Centimetres from the ruler's zero.
    float Position() const { return FCentimetres; }
    void SetPosition(float Centimetres);
    TRegleOrientation Direction() const { return FOrientation; }
    void SetDirection(TRegleOrientation O);

    struct TGraduation
    {
        int Place;  // pixels from the zero
        int Numero; // the centimetre written beside it; 0 for a half
    };
    // The ticks along a length of that many pixels.
    static QList<TGraduation> Graduations(int Longueur, int PixelsPouce);
    // Where the marker of that position is drawn on a ruler of that length.
    static int PlaceMarqueur(float Centimetres, int Longueur, int PixelsPouce);

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    int Longueur() const;
    int Epaisseur() const;
    QRect RectMarqueur(float Centimetres) const;

    QColor FCouleurDeFond = QColor(0xF2, 0xF2, 0xF2);
    float FCentimetres = 0;
    TRegleOrientation FOrientation = roHorizontale;
};
