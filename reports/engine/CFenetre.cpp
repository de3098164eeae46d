/*
 * Backs the window that edits one report template, from mouse and key input through painting to
 * reading and writing the file. The canvas turns mouse events into calls on the window, which
 * finds the component under the point in the reverse of the painting order. Bands are held in one
 * list, each with its own list of components, and components without a band in a separate list, so
 * every walk over the page has to cover both levels. On the canvas everything sits Decalage pixels
 * right of and below its place in the file: loading adds the offset and saving removes it around
 * each write. Most input hooks do nothing here and are virtual, for derived windows to fill in.
 */
#include "reports/engine/CFenetre.h"

#include "foundation/archive/QELZip.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/COle.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The canvas: white, the bands, then the components of each band; the
// mouse goes to the window.
class TCanevas : public QWidget
{
public:
    // Mouse tracking delivers moves with no button held, which FondDePageMouseMove needs to follow
    // the pointer.
    explicit TCanevas(TCFenetre& F) : FFenetre(F) { setMouseTracking(true); }

protected:
    void mousePressEvent(QMouseEvent* E) override
    {
        const QPoint point = E->position().toPoint();
        TCComposant* c = FFenetre.ComposantSous(point);
        // A point over nothing gives a null component; the cast of null is null too, so neither
        // handler is called.
        if (auto* b = dynamic_cast<TCBande*>(c))
            FFenetre.BandeMouseDown(b, E->button(), E->modifiers(), point);
        else if (c)
            FFenetre.CreationComposantMouseDown(c, E->button(), E->modifiers(), point);
    }
    void mouseReleaseEvent(QMouseEvent* E) override
    {
        const QPoint point = E->position().toPoint();
        // The band is looked up again at the release point, so it can differ from the one pressed.
        // A release over a component or over nothing is not passed on.
        if (auto* b = dynamic_cast<TCBande*>(FFenetre.ComposantSous(point)))
            FFenetre.BandeMouseUp(b, E->button(), E->modifiers(), point);
    }
    void mouseMoveEvent(QMouseEvent* E) override
    {
        const QPoint point = E->position().toPoint();
        FFenetre.FondDePageMouseMove(FFenetre.ComposantSous(point), E->modifiers(), point);
    }

    void paintEvent(QPaintEvent* E) override
    {
        QPainter p(this);
        p.fillRect(E->rect(), Qt::white);
        const TListeBandes& bandes = FFenetre.FondDePage();
        // Only what the region to paint touches (a rubber band repaints
        // thin strips of a large page).
        const QRegion zone = E->region();
        const auto peindre = [&](const TCComposant& C) {
            // The 4 pixel margin repaints a component whose drawing spills slightly outside its
            // bounds. Empty bounds, such as a line of zero height, never intersect anything, so
            // those components are painted every time.
            if (!C.Visible() || (!C.BoundsRect().isEmpty() && !zone.intersects(C.BoundsRect().adjusted(-4, -4, 4, 4))))
                return;
            p.save();
            // Each component paints with its own corner as origin; save and restore keep its pen,
            // clip and translation from reaching the next one.
            p.translate(C.Left(), C.Top());
            C.Paint(p);
            p.restore();
        };
        // All bands come before any component, so a band never covers a component of its
        // neighbour. ComposantSous walks the same layers backwards and has to change together with
        // this order.
        for (int i = 1; i <= bandes.NbComposants(); ++i)
            peindre(*bandes.LComposant(i));
        for (int i = 1; i <= bandes.NbComposants(); ++i) {
            const TListeComposants& l = bandes.LComposant(i)->ComposantsEnfants();
            for (int j = 1; j <= l.NbComposants(); ++j)
                peindre(*l.LComposant(j));
        }
        for (int j = 1; j <= FFenetre.HorsBandes().NbComposants(); ++j)
            peindre(*FFenetre.HorsBandes().LComposant(j));
        FFenetre.PeindreSurCanevas(p);
    }

private:
    TCFenetre& FFenetre;
};

