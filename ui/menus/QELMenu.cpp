/*
 * Gives a window without a system frame its own title band: logo, centred title, user button and
 * window buttons. The constructor takes over the owner window, reserves room for the band in its
 * top margin and installs event filters on the window and on the application. The filter then
 * drives the rest: a resize refits the band, a palette change redraws what carries its colour, and
 * mouse presses become system moves and resizes. If the owner is not a window, no form is kept and
 * the filters are not installed.
 */
#include "ui/menus/QELMenu.h"

#include "ui/menus/EchelleMenu.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/ZoneFenetre.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsStyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

namespace {

// Height at 96 pixels per inch, so 60 at 144. The window's top margin, the band and the user
// button all use it and so stay in step.
constexpr int HauteurBarre = 40;

// A window button of the band: minimise, maximise or restore, close.
class TBoutonFenetre : public QAbstractButton
{
public:
    // The values 0 to 2 index noms in the constructor, so both must keep the same order.
    enum TGenre
    {
        bfReduire,
        bfAgrandir,
        bfFermer
    };

    TBoutonFenetre(TGenre Genre, QWidget* Parent) : QAbstractButton(Parent), FGenre(Genre)
    {
        setFixedSize(MettreAEchelle(this, 46), MettreAEchelle(this, HauteurBarre));
        setFocusPolicy(Qt::NoFocus);
        // Qt then repaints the button when the mouse enters or leaves, which paintEvent needs for
        // its hover background.
        setAttribute(Qt::WA_Hover);
        static const char* const noms[] = {"BoutonReduire", "BoutonAgrandir", "BoutonFermer"};
        setObjectName(QString::fromLatin1(noms[Genre]));
        setToolTip(Genre == bfReduire      ? QStringLiteral("Réduire")
                       : Genre == bfFermer ? QStringLiteral("Fermer")
                                           : QStringLiteral("Agrandir"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        if (underMouse())
            canvas.fillRect(rect(), FGenre == bfFermer ? QColor(0xC4, 0x2B, 0x1C) : QColor(255, 255, 255, 40));
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(QPen(Qt::white, 1));
        const int c = MettreAEchelle(this, 10);
        // A square in the button's middle: for a button of 46 by 40 and c = 10 it covers x 18 to
        // 27 and y 15 to 24.
        const QRect glyphe(width() / 2 - c / 2, height() / 2 - c / 2, c, c);
        switch (FGenre) {
        case bfReduire: canvas.drawLine(glyphe.left(), glyphe.center().y(), glyphe.right(), glyphe.center().y()); break;
        case bfAgrandir:
            if (window()->isMaximized()) {
                // Two overlapping squares stand for restore: the front one whole, its top two
                // pixels lower, then just the top and right sides of the one behind.
                canvas.drawRect(glyphe.adjusted(0, 2, -2, 0));
                canvas.drawLine(glyphe.left() + 2, glyphe.top(), glyphe.right(), glyphe.top());
                canvas.drawLine(glyphe.right(), glyphe.top(), glyphe.right(), glyphe.bottom() - 2);
            } else {
                canvas.drawRect(glyphe);
            }
            break;
        case bfFermer:
            canvas.drawLine(glyphe.topLeft(), glyphe.bottomRight());
            canvas.drawLine(glyphe.topRight(), glyphe.bottomLeft());
            break;
        }
    }

private:
    TGenre FGenre;
};

// The band: logo, caption centred, then the buttons on the right.
class TBarreTitre : public QWidget
{
public:
    TBarreTitre(const TQELMenu* Menu, QWidget* Parent) : QWidget(Parent), FMenu(Menu)
    {
        setObjectName(QStringLiteral("BarreTitre"));
        QFont police = ObtenirThemeDataModule()->PoliceMenus();
        police.setPointSize(11);
        police.setBold(true);
        setFont(police);
        auto* couche = new QHBoxLayout(this);
        couche->setContentsMargins(MettreAEchelle(this, 5), 0, 0, 0);
        couche->setSpacing(0);
        Logo = new QLabel(this);
        Logo->setObjectName(QStringLiteral("Logo"));
        Logo->setFixedSize(MettreAEchelle(this, 30), MettreAEchelle(this, 30));
        couche->addWidget(Logo);
        couche->addStretch(1);
        // Empty until SetMenuUtilisateur puts the user button in it; its place in the layout keeps
        // that button left of the window buttons.
        Boutons = new QHBoxLayout;
        Boutons->setSpacing(0);
        couche->addLayout(Boutons);
        for (auto genre : {TBoutonFenetre::bfReduire, TBoutonFenetre::bfAgrandir, TBoutonFenetre::bfFermer}) {
            auto* bouton = new TBoutonFenetre(genre, this);
            couche->addWidget(bouton);
            connect(bouton, &QAbstractButton::clicked, this, [this, genre] {
                QWidget* fenetre = window();
                if (genre == TBoutonFenetre::bfReduire)
                    fenetre->showMinimized();
                else if (genre == TBoutonFenetre::bfFermer)
                    fenetre->close();
                else
                    fenetre->isMaximized() ? fenetre->showNormal() : fenetre->showMaximized();
            });
        }
    }

    QLabel* Logo;
    QHBoxLayout* Boutons;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        canvas.fillRect(rect(), TQELMenu::CouleurTitre(this));
        canvas.setPen(Qt::white);
        canvas.setFont(font());
        const QString titre = FMenu->Titre().isEmpty() ? window()->windowTitle() : FMenu->Titre();
        // Centred between the logo and the buttons.
        int droite = width();
        // Finds the left edge of the leftmost visible button; a hidden one leaves its room to the
        // title.
        for (QWidget* enfant : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (enfant != Logo && enfant->isVisible())
                droite = std::min(droite, enfant->x());
        // For a band 800 wide at 96 pixels per inch with all four buttons, droite is 800 - 3 * 46
        // - 40 = 622 and the logo's right is 34. The title starts at 42 and is 572 wide, so it
        // stops at 614, eight pixels short of the buttons.
        const QRect zone(Logo->geometry().right() + 8, 0, droite - Logo->geometry().right() - 16, height());
        // A title of several lines keeps them, each cut to the width.
        QStringList lignes = titre.split(u'\n');
        for (QString& ligne : lignes)
            ligne = fontMetrics().elidedText(ligne, Qt::ElideRight, zone.width());
        canvas.drawText(zone, Qt::AlignCenter, lignes.join(u'\n'));
    }

private:
    const TQELMenu* FMenu;
};

Qt::Edges Bords(TZoneFenetre Zone)
{
    switch (Zone) {
    case zfBasDroite: return Qt::BottomEdge | Qt::RightEdge;
    case zfBasGauche: return Qt::BottomEdge | Qt::LeftEdge;
    case zfHautDroite: return Qt::TopEdge | Qt::RightEdge;
    case zfHautGauche: return Qt::TopEdge | Qt::LeftEdge;
    case zfHaut: return Qt::TopEdge;
    case zfGauche: return Qt::LeftEdge;
    case zfDroite: return Qt::RightEdge;
    case zfAucune: break;
    }
    return {};
}

} // namespace

TQELMenu::TQELMenu(QObject* Owner) : QObject(Owner)
{
    auto* form = qobject_cast<QWidget*>(Owner);
    if (!form || !form->isWindow())
        return;
    FForm = form;
    // Qt hides a window when its flags change, so one already on screen has to be shown again.
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    auto* barre = new TBarreTitre(this, form);
    FBarreTitre = barre;
    // The band is added to the margin already there: a top margin of 10 becomes 50 at 96 pixels
    // per inch, and the window's layout starts below the band.
    QMargins marges = form->contentsMargins();
    marges.setTop(marges.top() + MettreAEchelle(form, HauteurBarre));
    form->setContentsMargins(marges);
    form->installEventFilter(this);
    // Presses on any control near the window's edges resize it.
    qApp->installEventFilter(this);
    AppliquerTheme();
    Placer();
}

void TQELMenu::SetTitre(const QString& Titre)
{
    FTitre = Titre;
    if (FBarreTitre)
        FBarreTitre->update();
}

// The theme's colour comes first, then the widget's highlight colour, then dark blue when there is
// no widget. The logo and the user's picture are made with this colour too.
QColor TQELMenu::CouleurTitre(const QWidget* Composant)
{
    const TColor couleur = QELUtilsStyle::ExtraireCouleurDeTheme(twMinButtonNormal);
    if (couleur != clDefault)
        return VersQColor(couleur);
    return Composant ? Composant->palette().color(QPalette::Highlight) : QColor(Qt::darkBlue);
}

QWidget* TQELMenu::Form() const
{
    return FForm;
}

TQELMenuPopUpUtilisateur* TQELMenu::MenuUtilisateur() const
{
    return FMenuUtilisateur;
}

// Can be called again with another menu: the button and its shortcut are made once and then serve
// whichever menu is current.
void TQELMenu::SetMenuUtilisateur(TQELMenuPopUpUtilisateur* Menu)
{
    FMenuUtilisateur = Menu;
    if (!FForm || !Menu)
        return;
    if (!FBoutonUtilisateur) {
        auto* barre = static_cast<TBarreTitre*>(FBarreTitre);
        FBoutonUtilisateur = new QToolButton(barre);
        FBoutonUtilisateur->setObjectName(QStringLiteral("BoutonUtilisateur"));
        FBoutonUtilisateur->setAutoRaise(true);
        // Reached with Tab like any button; Space opens the menu.
        FBoutonUtilisateur->setFocusPolicy(Qt::TabFocus);
        FBoutonUtilisateur->setAccessibleName(QStringLiteral("Menu de l'utilisateur"));
        FBoutonUtilisateur->setToolTip(QStringLiteral("Menu de l'utilisateur (%1)")
                                           .arg(RaccourciMenuUtilisateur().toString(QKeySequence::NativeText)));
        FBoutonUtilisateur->installEventFilter(this);
        FBoutonUtilisateur->setCursor(Qt::PointingHandCursor);
        FBoutonUtilisateur->setFixedSize(MettreAEchelle(FForm, HauteurBarre), MettreAEchelle(FForm, HauteurBarre));
        FBoutonUtilisateur->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        barre->Boutons->addWidget(FBoutonUtilisateur);
        connect(FBoutonUtilisateur, &QToolButton::clicked, this, &TQELMenu::AfficherMenuUtilisateur);
        FActionMenuUtilisateur = new QAction(QStringLiteral("Menu de l'utilisateur"), FForm);
        FActionMenuUtilisateur->setObjectName(QStringLiteral("ActionMenuUtilisateur"));
        FActionMenuUtilisateur->setShortcut(RaccourciMenuUtilisateur());
        FActionMenuUtilisateur->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only once its action is attached to a widget. On the window, with
        // WindowShortcut, it answers wherever the focus is inside it.
        FForm->addAction(FActionMenuUtilisateur);
        connect(FActionMenuUtilisateur, &QAction::triggered, this, &TQELMenu::AfficherMenuUtilisateur);
    }
    Menu->SurChangerInfosUtilisateur = [this] { ActualiserImageUtilisateur(); };
    ActualiserImageUtilisateur();
}

void TQELMenu::ActualiserImageUtilisateur()
{
    // AppliquerTheme calls this even before a menu is set, when there is no button to draw for.
    if (!FMenuUtilisateur || !FBoutonUtilisateur)
        return;
    // Drawn for the screen's pixel ratio, shown at its logical size.
    const qreal echelle = FForm->devicePixelRatioF();
    // With a band of 40 and a pixel ratio of 1.5, the image is 60 pixels wide. The same ratio set
    // on the pixmap below brings it back to 40 logical pixels, and the icon size then reduces it
    // to 32.
    const int cote = qRound(MettreAEchelle(FForm, HauteurBarre) * echelle);
    const TColor titre = DepuisQColor(CouleurTitre(FForm));
    const TQELInfosUtilisateur& infos = FMenuUtilisateur->InfosUtilisateur();
    if (!infos.CheminImage.isEmpty() || !infos.Nom.isEmpty()) {
        FImageUtilisateur = ObtenirThemeDataModule()->ObtenirImageUtilisateur(
            infos, cote, cote, clWhite, titre, titre, qRound(MettreAEchelle(FForm, 16) * echelle));
    } else {
        FImageUtilisateur = QImage(cote, cote, QImage::Format_ARGB32_Premultiplied);
        FImageUtilisateur.fill(VersQColor(titre));
        QPainter canvas(&FImageUtilisateur);
        canvas.drawImage(0, 0,
                         ObtenirThemeDataModule()->SVGIconImageCollection().Image(QStringLiteral("Commun\\Utilisateur"),
                                                                                  cote, cote, clWhite));
    }
    IndiceImageUtilisateur = 0;
    // The disc a little inside the band.
    const int icone = MettreAEchelle(FForm, HauteurBarre) - MettreAEchelle(FForm, 8);
    FBoutonUtilisateur->setIconSize(QSize(icone, icone));
    QPixmap image = QPixmap::fromImage(FImageUtilisateur);
    image.setDevicePixelRatio(echelle);
    FBoutonUtilisateur->setIcon(image);
}

void TQELMenu::AfficherMenuUtilisateur()
{
    if (!FMenuUtilisateur || !FBoutonUtilisateur)
        return;
    // Its right edge under the button's, its top just under the band.
    const QPoint coin(FBoutonUtilisateur->x() + FBoutonUtilisateur->width(), FBarreTitre->height() - 1);
    // The point is the pop-up's top right corner, given in the band's coordinates and then mapped
    // to the screen. With the button at x = 622 and 40 wide it is (662, 39), on the band's last
    // row.
    FMenuUtilisateur->Afficher(FBoutonUtilisateur->parentWidget()->mapToGlobal(coin));
}

// The band lies in the reserved margin, outside the window's layout, so its width is set by hand
// at each resize. raise() puts it back above its siblings.
void TQELMenu::Placer()
{
    FBarreTitre->setGeometry(0, 0, FForm->width(), MettreAEchelle(FForm, HauteurBarre));
    FBarreTitre->raise();
}

// The logo and the user's picture are images made with the band's colour, so both are made again;
// repainting the band alone would keep the old ones.
void TQELMenu::AppliquerTheme()
{
    auto* barre = static_cast<TBarreTitre*>(FBarreTitre);
    const int cote = MettreAEchelle(FForm, 30);
    barre->Logo->setPixmap(QPixmap::fromImage(
        ObtenirThemeDataModule()->ObtenirImageApplication(cote, cote, DepuisQColor(CouleurTitre(FForm)))));
    ActualiserImageUtilisateur();
    barre->update();
}

// Returns whether the platform took over the press, in which case eventFilter swallows it. Edges
// are tested before the band, so a point that counts as an edge resizes even over the band. A
// maximised or full-screen window skips that test.
bool TQELMenu::PresserFenetre(QWidget* Controle, const QPoint& Global)
{
    QWindow* fenetre = FForm->windowHandle();
    if (!fenetre)
        return false;
    if (!FForm->isMaximized() && !FForm->isFullScreen()) {
        const TZoneFenetre zone = TesterZoneFenetre(FForm->size(), FForm->mapFromGlobal(Global));
        if (zone != zfAucune)
            return fenetre->startSystemResize(Bords(zone));
    }
    // The buttons on the band are left out so that their clicks reach them; the move is started
    // only for the band itself or its logo.
    return (Controle == FBarreTitre || Controle == static_cast<TBarreTitre*>(FBarreTitre)->Logo)
        && fenetre->startSystemMove();
}

// Returning true stops an event. That happens for Enter on the user button, a double click on the
// band, and a press the platform has taken over; everything else goes on to its receiver.
bool TQELMenu::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (!FForm)
        return false;
    if (Objet == FForm) {
        switch (Evenement->type()) {
        case QEvent::Resize: Placer(); break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowStateChange: FBarreTitre->update(); break;
        case QEvent::PaletteChange: AppliquerTheme(); break;
        default: break;
        }
        return false;
    }
    const QEvent::Type type = Evenement->type();
    if (Objet == FBoutonUtilisateur && type == QEvent::KeyPress) {
        // A tool button answers Space only; the user menu opens on Enter too.
        const int cle = static_cast<QKeyEvent*>(Evenement)->key();
        if (cle == Qt::Key_Return || cle == Qt::Key_Enter) {
            AfficherMenuUtilisateur();
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    // The application filter also sees objects that are not widgets, and widgets of other windows
    // such as pop-ups; these are left alone. The mouse cast is valid because the event type was
    // tested just above.
    auto* controle = qobject_cast<QWidget*>(Objet);
    auto* souris = static_cast<QMouseEvent*>(Evenement);
    if (!controle || controle->window() != FForm || souris->button() != Qt::LeftButton)
        return false;
    // The second press of a double click arrives under this type, so on the band it toggles the
    // window's size and starts no move.
    if (type == QEvent::MouseButtonDblClick) {
        if (controle != FBarreTitre)
            return false;
        FForm->isMaximized() ? FForm->showNormal() : FForm->showMaximized();
        return true;
    }
    // The platform may refuse (no window manager): the control then has its
    // press as usual.
    return PresserFenetre(controle, souris->globalPosition().toPoint());
}
