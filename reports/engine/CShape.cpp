/*
 * Draws the simple figures of a page: boxes, ellipses, lines, quarter arcs and dotted rules. Paint
 * and Dessiner both end in DessinerFigure, which adapts a local copy of the pen to the
 * destination, then fills and outlines the figure. Only the printer destination uses the scale
 * from EchelleImprimante; the others draw at 1. Coller and Copier exchange the same settings with
 * the record.
 */
#include "reports/engine/CShape.h"

#include "reports/printers/Arrondis.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <cmath>

namespace {

// The lines of a hatched brush over the figure, in the fill colour, the
// page seen between them: one pixel thick every 8 pixels on the screen, s
// thick every 8 × s on the printer (the printer's pattern brushes would be
// a few hundredths of an inch), each set on the page's origin as the
// screen's pattern brushes are.
void Hachurer(QPainter& C, const QPainterPath& Forme, TBrushStyleVEQ Style, const QColor& Couleur, double s)
{
    const bool horizontales = Style == bsHorizontal || Style == bsCross;
    const bool verticales = Style == bsVertical || Style == bsCross;
    const bool descendantes = Style == bsFDiagonal || Style == bsDiagCross; // "\"
    const bool montantes = Style == bsBDiagonal || Style == bsDiagCross;    // "/"
    // o moves each line by half its thickness, so that at s = 1 a line at y = 16 is centred on
    // 16.5 and covers exactly one row of pixels.
    const double pas = 8 * s, o = s / 2;
    const QRectF b = Forme.boundingRect();
    const double haut = b.top() - pas, bas = b.bottom() + pas;
    // Rounds down to a multiple of the step, which ties the lines to the page's origin and not to
    // the figure: with a step of 8 and a top at 21, the first line is at 16, then 24. Neighbouring
    // figures thus have hatches that line up.
    const auto premier = [pas](double Debut) { return std::floor(Debut / pas) * pas; };
    C.save();
    // The lines overrun the box on purpose; this clip cuts them to the figure, within any clip
    // already set.
    C.setClipPath(Forme, Qt::IntersectClip);
    QPen pen(Couleur);
    pen.setWidthF(s);
    pen.setCapStyle(Qt::SquareCap);
    C.setPen(pen);
    C.setBrush(Qt::NoBrush);
    if (horizontales)
        for (double y = premier(b.top()); y <= b.bottom(); y += pas)
            C.drawLine(QPointF(b.left() - pas, y + o), QPointF(b.right() + pas, y + o));
    if (verticales)
        for (double x = premier(b.left()); x <= b.right(); x += pas)
            C.drawLine(QPointF(x + o, b.top() - pas), QPointF(x + o, b.bottom() + pas));
    // x - y constant, then x + y constant, across the figure's box.
    if (descendantes)
        for (double c = premier(b.left() - bas); c <= b.right() - haut; c += pas)
            C.drawLine(QPointF(c + haut + o, haut + o), QPointF(c + bas + o, bas + o));
    // Here c is x + y. For a box from 0 to 80 at s = 1, haut is -8 and bas 88, so c runs from -8
    // to 168, enough to reach both opposite corners.
    if (montantes)
        for (double c = premier(b.left() + haut); c <= b.right() + bas; c += pas)
            C.drawLine(QPointF(c - haut + o, haut + o), QPointF(c - bas + o, bas + o));
    C.restore();
}

} // namespace

TCShape::TCShape()
{
    SetBounds(0, 0, 80, 80);
}

void TCShape::SetColor(const QColor& C)
{
    FBrushColor = C;
    TCComposant::SetColor(C);
}

void TCShape::SetContour(int C)
{
    // The pen's style and width both derive from the contour, 0 meaning no outline. Copier saves
    // FContour alone, so the three must change together.
    FContour = C;
    if (C != 0) {
        FPenStyle = psInsideFrame;
        FPenWidth = C;
    } else {
        FPenStyle = psClear;
        FPenWidth = 0;
    }
}