void Decaler(TCComposant& C, int D)
{
    C.SetBounds(C.Left() + D, C.Top() + D, C.Width(), C.Height());
}

// The index line of a component, empty for classes without one.
QString LigneIndex(const TCComposant& C)
{
    // The first match wins, so a class has to be tested before any class it derives from.
    if (auto* c = dynamic_cast<const TCCalculDyna*>(&C))
        return QStringLiteral("TCCALCULDYNA=") + c->Code();
    if (auto* c = dynamic_cast<const TCCalcul*>(&C)) {
        QString formule = c->Regle();
        // Line breaks are taken out so that the entry stays on one line of the index. The
        // two-argument arg() substitutes in a single pass, so a "%1" inside the formula is left as
        // it is.
        formule.remove(QStringLiteral("\r\n"));
        return QStringLiteral("TCCALCUL=%1=%2").arg(c->Code(), formule);
    }
    if (auto* c = dynamic_cast<const TCRubrique*>(&C))
        return QStringLiteral("TCRUBRIQUE=") + c->Code();
    if (auto* c = dynamic_cast<const TCDyna*>(&C))
        return QStringLiteral("TCDYNA=") + c->Code();
    if (auto* c = dynamic_cast<const TCOle*>(&C))
        return QStringLiteral("TCOLE=") + c->NomFichier();
    return {};
}

// The point of a side: 0 left, 1 top, 2 right, 3 bottom.
QPoint MilieuCote(const QRect& R, int Cote)
{
    switch (Cote) {
    case 0: return {R.left(), R.top() + R.height() / 2};
    case 1: return {R.left() + R.width() / 2, R.top()};
    case 2: return {R.left() + R.width(), R.top() + R.height() / 2};
    default: return {R.left() + R.width() / 2, R.top() + R.height()};
    }
}

} // namespace

