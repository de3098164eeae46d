#pragma once
// A shape of the template: one of fourteen figures, with an outline pen and
// a fill brush. The pen is adapted to the destination: thinned and scaled
// on the printer, plain on PDF, half as wide and grey on the hidden
// recorder (which only counts pages).

#include "reports/engine/CComposant.h"

enum TPenStyleVEQ : quint8
{
    psSolid,
    psClear,
    psInsideFrame
};

// Brush styles as stored: solid, clear, then the six hatches, drawn in the
// fill colour over what lies beneath.
enum TBrushStyleVEQ : quint8
{
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// The printer's scale of the pen: s and its horizontal resolution.
struct TEchellePlume
{
    double Echelle = 1.0;
    int PixelsPouceX = 96;
};

class TCShape : public TCComposant
{
public:
    TCShape();

    TTypeEnreg TypeEnreg() const override { return teShape; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // The fill colour (the brush's).
    QColor Color() const override { return FBrushColor; }
    void SetColor(const QColor& C) override;
    TBrushStyleVEQ BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TBrushStyleVEQ B) { FBrushStyle = B; }
    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& C) { FPenColor = C; }
    TPenStyleVEQ PenStyle() const { return FPenStyle; }
    void SetPenStyle(TPenStyleVEQ S) { FPenStyle = S; }
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int W) { FPenWidth = W; }

    int Contour() const { return FContour; }
    // Non-zero: an inside-frame pen of that width; zero: no pen.
    void SetContour(int C);
    TCShapeType Shape() const { return FShape; }
    // The lines take a thickness of 5 across.
    void SetShape(TCShapeType S);

    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;
    // Draws the figure in R (right and bottom as mapped, inclusive).
    virtual void Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const;
    // The same with the printer's scale given (diImprimante).
    void DessinerFigure(QPainter& C, const QRect& R, TDestinationImpression D, const TEchellePlume& E) const;

    // The printer's scale from the program's printer.
    static TEchellePlume EchelleImprimante();

private:
    TBrushStyleVEQ FBrushStyle = bsClear;
    QColor FBrushColor = Qt::white;
    QColor FPenColor = Qt::black;
    TPenStyleVEQ FPenStyle = psInsideFrame;
    int FPenWidth = 1;
    int FContour = 1;
    TCShapeType FShape = cstRectangle;
};