void TCShape::SetShape(TCShapeType S)
{
    // Straight lines and dots get a thin box, 5 across their direction; the other figures,
    // diagonals included, keep their size.
    FShape = S;
    if (S == cstVGLigne || S == cstVDLigne)
        SetWidth(5);
    else if (S == cstHHLigne || S == cstHBLigne || S == cstPoints)
        SetHeight(5);
}

TEnregVEQ TCShape::Copier() const
{
    TEnregShape e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    // A brush style unknown here, read from a file, is drawn clear but saved
    // as it was.
    if (FBrushStyle != bsClear || e.BrushStyle() <= bsDiagCross)
        e.SetBrushStyle(FBrushStyle);
    e.SetContour(FContour);
    e.SetColor(CouleurEnVEQ(FBrushColor));
    e.SetFigure(FShape);
    e.SetPenColor(CouleurEnVEQ(FPenColor));
    e.SetAncreStyle(AncreStyle());
    return e;
}

void TCShape::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregShape e(Enreg);
    SetContour(e.Contour());
    // Must come before SetBounds: it forces 5 on a line's thin side, and the record's own bounds,
    // say a width of 12, have to win.
    SetShape(e.Figure());
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    SetColor(CouleurVEQ(e.Color()));
    FBrushStyle = e.BrushStyle() <= bsDiagCross ? static_cast<TBrushStyleVEQ>(e.BrushStyle()) : bsClear;
    FPenColor = CouleurVEQ(e.PenColor());
    SetAncreStyle(e.AncreStyle());
}

TEchellePlume TCShape::EchelleImprimante()
{
    TImprimante& imp = QELImprimantes::Imprimante();
    TEchellePlume e;
    // The divisor depends on the orientation: a height of 3234 in portrait or 2244 in landscape
    // both give a scale of 3. The printer's orientation must therefore be settled before the
    // drawing.
    const int div = imp.Orientation() == QPageLayout::Landscape ? 748 : 1078;
    e.Echelle = static_cast<double>(imp.InfosMargesImp().Hauteur) / div;
    e.PixelsPouceX = imp.Printer().resolution();
    return e;
}

void TCShape::Imprime(TDestinationImpression D, QRect& R)
{
    TCComposant::Imprime(D, R);
    if (QPainter* c = CanvasImpression(D))
        Dessiner(*c, R, D);
}

void TCShape::Paint(QPainter& P) const
{
    // The design surface's client rectangle reaches the full size.
    DessinerFigure(P, QRect(QPoint(0, 0), QPoint(Width(), Height())), diFenModif, {});
    // A figure with a side of 5 or less, such as a line as SetShape sizes it, shows no anchor
    // mark.
    if (Width() > 5 && Height() > 5)
        DessinerAncre(P);
}

void TCShape::Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const
{
    // The printer is queried for its own destination only; DessinerFigure does not read the scale
    // for the others.
    DessinerFigure(C, R, D, D == diImprimante ? EchelleImprimante() : TEchellePlume{});
}

