#pragma once
// The designer's selection. Each selected component is covered by a
// selection handle (TCSelecteur): a frame with eight grips, drawn on the
// designer's overlay above the one canvas, never a widget. A drag on a
// handle moves or resizes only a rubber band; the component changes once,
// on release. TCSelecteurs is the list of handles; its current handle is
// the main selection, whose component chooses the wizard, the pop-up menu
// and what the dialogs start from.
//
// A handle dropped from the selection with Shift stays in the list, dead
// (no component), until the list is emptied.

#include "reports/engine/CCellule.h"

#include <QRect>

#include <memory>
#include <vector>

class TCSelecteurs;
class TFormEdition;

class TCSelecteur : public TCCellule
{
public:
    static constexpr int TailleGrip = 5;

    // Takes the component's rectangle.
    TCSelecteur(TCFenetre& Page, TCComposant& Composant, TCSelecteurs& Liste);

    bool Vivant() const { return FContenu != nullptr; }
    // Grip n (1 to 8) in handle coordinates.
    QRect Rects(int N) const;
    int BordEnCours() const { return FBordEnCours; }
    bool Redimensionner() const { return FRedimensionner; }
    bool BoutonGauche() const { return FBoutonGauche; }
    // The rubber band being drawn, in canvas coordinates; empty when none.
    QRect DepAncRect() const { return FDepAncRect; }
    // The cursor over the handle.
    Qt::CursorShape Curseur() const { return FCurseur; }

    // The frame (and, alone in the selection, its grips).
    void Paint(QPainter& P) override;
    // Follows the component.
    void Recalculer();
    // The rubber band of a move by (-Dx, -Dy); the master moves the others'.
    void Deplacement(int Dx, int Dy, bool Maitre);

    // Points in handle coordinates. Reel: the user's own press or release
    // (not one another handle of the selection passes on).
    void MouseDownProc(bool Reel, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs, const QPoint& Point);
    void MouseUpProc(bool Reel, Qt::MouseButton Bouton, const QPoint& Point);
    void MouseMoveProc(Qt::MouseButtons Boutons, Qt::KeyboardModifiers Modificateurs, const QPoint& Point);

    // Out of the selection: no component, hidden.
    void Lacher();
    // The designer window the handle lies on; raises "FeuilleMere
    // introuvable dans la hiérarchie des parents." on any other page.
    TFormEdition& FeuilleMere() const;

private:
    void Redimension(const QPoint& Point);
    void DessinerBande(const QRect& R);

    TCSelecteurs& FListe;
    bool FRedimensionner = false;
    bool FBoutonGauche = false;
    int FBordEnCours = 0;
    int FDepX = 0;
    int FDepY = 0;
    QRect FDepAncRect;
    Qt::CursorShape FCurseur = Qt::PointingHandCursor;
};

class TCSelecteurs
{
public:
    // The handles go on that page (a designer window).
    explicit TCSelecteurs(TCFenetre& Page) : FPage(Page) { }
    ~TCSelecteurs();
    TCSelecteurs(const TCSelecteurs&) = delete;
    TCSelecteurs& operator=(const TCSelecteurs&) = delete;

    // Live handles.
    int Count() const;
    // The index-th live handle, from 0.
    TCSelecteur* LCellules(int Index) const;
    // The main selection, or none.
    TCSelecteur* Selecteur() const { return FSelecteur; }
    // Frees every handle, dead ones too.
    void DetruireSelecteurs();
    // Index of the live handle covering the component, or -1.
    int TrouverContenu(const TCComposant* C) const;
    // The designer window of a page; raises "Aucune TFormEdition trouvée
    // dans les parents." on any other page.
    static TFormEdition& TrouverFeuilleMere(TCFenetre& Page);
    // Unless Multi, every handle goes first. The new handle is the main one.
    TCSelecteur* Selection(TCComposant& C, bool Multi);
    // Every other live handle draws its move band for the same offsets.
    void Deplacer(const TCSelecteur* Emetteur, int Dx, int Dy);
    void SimulerMouseDown(const TCSelecteur* Emetteur);
    void SimulerMouseUp(const TCSelecteur* Emetteur);
    // After a handle left: the last live one becomes the main one.
    void MAJSelecteur();
    // The topmost live handle at that canvas point.
    TCSelecteur* SelecteurSous(const QPoint& Point) const;
    // A handle has its left button held.
    TCSelecteur* SelecteurEnCours() const;
    // The live handles, and their components, in selection order.
    std::vector<TCSelecteur*> Vivants() const;
    std::vector<TCComposant*> Composants() const;
    void Peindre(QPainter& P) const;

private:
    TCFenetre& FPage;
    std::vector<std::unique_ptr<TCSelecteur>> FEntrees;
    TCSelecteur* FSelecteur = nullptr;
};
