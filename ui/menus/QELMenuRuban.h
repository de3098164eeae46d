#pragma once
// The ribbon the program's large windows carry instead of a menu bar: a tab
// strip over pages, each page holding groups of large buttons bound to
// actions. It is fixed (always open, pushing the window's content down) or
// floating (only the tabs show; a tab click drops the page over the
// window's content until the user presses anywhere else). The choice is the
// user's, one value for every ribbon, kept as "MenuFlottant" ("1" floating,
// "0" fixed) under the key of RegistreCle.
//
// Building one:
//   auto* ruban = new TQELMenuRuban(fenetre);           // in the layout, top
//   TQELMenuConteneurHorizontal* accueil = ruban->AjouterPage("    Accueil    ");
//   auto* groupe = accueil->AjouterGroupeHorizontal();
//   groupe->AjouterBouton(actionQuitter);               // large button
//   accueil->AjouterSeparateur();
//   auto* pile = accueil->AjouterGroupeVertical();      // three small buttons
// When the groups of a page are wider than the ribbon, arrows on its right
// scroll them.

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TQELMenuBouton;
class TQELMenuConteneurHorizontal;
class TQELMenuConteneurVertical;
class TQELMenuSeparateur;

// The ribbon's actions: published data that window definitions set and that
// nothing here reads.
class TActionQELBouton : public QAction
{
    Q_OBJECT

public:
    using QAction::QAction;

    QString CodeFonction() const { return FCodeFonction; }
    void SetCodeFonction(const QString& Valeur) { FCodeFonction = Valeur; }
    bool VisibleDossierFerme() const { return FVisibleDossierFerme; }
    void SetVisibleDossierFerme(bool Valeur) { FVisibleDossierFerme = Valeur; }
    bool VisibleKIB() const { return FVisibleKIB; }
    void SetVisibleKIB(bool Valeur) { FVisibleKIB = Valeur; }

private:
    QString FCodeFonction;
    bool FVisibleDossierFerme = true;
    bool FVisibleKIB = true;
};

enum TEtatRuban
{
    terFixe,
    terFlottant
};

// A group of the ribbon: controls in a row (horizontal) or a column
// (vertical). A vertical group may carry a title, written under it.
class TQELMenuConteneur : public QWidget
{
    Q_OBJECT

public:
    TQELMenuConteneur(Qt::Orientation Orientation, QWidget* Parent);

    Qt::Orientation Orientation() const { return FOrientation; }
    QString Titre() const { return FTitre; }
    void SetTitre(const QString& Titre);

    // Appends a control at the group's end.
    void Ajouter(QWidget* Controle);
    TQELMenuBouton* AjouterBouton(QAction* Action);
    TQELMenuSeparateur* AjouterSeparateur();
    TQELMenuConteneurHorizontal* AjouterGroupeHorizontal();
    TQELMenuConteneurVertical* AjouterGroupeVertical(const QString& Titre = QString());

protected:
    void paintEvent(QPaintEvent* Evenement) override;

private:
    Qt::Orientation FOrientation;
    QString FTitre;
    QBoxLayout* FCouche;
};

class TQELMenuConteneurHorizontal : public TQELMenuConteneur
{
    Q_OBJECT

public:
    explicit TQELMenuConteneurHorizontal(QWidget* Parent = nullptr) : TQELMenuConteneur(Qt::Horizontal, Parent) { }
};

class TQELMenuConteneurVertical : public TQELMenuConteneur
{
    Q_OBJECT

public:
    explicit TQELMenuConteneurVertical(QWidget* Parent = nullptr) : TQELMenuConteneur(Qt::Vertical, Parent) { }
};

// A vertical line between groups, 5 pixels wide.
class TQELMenuSeparateur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuSeparateur(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Evenement) override;
};

class TQELMenuRuban : public QWidget
{
    Q_OBJECT

public:
    static inline const QString RegistreCle = QStringLiteral("Software\\VORNE-SELKA\\Global\\Fenetres\\FormMenuDareze");
    static inline const QString RegistreValeur = QStringLiteral("MenuFlottant");

    explicit TQELMenuRuban(QWidget* Parent = nullptr);
    ~TQELMenuRuban() override;

    // A new page and the row of groups that fills it (named
    // "QELMenuConteneurHorizontal" + the page's index).
    TQELMenuConteneurHorizontal* AjouterPage(const QString& Titre);
    int NombrePages() const;
    int PageActive() const;
    void SetPageActive(int Index);
    // The row of groups of a page.
    TQELMenuConteneurHorizontal* ConteneurPage(int Index) const;
    QTabBar* Onglets() const;

    TEtatRuban EtatRuban() const { return FEtatRuban; }
    // True only while a floating ribbon is dropped down.
    bool FlottantOuvert() const { return FFlottantOuvert; }
    // Bascule: switch between fixed and floating; otherwise keep the mode
    // (floating: drop the page down, unless it is being closed).
    void BasculerEtat(bool Bascule);
    // A window too short for the fixed ribbon shows its tabs only, as the
    // floating mode does, without changing the user's saved choice; false
    // gives the fixed ribbon back if this took it away.
    void Compacter(bool Compact);
    bool Compacte() const { return FCompacte; }

    bool Acrylic() const { return FAcrylic; }
    void SetAcrylic(bool Valeur);
    bool LAcrylic() const;

    // Arrows when the active page's groups are wider than the ribbon.
    void AjusterDefilement();
    void DefilerGauche();
    void DefilerDroite();
    bool DefilementVisible() const;
    // The sum of the widths of the active page's groups.
    int WidthBtn() const { return FWidthBtn; }
    // The pin (fixed or floating) and the two arrows.
    QToolButton* Epingle() const { return FEpingle; }
    QToolButton* DecalGauche() const { return FDecalGauche; }
    QToolButton* DecalDroite() const { return FDecalDroite; }
    // The pages under the tabs: inside the ribbon, or over the window's
    // content while a floating ribbon is open.
    QWidget* ZonePages() const { return FZonePages; }

    // F6 and F10 from anywhere in the window give the keyboard to the
    // ribbon nearest the focused control (its tabs; Tab then walks its
    // buttons), and from the ribbon back to where it was.
    static TQELMenuRuban* RubanProche(QWidget* Controle);
    void AtteindreOuQuitter(QWidget* Depuis);

    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

protected:
    void resizeEvent(QResizeEvent* Evenement) override;
    void moveEvent(QMoveEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;

private:
    static bool LireFlottant();
    static void EcrireFlottant(bool Flottant);
    void ChangerEtat(bool Bascule, bool Enregistrer);
    void CliqueOnglet();
    void FermerFlottant();
    void RentrerPages();
    void RangerPages();
    void PlacerZoneFlottante();
    void PlacerEpingle();
    void AfficherFleches(int Largeur, int Hauteur);
    void AfficherEpingle(bool Bas);
    void ChangerPage();
    bool EstAuRuban(const QWidget* Controle) const;

    QTabBar* FOnglets;
    QPointer<QWidget> FZonePages;
    QStackedWidget* FPages;
    QWidget* FPanelNavig;
    QToolButton* FEpingle;
    QToolButton* FDecalGauche;
    QToolButton* FDecalDroite;
    QPointer<QWidget> FParentMenu;
    QPointer<QWidget> FFocusAvantRuban;
    bool FAcrylic = false;
    bool FFlottantOuvert = false;
    bool FFermetureFlottant = false;
    bool FEpingleBas = false;
    bool FDefilement = false;
    bool FCompacte = false;
    int FWidthBtn = 0;
    TEtatRuban FEtatRuban = terFixe;
};
