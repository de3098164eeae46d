// The designer's sheet under the mouse and the keyboard: creating with the
// armed tool, selecting by click and rubber band, a band's height dragged,
// the handles' drags, the status bar and rulers following the mouse, the
// keys.
#include "reports/designer/FormEdition.h"

#include "reports/designer/Regle.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabelCourt.h"
#include "reports/engine/COle.h"
#include "reports/engine/CShape.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "ui/menus/QELMenuRuban.h"
#include "reports/designer/DialoguesEdition.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Centimetres with two decimals and the decimal comma.
QString Cm(int Pixels)
{
    // For display only: 2.5 centimetres reads "2,50".
    return QString::number(PixelsEnCm(Pixels), 'f', 2).replace(u'.', u',');
}

} // namespace

int TFormEdition::LargeurPage(int Orientation)
{
    // Landscape is the portrait sheet turned, so width and height swap their constants here and in
    // HauteurPage. A value other than 1 means portrait.
    return Orientation == 1 ? HauteurPortrait : LargeurPortrait;
}

int TFormEdition::HauteurPage(int Orientation)
{
    return Orientation == 1 ? LargeurPortrait : HauteurPortrait;
}

void TFormEdition::PourChaqueComposant(const std::function<void(TCComposant*)>& Faire) const
{
    // Visits the children of each band, not the bands themselves. The callback must not add or
    // remove components, since the loops run over the live lists by position.
    const TListeBandes& bandes = FondDePage();
    for (int i = 1; i <= bandes.NbComposants(); ++i) {
        const TListeComposants& l = bandes.LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j)
            Faire(l.LComposant(j));
    }
}

QPoint TFormEdition::OriginePage() const
{
    return {FondDePage().DebutX(), FondDePage().DebutY()};
}

void TFormEdition::AppliquerGrille(int& X, int& Y) const
{
    // At least 1, because a grid size of zero would divide by zero below.
    const int g = std::max(1, TailleGrille());
    const QPoint o = OriginePage();
    const int x = X - o.x(), y = Y - o.y();
    // Snaps towards the page origin. With a grid of 10 and the origin at 20, X = 57 gives 37,
    // loses 7 and becomes 50; X = 17 gives -3, whose remainder is also -3, and becomes 20.
    X = x - x % g + o.x();
    Y = y - y % g + o.y();
}

// ---- Mouse ----------------------------------------------------------------------------------

bool TFormEdition::eventFilter(QObject* Objet, QEvent* E)
{
    // The ribbon fixed or floating: the sheet moves up or down.
    if (Objet == static_cast<QObject*>(FRuban) && E->type() == QEvent::Resize)
        Placer();
    if (Objet == Canevas()) {
        switch (E->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // Mouse events on the canvas count as handled unless SourisCanevas says otherwise, and
            // a handled event does not reach the canvas itself.
            bool traite = true;
            Proteger([&] { traite = SourisCanevas(E); });
            return traite;
        }
        // The selection layer must cover the canvas exactly. The event then goes on to the base
        // class.
        case QEvent::Resize: FCalque->setGeometry(Canevas()->rect()); break;
        default: break;
        }
    }
    return TCFenetre::eventFilter(Objet, E);
}

