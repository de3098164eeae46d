/*
 * Measures, places and draws a caption turned by whole degrees. The setters of angle, relief and
 * caption end in AjusterTaille, which gives the label the box of its turned text. Drawing measures
 * the text again, finds where its corner falls in that box and turns the painter there. Printing
 * scales the painter first, so that screen and print share one drawing routine in design pixels.
 */
#include "reports/engine/CXLabel.h"

#include "reports/printers/Arrondis.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <numbers>

TCXLabel::TCXLabel()
{
    FDessinerTexte = false;
    SetTransparent(true);
    QFont f = Font();
    f.setFamily(QStringLiteral("Times New Roman"));
    SetFont(f);
    // Comes after the font, because setting the caption sizes the label with the font in force.
    SetCaption(QStringLiteral("#VIDE"));
}

int TCXLabel::NormaliserAngle(int A)
{
    // The sign is kept apart from the remainder, then one turn is added or removed: 270 gives -90,
    // and -180 gives 180.
    int v = (A < 0 ? -1 : 1) * (std::abs(A) % 360);
    if (v > 180)
        v -= 360;
    else if (v <= -180)
        v += 360;
    return v;
}

QSize TCXLabel::TailleTournee(int Angle, const QSizeF& Texte, bool Relief)
{
    const double t = Angle * std::numbers::pi / 180.0;
    const int r = Relief ? 1 : 0;
    // The relief's shifted copy needs one more pixel each way.
    return QSize(ArrondiPair(std::abs(std::cos(t) * Texte.width()) + std::abs(std::sin(t) * Texte.height())) + r,
                 ArrondiPair(std::abs(std::sin(t) * Texte.width()) + std::abs(std::cos(t) * Texte.height())) + r);
}

// The text turns about its own top left corner, so each quadrant needs its own shift to keep the
// text inside the box. A text of 100 by 20 at 90 degrees starts at (0, 100) in a box 20 wide and
// 100 high.
QPoint TCXLabel::OrigineTexte(int Angle, const QSizeF& Texte, const QSize& Boite)
{
    const double t = Angle * std::numbers::pi / 180.0;
    const double cx = Texte.width(), cy = Texte.height();
    if (Angle >= 0 && Angle <= 90)
        return {0, std::abs(ArrondiPair(cx * std::sin(t)))};
    if (Angle >= -90 && Angle < 0)
        return {std::abs(ArrondiPair(cy * std::sin(t))), 0};
    if (Angle > 90)
        return {std::abs(ArrondiPair(cx * std::cos(t))), Boite.height()};
    return {Boite.width(), std::abs(ArrondiPair(cy * std::cos(t)))};
}

TEnregVEQ TCXLabel::Copier() const
{
    TEnregLabel e(TCLabel::Copier());
    e.SetAngle(FAngle);
    return e;
}

void TCXLabel::Coller(const TEnregVEQ& Enreg)
{
    TCLabel::Coller(Enreg);
    // Follows the base's pasting, so that the box is measured on the pasted label.
    SetAngle(TEnregLabel(Enreg).Angle());
}

void TCXLabel::SetAngle(int A)
{
    FAngle = NormaliserAngle(A);
    AjusterTaille();
}

void TCXLabel::SetRelief(bool R)
{
    FRelief = R;
    AjusterTaille();
}

void TCXLabel::SetCaption(const QString& C)
{
    TCLabel::SetCaption(C);
    AjusterTaille();
}

QSize TCXLabel::Boite() const
{
    if (Caption().isEmpty())
        return {};
    const QFontMetricsF m(Font());
    return TailleTournee(FAngle, QSizeF(m.horizontalAdvance(Caption()), m.height()), FRelief);
}

void TCXLabel::AjusterTaille()
{
    const QSize b = Boite();
    // An empty caption leaves the bounds as they were.
    if (!b.isEmpty())
        SetBounds(Left(), Top(), b.width(), b.height());
}

void TCXLabel::DessinerTexteIncline(QPainter& C, int X0, int Y0) const
{
    if (Caption().isEmpty())
        return;
    const QFontMetricsF m(Font());
    const QSizeF texte(m.horizontalAdvance(Caption()), m.height());
    const QSize boite = TailleTournee(FAngle, texte, FRelief);
    const QPoint origine = OrigineTexte(FAngle, texte, boite);
    C.save();
    C.setFont(Font());
    if (!Transparent())
        C.fillRect(QRect(X0, Y0, boite.width(), boite.height()), Color());
    auto ecrire = [&](int dx, int dy, const QColor& couleur) {
        C.save();
        C.translate(X0 + origine.x() + dx, Y0 + origine.y() + dy);
        // Counter-clockwise on a page whose y goes down.
        C.rotate(-FAngle);
        C.setPen(couleur);
        // drawText takes the baseline, hence the ascent below the corner.
        C.drawText(QPointF(0, m.ascent()), Caption());
        C.restore();
    };
    // Drawn first, so that the text covers it.
    if (FRelief)
        ecrire(1, 1, QColor(128, 128, 128));
    ecrire(0, 0, FontColor());
    C.restore();
}

void TCXLabel::Imprime(TDestinationImpression D, QRect& R)
{
    TCLabel::Imprime(D, R);
    if (D == diNeant || Invisible())
        return;
    if (QPainter* c = CanvasImpression(D)) {
        double sx = 1, sy = 1;
        EchelleDestination(D, sx, sy);
        c->save();
        c->translate(R.left(), R.top());
        c->scale(sx, sy);
        DessinerTexteIncline(*c, 0, 0);
        c->restore();
    }
}

void TCXLabel::Paint(QPainter& P) const
{
    if (!Invisible())
        DessinerTexteIncline(P, 0, 0);
    DessinerAncre(P);
}
