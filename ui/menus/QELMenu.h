#pragma once
// The title area of the program's main windows, which have no menu bar: the
// window loses its system frame and gets a band of our own across its top
// with the application logo, the caption, the user's round picture on the
// right (a click opens the user menu under it) and the window buttons. A
// press in the 6-pixel band along the edges (the bottom edge between the
// corners excepted) starts the system's resizing, a press on the band's
// free area its moving, a double click maximises or restores.
//
// Made on a window: `new TQELMenu(fenetre)` before the window is shown. On
// anything that is not a window, Form() stays null and nothing happens.

#include <QImage>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QToolButton;
class QWidget;
class TQELMenuPopUpUtilisateur;

class TQELMenu : public QObject
{
    Q_OBJECT

public:
    static QKeySequence RaccourciMenuUtilisateur() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U); }

    explicit TQELMenu(QObject* Owner);

    QWidget* Form() const;
    // The title shown in the band when set; the window's own caption
    // otherwise.
    QString Titre() const { return FTitre; }
    void SetTitre(const QString& Titre);
    bool TitreAuto() const { return FTitreAuto; }
    void SetTitreAuto(bool Valeur) { FTitreAuto = Valeur; }
    bool AccesKIBClient() const { return FAccesKIBClient; }
    void SetAccesKIBClient(bool Valeur) { FAccesKIBClient = Valeur; }

    // Out of line: the header only declares the menu and widget classes.
    TQELMenuPopUpUtilisateur* MenuUtilisateur() const;
    // Puts the user button in the band; its click, Enter or Space on it and
    // RaccourciMenuUtilisateur anywhere in the window show the menu, and the
    // picture follows the menu's user details.
    void SetMenuUtilisateur(TQELMenuPopUpUtilisateur* Menu);
    void ActualiserImageUtilisateur();
    void AfficherMenuUtilisateur();

    // The band and the user button (none before a user menu is given).
    QWidget* BarreTitre() const { return FBarreTitre; }
    QToolButton* BoutonUtilisateur() const { return FBoutonUtilisateur; }
    // The user's picture as the button shows it; -1 before the first one.
    int IndiceImageUtilisateur = -1;
    QImage ImageUtilisateur() const { return FImageUtilisateur; }
    // The band's colour: the theme's title-bar colour.
    static QColor CouleurTitre(const QWidget* Composant);

    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void Placer();
    void AppliquerTheme();
    bool PresserFenetre(QWidget* Controle, const QPoint& Global);

    QPointer<QWidget> FForm;
    QWidget* FBarreTitre = nullptr;
    QToolButton* FBoutonUtilisateur = nullptr;
    class QAction* FActionMenuUtilisateur = nullptr;
    QPointer<TQELMenuPopUpUtilisateur> FMenuUtilisateur;
    QImage FImageUtilisateur;
    QString FTitre;
    bool FTitreAuto = false;
    bool FAccesKIBClient = false;
};
