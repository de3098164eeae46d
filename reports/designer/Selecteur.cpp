/*
 * Covers components with handles and carries a mouse drag through them. A press stores its point,
 * moves turn the distance from it into a band held in FDepAncRect, and the release gives that band
 * to the component and clears it. The handle being dragged passes press, move offsets and release
 * on to the other live ones, with a flag that stops them passing it on again. Dead handles stay in
 * FEntrees, so counts, indexes and loops here test Vivant() before using a component.
 */
#include "reports/designer/Selecteur.h"

#include "foundation/runtime/Exception.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CComposant.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/COle.h"

#include <QPainter>

#include <algorithm>

namespace {

// The edges a grip moves: left, top, right, bottom.
struct TBords
{
    bool Gauche, Haut, Droite, Bas;
};

// Indexed by grip number, as are CurseursGrips and Rects, so the three must agree: 1 to 4 are the
// corners clockwise from the top left, 5 to 8 the middles of top, bottom, right and left. Entry 0,
// no grip, moves no edge.
const TBords BordsGrips[9] = {
    {false, false, false, false}, {true, true, false, false}, {false, true, true, false},
    {false, false, true, true},    {true, false, false, true}, {false, true, false, false},
    {false, false, false, true},   {false, false, true, false}, {true, false, false, false},
};

const Qt::CursorShape CurseursGrips[9] = {
    Qt::PointingHandCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
    Qt::SizeVerCursor,      Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeHorCursor,
};

} // namespace

// ---- The handle ---------------------------------------------------------------------------

TCSelecteur::TCSelecteur(TCFenetre& Page, TCComposant& Composant, TCSelecteurs& Liste)
    : TCCellule(Page, Composant), FListe(Liste)
{
    // Called for its check alone: a page that isn't a TFormEdition raises here, before the handle
    // is in use.
    FeuilleMere();
}

TFormEdition& TCSelecteur::FeuilleMere() const
{
    auto* f = dynamic_cast<TFormEdition*>(&Page());
    if (!f)
        throw Exception(QStringLiteral("FeuilleMere introuvable dans la hiérarchie des parents."));
    return *f;
}

QRect TCSelecteur::Rects(int N) const
{
    // On a 100 by 40 handle mx is 47 and my 17, so grip 7 is the square at (95, 17). A number
    // outside 1 to 8 gives an empty rectangle, which contains no point.
    const int w = Bounds().width(), h = Bounds().height();
    const int mx = (w - TailleGrip) / 2, my = (h - TailleGrip) / 2;
    const int g = TailleGrip;
    switch (N) {
    case 1: return QRect(0, 0, g, g);
    case 2: return QRect(w - g, 0, g, g);
    case 3: return QRect(w - g, h - g, g, g);
    case 4: return QRect(0, h - g, g, g);
    case 5: return QRect(mx, 0, g, g);
    case 6: return QRect(mx, h - g, g, g);
    case 7: return QRect(w - g, my, g, g);
    case 8: return QRect(0, my, g, g);
    default: return QRect();
    }
}

void TCSelecteur::Recalculer()
{
    if (FContenu)
        SetBounds(FContenu->BoundsRect());
}

void TCSelecteur::Paint(QPainter& P)
{
    if (!FContenu)
        return;
    Recalculer();
    const int seuls = FListe.Count();
    const int epaisseur = seuls == 1 ? 1 : 2;
    // Black on a pure blue component, where the usual blue frame wouldn't show.
    const QColor couleur = FContenu->Color() == QColor(0, 0, 255) ? QColor(Qt::black) : QColor(Qt::blue);
    P.save();
    P.translate(Bounds().topLeft());
    // The frame: that many pixels inside the handle's edge.
    P.setPen(QPen(couleur, 0));
    P.setBrush(Qt::NoBrush);
    // drawRect covers one pixel more than the width given, hence the - 1. The second frame is one
    // pixel further in on each side: a handle 100 wide gives 99, then 97 starting at 1.
    for (int i = 0; i < epaisseur; ++i)
        P.drawRect(QRect(i, i, Bounds().width() - 1 - 2 * i, Bounds().height() - 1 - 2 * i));
    if (seuls == 1)
        for (int i = 1; i <= 8; ++i)
            P.fillRect(Rects(i), couleur);
    P.restore();
}

void TCSelecteur::DessinerBande(const QRect& R)
{
    const QRect ancien = FDepAncRect;
    FDepAncRect = R;
    FeuilleMere().RedessinerBande(ancien, R);
}

void TCSelecteur::Deplacement(int Dx, int Dy, bool Maitre)
{
    if (!FContenu)
        return;
    TFormEdition& f = FeuilleMere();
    // Offsets are press point minus current point, so they are subtracted: pressed at 10 and now
    // at 25, Dx is -15 and x grows by 15. Bounds() stays put during the drag, so offsets don't add
    // up from move to move.
    int x = Bounds().left() - Dx, y = Bounds().top() - Dy;
    if (f.GrilleMagnetiqueActive())
        f.AppliquerGrille(x, y);
    const QPoint o = f.OriginePage();
    // After the grid, so that snapping can't leave the corner above or left of the page's origin.
    x = std::max(x, o.x());
    y = std::max(y, o.y());
    DessinerBande(QRect(QPoint(x, y), Bounds().size()));
    if (Maitre)
        FListe.Deplacer(this, Dx, Dy);
}

