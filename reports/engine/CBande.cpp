/*
 * Draws a band and carries it to and from its template record. SetTypeBande gives the default
 * height, which Coller then replaces with the stored one. In the designer, Paint fills the band
 * and adds the border, the optional centimetre grid and the title built by Titre. For output,
 * Imprime obtains a painter and hands it to ImprimerSur, which draws coloured bands only.
 */
#include "reports/engine/CBande.h"

#include "reports/engine/ListeComposants.h"
#include "reports/engine/UtilitairesEditeur.h"

#include <QFontMetrics>
#include <QPainter>

TCBande::TCBande() : FComposantsEnfants(std::make_unique<TListeComposants>())
{
    SetBrushStyle(bsSolid);
    SetColor(Qt::white);
    // The height passed here is just the current one. SetTypeBande below sets the default, which
    // is why it is called although the type is already tbFDP.
    SetBounds(20, 20, 748, Height());
    SetTypeBande(tbFDP);
}

// Defined here because the unique_ptr needs the complete TListeComposants to destroy it, and the
// header only declares that class.
TCBande::~TCBande() = default;

void TCBande::SetTypeBande(TTypeBande T)
{
    FTypeBande = T;
    switch (T) {
    case tbFDP: SetHeight(1078); break;
    case tbHautDePage:
    case tbBasDePage: SetHeight(128); break;
    case tbDetail: SetHeight(64); break;
    case tbDebutRupture:
    case tbFinRupture: SetHeight(96); break;
    case tbComplementaire:
    case tbEnfant: break;
    }
}

void TCBande::SetActive(bool A)
{
    if (A == FActive || FTypeBande == tbFDP)
        return;
    FActive = A;
}

TEnregVEQ TCBande::Copier() const
{
    TEnregBande e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetColor(CouleurEnVEQ(Color()));
    e.SetTypeBande(FTypeBande);
    e.SetCodeEnreg(FCodeEnreg);
    e.SetNom(FNom.left(64));
    return e;
}

void TCBande::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregBande e(Enreg);
    // The type comes before the bounds: SetTypeBande resets the height, so a detail band stored
    // 100 pixels high would otherwise come back at 64.
    SetTypeBande(e.TypeBande());
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    SetColor(CouleurVEQ(e.Color()));
    FCodeEnreg = e.CodeEnreg();
    FNom = e.Nom();
}

void TCBande::Imprime(TDestinationImpression D, QRect& R)
{
    // A band has no outline on paper; white is the paper itself.
    TCComposant::Imprime(D, R);
    if (QPainter* c = CanvasImpression(D))
        ImprimerSur(*c, R, D);
}

void TCBande::ImprimerSur(QPainter& C, const QRect& R, TDestinationImpression D)
{
    // The contour is off for the drawing and left at 1 afterwards, whatever it was before.
    SetContour(0);
    if (Color() != QColor(Qt::white))
        Dessiner(C, R, D);
    SetContour(1);
}

QString TCBande::Titre() const
{
    switch (FTypeBande) {
    case tbHautDePage: return QStringLiteral("Haut de page");
    case tbDetail: return QStringLiteral("Détail");
    case tbBasDePage: return QStringLiteral("Bas de page");
    case tbDebutRupture: return QStringLiteral("Début de rupture %1").arg(NomChampRupture());
    case tbFinRupture: return QStringLiteral("Fin de rupture");
    case tbEnfant: return QStringLiteral("Bande enfant");
    case tbFDP:
    case tbComplementaire: break;
    }
    return {};
}

void TCBande::Paint(QPainter& P) const
{
    P.save();
    P.fillRect(QRect(0, 0, Width(), Height()), Color());
    // Light grey lines would vanish on a band of the same grey, so they turn darker there.
    const QColor trait = Color() == QColor(192, 192, 192) ? QColor(128, 128, 128) : QColor(192, 192, 192);
    P.setPen(FActive ? QColor(Qt::red) : trait);
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRect(0, 0, Width() - 1, Height() - 1));
    const int p = PenStyle() == psClear ? 0 : 1;
    if (FGrille) {
        QFont f = P.font();
        f.setPixelSize(8);
        f.setBold(false);
        f.setItalic(false);
        P.setFont(f);
        P.setPen(trait);
        const QFontMetrics m(f);
        for (int k = 1;; ++k) {
            const int c = CmEnPixels(k);
            // The loop ends once the mark has passed both sides, so the longer side gets all its
            // marks while the tests below skip the shorter one.
            if (c > Width() && c > Height())
                break;
            const QString t = QString::number(k);
            if (c < Width()) {
                P.drawLine(c, p, c, Height() - 2 * p - 1);
                P.drawText(c + 2, p + m.ascent(), t);
                P.drawText(c + 2, Height() - m.height() - 1 - p + m.ascent(), t);
            }
            if (c < Height()) {
                P.drawLine(p, c, Width() - 2 * p - 1, c);
                P.drawText(p, c + 2 + m.ascent(), t);
                P.drawText(Width() - m.horizontalAdvance(t) - 1 - p, c + 2 + m.ascent(), t);
            }
        }
    }
    if (FTypeBande != tbFDP) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11); // 8 points
        f.setItalic(true);
        const QFontMetrics m(f);
        // A band too low to hold the title shows none.
        if (m.height() + 4 < Height()) {
            P.setFont(f);
            P.setPen(trait);
            P.drawText(2, Height() - 16 + m.ascent(), QStringLiteral("%1 (%2)").arg(Titre(), FNom));
        }
    }
    P.restore();
    DessinerAncre(P);
}
