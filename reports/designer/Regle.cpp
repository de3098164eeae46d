/*
 * Paints the ruler from two static calculations, one for the ticks and one for the marker, both
 * taking a length and a resolution, so they work without a widget. Length and thickness swap width
 * and height with the orientation, which lets one painting routine serve both directions.
 */
#include "reports/designer/Regle.h"

#include "reports/engine/UtilitairesEditeur.h"

#include <QPainter>

#include <cmath>

namespace {

// Rounded to the nearest integer, halves to even (the default rounding mode).
int Arrondi(double X)
{
    return static_cast<int>(std::nearbyint(X));
}

} // namespace

TRegle::TRegle(QWidget* Parent) : QWidget(Parent)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(6);
    setFont(f);
    resize(250, 20);
}

void TRegle::SetCouleurDeFond(const QColor& C)
{
    FCouleurDeFond = C;
    update();
}

void TRegle::SetPosition(float Centimetres)
{
    // Only the old and the new marker are drawn again.
    const QRect ancien = RectMarqueur(FCentimetres);
    // The old rectangle is worked out from this field, so it has to be taken before the change.
    FCentimetres = Centimetres;
    update(ancien);
    update(RectMarqueur(FCentimetres));
}

void TRegle::SetDirection(TRegleOrientation O)
{
    FOrientation = O;
    update();
}

int TRegle::Longueur() const
{
    return FOrientation == roHorizontale ? width() : height();
}

int TRegle::Epaisseur() const
{
    return FOrientation == roHorizontale ? height() : width();
}

QList<TRegle::TGraduation> TRegle::Graduations(int Longueur, int PixelsPouce)
{
    QList<TGraduation> r;
    // Whole centimetres are rounded first, then doubled into half ones. 250 pixels at 96 per inch
    // are 6.61 cm, so 7 and 14 ticks: the first at 19 without a number, the second at 38 numbered
    // 1, the last at 265, past the edge.
    const int n = 2 * Arrondi(Longueur / static_cast<double>(PixelsPouce) * 2.54);
    for (int i = 1; i <= n; ++i)
        r.append({Arrondi(PixelsPouce * i / 5.08), i % 2 == 0 ? i / 2 : 0});
    return r;
}

int TRegle::PlaceMarqueur(float Centimetres, int Longueur, int PixelsPouce)
{
    // Rounded before it is doubled, so the place is even: 1 cm at 96 gives 2 * 19 = 38. Out of
    // range it is held 2 pixels inside: 10 cm gives 378, so 248 on a 250-pixel ruler.
    int c = 2 * Arrondi(PixelsPouce * static_cast<double>(Centimetres) / 5.08);
    if (c < 1)
        c = 2;
    if (c >= Longueur)
        c = Longueur - 2;
    return c;
}

QRect TRegle::RectMarqueur(float Centimetres) const
{
    const int c = PlaceMarqueur(Centimetres, Longueur(), ResolutionEcranX());
    return FOrientation == roHorizontale ? QRect(c - 2, 0, 4, height()) : QRect(0, c - 2, width(), 4);
}

void TRegle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.fillRect(rect(), FCouleurDeFond);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const int h = fontMetrics().ascent();
    p.drawText(2, 2 + h, QStringLiteral("0"));
    const bool horizontale = FOrientation == roHorizontale;
    const int epaisseur = Epaisseur();
    for (const TGraduation& g : Graduations(Longueur(), ResolutionEcranX())) {
        const int fin = g.Numero ? epaisseur : epaisseur / 2;
        if (horizontale)
            p.drawLine(g.Place, 0, g.Place, fin - 1);
        else
            p.drawLine(0, g.Place, fin - 1, g.Place);
        if (g.Numero) {
            const QString n = QString::number(g.Numero);
            if (horizontale)
                p.drawText(g.Place + 2, 2 + h, n);
            else
                p.drawText(2, g.Place + 2 + h, n);
        }
    }
    // The marker, 2 pixels wide, across the ruler.
    const int c = PlaceMarqueur(FCentimetres, Longueur(), ResolutionEcranX());
    // Drawn last, so that ticks and numbers don't cover it.
    p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::FlatCap));
    if (horizontale)
        p.drawLine(QPointF(c, 2), QPointF(c, epaisseur - 2));
    else
        p.drawLine(QPointF(2, c), QPointF(epaisseur - 2, c));
}