void TCSelecteur::Redimension(const QPoint& Point)
{
    TFormEdition& f = FeuilleMere();
    const int dx = Point.x() - FDepX, dy = Point.y() - FDepY;
    // Edges as left, top, right, bottom with right and bottom excluded.
    QRect r = FContenu->BoundsRect();
    int l = r.left(), t = r.top(), ri = r.left() + r.width(), b = r.top() + r.height();
    const TBords& e = BordsGrips[FBordEnCours];
    if (e.Gauche)
        l += dx;
    if (e.Haut)
        t += dy;
    if (e.Droite)
        ri += dx;
    if (e.Bas)
        b += dy;
    // An edge dragged past its opposite turns the rectangle over: left 120 and right 100 become
    // 100 and 120.
    if (l > ri)
        std::swap(l, ri);
    if (t > b)
        std::swap(t, b);
    if (f.GrilleMagnetiqueActive()) {
        f.AppliquerGrille(l, t);
        f.AppliquerGrille(ri, b);
        ri += 1;
        b += 1;
    }
    const QPoint o = f.OriginePage();
    l = std::max(l, o.x());
    t = std::max(t, o.y());
    // Taken after the clamp to the origin, which can bring the edges together or past each other;
    // 5 pixels is the least size.
    const int w = std::max(ri - l, 5), h = std::max(b - t, 5);
    DessinerBande(QRect(l, t, w, h));
}

void TCSelecteur::MouseMoveProc(Qt::MouseButtons Boutons, Qt::KeyboardModifiers Modificateurs, const QPoint& Point)
{
    if (!FContenu)
        return;
    TFormEdition& f = FeuilleMere();
    f.FondDePageMouseMove(FContenu, Modificateurs, Point + Bounds().topLeft());
    // The grip is looked for only between drags, so it can't change while the button is held. The
    // first match wins, so on a small component, where squares overlap, a corner comes before a
    // middle.
    if (FListe.Count() == 1 && !FBoutonGauche) {
        FRedimensionner = false;
        FBordEnCours = 0;
        FCurseur = CurseursGrips[0];
        for (int i = 1; i <= 8; ++i)
            if (Rects(i).contains(Point)) {
                FBordEnCours = i;
                FRedimensionner = true;
                FCurseur = CurseursGrips[i];
                break;
            }
        f.SetCurseur(FCurseur);
    }
    if (FBoutonGauche && (Boutons & Qt::LeftButton)) {
        if (!FRedimensionner)
            Deplacement(FDepX - Point.x(), FDepY - Point.y(), true);
        else
            Redimension(Point);
    }
}

void TCSelecteur::MouseDownProc(bool Reel, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                const QPoint& Point)
{
    if (!FContenu)
        return;
    TFormEdition& f = FeuilleMere();
    if (Bouton == Qt::RightButton && !FBoutonGauche) {
        f.SelectionPopUp();
        return;
    }
    if (Bouton != Qt::LeftButton)
        return;
    if (Reel && (Modificateurs & Qt::ShiftModifier)) {
        // Lacher comes first: MAJSelecteur picks the last live handle and could otherwise choose
        // this one again.
        Lacher();
        FListe.MAJSelecteur();
        f.MAJRuban();
        return;
    }
    FDepX = Point.x();
    FDepY = Point.y();
    FBoutonGauche = true;
    // Only a lone handle resizes (its grip found by the last move over it).
    if (FListe.Count() != 1) {
        FRedimensionner = false;
        FBordEnCours = 0;
    }
    // The others receive Reel false and so don't pass the press back, which would go round without
    // end.
    if (Reel)
        FListe.SimulerMouseDown(this);
}

void TCSelecteur::MouseUpProc(bool Reel, Qt::MouseButton Bouton, const QPoint&)
{
    if (Bouton != Qt::LeftButton || !FContenu) {
        FBoutonGauche = false;
        return;
    }
    TFormEdition& f = FeuilleMere();
    // Empty after a click without movement, and the component is then left alone.
    if (!FDepAncRect.isEmpty()) {
        const bool ancre = FContenu->AncreStyle() != esAucun && f.Options().AncrageComposantStyle;
        auto* label = dynamic_cast<TCLabel*>(FContenu);
        auto* ole = dynamic_cast<TCOle*>(FContenu);
        // An anchored component, with the option on, keeps its place and size. An auto-sized label
        // or OLE component refuses a resize but still accepts a move.
        const bool autoTaille = FRedimensionner && ((label && label->AutoSize()) || (ole && ole->AutoSize()));
        if (!ancre && !autoTaille && FDepAncRect != FContenu->BoundsRect()) {
            FContenu->SetBounds(FDepAncRect.left(), FDepAncRect.top(), FDepAncRect.width(), FDepAncRect.height());
            f.ReaffilierComposant(FContenu);
            f.SetEnregistre(false);
        }
        DessinerBande(QRect());
        Recalculer();
        f.Canevas()->update();
    }
    FBoutonGauche = false;
    if (FListe.Count() != 1) {
        FRedimensionner = false;
        FBordEnCours = 0;
    }
    if (Reel) {
        FListe.SimulerMouseUp(this);
        f.MAJRuban();
    }
}

