#pragma once
// The program's style: Fusion, with the drawing rules of the program's
// hooks that a palette cannot express (no focus rectangle in grids, group
// box captions at 9 pixels from the edge).

#include <QProxyStyle>

class TQELProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TQELProxyStyle();

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;
    QRect subControlRect(ComplexControl Controle, const QStyleOptionComplex* Option, SubControl Sous,
                         const QWidget* Widget = nullptr) const override;
};
