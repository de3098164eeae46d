#pragma once
// The narrow strip of large square buttons (icon above a short caption) on
// the left of the main window, one per view. Each button is bound to an
// action: a button leaves when its action is hidden and comes back at its
// first place when the action shows again. It wears the "_Menu" variant of
// the active style, or the flat acrylic look.

#include "ui/theme/StyleTheme.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QAction;

// One button of the strip. ID is the button's own number, given once.
struct TBoutonGroupe
{
    int ID = -1;
    QPointer<QAction> Action;
    QString Caption;
    QString ImageName;
};

// A button as the strip was loaded with it, kept to bring it back.
class TBoutonSelecteur
{
public:
    TBoutonSelecteur(const TBoutonGroupe& Bouton, QAction* Action, int ID) : FBouton(Bouton), FAction(Action), FID(ID)
    { }
    const TBoutonGroupe& Bouton() const { return FBouton; }
    QAction* Action() const { return FAction; }
    int ID() const { return FID; }
    void SetID(int ID) { FID = ID; }

private:
    TBoutonGroupe FBouton;
    QPointer<QAction> FAction;
    int FID;
};

class TQELMenuSelecteur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuSelecteur(QWidget* Parent = nullptr);

    // A button bound to an action (its caption and icon name are the
    // action's text and "NomImage" property).
    void AjouterBouton(QAction* Action);
    // Keeps a copy of every button, keyed by its ID, and takes the menu
    // style; the strip then follows its actions.
    void Loaded();
    // Adds the buttons whose action shows and removes those whose action is
    // hidden; true when anything changed.
    bool Synchroniser();

    const std::vector<TBoutonGroupe>& Boutons() const { return FBoutons; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    bool Acrylic() const;
    void SetAcrylic(bool Acrylic);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AutoSize);
    int ButtonWidth() const { return FLargeurBouton; }
    int ButtonHeight() const { return FHauteurBouton; }
    // The style the buttons are drawn with: the active one's "_Menu"
    // variant, or null (standard drawing).
    QString StyleName() const { return FNomStyle; }
    // The button under a point of the strip, or -1.
    int IndexOfButtonAt(const QPoint& Point) const;
    // The entry the keyboard stands on (-1 before the strip had the focus).
    int IndexClavier() const { return FClavier; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Evenement) override;
    void mouseMoveEvent(QMouseEvent* Evenement) override;
    void mousePressEvent(QMouseEvent* Evenement) override;
    void mouseReleaseEvent(QMouseEvent* Evenement) override;
    void leaveEvent(QEvent* Evenement) override;
    void keyPressEvent(QKeyEvent* Evenement) override;
    void focusInEvent(QFocusEvent* Evenement) override;
    void focusOutEvent(QFocusEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;

private:
    void AppliquerStyle();
    void ChoisirClavier(int Index);
    void AjusterHauteur();
    QRect RectangleBouton(int Index) const;
    void DessinerBouton(QPainter& Canvas, int Index, const QRect& Rectangle, bool Selectionne, bool Survole) const;

    bool FAcrylic = false;
    bool FPaintEnCours = false;
    bool FAutoSize = false;
    std::map<int, TBoutonSelecteur> FItemsSauvegardes;
    std::vector<TBoutonGroupe> FBoutons;
    int FProchainID = 0;
    int FItemIndex = -1;
    int FSurvole = -1;
    int FEnfonce = -1;
    int FClavier = -1; // the entry under the keyboard
    int FLargeurBouton = 72;
    int FHauteurBouton = 72;
    QString FNomStyle;
};
