#pragma once
// The user menu: a small borderless window under the title bar's user
// button with the user's details, the zoom controls (minus, plus, reset),
// the switch between the light and the dark theme, and the rows of an
// ordinary menu supplied by the window (its visible actions; a separator
// gives a thin line). It closes when it loses activation, after an action,
// or after a row click, and is freed then.
//
// TQELMenuPopUpUtilisateur is the menu the window owns: its own actions are
// the extra rows; it holds what to show and the theme events, and makes the
// window at each showing.

#include "ui/forms/QELFormAbstraite.h"
#include "ui/theme/DataModuleTheme.h"

#include <QMenu>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TQELMenuItemPanel;
class TQELMenuItemSeparateur;

using TSurAvantChangerTheme = std::function<void()>;
using TSurApresChangerTheme = std::function<void()>;
using TSurChangerInfosUtilisateur = std::function<void()>;

class TFormQELMenuPopUpUtilisateur : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormQELMenuPopUpUtilisateur(QWidget* Parent = nullptr);

    // Fills the sections asked for, builds the extra rows from Elements, and
    // shows the window. ParentOwner: the window the zoom applies to (when
    // it is a TQELForm).
    void Afficher(bool AfficherInfosUtilisateur, bool AfficherZoom, bool AfficherTheme, const QList<QAction*>& Elements,
                  QObject* ParentOwner);

    TQELInfosUtilisateur FInfosUtilisateur;
    TSurAvantChangerTheme FSurAvantChangerTheme;
    TSurApresChangerTheme FSurApresChangerTheme;
    QPointer<TQELForm> ParentForm;

    // The sections and rows, as tests and the gallery look at them.
    QWidget* StackPanelInformationsUtilisateur;
    QLabel* ImageUtilisateur;
    QLabel* LabelNomPrenom;
    QLabel* LabelEmail;
    QLabel* LabelTitre;
    QLabel* LabelCodeCollab;
    QLabel* LabelEnvironnement;
    TQELMenuItemSeparateur* QELMenuItemSeparateurInfosUtil;
    QWidget* StackPanelZoom;
    QLabel* LabelZoom;
    QToolButton* VirtualImageZoomMoins;
    QLabel* LabelValeurZoom;
    QToolButton* VirtualImageZoomPlus;
    QToolButton* VirtualImageRAZZoom;
    TQELMenuItemSeparateur* QELMenuItemSeparateurZoom;
    QWidget* StackPanelTheme;
    TQELMenuItemPanel* QELMenuItemPanelTheme;
    QAction* ActionTheme;
    TQELMenuItemSeparateur* QELMenuItemSeparateurTheme;
    QWidget* StackPanelElements;

protected:
    bool event(QEvent* Evenement) override;
    void showEvent(QShowEvent* Evenement) override;
    void paintEvent(QPaintEvent* Evenement) override;
    void keyPressEvent(QKeyEvent* Evenement) override;

private:
    void AfficherImageUtilisateur();
    void ConstruireElements(const QList<QAction*>& Elements);
    void ChangerTheme();
    // Runs a choice of the menu, shows its failure, and closes the menu.
    void Choisir(const std::function<void()>& Choix);

    QVBoxLayout* FCoucheElements;
};

class TQELMenuPopUpUtilisateur : public QMenu
{
    Q_OBJECT

public:
    explicit TQELMenuPopUpUtilisateur(QWidget* Parent = nullptr);

    // Shows the menu with its right edge at Position.x() and its top at
    // Position.y() (screen coordinates).
    void Afficher(const QPoint& Position);
    TFormQELMenuPopUpUtilisateur* FormQELMenuPopUp() const { return FFormQELMenuPopUp; }

    const TQELInfosUtilisateur& InfosUtilisateur() const { return FInfosUtilisateur; }
    void SetInfosUtilisateur(const TQELInfosUtilisateur& Infos);
    bool AfficherInfosUtilisateur() const { return FAfficherInfosUtilisateur; }
    void SetAfficherInfosUtilisateur(bool Valeur) { FAfficherInfosUtilisateur = Valeur; }
    bool AfficherZoom() const { return FAfficherZoom; }
    void SetAfficherZoom(bool Valeur) { FAfficherZoom = Valeur; }
    bool AfficherTheme() const { return FAfficherTheme; }
    void SetAfficherTheme(bool Valeur) { FAfficherTheme = Valeur; }

    TSurAvantChangerTheme SurAvantChangerTheme;
    TSurApresChangerTheme SurApresChangerTheme;
    TSurChangerInfosUtilisateur SurChangerInfosUtilisateur;

private:
    QPointer<TFormQELMenuPopUpUtilisateur> FFormQELMenuPopUp;
    TQELInfosUtilisateur FInfosUtilisateur;
    bool FAfficherInfosUtilisateur = false;
    bool FAfficherZoom = false;
    bool FAfficherTheme = false;
};