// The press decides who receives the rest of the gesture: a selector through FCapture or a band
// through FBandeCapture. Moves and the release go to that one wherever the mouse is, and without a
// capture a move only updates the display.
bool TFormEdition::SourisCanevas(QEvent* E)
{
    auto* m = static_cast<QMouseEvent*>(E);
    const QPoint p = m->position().toPoint();
    // Remembered for the Escape key, which has to end a drag without a mouse event to take the
    // position from.
    FDernierPoint = p;
    // Selectors work in their own coordinates: a point at (120, 80) on a selector starting at
    // (100, 70) becomes (20, 10).
    const auto dans = [&p](const TCSelecteur* S) { return p - S->Bounds().topLeft(); };
    switch (E->type()) {
    case QEvent::MouseButtonPress: {
        // An armed tool bypasses the selectors, so that a component can be created on top of the
        // selection.
        if (TCSelecteur* s = FTypeCreationComposant ? nullptr : FSelecteurs.SelecteurSous(p)) {
            s->MouseDownProc(true, m->button(), m->modifiers(), dans(s));
            // The press itself may end the selector, so it is captured only if it is still alive
            // and holds the left button.
            FCapture = s->Vivant() && s->BoutonGauche() ? s : nullptr;
            if (FCapture)
                CommencerGlissement();
            return true;
        }
        TCComposant* c = ComposantSous(p);
        if (auto* b = dynamic_cast<TCBande*>(c)) {
            // Only the left button captures the band. The release after a right click therefore
            // finds no band to finish.
            FBandeCapture = m->button() == Qt::LeftButton ? b : nullptr;
            BandeMouseDown(b, m->button(), m->modifiers(), p);
            if (Englobe_ != teAucun)
                CommencerGlissement();
        } else if (c) {
            // Read beforehand, because creating disarms the tool. Read afterwards, a creation
            // would look like a plain selection and start a drag.
            const bool creation = FTypeCreationComposant != nullptr;
            CreationComposantMouseDown(c, m->button(), m->modifiers(), p);
            // The press that selected a component goes on to its handle, so
            // that one drag moves it.
            if (!creation && m->button() == Qt::LeftButton && !(m->modifiers() & Qt::ShiftModifier))
                if (TCSelecteur* s = FSelecteurs.SelecteurSous(p)) {
                    s->MouseDownProc(true, Qt::LeftButton, m->modifiers(), dans(s));
                    FCapture = s->Vivant() && s->BoutonGauche() ? s : nullptr;
                    if (FCapture)
                        CommencerGlissement();
                }
        }
        return true;
    }
    case QEvent::MouseMove:
        if (FCapture) {
            FCapture->MouseMoveProc(m->buttons(), m->modifiers(), dans(FCapture));
        } else if (FBandeCapture) {
            FondDePageMouseMove(FBandeCapture, m->modifiers(), p);
        } else if (TCSelecteur* s = FTypeCreationComposant ? nullptr : FSelecteurs.SelecteurSous(p)) {
            s->MouseMoveProc(m->buttons(), m->modifiers(), dans(s));
        } else {
            FondDePageMouseMove(ComposantSous(p), m->modifiers(), p);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (TCSelecteur* s = FCapture) {
            // Cleared before the release is handed on, so that whatever it triggers no longer sees
            // a drag in progress.
            FCapture = nullptr;
            s->MouseUpProc(true, m->button(), dans(s));
        } else if (TCBande* b = FBandeCapture) {
            FBandeCapture = nullptr;
            BandeMouseUp(b, m->button(), m->modifiers(), p);
        }
        FinirGlissement();
        return true;
    case QEvent::MouseButtonDblClick:
        // A double click on the selection opens the main component's wizard.
        if (m->button() != Qt::LeftButton || FTypeCreationComposant || !FSelecteurs.SelecteurSous(p))
            return true;
        // The gesture is ended before the wizard opens, so no drag is running while it works.
        FCapture = nullptr;
        FinirGlissement();
        SelectionAssistant(true);
        return true;
    default: return false;
    }
}

void TFormEdition::BandeMouseDown(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                  const QPoint& Point)
{
    TCFenetre::BandeMouseDown(B, Bouton, Modificateurs, Point);
    ListeAnnuler().ToutEffacer();
    // The right button opens the page menu and leaves the selection alone.
    if (Bouton == Qt::RightButton) {
        Dialogues().MenuContextuel(*Menu(QStringLiteral("PopupMenuAssistantFondDePage")),
                                   Canevas()->mapToGlobal(Point));
    } else if (Bouton == Qt::LeftButton && FTypeCreationComposant) {
        CreerComposantSurFeuille(Point.x(), Point.y(), FTypeCreationComposant);
        // A tool serves once: after creating, the mouse goes back to selecting.
        ArmerOutil(nullptr);
    } else if (Bouton == Qt::LeftButton) {
        if (!(Modificateurs & Qt::ShiftModifier))
            ViderSelection();
        // A release without a move finds this rectangle still empty, and BandeMouseUp then does
        // nothing.
        FAncRect = QRect();
        const int bas = B->Top() + B->Height();
        // The last five pixels and the bottom edge itself take hold of the height: with the top at
        // 100 and a height of 50, Y from 145 to 150. A tbFDP band is excluded, as it fills the
        // page.
        if (B->TypeBande() != tbFDP && Point.y() >= bas - 5 && Point.y() <= bas) {
            Englobe_ = teDimBande;
            DepX = B->Left();
            DepY = B->Top();
        } else {
            Englobe_ = teEnglobe;
            DepX = Point.x();
            DepY = Point.y();
        }
    }
    MAJRuban();
}

void TFormEdition::FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers, const QPoint& Point)
{
    // What lies under the mouse.
    QString description;
    if (C) {
        if (auto* r = dynamic_cast<TCRubrique*>(C))
            description = QStringLiteral("Rubrique : ") + r->Code();
        else
            description = ClassesComposants::NomType(C->TypeEnreg());
        if (C->AncreStyle() != esAucun)
            description += u' ' + TCComposant::TagAncre(C->AncreStyle());
    }
    FPanneaux[3]->setText(description);
    // Rulers and coordinates are measured from the page origin, not from the corner of the window.
    const QPoint o = OriginePage();
    FRegleX->SetPosition(PixelsEnCm(Point.x() - o.x()));
    FRegleY->SetPosition(PixelsEnCm(Point.y() - o.y()));
    FPanneaux[0]->setText(QStringLiteral("(") + Cm(Point.x() - o.x()) + QStringLiteral("; ") + Cm(Point.y() - o.y())
                          + QStringLiteral(")"));
    // This panel shows the size of the main selected component, whatever lies under the mouse.
    if (TCComposant* p = ComposantPrincipal())
        FPanneaux[1]->setText(QStringLiteral("(") + Cm(p->Width()) + QStringLiteral("; ") + Cm(p->Height())
                              + QStringLiteral(")"));
    else
        FPanneaux[1]->clear();

    auto* bande = dynamic_cast<TCBande*>(C);
    if (Englobe_ != teAucun) {
        QRect r;
        if (Englobe_ == teEnglobe) {
            // The corners are put in order, so the drag may go in any direction: from (80, 60) to
            // (30, 90) the rectangle starts at (30, 60) and measures 50 by 30.
            r = QRect(std::min(DepX, Point.x()), std::min(DepY, Point.y()), std::abs(Point.x() - DepX),
                      std::abs(Point.y() - DepY));
        } else if (TCBande* b = BandeActive()) {
            // The band keeps at least five pixels: with its top at 100 and the mouse at 90, the
            // bottom stays at 105. Only the outline changes here; the height itself is set on
            // release.
            const int bas = std::max(Point.y(), b->Top() + 5);
            r = QRect(b->Left(), b->Top(), b->Width(), bas - b->Top());
        }
        // The previous rectangle is passed along with the new one so that its outline can be
        // replaced. It is also what BandeMouseUp will act on.
        RedessinerBande(FAncRect, r);
        FAncRect = r;
    } else if (bande) {
        // The same zone as in BandeMouseDown; the two tests must agree, or the cursor would
        // announce a resize that the press does not start.
        const int bas = bande->Top() + bande->Height();
        SetCurseur(bande->TypeBande() != tbFDP && Point.y() >= bas - 5 && Point.y() <= bas
                       ? Qt::SizeVerCursor
                       : Qt::CrossCursor);
    } else {
        SetCurseur(FTypeCreationComposant ? Qt::CrossCursor : Qt::ArrowCursor);
    }
}