namespace NavigationFenetre {

// Works on top left corners only and expects Autres not to hold the current rectangle. With the
// current corner at (100, 50) and others at (200, 53), (60, 80) and (20, 84), it picks the first,
// which is on the same row. Without that one, the row at 80 also takes in the top at 84, and its
// leftmost, (20, 84), is chosen.
int Tabulation(const QRect& Courant, const QList<QRect>& Autres, bool Shift)
{
    const auto chercher = [&](QPoint Depuis) {
        const auto memeRangee = [](int A, int B) { return std::abs(A - B) <= 5; };
        int trouve = -1;
        // On the row: the nearest to the right (left with Shift).
        for (qsizetype i = 0; i < Autres.size(); ++i) {
            const QRect& r = Autres[i];
            if (!memeRangee(r.top(), Depuis.y()))
                continue;
            if (!Shift && r.left() > Depuis.x() && (trouve < 0 || r.left() < Autres[trouve].left()))
                trouve = static_cast<int>(i);
            if (Shift && r.left() < Depuis.x() && (trouve < 0 || r.left() > Autres[trouve].left()))
                trouve = static_cast<int>(i);
        }
        if (trouve >= 0)
            return trouve;
        // Else the nearest row below (above), its first (last) one.
        std::optional<int> rangee;
        for (const QRect& r : Autres) {
            if (memeRangee(r.top(), Depuis.y()))
                continue;
            if (!Shift && r.top() > Depuis.y() && (!rangee || r.top() < *rangee))
                rangee = r.top();
            if (Shift && r.top() < Depuis.y() && (!rangee || r.top() > *rangee))
                rangee = r.top();
        }
        if (!rangee)
            return -1;
        for (qsizetype i = 0; i < Autres.size(); ++i) {
            const QRect& r = Autres[i];
            // A rectangle can be within 5 pixels of both rows: with the current top at 50 and the
            // next row at 56, a top of 53 still belongs to the current row and is left out.
            if (!memeRangee(r.top(), *rangee) || memeRangee(r.top(), Depuis.y()))
                continue;
            if ((Shift ? r.top() > Depuis.y() : r.top() < Depuis.y()))
                continue;
            if (!Shift && (trouve < 0 || r.left() < Autres[trouve].left()))
                trouve = static_cast<int>(i);
            if (Shift && (trouve < 0 || r.left() > Autres[trouve].left()))
                trouve = static_cast<int>(i);
        }
        return trouve;
    };
    const QPoint depuis = Courant.topLeft();
    const int trouve = chercher(depuis);
    if (trouve >= 0)
        return trouve;
    // The wrap restarts from a corner far outside the page, where no row matches, so the search
    // falls to the first row, or the last with Shift. A caller already starting from that corner
    // has searched the whole page, hence the -1.
    const QPoint bout = Shift ? QPoint(10240, 10240) : QPoint(-10240, -10240);
    return depuis == bout ? -1 : chercher(bout);
}

// Measures from the middle of the side the arrow points to, to the middle of the facing side of
// each candidate. Any key other than the four arrows gives -1.
int Fleche(const QRect& Courant, const QList<QRect>& Autres, int Touche)
{
    int cote = 0; // the current component's side
    switch (Touche) {
    case Qt::Key_Left: cote = 0; break;
    case Qt::Key_Up: cote = 1; break;
    case Qt::Key_Right: cote = 2; break;
    case Qt::Key_Down: cote = 3; break;
    default: return -1;
    }
    // Sides are numbered clockwise, so adding 2 modulo 4 gives the opposite one: right (2) faces
    // left (0).
    const int face = (cote + 2) % 4;
    const bool horizontal = cote == 0 || cote == 2;
    const QPoint ref = MilieuCote(Courant, cote);
    int trouve = -1;
    double meilleure = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < Autres.size(); ++i) {
        const QPoint p = MilieuCote(Autres[i], face);
        const bool au_dela = cote == 0 ? p.x() < ref.x()
            : cote == 1                ? p.y() < ref.y()
            : cote == 2                ? p.x() > ref.x()
                                       : p.y() > ref.y();
        // Only a facing side strictly beyond the reference counts; one at the same coordinate, or
        // behind it, is passed over.
        if (!au_dela)
            continue;
        // Going right from (10, 5), a side at (40, 5) is 30 away. One at (20, 20) is nearer in a
        // straight line, but its dy of 15 becomes 30 and its distance about 31.6, so the aligned
        // one wins. On equal distances the first in the list is kept.
        double dx = p.x() - ref.x(), dy = p.y() - ref.y();
        // Across the travel counts double: components in line first.
        if (horizontal)
            dy *= 2;
        else
            dx *= 2;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0 && d < meilleure) {
            meilleure = d;
            trouve = static_cast<int>(i);
        }
    }
    return trouve;
}

} // namespace NavigationFenetre

TCFenetre::TCFenetre(QWidget* Parent) : QScrollArea(Parent)
{
    // The header is filled before MAJTitre, which reads the report name and author from it.
    ReinitialiserInformations();
    FNomFichier = QStringLiteral("SANSTITRE.VEQ");
    auto* canevas = new TCanevas(*this);
    canevas->resize(Etendue, Etendue);
    // The scroll area takes ownership of the canvas, and widget() returns it from here on.
    setWidget(canevas);
    setFocusPolicy(Qt::StrongFocus);
    MAJTitre();
}

TCFenetre::~TCFenetre()
{
    // Cleared first, and not through SetBandeActive, so that no band is touched or repaint asked
    // while the page is being destroyed.
    FBandeActive = nullptr;
    FFondDePage.DetruireComposants();
    FHorsBandes.DetruireComposants();
}

void TCFenetre::SetNomFichier(const QString& N)
{
    // The stored name is in upper case, so names differing only in case count as equal. The title
    // is then not refreshed, and a caller that also changed the header has to call MAJTitre
    // itself.
    if (N.toUpper() == FNomFichier)
        return;
    FNomFichier = N.toUpper();
    MAJTitre();
}

