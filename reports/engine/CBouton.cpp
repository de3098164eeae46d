/*
 * Stores a button's caption, instructions and anchoring in a template record, draws it in the
 * designer and passes its clicks to the host through SurClick. Copier and Coller are the two
 * directions of the same record, so a field added to one belongs in the other too.
 */
#include "reports/engine/CBouton.h"

#include <QPainter>

TCBouton::TCBouton()
{
    SetBounds(0, 0, 75, 25);
}

TEnregVEQ TCBouton::Copier() const
{
    TEnregLabelCourt e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetCaption(FLibelle.left(64));
    e.SetInstructions(FInstructions.left(255));
    e.SetAncreStyle(AncreStyle());
    return e;
}

void TCBouton::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregLabelCourt e(Enreg);
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    FLibelle = e.Caption();
    FInstructions = e.Instructions();
    SetAncreStyle(e.AncreStyle());
}

void TCBouton::Click()
{
    // Calling an empty std::function would throw, so a button without a handler ignores the click.
    if (SurClick)
        SurClick(*this);
}

void TCBouton::Paint(QPainter& P) const
{
    if (ModeConception()) {
        const int w = Width(), h = Height();
        P.save();
        P.setRenderHint(QPainter::Antialiasing, false);
        P.fillRect(QRect(0, 0, w, h), QColor(240, 240, 240)); // button face
        // White on the top and left edges and greys on the right and bottom ones give the button
        // its relief.
        P.setPen(Qt::white);
        P.drawLine(0, 0, w - 1, 0);
        P.drawLine(0, 0, 0, h - 1);
        P.setPen(QColor(128, 128, 128));
        P.drawLine(w - 1, 0, w - 1, h - 1);
        P.drawLine(0, h - 1, w - 1, h - 1);
        P.setPen(QColor(192, 192, 192));
        P.drawLine(w - 2, 1, w - 2, h - 2);
        P.drawLine(1, h - 2, w - 2, h - 2);
        P.setPen(Qt::black);
        P.drawText(QRect(3, 3, w - 6, h - 6), Qt::AlignCenter, FLibelle);
        P.restore();
    }
    DessinerAncre(P);
}