void TFormEdition::BandeMouseUp(TCBande*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{
    // Mode and rectangle are taken over and reset first, so the gesture is over whatever happens
    // below. The result comes from the last rectangle drawn, not from the release point.
    const TTypeEnglobe englobe = Englobe_;
    Englobe_ = teAucun;
    const QRect r = FAncRect;
    FAncRect = QRect();
    // A rectangle without width or height is empty too: a perfectly horizontal drag selects
    // nothing.
    if (englobe == teAucun || r.isEmpty())
        return;
    RedessinerBande(r, QRect());
    if (englobe == teEnglobe) {
        // The components are gathered first and selected afterwards, so the selection does not
        // change during the walk. Partial overlap is enough, and those already selected are
        // skipped.
        std::vector<TCComposant*> pris;
        PourChaqueComposant([&](TCComposant* C) {
            if (C->Visible() && C->BoundsRect().intersects(r) && FSelecteurs.TrouverContenu(C) < 0)
                pris.push_back(C);
        });
        for (TCComposant* c : pris)
            ChangerSelection(c, true);
    } else if (TCBande* b = BandeActive()) {
        // The old bottom and the difference are taken before the height changes. With the top at
        // 100, a height of 50 and a drag to 180, the old bottom is 150 and the shift passed on is
        // 30.
        const int bas = b->Top() + b->Height();
        const int ecart = r.height() - b->Height();
        b->SetHeight(r.height());
        MAJHtBandesEtPosComposants(bas, ecart);
        FEnregistre = false;
    }
    FCalque->update();
}

void TFormEdition::CreationComposantMouseDown(TCComposant* C, Qt::MouseButton Bouton,
                                              Qt::KeyboardModifiers Modificateurs, const QPoint& Point)
{
    if (FTypeCreationComposant) {
        CreerComposantSurFeuille(Point.x(), Point.y(), FTypeCreationComposant);
        ArmerOutil(nullptr);
        return;
    }
    // The right button selects too, so that the menu opened next is chosen after this selection.
    ChangerSelection(C, Modificateurs.testFlag(Qt::ShiftModifier));
    if (Bouton == Qt::RightButton)
        SelectionPopUp();
}

// ---- Selection and creation -----------------------------------------------------------------

TCComposant* TFormEdition::CreerComposantSurFeuille(int X, int Y, TTypeEnreg Type)
{
    return CreerComposantSurFeuille(X, Y, ClassesComposants::ClasseType(Type));
}

TCComposant* TFormEdition::CreerComposantSurFeuille(int X, int Y, TCClass Classe)
{
    std::unique_ptr<TCComposant> c = ClassesComposants::Creer(Classe);
    if (!c)
        return nullptr;
    const bool bande = dynamic_cast<TCBande*>(c.get()) != nullptr;
    // A component has to live in a band. Without one it is discarded with the unique_ptr, and the
    // caller gets null.
    if (!bande && FondDePage().NbComposants() == 0)
        return nullptr;
    if (FGrilleMagnetiqueActive)
        AppliquerGrille(X, Y);
    // A new label has no size yet: it starts at one that can be grabbed.
    const int w = bande || c->Width() >= 5 ? c->Width() : 100, h = bande || c->Height() >= 5 ? c->Height() : 20;
    // Each dimension is judged separately: a new label 0 wide and 0 high becomes 100 by 20, while
    // a width of 5 or more is kept. Bands keep their size as it is.
    c->SetBounds(X, Y, w, h);
    // The unique_ptr lets go here, as the sheet takes the component in with the next call.
    TCComposant* r = c.release();
    AffilierComposant(r);
    // A band is neither selected nor given a wizard.
    if (bande)
        return r;
    FEnregistre = false;
    ChangerSelection(r, false);
    // Only these exact classes open the wizard at once; a class derived from one of them does not.
    for (const char* n : {"TCLabel", "TCXLabel", "TCLabelReverse", "TCLabelCourt"})
        if (Classe == ClassesComposants::Classe(QLatin1String(n))) {
            SelectionAssistant(true);
            break;
        }
    return r;
}

void TFormEdition::AffilierComposant(TCComposant* C)
{
    TCFenetre::AffilierComposant(C);
    C->SetModeConception(true);
}

void TFormEdition::ReaffilierComposant(TCComposant* C)
{
    TCBande* nouvelle = FondDePage().TrouverBandeMere(C);
    // Without a band at its new place the component stays with its former one.
    if (!nouvelle || nouvelle == C->BandeMere())
        return;
    // Taken out of the old band before joining the new one, so it is never a child of both.
    // Positions count from 1, hence the test.
    if (TCBande* ancienne = C->BandeMere()) {
        TListeComposants& l = ancienne->ComposantsEnfants();
        if (const int i = l.RechercherComposant(C); i >= 1)
            l.Supprime(i);
    }
    C->SetBandeMere(nouvelle);
    nouvelle->ComposantsEnfants().Ajoute(C);
}

void TFormEdition::ChangerSelection(TCComposant* CC, bool Multi)
{
    ListeAnnuler().ToutEffacer();
    // A single selection replaces the existing selectors, so a captured one must no longer be
    // used.
    if (!Multi)
        FCapture = nullptr;
    // Adding a component that is already selected changes nothing.
    if (CC && (!Multi || FSelecteurs.TrouverContenu(CC) < 0))
        FSelecteurs.Selection(*CC, Multi);
    FEnregistre = false;
    FCalque->update();
    MAJRuban();
}

void TFormEdition::ViderSelection()
{
    // Forgotten before the selectors are destroyed, so that no later mouse move reaches one that
    // is gone.
    FCapture = nullptr;
    FSelecteurs.DetruireSelecteurs();
    ListeAnnuler().ToutEffacer();
    FCalque->update();
    MAJRuban();
}

void TFormEdition::SelectionPopUp()
{
    TCComposant* c = ComposantPrincipal();
    if (!c)
        return;
    // The general menu is the fallback. Derived classes match as well, so every kind of TCLabel
    // gets the label menu.
    const char* nom = "PopupMenuAssistantComposant";
    if (dynamic_cast<TCLabel*>(c))
        nom = "PopupMenuAssistantLabel";
    else if (dynamic_cast<TCImage*>(c))
        nom = "PopupMenuAssistantImage";
    else if (dynamic_cast<TCOle*>(c))
        nom = "PopupMenuAssistantOle";
    else if (dynamic_cast<TCShape*>(c))
        nom = "PopupMenuAssistantShape";
    Dialogues().MenuContextuel(*Menu(QLatin1String(nom)), QCursor::pos());
}

// ---- Keyboard -------------------------------------------------------------------------------

void TFormEdition::DeplacerSelection(int Dx, int Dy)
{
    const std::vector<TCComposant*> liste = FSelecteurs.Composants();
    if (liste.empty())
        return;
    const QPoint o = OriginePage();
    // A step equal to the grid size is taken as a grid move, which is how ToucheAlt asks for
    // snapping. With a grid of 10 and the origin at 0, a component at 23 moved right goes to 33,
    // then snaps to 30.
    const bool grille = (Dx != 0 && std::abs(Dx) == TailleGrille()) || (Dy != 0 && std::abs(Dy) == TailleGrille());
    for (TCComposant* c : liste) {
        int x = c->Left() + Dx, y = c->Top() + Dy;
        if (grille) {
            int gx = x, gy = y;
            AppliquerGrille(gx, gy);
            // Only the axis that moves is snapped; the other keeps its place even if it is off the
            // grid.
            if (Dx)
                x = gx;
            if (Dy)
                y = gy;
        }
        // The page origin stops moves to the left and, below, upwards. Moves right and down have
        // no limit here.
        if (Dx < 0)
            x = std::max(x, o.x());
        if (Dy < 0)
            y = std::max(y, o.y());
        c->SetBounds(x, y, c->Width(), c->Height());
        // The move may have carried the component into another band, so its parent is checked once
        // the new bounds are set.
        ReaffilierComposant(c);
    }
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::RedimensionnerSelection(int Dl, int Dh)
{
    // The top left corner stays put and no side goes under five pixels: a width of 5 reduced by 1
    // remains 5.
    for (TCComposant* c : FSelecteurs.Composants())
        c->SetBounds(c->Left(), c->Top(), std::max(5, c->Width() + Dl), std::max(5, c->Height() + Dh));
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::ToucheCtrl(int T)
{
    // Counted from 1. Without an active band in the list, neither page key passes its test.
    const int i = FondDePage().RechercherComposant(BandeActive());
    switch (T) {
    case Qt::Key_PageUp:
        if (i > 1)
            SetBandeActive(FondDePage().LComposant(i - 1));
        break;
    case Qt::Key_PageDown:
        if (i >= 1 && i < FondDePage().NbComposants())
            SetBandeActive(FondDePage().LComposant(i + 1));
        break;
    case Qt::Key_Left: DeplacerSelection(-1, 0); break;
    case Qt::Key_Right: DeplacerSelection(1, 0); break;
    case Qt::Key_Up: DeplacerSelection(0, -1); break;
    case Qt::Key_Down: DeplacerSelection(0, 1); break;
    case Qt::Key_M: SelectionPopUp(); break;
    default: break;
    }
    MAJRuban();
}

void TFormEdition::ToucheMaj(int T)
{
    switch (T) {
    case Qt::Key_Left: RedimensionnerSelection(-1, 0); break;
    case Qt::Key_Right: RedimensionnerSelection(1, 0); break;
    case Qt::Key_Up: RedimensionnerSelection(0, -1); break;
    case Qt::Key_Down: RedimensionnerSelection(0, 1); break;
    default: break;
    }
}

void TFormEdition::ToucheAlt(int T)
{
    // Passing the grid size itself as the step is what makes DeplacerSelection snap.
    const int g = TailleGrille();
    switch (T) {
    case Qt::Key_Left: DeplacerSelection(-g, 0); break;
    case Qt::Key_Right: DeplacerSelection(g, 0); break;
    case Qt::Key_Up: DeplacerSelection(0, -g); break;
    case Qt::Key_Down: DeplacerSelection(0, g); break;
    default: break;
    }
}

void TFormEdition::Touche(int T)
{
    switch (T) {
    case Qt::Key_Escape:
        // A drag in progress is ended as if the button had been released at the last known point,
        // then the selection is cleared.
        if (TCSelecteur* s = FCapture) {
            FCapture = nullptr;
            s->MouseUpProc(true, Qt::LeftButton, FDernierPoint - s->Bounds().topLeft());
        }
        FinirGlissement();
        ViderSelection();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        TCComposant* c = ComposantPrincipal();
        if (!c)
            return;
        // The list is a working view for finding the neighbour in the direction of the key. The
        // neighbour belongs to the sheet and remains valid once the list is emptied.
        TListeComposants liste;
        ClasserComposants(liste, false, FondDePage());
        TCComposant* voisin = FocaliserComposant(c, liste, T);
        liste.ToutEffacer();
        // Centre plus half the size shows the whole component with 20 pixels around it: for a
        // width of 100 the horizontal margin is 70 on each side of the centre.
        if (voisin)
            ensureVisible(voisin->Left() + voisin->Width() / 2, voisin->Top() + voisin->Height() / 2,
                          voisin->Width() / 2 + 20, voisin->Height() / 2 + 20);
        return;
    }
    default: TCFenetre::Touche(T); MAJRegles();
    }
}

void TFormEdition::FormKeyPress(QChar Caractere)
{
    TCComposant* c = ComposantPrincipal();
    if (!c) {
        TCFenetre::FormKeyPress(Caractere);
        return;
    }
    // The undo list receives the selection before the caption changes, so it holds the earlier
    // text.
    Copier(ListeAnnuler());
    auto* l = dynamic_cast<TCLabel*>(c);
    // Typing goes directly into these label kinds only. For other components the key changes no
    // text here and just leads to the wizard.
    const bool texte = ClassesComposants::EstDeClasse(*c, ClassesComposants::Classe(QStringLiteral("TCLabel")))
        || dynamic_cast<TCXLabel*>(c) || dynamic_cast<TCLabelReverse*>(c) || dynamic_cast<TCLabelCourt*>(c);
    if (l && texte) {
        // "#VIDE" marks a label without text, so the first character replaces it: typing A gives
        // "A", whereas "Nom" becomes "NomA".
        l->SetCaption(l->Caption() == QStringLiteral("#VIDE") ? QString(Caractere) : l->Caption() + Caractere);
        FEnregistre = false;
        Canevas()->update();
    }
    SelectionAssistant(false);
}