void TCFenetre::SetBandeActive(TCBande* B)
{
    // The outgoing band is told first, so it must still be alive; code that deletes the active
    // band has to clear FBandeActive before the next call. Null leaves no band active.
    if (FBandeActive)
        FBandeActive->SetActive(false);
    FBandeActive = B;
    if (B)
        B->SetActive(true);
    widget()->update();
}

void TCFenetre::SetTailleGrille(int T)
{
    // T has to lie between 0 and 65535, since the cast keeps only the low 16 bits.
    FInformations.SetTailleGrille(static_cast<quint16>(T));
}

void TCFenetre::ReinitialiserInformations()
{
    FInformations = TEnregHeader();
    FInformations.SetNomEtat(QStringLiteral("Sans titre"));
    FInformations.SetAuteur(QStringLiteral("Auteur inconnu"));
    FInformations.SetTypeAcces(taEnreg);
    FInformations.SetUtiliserMDP(false);
    FInformations.SetOrientation(0);
    FInformations.SetTailleGrille(1);
}

void TCFenetre::FeuilleVierge()
{
    // Deactivates the band while it still exists; after the lists are destroyed the pointer would
    // dangle. The header and the file name are kept.
    SetBandeActive(nullptr);
    FFondDePage.DetruireComposants();
    FHorsBandes.DetruireComposants();
    ScrollingXY(0, 0);
    widget()->update();
}

// Moves only the components inside bands, not the bands or the components without a band. Pas is
// negative when a band goes: with the first band at 20 and Pas at -100, a component at 90 would
// land at -10 and is held at 20.
void TCFenetre::RecalculerYComposants(int Y, int Pas)
{
    const int haut = FFondDePage.NbComposants() > 0 ? FFondDePage.LComposant(1)->Top() : FFondDePage.DebutY();
    for (int i = 1; i <= FFondDePage.NbComposants(); ++i) {
        const TListeComposants& l = FFondDePage.LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            TCComposant* c = l.LComposant(j);
            if (c->Top() >= Y)
                c->SetTop(std::max(c->Top() + Pas, haut));
        }
    }
}

TCBande* TCFenetre::InsererBande(int Position, int Hauteur, bool Activer, TTypeBande Type, TTypeEnreg Classe)
{
    // Only these two classes are accepted, because the created component is cast to TCBande
    // without a check.
    if (Classe != teBande && Classe != teRupture)
        return nullptr;
    const int x0 = FFondDePage.DebutX(), y0 = FFondDePage.DebutY();
    // At the page's corner: the list stacks the bands from the first one.
    auto* b = static_cast<TCBande*>(CreerComposantSurFeuille(FFondDePage.DebutX(), FFondDePage.DebutY(), Classe));
    b->SetTypeBande(Type);
    b->SetHeight(Hauteur);
    // Creation goes through AffilierComposant, which puts the band at the end of the list; it is
    // taken off there, still alive, to be inserted at its real position. An override that placed
    // it elsewhere would make this remove another band.
    FFondDePage.Supprime(FFondDePage.NbComposants(), false);
    // The page's corner stays where it was, the new band first or not.
    b->SetBounds(x0, y0, b->Width(), b->Height());
    // Out of range positions are brought to the nearest end: with three other bands, 0 becomes 1
    // and 10 becomes 4.
    FFondDePage.Insere(std::clamp(Position, 1, FFondDePage.NbComposants() + 1), b, true);
    // Done after the insertion, when the band's top is final, so the components of the bands
    // pushed down follow them by the new height.
    RecalculerYComposants(b->Top(), b->Height());
    if (Activer)
        SetBandeActive(b);
    widget()->update();
    return b;
}

