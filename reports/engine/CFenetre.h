#pragma once
// The window on which one template page lives while it is edited or filled
// in: its bands and components drawn on one canvas inside a scroll area
// (20 pixels right of and below their page places), its header, keyboard
// moves, and the loading and saving of the template file. The designer and
// the data-entry page derive from it.

#include "reports/engine/EnregistrementsVEQ.h"
#include "reports/engine/ListeComposants.h"

#include <QList>
#include <QRect>
#include <QScrollArea>

class QPainter;

class TCBande;
class TCComposant;

// Keyboard navigation over rectangles, answered as an index into the list
// (-1: none). Rows are tops 5 pixels apart at most.
namespace NavigationFenetre {
// Tab order from the rectangle's corner: the next on the row, else the
// first of the row below; backwards with Shift. Wraps once to the first or
// the last of the page.
int Tabulation(const QRect& Courant, const QList<QRect>& Autres, bool Shift);
// The nearest rectangle beyond the current one in the arrow's direction
// (Qt::Key_Left, Key_Up, Key_Right, Key_Down), components in line first.
int Fleche(const QRect& Courant, const QList<QRect>& Autres, int Touche);
} // namespace NavigationFenetre

class TCFenetre : public QScrollArea
{
public:
    static constexpr int Decalage = 20;
    static constexpr int Etendue = 1500;

    explicit TCFenetre(QWidget* Parent = nullptr);
    ~TCFenetre() override;

    // Upper case; "SANSTITRE.VEQ" for a new window.
    QString NomFichier() const { return FNomFichier; }
    void SetNomFichier(const QString& N);
    TEnregHeader& Informations() { return FInformations; }
    const TEnregHeader& Informations() const { return FInformations; }
    TCBande* BandeActive() const { return FBandeActive; }
    void SetBandeActive(TCBande* B);
    TListeBandes& FondDePage() { return FFondDePage; }
    const TListeBandes& FondDePage() const { return FFondDePage; }
    // Save as a zip archive.
    bool CompresserVEQ() const { return FCompresserVEQ; }
    void SetCompresserVEQ(bool C) { FCompresserVEQ = C; }
    // Write the index file beside a page-background template.
    bool Indexer() const { return FIndexer; }
    void SetIndexer(bool I) { FIndexer = I; }
    int TailleGrille() const { return FInformations.TailleGrille(); }
    virtual void SetTailleGrille(int T);
    quint8 Orientation() const { return FInformations.Orientation(); }
    void SetOrientation(quint8 O) { FInformations.SetOrientation(O); }
    // The page holds exactly one band.
    bool FDP() const { return FFondDePage.NbComposants() == 1; }

    void ReinitialiserInformations();
    // Everything destroyed, scrolled back to the corner.
    void FeuilleVierge();
    // Components of every band at or below Y move by Pas (never above the
    // first band's top).
    void RecalculerYComposants(int Y, int Pas);
    TCBande* InsererBande(int Position, int Hauteur, bool Activer, TTypeBande Type, TTypeEnreg Classe = teBande);
    void SupprimerBande(int Position, bool Activer);

    // Keys with Ctrl, Shift, Alt, and without modifier (page keys).
    // FormKeyDown routes a key to one of them by its modifiers; a printable
    // character typed without Ctrl or Alt then goes to FormKeyPress.
    virtual void FormKeyDown(int Cle, Qt::KeyboardModifiers Modificateurs);
    virtual void FormKeyPress(QChar Caractere);
    virtual void FormActivate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void ToucheCtrl(int Touche);
    virtual void ToucheMaj(int Touche);
    virtual void ToucheAlt(int Touche);
    virtual void Touche(int Touche);
    virtual void ScrollingXY(int X, int Y);
    // "NAME [report (author)]".
    virtual void MAJTitre();
    // The descendants keep the selection; nothing here.
    virtual void ChangerSelection(TCComposant* CC, bool Multi);
    // The mouse on the canvas (points in canvas units): a band pressed
    // becomes the active band; a component pressed is selected, added to
    // the selection with Shift; a move over the page, on a component or not
    // (nullptr), does nothing here.
    virtual void BandeMouseDown(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                const QPoint& Point);
    virtual void BandeMouseUp(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                              const QPoint& Point);
    virtual void CreationComposantMouseDown(TCComposant* C, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                            const QPoint& Point);
    virtual void FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers Modificateurs, const QPoint& Point);
    // The component drawn on top at that point of the canvas (a band's
    // components before the band), or none.
    TCComposant* ComposantSous(const QPoint& Point) const;
    // Takes the component (a band joins the page; another component the
    // band holding its corner, else the first band).
    virtual void AffilierComposant(TCComposant* C);
    virtual TCComposant* CreerComposantSurFeuille(int X, int Y, TTypeEnreg Type);
    // Loads the template (load errors as the loader raises them).
    virtual void RecupererSurFeuille(const QString& NomFichierPhysique);
    // Writes the template under the name given (to a temporary name first,
    // so a failed save leaves the file whole); ceEcritureImpossible, or
    // ceCompressionImpossible with the ".sav" copy kept.
    virtual void EnregistrerFeuille(const QString& NomFichierPhysique);

    // The bands (when asked) each followed by its components, then the
    // components of no band, then the calculations, then the charts;
    // editable merge fields of break bands become ntDispo on the way.
    static void ClasserComposants(TListeComposants& Liste, bool Bandes, const TListeBandes& FondDePage,
                                  const TListeComposants* HorsBandes = nullptr);
    // The components of a template without bands: kept and saved with it.
    const TListeComposants& HorsBandes() const { return FHorsBandes; }
    // The component chosen (and selected), or none.
    TCComposant* FocaliserAvecTabulation(TCComposant* Courant, const TListeComposants& Liste, TNiveauTab Niveau,
                                         bool Shift);
    TCComposant* FocaliserComposant(TCComposant* Courant, const TListeComposants& Liste, int Touche);

    // The canvas the bands and components are drawn on.
    QWidget* Canevas() const { return widget(); }
    // Drawn over the components (a selection, an entry cell).
    virtual void PeindreSurCanevas(QPainter&) const { }

protected:
    void keyPressEvent(QKeyEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    QString FNomFichier;
    TEnregHeader FInformations;
    TCBande* FBandeActive = nullptr;
    TListeBandes FFondDePage;
    TListeComposants FHorsBandes;
    bool FCompresserVEQ = false;
    bool FIndexer = false;
};