void TCSelecteur::Lacher()
{
    if (!FDepAncRect.isEmpty())
        DessinerBande(QRect());
    FContenu = nullptr;
    FBoutonGauche = false;
    FRedimensionner = false;
    FBordEnCours = 0;
}

// ---- The selection ------------------------------------------------------------------------

TCSelecteurs::~TCSelecteurs()
{
    FSelecteur = nullptr;
    FEntrees.clear();
}

int TCSelecteurs::Count() const
{
    return static_cast<int>(std::count_if(FEntrees.begin(), FEntrees.end(), [](const auto& S) { return S->Vivant(); }));
}

TCSelecteur* TCSelecteurs::LCellules(int Index) const
{
    int n = 0;
    // n counts live handles only, because && skips the increment for a dead one: with live, dead,
    // live, index 1 is the third entry.
    for (const auto& s : FEntrees)
        if (s->Vivant() && n++ == Index)
            return s.get();
    return nullptr;
}

void TCSelecteurs::DetruireSelecteurs()
{
    FSelecteur = nullptr;
    FEntrees.clear();
}

int TCSelecteurs::TrouverContenu(const TCComposant* C) const
{
    int n = 0;
    for (const auto& s : FEntrees) {
        if (!s->Vivant())
            continue;
        if (s->Contenu() == C)
            return n;
        ++n;
    }
    return -1;
}

TFormEdition& TCSelecteurs::TrouverFeuilleMere(TCFenetre& Page)
{
    auto* f = dynamic_cast<TFormEdition*>(&Page);
    if (!f)
        throw Exception(QStringLiteral("Aucune TFormEdition trouvée dans les parents."));
    return *f;
}

TCSelecteur* TCSelecteurs::Selection(TCComposant& C, bool Multi)
{
    // Frees the old handles, so pointers to them kept elsewhere are no longer valid. C isn't
    // searched for; TrouverContenu tells whether a handle already covers it.
    if (!Multi && !FEntrees.empty())
        DetruireSelecteurs();
    TFormEdition& f = TrouverFeuilleMere(FPage);
    FEntrees.push_back(std::make_unique<TCSelecteur>(f, C, *this));
    FSelecteur = FEntrees.back().get();
    return FSelecteur;
}

void TCSelecteurs::Deplacer(const TCSelecteur* Emetteur, int Dx, int Dy)
{
    for (const auto& s : FEntrees)
        if (s.get() != Emetteur && s->Vivant())
            s->Deplacement(Dx, Dy, false);
}

void TCSelecteurs::SimulerMouseDown(const TCSelecteur* Emetteur)
{
    for (const auto& s : FEntrees)
        if (s.get() != Emetteur && s->Vivant())
            s->MouseDownProc(false, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
}

void TCSelecteurs::SimulerMouseUp(const TCSelecteur* Emetteur)
{
    for (const auto& s : FEntrees)
        if (s.get() != Emetteur && s->Vivant())
            s->MouseUpProc(false, Qt::LeftButton, QPoint(0, 0));
}

void TCSelecteurs::MAJSelecteur()
{
    // With no live handle left, the main selection is null and no repaint is asked for here.
    FSelecteur = nullptr;
    for (const auto& s : FEntrees)
        if (s->Vivant())
            FSelecteur = s.get();
    if (FSelecteur)
        FSelecteur->Page().Canevas()->update();
}

TCSelecteur* TCSelecteurs::SelecteurSous(const QPoint& Point) const
{
    // Backwards, because Peindre paints in list order and the last handle lies on top.
    for (auto it = FEntrees.rbegin(); it != FEntrees.rend(); ++it)
        if ((*it)->Vivant() && (*it)->Contenu()->BoundsRect().contains(Point))
            return it->get();
    return nullptr;
}

TCSelecteur* TCSelecteurs::SelecteurEnCours() const
{
    for (const auto& s : FEntrees)
        if (s->Vivant() && s->BoutonGauche())
            return s.get();
    return nullptr;
}

std::vector<TCSelecteur*> TCSelecteurs::Vivants() const
{
    std::vector<TCSelecteur*> r;
    for (const auto& s : FEntrees)
        if (s->Vivant())
            r.push_back(s.get());
    return r;
}

std::vector<TCComposant*> TCSelecteurs::Composants() const
{
    // The last item is the latest selected, which TFormAssistantAlignement::Aligner takes as its
    // reference.
    std::vector<TCComposant*> r;
    for (const auto& s : FEntrees)
        if (s->Vivant())
            r.push_back(s->Contenu());
    return r;
}

void TCSelecteurs::Peindre(QPainter& P) const
{
    for (const auto& s : FEntrees)
        if (s->Vivant())
            s->Paint(P);
}