void TCFenetre::SupprimerBande(int Position, bool Activer)
{
    if (Position < 1 || Position > FFondDePage.NbComposants())
        return;
    TCBande* b = FFondDePage.LComposant(Position);
    TListeComposants& l = b->ComposantsEnfants();
    for (int j = 1; j <= l.NbComposants(); ++j)
        delete l.LComposant(j);
    // The list has to be emptied before RecalculerYComposants, which still walks this band and
    // would reach the deleted components.
    l.ToutEffacer();
    RecalculerYComposants(b->Top(), -b->Height());
    if (FBandeActive == b)
        FBandeActive = nullptr;
    // The count still includes the band being removed, so more than 1 means another one remains.
    // Of three bands, removing the second activates the third, and removing the third activates
    // the first.
    if (Activer && FFondDePage.NbComposants() > 1)
        SetBandeActive(FFondDePage.LComposant(Position < FFondDePage.NbComposants() ? Position + 1 : 1));
    // Taking the band off the list does not free it; the delete that follows does.
    FFondDePage.Supprime(Position, true);
    delete b;
    widget()->update();
}

void TCFenetre::ToucheCtrl(int)
{ }

void TCFenetre::ToucheMaj(int)
{ }

void TCFenetre::ToucheAlt(int)
{ }

void TCFenetre::Touche(int T)
{
    QScrollBar* v = verticalScrollBar();
    switch (T) {
    // No bounds are checked because a scroll bar keeps its value within its own range.
    case Qt::Key_PageUp: v->setValue(v->value() - 32); break;
    case Qt::Key_PageDown: v->setValue(v->value() + 32); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home: ScrollingXY(0, 0); break;
    default: break;
    }
}

void TCFenetre::FormKeyDown(int Cle, Qt::KeyboardModifiers Modificateurs)
{
    // The first modifier found decides, in the order Ctrl, Shift, Alt: Ctrl+Shift+A goes to
    // ToucheCtrl alone.
    if (Modificateurs & Qt::ControlModifier)
        ToucheCtrl(Cle);
    else if (Modificateurs & Qt::ShiftModifier)
        ToucheMaj(Cle);
    else if (Modificateurs & Qt::AltModifier)
        ToucheAlt(Cle);
    else
        Touche(Cle);
}

void TCFenetre::FormKeyPress(QChar)
{ }

void TCFenetre::FormActivate()
{ }

void TCFenetre::FormShow()
{ }

void TCFenetre::FormClose()
{ }