void TCShape::DessinerFigure(QPainter& C, const QRect& R, TDestinationImpression D, const TEchellePlume& E) const
{
    TPenStyleVEQ style = FPenStyle;
    int largeur = FPenWidth;
    QColor couleurPlume = FPenColor;
    double s = 1.0;
    if (D == diImprimante) {
        s = E.Echelle;
        // A width of 4 at a scale of 3 gives 6. A width of 1 is not scaled: it stays 1 up to 300
        // dots per inch and becomes 2 above.
        if (largeur > 1)
            largeur = ArrondiPair(largeur * s / 2);
        else if (E.PixelsPouceX > 300)
            largeur = 2;
    } else if (D == diNeant || D == diPDF) {
        if (style == psInsideFrame)
            style = psSolid;
        if (D == diNeant) {
            // Integer halving: 3 gives 1, and 1 gives 0, which the minimum below brings back to 1.
            largeur /= 2;
            if (couleurPlume == QColor(Qt::black))
                couleurPlume = QColor(128, 128, 128);
        }
    }

    C.save();
    C.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(couleurPlume);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Never 0, which Qt takes as a cosmetic pen, one pixel wide whatever the painter's scale.
    const int w = std::max(largeur, 1);
    pen.setWidth(w);
    if (style == psClear)
        pen = Qt::NoPen;

    const int L = R.left(), T = R.top();
    // The figure's box excludes its right and bottom edges, as GDI's does.
    const int Rt = R.right(), B = R.bottom();
    // Built from the edges because QRect::width() counts both: corners at 0 and 80 give a width of
    // 81 there, but 80 here.
    const QRectF boite(L, T, Rt - L, B - T);
    // The outline is stroked inside the box.
    const double demi = style == psClear ? 0.0 : w / 2.0;
    // A pen 4 wide moves the path in by 2 on each side, so in a box from 0 to 80 the stroke covers
    // 0 to 4 and 76 to 80.
    const QRectF contour = boite.adjusted(demi, demi, -demi, -demi);
    // A line's pixels from its first point, the last one left out.
    auto ligne = [&](int x1, int y1, int x2, int y2) {
        const double d = (w % 2) ? 0.5 : 0.0;
        C.setPen(pen);
        // Centred across the line's pixels, ending flat at the last point.
        const double dx = y1 == y2 ? 0.0 : d, dy = x1 == x2 ? 0.0 : d;
        C.drawLine(QPointF(x1 + dx, y1 + dy), QPointF(x2 + dx, y2 + dy));
    };
    auto arc = [&](int debut) {
        C.setPen(pen);
        C.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // ellipse is that of the whole box, so an arc starting at 90 fills just its upper left
        // quarter.
        C.drawArc(contour, debut * 16, 90 * 16);
    };
    switch (FShape) {
    case cstRectangle:
    case cstRoundRect:
    case cstEllipse: {
        // The fill comes first and spans the whole box, so that the outline, drawn inside the same
        // box, covers its edge without a gap.
        if (FBrushStyle != bsClear && FBrushStyle <= bsDiagCross) {
            QPainterPath fond;
            if (FShape == cstRectangle)
                fond.addRect(boite);
            else if (FShape == cstRoundRect) {
                // A corner radius of 8 at scale 1 and 24 at scale 3; the outline below has to use
                // the same value to follow the fill.
                const double coin = ArrondiPair(16 * s) / 2.0;
                fond.addRoundedRect(boite, coin, coin);
            } else
                fond.addEllipse(boite);
            if (FBrushStyle == bsSolid)
                C.fillPath(fond, FBrushColor);
            else
                Hachurer(C, fond, FBrushStyle, FBrushColor, s);
        }
        C.setPen(pen);
        C.setBrush(Qt::NoBrush);
        if (FShape == cstRectangle)
            C.drawRect(contour);
        else if (FShape == cstRoundRect) {
            const double coin = ArrondiPair(16 * s) / 2.0;
            C.drawRoundedRect(contour, coin, coin);
        } else
            C.drawEllipse(contour);
        break;
    }
    case cstVGLigne: ligne(L, T, L, B); break;
    case cstVDLigne: {
        const int x = D == diFenModif ? Rt - 1 : Rt;
        ligne(x, T, x, B);
        break;
    }
    case cstHHLigne: ligne(L, T, Rt, T); break;
    case cstHBLigne: {
        const int y = D == diFenModif ? B - 1 : B;
        ligne(L, y, Rt, y);
        break;
    }
    case cstGDLigne: ligne(L, T, Rt, B); break;
    case cstDGLigne: ligne(Rt, T, L, B); break;
    case cstHGArc: arc(90); break;
    case cstHDArc: arc(0); break;
    case cstBDArc: arc(270); break;
    case cstBGArc: arc(180); break;
    case cstPoints: {
        // Square dots of side p along the bottom, with gaps of 3p. For p = 2 from 0 to 20 they
        // start at 0, 8 and 16; a dot that would reach the right edge is left out. They use the
        // field's width and colour, not the copies adapted above.
        const int p = std::max(ArrondiPair(FPenWidth * s), 1);
        for (int x = L; x + p < R.right(); x += 4 * p)
            C.fillRect(QRect(x, B - p, p, p), FPenColor);
        break;
    }
    }
    C.restore();
}