void TCFenetre::keyPressEvent(QKeyEvent* E)
{
    // Every key passes here first, printable ones included, so a typed "A" reaches ToucheMaj and
    // then FormKeyPress. The base handler is not called, so the scroll area's own key scrolling
    // does not run.
    FormKeyDown(E->key(), E->modifiers());
    // A character typed, not a shortcut.
    if (!(E->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        for (const QChar c : E->text())
            if (c.isPrint())
                FormKeyPress(c);
    E->accept();
}

void TCFenetre::showEvent(QShowEvent* E)
{
    QScrollArea::showEvent(E);
    FormShow();
}

void TCFenetre::closeEvent(QCloseEvent* E)
{
    // The hook runs before the base handler, which accepts the event, so FormClose cannot refuse
    // the closing by itself.
    FormClose();
    QScrollArea::closeEvent(E);
}

void TCFenetre::changeEvent(QEvent* E)
{
    QScrollArea::changeEvent(E);
    // This event comes both when the window gains and when it loses activation; the second test
    // keeps only the gain.
    if (E->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TCFenetre::ScrollingXY(int X, int Y)
{
    horizontalScrollBar()->setValue(X);
    verticalScrollBar()->setValue(Y);
}

void TCFenetre::MAJTitre()
{
    setWindowTitle(RaccourcirChemin(FNomFichier) + QStringLiteral(" [") + FInformations.NomEtat() + QStringLiteral(" (")
                   + FInformations.Auteur() + QStringLiteral(")]"));
}

void TCFenetre::ChangerSelection(TCComposant*, bool)
{ }

void TCFenetre::BandeMouseDown(TCBande* B, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{
    SetBandeActive(B);
}

void TCFenetre::BandeMouseUp(TCBande*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{ }

void TCFenetre::CreationComposantMouseDown(TCComposant* C, Qt::MouseButton, Qt::KeyboardModifiers Modificateurs,
                                           const QPoint&)
{
    ChangerSelection(C, Modificateurs.testFlag(Qt::ShiftModifier));
}

void TCFenetre::FondDePageMouseMove(TCComposant*, Qt::KeyboardModifiers, const QPoint&)
{ }

TCComposant* TCFenetre::ComposantSous(const QPoint& Point) const
{
    const auto sous = [&](const TListeComposants& L) -> TCComposant* {
        // Walks from the last painted to the first, so the topmost of overlapping components is
        // found. Hidden ones are skipped, as they are when painting.
        for (int j = L.NbComposants(); j >= 1; --j)
            if (TCComposant* c = L.LComposant(j); c->Visible() && c->BoundsRect().contains(Point))
                return c;
        return nullptr;
    };
    if (TCComposant* c = sous(FHorsBandes))
        return c;
    for (int i = FFondDePage.NbComposants(); i >= 1; --i)
        if (TCComposant* c = sous(FFondDePage.LComposant(i)->ComposantsEnfants()))
            return c;
    return sous(FFondDePage);
}

void TCFenetre::AffilierComposant(TCComposant* C)
{
    if (auto* b = dynamic_cast<TCBande*>(C)) {
        FFondDePage.Ajoute(b, true);
    } else if (!C->BandeMere() && FFondDePage.NbComposants() > 0) {
        TCBande* mere = FFondDePage.TrouverBandeMere(C);
        if (!mere)
            mere = FFondDePage.LComposant(1);
        C->SetBandeMere(mere);
        mere->ComposantsEnfants().Ajoute(C);
    }
    widget()->update();
}

TCComposant* TCFenetre::CreerComposantSurFeuille(int X, int Y, TTypeEnreg Type)
{
    // The component is owned here until it is handed to the page, so the early returns free it.
    // The pointer returned belongs to the page and must not be deleted by the caller.
    std::unique_ptr<TCComposant> c = CreerComposantVEQ(Type);
    if (!c)
        return nullptr;
    // A component needs a band to belong to.
    if (!dynamic_cast<TCBande*>(c.get()) && FFondDePage.NbComposants() == 0)
        return nullptr;
    // Placed before it is attached, because the band is found from its position.
    c->SetBounds(X, Y, c->Width(), c->Height());
    TCComposant* r = c.release();
    AffilierComposant(r);
    return r;
}

// Loads into temporary lists first, so a failed load leaves the page, header and name as they
// were. The page is not emptied here: loaded bands join those already present, so call
// FeuilleVierge first to replace them.
void TCFenetre::RecupererSurFeuille(const QString& NomFichierPhysique)
{
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader header;
    const auto liberer = [&] {
        composants.DetruireComposants();
        // The bands' own lists are emptied without freeing, so that the components just destroyed
        // are not reached again through their bands.
        for (int i = 1; i <= bandes.NbComposants(); ++i)
            bandes.LComposant(i)->ComposantsEnfants().ToutEffacer();
        bandes.DetruireComposants();
    };
    try {
        ChargerFichierVEQ(NomFichierPhysique, header, bandes, QString(), composants);
    } catch (...) {
        liberer();
        throw;
    }
    FInformations = header;
    SetNomFichier(NomFichierPhysique);
    // Called even though SetNomFichier may have done it: reloading under the same name can still
    // bring a new report name or author.
    MAJTitre();
    // Bands go in before components, so that a component without a band can find the one at its
    // position. Both are shifted before being attached, which keeps them in the same coordinates.
    for (int i = 1; i <= bandes.NbComposants(); ++i) {
        TCBande* b = bandes.LComposant(i);
        // The band keeps the components the loader gave it.
        Decaler(*b, Decalage);
        AffilierComposant(b);
    }
    for (int i = 1; i <= composants.NbComposants(); ++i) {
        TCComposant* c = composants.LComposant(i);
        Decaler(*c, Decalage);
        if (!c->BandeMere() && FFondDePage.NbComposants() == 0) {
            // A template without bands keeps its components all the same.
            FHorsBandes.Ajoute(c);
            continue;
        }
        AffilierComposant(c);
    }
    // The page holds everything now; the temporary lists only forget their pointers.
    bandes.ToutEffacer();
    composants.ToutEffacer();
    if (FFondDePage.NbComposants() > 0)
        SetBandeActive(FFondDePage.LComposant(1));
    widget()->update();
}

// Liste only borrows the components: callers end with ToutEffacer, never with DetruireComposants.
// A band holding a field, a calculation, a chart and a second field gives band, field, field,
// calculation, chart.
void TCFenetre::ClasserComposants(TListeComposants& Liste, bool Bandes, const TListeBandes& FondDePage,
                                  const TListeComposants* HorsBandes)
{
    Liste.ToutEffacer();
    QList<TCComposant*> calculs, graphiques;
    // One turn more than there are bands: the last one handles the components without a band, when
    // that list is given.
    for (int i = 1; i <= FondDePage.NbComposants() + 1; ++i) {
        const bool horsBandes = i > FondDePage.NbComposants();
        if (horsBandes && !HorsBandes)
            break;
        TCBande* b = horsBandes ? nullptr : FondDePage.LComposant(i);
        if (Bandes && b)
            Liste.Ajoute(b);
        const bool rupture = dynamic_cast<TCRupture*>(b) != nullptr;
        const TListeComposants& l = horsBandes ? *HorsBandes : b->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            TCComposant* c = l.LComposant(j);
            if (dynamic_cast<TCCalcul*>(c)) {
                calculs << c;
                continue;
            }
            if (dynamic_cast<TCChart*>(c)) {
                graphiques << c;
                continue;
            }
            // This changes the component itself, not just the list, so the new level stays on the
            // page and goes into the saved file. Calculations and charts have already left the
            // loop and keep theirs.
            if (auto* r = dynamic_cast<TCRubrique*>(c); r && rupture && r->NiveauTab() != ntDispo)
                r->SetNiveauTab(ntDispo);
            Liste.Ajoute(c);
        }
    }
    for (TCComposant* c : calculs)
        Liste.Ajoute(c);
    for (TCComposant* c : graphiques)
        Liste.Ajoute(c);
}

// Runs in two stages: the template is written to its target, then, when compressing, archived
// under the final name. The window takes the new name at once and keeps it even if the save fails.
void TCFenetre::EnregistrerFeuille(const QString& NomFichierPhysique)
{
    SetNomFichier(NomFichierPhysique);
    const QString nom = NomFichierPhysique;
    std::unique_ptr<QTemporaryDir> dossierZip;
    QString cible = nom;
    const QString index = ChangeFileExt(nom, QStringLiteral(".idx"));
    const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
    try {
        if (FCompresserVEQ) {
            // The file to archive, under the template's own name, in a
            // folder of this save alone.
            const QString base = RepertoireTemporaire().isEmpty() ? QDir::tempPath() : RepertoireTemporaire();
            dossierZip = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("sav-XXXXXX")));
            if (!dossierZip->isValid())
                throw EInOutError(dossierZip->errorString());
            cible = dossierZip->filePath(ExtractFileName(nom));
        }
        // An old index is removed even when none will be written, so that it cannot outlive the
        // template it described.
        if (QFile::exists(PathToNative(index)) && !QFile::remove(PathToNative(index)))
            throw EInOutError(index);
        const bool indexer = FIndexer && FDP();
        ScrollingXY(0, 0);

        // QSaveFile writes to a temporary file and replaces the target only on commit; leaving by
        // an exception before that discards it.
        QSaveFile f(PathToNative(cible));
        if (!f.open(QIODevice::WriteOnly))
            throw EInOutError(f.errorString());
        EcrireEnteteVEQ(f, FInformations);
        TListeComposants liste;
        ClasserComposants(liste, true, FFondDePage, &FHorsBandes);
        QByteArray lignes;
        for (int i = 1; i <= liste.NbComposants(); ++i) {
            TCComposant* c = liste.LComposant(i);
            if (indexer) {
                const QString ligne = LigneIndex(*c);
                if (!ligne.isEmpty())
                    lignes += AnsiEncoder(ligne) + "\r\n";
            }
            // The file holds page places, so a component at 120 is written as 100 and then put
            // back at 120. The shift is undone on failure too, or the component would stay
            // displaced on screen.
            Decaler(*c, -Decalage);
            try {
                c->Ecrire(f);
            } catch (...) {
                Decaler(*c, Decalage);
                liste.ToutEffacer();
                throw;
            }
            Decaler(*c, Decalage);
        }
        liste.ToutEffacer();
        if (!f.commit())
            throw EInOutError(f.errorString());
        if (!lignes.isEmpty()) {
            QSaveFile idx(PathToNative(index));
            if (!idx.open(QIODevice::WriteOnly) || idx.write(lignes) != lignes.size() || !idx.commit())
                throw EInOutError(index);
        }
    } catch (const std::exception&) {
        ScrollingXY(x, y);
        throw EMoteurImpression(ceEcritureImpossible, nom);
    }
    ScrollingXY(x, y);

    if (FCompresserVEQ) {
        const QString sav = ChangeFileExt(nom, QStringLiteral(".sav"));
        // QFile::rename does not overwrite, so an earlier copy has to go before the current file
        // can take its name.
        QFile::remove(PathToNative(sav));
        if (QFile::exists(PathToNative(nom)) && !QFile::rename(PathToNative(nom), PathToNative(sav)))
            throw EMoteurImpression(ceCompressionImpossible, nom);
        bool archive = false;
        try {
            // Reads the template from the temporary folder, which is deleted with dossierZip at
            // the end of the method. An exception and a false result lead to the same error, and
            // the ".sav" copy is removed only after success.
            archive = QELZip::ArchiverFichier(nom, cible);
        } catch (const std::exception&) {
            archive = false;
        }
        if (!archive)
            throw EMoteurImpression(ceCompressionImpossible, nom);
        QFile::remove(PathToNative(sav));
    }
}

TCComposant* TCFenetre::FocaliserAvecTabulation(TCComposant* Courant, const TListeComposants& Liste, TNiveauTab Niveau,
                                                bool Shift)
{
    // The two lists grow together, so the index returned for a rectangle also designates its
    // component. Only dynamic fields of the level asked for take part.
    QList<TCComposant*> candidats;
    QList<QRect> rects;
    for (int i = 1; i <= Liste.NbComposants(); ++i) {
        auto* c = dynamic_cast<TCChampDynamique*>(Liste.LComposant(i));
        if (!c || c == Courant || c->NiveauTab() != Niveau)
            continue;
        candidats << c;
        rects << c->BoundsRect();
    }
    // Without a current component the search starts from the same far corner that Tabulation uses
    // for its wrap, giving the first field, or the last with Shift.
    const QRect depuis =
        Courant ? Courant->BoundsRect() : QRect(QPoint(Shift ? 10240 : -10240, Shift ? 10240 : -10240), QSize(1, 1));
    const int i = NavigationFenetre::Tabulation(depuis, rects, Shift);
    if (i < 0)
        return nullptr;
    ChangerSelection(candidats[i], false);
    return candidats[i];
}

// Unlike the Tab move, this takes components of every class and level in the list, but needs a
// current one to measure from.
TCComposant* TCFenetre::FocaliserComposant(TCComposant* Courant, const TListeComposants& Liste, int Touche)
{
    if (!Courant)
        return nullptr;
    QList<TCComposant*> candidats;
    QList<QRect> rects;
    for (int i = 1; i <= Liste.NbComposants(); ++i) {
        TCComposant* c = Liste.LComposant(i);
        if (c == Courant)
            continue;
        candidats << c;
        rects << c->BoundsRect();
    }
    const int i = NavigationFenetre::Fleche(Courant->BoundsRect(), rects, Touche);
    if (i < 0)
        return nullptr;
    ChangerSelection(candidats[i], false);
    return candidats[i];
}
