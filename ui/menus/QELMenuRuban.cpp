/*
 * Builds a tabbed ribbon whose pages either stay under the tabs (fixed) or drop over the parent
 * window on demand (floating). Clicks on the tabs, the pin, Ctrl+F1 and Compacter() lead to
 * ChangerEtat(), the one place where a live ribbon moves between modes and its page zone changes
 * parent. Page changes and resizes lead to AjusterDefilement(), which shows the scroll arrows when
 * the groups are wider than the ribbon. An event filter on the whole application closes the
 * dropped pages on an outside press and handles F6, F10 and Tab.
 */
#include "ui/menus/QELMenuRuban.h"

#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/menus/EchelleMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuUtil.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace {

// Heights of the tab strip and of the open ribbon, and the width the groups
// get while they scroll.
constexpr int HauteurOnglets = 25;
// Includes the tab strip: 125 less 25 leaves 100 for the pages. These constants are unscaled and
// go through MettreAEchelle() at each use.
constexpr int HauteurRuban = 125;
constexpr int HauteurDefilement = 73;
constexpr int LargeurDefilement = 2500;
constexpr int PasDefilement = 95;
constexpr int ResteDefilement = 180;

// The tab strip, painted with the menu colours.
class TOngletsRuban : public QTabBar
{
public:
    explicit TOngletsRuban(QWidget* Parent) : QTabBar(Parent)
    {
        setDrawBase(false);
        setExpanding(false);
        setDocumentMode(true);
        // Reached with Tab; the arrows then change the page.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("Onglets du ruban"));
    }

    // The class has no Q_OBJECT and so cannot declare signals; the ribbon sets these callbacks
    // after creating the strip. Either may be empty and is tested before the call.
    std::function<void()> SurClicGauche;
    std::function<void()> SurDoubleClic;

protected:
    QSize tabSizeHint(int Index) const override
    {
        // Measured in bold because the active tab is drawn in bold. With the normal font its
        // caption could be cut, and the tabs would need new widths at each page change.
        QFont gras = font();
        gras.setBold(true);
        return QSize(QFontMetrics(gras).size(Qt::TextSingleLine | Qt::TextShowMnemonic, tabText(Index)).width()
                         + MettreAEchelle(this, 16),
                     MettreAEchelle(this, HauteurOnglets));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        const TCouleursMenu couleurs = TQELMenuUtil::CouleursMenu(this);
        canvas.fillRect(rect(), couleurs.Fond);
        // Inactive tabs first, the active one last.
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex())
                DessinerOnglet(canvas, i, false, couleurs);
        if (currentIndex() >= 0)
            DessinerOnglet(canvas, currentIndex(), true, couleurs);
        if (hasFocus() && currentIndex() >= 0) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = tabRect(currentIndex()).adjusted(2, 4, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &canvas, this);
        }
    }
    void mousePressEvent(QMouseEvent* Evenement) override
    {
        // The base class goes first, so that where the style selects tabs on the press, the page
        // is already changed when the callback drops the ribbon down.
        QTabBar::mousePressEvent(Evenement);
        if (Evenement->button() == Qt::LeftButton && SurClicGauche)
            SurClicGauche();
    }
    void mouseDoubleClickEvent(QMouseEvent* Evenement) override
    {
        // The first press of the double click has already gone through SurClicGauche: a floating
        // ribbon is thus dropped down first, then fixed.
        QTabBar::mouseDoubleClickEvent(Evenement);
        if (Evenement->button() == Qt::LeftButton && SurDoubleClic)
            SurDoubleClic();
    }

private:
    void DessinerOnglet(QPainter& Canvas, int Index, bool Actif, const TCouleursMenu& Couleurs) const
    {
        const QRect r = tabRect(Index);
        if (Actif)
            Canvas.fillRect(r.adjusted(0, 2, 0, 0), Couleurs.Enfonce);
        QFont police = font();
        police.setBold(Actif);
        Canvas.setFont(police);
        Canvas.setPen(Couleurs.Texte);
        // "&" marks the tab's Alt letter: underlined, not drawn.
        Canvas.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                        tabText(Index).trimmed());
    }
};

// The band under the tabs: the pages and, on its right, the arrows.
class TZonePages : public QWidget
{
public:
    explicit TZonePages(QWidget* Parent) : QWidget(Parent)
    {
        // A press on the band must not reach the window under it: it would
        // close the floating ribbon.
        setAttribute(Qt::WA_NoMousePropagation);
    }

    std::function<void()> SurRedimensionner;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        canvas.fillRect(rect(), TQELMenuUtil::CouleursMenu(this).Fond);
    }
    // No layout manages the pages and the arrows inside this zone; RangerPages() places them
    // through this callback.
    void resizeEvent(QResizeEvent*) override
    {
        if (SurRedimensionner)
            SurRedimensionner();
    }
};

QToolButton* CreerImage(QWidget* Parent, const QString& Nom)
{
    auto* image = new QToolButton(Parent);
    image->setObjectName(Nom);
    image->setAutoRaise(true);
    // Reached with Tab; Space runs it.
    image->setFocusPolicy(Qt::TabFocus);
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

void AfficherIcone(QToolButton* Image, const QString& NomIcone, int Largeur, int Hauteur, const QColor& Couleur)
{
    const int cote = std::min(Largeur, Hauteur);
    // Rendered at the size and pixel ratio it is drawn at: sharp at any
    // display scaling.
    Image->setIcon(ObtenirThemeDataModule()->SVGIconImageCollection().Icone(NomIcone, DepuisQColor(Couleur)));
    // The icon is a square on the smaller side: the 38 by 18 pin gets an 18-pixel icon, centred in
    // its button.
    Image->setIconSize(QSize(cote, cote));
    Image->setFixedSize(Largeur, Hauteur);
}

} // namespace

// ---------------------------------------------------------------- groups

TQELMenuConteneur::TQELMenuConteneur(Qt::Orientation Orientation, QWidget* Parent)
    : QWidget(Parent), FOrientation(Orientation)
{
    FCouche = new QBoxLayout(Orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    FCouche->setContentsMargins(0, 0, 0, 0);
    FCouche->setSpacing(MettreAEchelle(this, 2));
    // This stretch must stay the last item of the layout: Ajouter() inserts before it and resets
    // its factor.
    FCouche->addStretch(1);
}

void TQELMenuConteneur::SetTitre(const QString& Titre)
{
    FTitre = Titre;
    // The title's height is reserved as the bottom margin, and paintEvent() reads that margin back
    // as the band to draw in. A horizontal container keeps its title but neither reserves room for
    // it nor draws it.
    if (FOrientation == Qt::Vertical)
        FCouche->setContentsMargins(0, 0, 0, Titre.isEmpty() ? 0 : MettreAEchelle(this, 5) + fontMetrics().height());
    update();
}

void TQELMenuConteneur::Ajouter(QWidget* Controle)
{
    // Before the closing stretch, so that controls pack at the start.
    FCouche->insertWidget(FCouche->count() - 1, Controle);
    if (FOrientation == Qt::Vertical) {
        // Stacked controls take a third of the group's height each, however
        // many there are: the closing stretch takes the thirds left over.
        Controle->setSizePolicy(Controle->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        // The count leaves out the closing stretch, whose factor becomes 2 for one control, 1 for
        // two and 0 from three on. Every addition sets the factors again.
        const int nombre = FCouche->count() - 1;
        for (int i = 0; i < nombre; ++i)
            FCouche->setStretch(i, 1);
        FCouche->setStretch(nombre, std::max(0, 3 - nombre));
    }
}

TQELMenuBouton* TQELMenuConteneur::AjouterBouton(QAction* Action)
{
    return TQELMenuUtil::CreerBouton(this, Action);
}

TQELMenuSeparateur* TQELMenuConteneur::AjouterSeparateur()
{
    auto* separateur = new TQELMenuSeparateur(this);
    separateur->setObjectName(TQELMenuUtil::ObtenirNomSeparateur(window()));
    Ajouter(separateur);
    return separateur;
}

TQELMenuConteneurHorizontal* TQELMenuConteneur::AjouterGroupeHorizontal()
{
    auto* groupe = new TQELMenuConteneurHorizontal(this);
    groupe->setObjectName(TQELMenuUtil::ObtenirNom(window(), QStringLiteral("QELMenuConteneurHorizontal")));
    Ajouter(groupe);
    return groupe;
}

TQELMenuConteneurVertical* TQELMenuConteneur::AjouterGroupeVertical(const QString& Titre)
{
    auto* groupe = new TQELMenuConteneurVertical(this);
    groupe->setObjectName(TQELMenuUtil::ObtenirNomConteneurV(window()));
    groupe->SetTitre(Titre);
    Ajouter(groupe);
    return groupe;
}

void TQELMenuConteneur::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const TCouleursMenu couleurs = TQELMenuUtil::CouleursMenu(this);
    if (FOrientation == Qt::Vertical && !FTitre.isEmpty()) {
        QFont police = font();
        police.setPointSize(8);
        canvas.setFont(police);
        canvas.setPen(couleurs.Texte);
        const int bande = FCouche->contentsMargins().bottom();
        canvas.drawText(QRect(0, height() - bande, width(), bande), Qt::AlignCenter | Qt::TextWordWrap, FTitre);
    }
    // The line runs down to the container's bottom, past the separator's own height when that is
    // shorter. Its x matches the one the separator paints itself, so the two coincide.
    for (TQELMenuSeparateur* s : findChildren<TQELMenuSeparateur*>(QString(), Qt::FindDirectChildrenOnly))
        if (s->isVisible())
            TQELMenuUtil::DessinerSeparateur(canvas, QPoint(s->x() + 2, s->y() + 4), QPoint(s->x() + 2, height() - 4),
                                             this);
}

TQELMenuSeparateur::TQELMenuSeparateur(QWidget* Parent) : QWidget(Parent)
{
    setFixedWidth(MettreAEchelle(this, 5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TQELMenuSeparateur::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    TQELMenuUtil::DessinerSeparateur(canvas, QPoint(2, 4), QPoint(2, height() - 4), this);
}

// ---------------------------------------------------------------- ribbon

TQELMenuRuban::TQELMenuRuban(QWidget* Parent) : QWidget(Parent)
{
    QFont police = ObtenirThemeDataModule()->PoliceMenus();
    police.setPointSize(10);
    setFont(police);
    setFocusPolicy(Qt::ClickFocus);

    auto* onglets = new TOngletsRuban(this);
    onglets->SurClicGauche = [this] { CliqueOnglet(); };
    onglets->SurDoubleClic = [this] { BasculerEtat(true); };
    FOnglets = onglets;
    connect(FOnglets, &QTabBar::currentChanged, this, [this] { ChangerPage(); });

    auto* zone = new TZonePages(this);
    zone->SurRedimensionner = [this] { RangerPages(); };
    FZonePages = zone;
    FPages = new QStackedWidget(zone);

    FPanelNavig = new QWidget(zone);
    FPanelNavig->setObjectName(QStringLiteral("PanelNavig"));
    // The groups scroll underneath the arrows, so this panel needs an opaque background;
    // AfficherFleches() sets its colour.
    FPanelNavig->setAutoFillBackground(true);
    FPanelNavig->setBackgroundRole(QPalette::Button);
    auto* navig = new QHBoxLayout(FPanelNavig);
    navig->setContentsMargins(0, 0, 0, 0);
    navig->setSpacing(0);
    FDecalGauche = CreerImage(FPanelNavig, QStringLiteral("VirtualImageDecalGauche"));
    FDecalGauche->setAccessibleName(QStringLiteral("Défiler à gauche"));
    FDecalDroite = CreerImage(FPanelNavig, QStringLiteral("VirtualImageDecalDroite"));
    FDecalDroite->setAccessibleName(QStringLiteral("Défiler à droite"));
    navig->addWidget(FDecalGauche);
    navig->addWidget(FDecalDroite);
    connect(FDecalGauche, &QToolButton::clicked, this, &TQELMenuRuban::DefilerGauche);
    connect(FDecalDroite, &QToolButton::clicked, this, &TQELMenuRuban::DefilerDroite);
    FPanelNavig->hide();

    FEpingle = CreerImage(this, QStringLiteral("VirtualImage"));
    connect(FEpingle, &QToolButton::clicked, this, [this] { BasculerEtat(true); });
    // Tab goes from the tabs to the page's buttons; the keyboard pins and
    // unpins with Ctrl+F1, as in other ribbons.
    FEpingle->setFocusPolicy(Qt::NoFocus);
    auto* epingler = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), this);
    epingler->setContext(Qt::WindowShortcut);
    connect(epingler, &QShortcut::activated, this, [this] { BasculerEtat(true); });

    auto* couche = new QVBoxLayout(this);
    couche->setContentsMargins(0, 0, 0, 0);
    couche->setSpacing(0);
    couche->addWidget(FOnglets);
    couche->addWidget(FZonePages, 1);

    AfficherEpingle(false);
    AfficherFleches(MettreAEchelle(this, 18), MettreAEchelle(this, 36));
    // The saved mode is applied directly and not through ChangerEtat(), so creating a ribbon
    // writes nothing back to the registry.
    FEtatRuban = LireFlottant() ? terFlottant : terFixe;
    if (FEtatRuban == terFlottant) {
        // Floating from the start: only the tabs show.
        FEpingleBas = true;
        AfficherEpingle(true);
        FZonePages->hide();
        setFixedHeight(MettreAEchelle(this, HauteurOnglets));
    } else {
        setFixedHeight(MettreAEchelle(this, HauteurRuban));
    }
    // Presses anywhere in the program close the floating ribbon.
    qApp->installEventFilter(this);
}

// The pages may already be gone if the parent window destroyed them first, hence the null test.
// Pages still under the ribbon are left to Qt, which deletes them as its children.
TQELMenuRuban::~TQELMenuRuban()
{
    // While dropped down the pages belong to the window, not to the ribbon.
    if (FZonePages && FZonePages->parent() != this)
        delete FZonePages.data();
}

TQELMenuConteneurHorizontal* TQELMenuRuban::AjouterPage(const QString& Titre)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet") + QString::number(FPages->count()));
    // No layout holds this container in its page: AjusterDefilement() sets its geometry, either to
    // the page's size or to the wide scrolling strip.
    auto* principal = new TQELMenuConteneurHorizontal(page);
    principal->setObjectName(TQELMenuUtil::ObtenirNomConteneurH(FPages->count()));
    page->installEventFilter(this);
    // The page goes in before its tab. Adding the first tab emits currentChanged, and
    // ChangerPage() then looks for the page at that index.
    FPages->addWidget(page);
    FOnglets->addTab(Titre);
    AjusterDefilement();
    return principal;
}

int TQELMenuRuban::NombrePages() const
{
    return FPages->count();
}

int TQELMenuRuban::PageActive() const
{
    return FOnglets->currentIndex();
}

void TQELMenuRuban::SetPageActive(int Index)
{
    FOnglets->setCurrentIndex(Index);
}

TQELMenuConteneurHorizontal* TQELMenuRuban::ConteneurPage(int Index) const
{
    // widget() gives null for an index out of range, -1 on an empty ribbon included, so callers
    // must test the result.
    QWidget* page = FPages->widget(Index);
    return page ? page->findChild<TQELMenuConteneurHorizontal*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QTabBar* TQELMenuRuban::Onglets() const
{
    return FOnglets;
}

void TQELMenuRuban::ChangerPage()
{
    FPages->setCurrentIndex(FOnglets->currentIndex());
    AjusterDefilement();
}

bool TQELMenuRuban::LireFlottant()
{
    // Read as a Boolean: a whole number other than 0 is floating; absent,
    // unreadable or anything else is fixed.
    QVariant valeur;
    try {
        valeur = QELRegistre::LireValeur(HKEY_CURRENT_USER, RegistreCle, RegistreValeur);
    } catch (const Exception&) {
        return false;
    }
    bool ok = false;
    const int nombre = valeur.toString().trimmed().toInt(&ok);
    return ok && nombre != 0;
}

void TQELMenuRuban::EcrireFlottant(bool Flottant)
{
    try {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, RegistreCle, RegistreValeur,
                            Flottant ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const Exception& e) {
        // The mode still changes on screen; only its memory is lost.
        QELLog::SignalerSansEchec(QStringLiteral("TQELMenuRuban.BasculerEtat() : ") + e.Message());
    }
}

void TQELMenuRuban::BasculerEtat(bool Bascule)
{
    // A switch is the user's own choice: the window's compaction no longer
    // applies. Dropping a compacted ribbon down or closing it saves nothing.
    if (Bascule)
        FCompacte = false;
    // Without compaction, dropping down or closing also writes the mode, which is then the
    // unchanged "floating". On a compacted ribbon those two write nothing, whereas a real switch
    // has just cleared the flag and is saved.
    ChangerEtat(Bascule, !FCompacte);
}

// Only a fixed ribbon is compacted and marked. One the user already made floating is left alone
// and unmarked, so Compacter(false) does not fix it later. The mark is also dropped when the user
// switches the mode in between.
void TQELMenuRuban::Compacter(bool Compact)
{
    if (Compact && FEtatRuban == terFixe) {
        ChangerEtat(true, false);
        FCompacte = true;
    } else if (!Compact && FCompacte) {
        FCompacte = false;
        if (FEtatRuban == terFlottant)
            ChangerEtat(true, false);
    }
}

// Bascule true changes between fixed and floating; false keeps a floating ribbon floating and only
// opens or closes its pages. Enregistrer tells whether the resulting mode goes to the registry.
void TQELMenuRuban::ChangerEtat(bool Bascule, bool Enregistrer)
{
    // The pages are dropped over this widget. PlacerZoneFlottante() maps coordinates to it with
    // mapTo(), so it has to be an ancestor of the ribbon.
    if (!FParentMenu)
        FParentMenu = parentWidget();
    // Keeps the steps in between off the screen. Every path below must reach the call that turns
    // updates on again, or the ribbon would stop painting.
    setUpdatesEnabled(false);
    // This is the state treated as being left. For a floating ribbon with Bascule false it is set
    // to terFixe, so the second branch runs and the ribbon enters floating again, this time with
    // its pages opened or closed.
    const TEtatRuban quitte = Bascule ? FEtatRuban : (FEtatRuban == terFixe ? terFlottant : terFixe);
    if (quitte == terFlottant) {
        FEtatRuban = terFixe;
        FFlottantOuvert = false;
        RentrerPages();
        FZonePages->show();
        setFixedHeight(MettreAEchelle(this, HauteurRuban));
        AfficherEpingle(false);
    } else {
        FEtatRuban = terFlottant;
        setFixedHeight(MettreAEchelle(this, HauteurOnglets));
        // Coming from the fixed mode, FEpingleBas is still false here, so the new floating ribbon
        // starts closed. AfficherEpingle(true) below sets it, and the next call with Bascule false
        // drops the pages down.
        if (!FEpingleBas || FFermetureFlottant || !FParentMenu) {
            FFlottantOuvert = false;
            RentrerPages();
            FZonePages->hide();
        } else {
            // Set before PlacerZoneFlottante(), which does nothing while the flag is false. The
            // show() comes after setParent(), because changing the parent hides a widget.
            FFlottantOuvert = true;
            FZonePages->setParent(FParentMenu);
            PlacerZoneFlottante();
            FZonePages->show();
            FZonePages->raise();
        }
        AfficherEpingle(true);
    }
    setUpdatesEnabled(true);
    if (Enregistrer)
        EcrireFlottant(FEtatRuban == terFlottant);
}

void TQELMenuRuban::CliqueOnglet()
{
    // Pages that are already open are only placed again, so clicking from tab to tab does not
    // close them.
    if (FEtatRuban == terFlottant)
        BasculerEtat(false);
    setFocus(Qt::MouseFocusReason);
}

void TQELMenuRuban::FermerFlottant()
{
    // Makes ChangerEtat() take its closing branch instead of dropping the pages down. It must be
    // cleared afterwards, or the next click on a tab would close them too.
    FFermetureFlottant = true;
    BasculerEtat(false);
    FFlottantOuvert = false;
    FFermetureFlottant = false;
}

void TQELMenuRuban::RentrerPages()
{
    // Back under the tabs when it was dropped over the window.
    if (FZonePages->parent() != this) {
        // Leaving the ribbon took the zone out of its layout, so it has to be added again, with
        // its stretch. The cast holds because the constructor installs a QVBoxLayout.
        FZonePages->setParent(this);
        static_cast<QBoxLayout*>(layout())->addWidget(FZonePages, 1);
    }
}

void TQELMenuRuban::RangerPages()
{
    FPages->setGeometry(FZonePages->rect());
    const int largeur = MettreAEchelle(this, 30);
    FPanelNavig->setGeometry(FZonePages->width() - largeur - MettreAEchelle(this, 8), 0, largeur,
                             std::max(0, FZonePages->height() - MettreAEchelle(this, 16)));
    // The pages fill the whole zone, so the arrows have to be put above them.
    FPanelNavig->raise();
    AjusterDefilement();
}

// Puts the open pages just under the tabs, in the parent's coordinates. A ribbon at (0, 40) gives
// a zone at (0, 65), as wide as the ribbon and 125 - 25 = 100 high at normal scale.
void TQELMenuRuban::PlacerZoneFlottante()
{
    if (!FFlottantOuvert || !FParentMenu)
        return;
    const QPoint origine = mapTo(FParentMenu, QPoint(0, MettreAEchelle(this, HauteurOnglets)));
    FZonePages->setGeometry(origine.x(), origine.y(), width(),
                            MettreAEchelle(this, HauteurRuban) - MettreAEchelle(this, HauteurOnglets));
}

void TQELMenuRuban::AfficherEpingle(bool Bas)
{
    // More than the look of the pin: ChangerEtat() only drops the pages down while this is true.
    FEpingleBas = Bas;
    AfficherIcone(FEpingle, Bas ? QStringLiteral("Commun\\Bas") : QStringLiteral("Commun\\Haut"),
                  MettreAEchelle(this, 38), MettreAEchelle(this, 18), TQELMenuUtil::CouleursMenu(this).Texte);
    FEpingle->setToolTip(Bas ? QStringLiteral("Ruban flottant (Ctrl+F1)") : QStringLiteral("Ruban fixe (Ctrl+F1)"));
    FEpingle->setAccessibleName(FEpingle->toolTip());
    PlacerEpingle();
}

void TQELMenuRuban::AfficherFleches(int Largeur, int Hauteur)
{
    // In the menu's own text colour, on the menu's background, so that they
    // read as well as the tabs.
    const TCouleursMenu couleurs = TQELMenuUtil::CouleursMenu(this);
    QPalette fond = FPanelNavig->palette();
    fond.setColor(QPalette::Button, couleurs.Fond);
    // Only the arrow panel's palette changes, not the ribbon's, so calling this from the ribbon's
    // changeEvent() does not start another palette change there.
    FPanelNavig->setPalette(fond);
    const QColor couleur = couleurs.Texte;
    AfficherIcone(FDecalGauche, QStringLiteral("Commun\\Precedent"), Largeur, Hauteur, couleur);
    AfficherIcone(FDecalDroite, QStringLiteral("Commun\\Suivant"), Largeur, Hauteur, couleur);
}

void TQELMenuRuban::PlacerEpingle()
{
    // At a width of 800 and normal scale the pin goes to x = 800 - 38 - 4 = 758 and y = (25 - 18)
    // / 2 = 3.
    FEpingle->move(width() - FEpingle->width() - MettreAEchelle(this, 4),
                   (MettreAEchelle(this, HauteurOnglets) - FEpingle->height()) / 2);
    FEpingle->raise();
}

// Chooses between a container fitted to the page and a wide one moved sideways by the arrows. It
// has to run again whenever the active page, its groups or the width change.
void TQELMenuRuban::AjusterDefilement()
{
    QWidget* page = FPages->currentWidget();
    TQELMenuConteneurHorizontal* principal = ConteneurPage(FPages->currentIndex());
    if (!page || !principal) {
        FPanelNavig->hide();
        return;
    }
    // The sum also serves DefilerDroite() as the end of the groups. Visibility is asked relative
    // to the container, so that groups on a page not yet on screen still count.
    FWidthBtn = 0;
    for (QWidget* groupe : principal->findChildren<TQELMenuConteneur*>(QString(), Qt::FindDirectChildrenOnly))
        if (groupe->isVisibleTo(principal))
            FWidthBtn += groupe->sizeHint().width();
    // Groups of 300, 400 and 250 need 950: a width of 949 shows the arrows, 950 does not.
    if (width() < FWidthBtn) {
        FPanelNavig->show();
        FPanelNavig->raise();
        // The geometry is set only on entering the scrolling state; setting it at each resize
        // would throw the user back to the left end.
        if (!FDefilement) {
            FDefilement = true;
            // The groups keep the page's height: a two-line caption
            // ("Actualisation auto") needs more than the historical 73.
            principal->setGeometry(0, 0, LargeurDefilement,
                                   std::max(MettreAEchelle(this, HauteurDefilement),
                                            MettreAEchelle(this, HauteurRuban) - MettreAEchelle(this, HauteurOnglets)));
        }
    } else {
        FPanelNavig->hide();
        FDefilement = false;
        // Fitting the page again also brings a scrolled container back to x = 0.
        principal->setGeometry(page->rect());
    }
}

bool TQELMenuRuban::DefilementVisible() const
{
    // isHidden() looks at the panel's own state, so the answer holds even while the ribbon or its
    // window is not shown.
    return !FPanelNavig->isHidden();
}

void TQELMenuRuban::DefilerGauche()
{
    // Starting from 0, steps of the same size lead back exactly to 0: -190, -95, 0.
    if (QWidget* principal = ConteneurPage(FPages->currentIndex()); principal && principal->x() < 0)
        principal->move(principal->x() + MettreAEchelle(this, PasDefilement), principal->y());
}

void TQELMenuRuban::DefilerDroite()
{
    // Steps go on while the end of the groups lies beyond 180 pixels. For groups of 950 the limit
    // is -770: from -760 one more step goes to -855, and there it stops.
    if (QWidget* principal = ConteneurPage(FPages->currentIndex());
        principal && principal->x() > MettreAEchelle(this, ResteDefilement) - FWidthBtn)
        principal->move(principal->x() - MettreAEchelle(this, PasDefilement), principal->y());
}

void TQELMenuRuban::SetAcrylic(bool Valeur)
{
    FAcrylic = Valeur;
    update();
}

bool TQELMenuRuban::LAcrylic() const
{
    return FAcrylic && QELUtilsStyle::EstParentAcrylic(this);
}

void TQELMenuRuban::resizeEvent(QResizeEvent* Evenement)
{
    QWidget::resizeEvent(Evenement);
    AjusterDefilement();
    PlacerEpingle();
    PlacerZoneFlottante();
}

void TQELMenuRuban::moveEvent(QMoveEvent* Evenement)
{
    QWidget::moveEvent(Evenement);
    // Dropped pages belong to the parent window and do not move along with the ribbon.
    PlacerZoneFlottante();
}

void TQELMenuRuban::changeEvent(QEvent* Evenement)
{
    // A new theme: the icons take its colours.
    if (Evenement->type() == QEvent::PaletteChange || Evenement->type() == QEvent::StyleChange) {
        AfficherEpingle(FEpingleBas);
        AfficherFleches(FDecalGauche->width(), FDecalGauche->height());
    }
    QWidget::changeEvent(Evenement);
}

bool TQELMenuRuban::EstAuRuban(const QWidget* Controle) const
{
    for (const QWidget* w = Controle; w; w = w->parentWidget()) {
        // The zone is tested on its own because, while dropped down, it is no longer a descendant
        // of the ribbon.
        if (w == this || w == FZonePages)
            return true;
        // Any widget of these types counts, even one under another ribbon, so pressing it does not
        // close this one.
        if (qobject_cast<const TQELMenuBouton*>(w) || qobject_cast<const TQELMenuConteneur*>(w)
            || qobject_cast<const TQELMenuSeparateur*>(w))
            return true;
    }
    return false;
}

TQELMenuRuban* TQELMenuRuban::RubanProche(QWidget* Controle)
{
    // The innermost container holding a shown ribbon: a client file's view
    // inside a window reaches its own ribbon, not the window's.
    for (QWidget* w = Controle; w; w = w->parentWidget()) {
        // Only direct children are examined at each level. A control in dropped pages still finds
        // its ribbon when the pages hang from the ribbon's own parent, the default that
        // ChangerEtat() sets.
        for (QObject* enfant : w->children())
            if (auto* ruban = qobject_cast<TQELMenuRuban*>(enfant); ruban && ruban->isVisible())
                return ruban;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// From inside the ribbon this gives the focus back, from elsewhere it moves it to the tabs. The
// focus chain is a ring, so the search for a control outside ends at the latest when it is back at
// the tabs.
void TQELMenuRuban::AtteindreOuQuitter(QWidget* Depuis)
{
    if (isAncestorOf(Depuis) || (FZonePages && FZonePages->isAncestorOf(Depuis))) {
        // Back to where the user was before.
        QWidget* retour = FFocusAvantRuban;
        // Without one, the first control after the ribbon that takes Tab.
        for (QWidget* w = FOnglets->nextInFocusChain(); !retour && w && w != FOnglets; w = w->nextInFocusChain())
            if (!EstAuRuban(w) && w->window() == window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
                && w->isEnabled())
                retour = w;
        if (retour && retour->isVisible() && retour->isEnabled())
            retour->setFocus(Qt::ShortcutFocusReason);
        // Closed after the focus has moved out: hiding pages that still hold it would make Qt pick
        // the next control itself.
        if (FEtatRuban == terFlottant && FFlottantOuvert)
            FermerFlottant();
        return;
    }
    FFocusAvantRuban = Depuis;
    // A floating ribbon is opened first, so that Tab on the tabs finds visible buttons to enter.
    if (FEtatRuban == terFlottant && !FFlottantOuvert)
        BasculerEtat(false);
    FOnglets->setFocus(Qt::ShortcutFocusReason);
}

// Sees the events of every object in the program, since it is installed on the application.
// Returning true swallows an event, which happens only for a key handled here; the rest goes on to
// its receiver.
bool TQELMenuRuban::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Evenement->type() == QEvent::Resize && Objet == FPages->currentWidget()) {
        AjusterDefilement();
        return false;
    }
    if (Evenement->type() == QEvent::KeyPress) {
        // F6 (or F10) goes to the ribbon and back, from wherever the focus
        // is in the window; the nearest ribbon alone answers.
        auto* touche = static_cast<QKeyEvent*>(Evenement);
        auto* controle = qobject_cast<QWidget*>(Objet);
        // An ignored key is offered to the parent widgets in turn and passes here each time.
        // Requiring the focused widget makes the ribbon answer once.
        if ((touche->key() == Qt::Key_F6 || touche->key() == Qt::Key_F10)
            && (touche->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && controle
            && controle == QApplication::focusWidget() && RubanProche(controle) == this) {
            AtteindreOuQuitter(controle);
            return true;
        }
        // Tab on the tabs goes into the active page, to its first button,
        // wherever the page's buttons stand in the window's focus chain.
        if (controle == FOnglets && touche->key() == Qt::Key_Tab
            && (touche->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && controle->hasFocus()) {
            // The search takes the first usable child in tree order. When a page has none, false
            // is returned below and Tab does its usual work.
            if (QWidget* page = FPages->currentWidget()) {
                for (QWidget* w : page->findChildren<QWidget*>()) {
                    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                        w->setFocus(Qt::TabFocusReason);
                        return true;
                    }
                }
            }
        }
        return false;
    }
    if (Evenement->type() != QEvent::MouseButtonPress || !FFlottantOuvert || FEtatRuban != terFlottant)
        return false;
    auto* controle = qobject_cast<QWidget*>(Objet);
    if (!controle || static_cast<QMouseEvent*>(Evenement)->button() != Qt::LeftButton)
        return false;
    // A drop-down menu opened from the ribbon is no press outside it.
    if (controle->window()->windowType() == Qt::Popup)
        return false;
    if (!EstAuRuban(controle))
        FermerFlottant();
    // The press still reaches its control, so one click both closes the pages and acts on what was
    // clicked.
    return false;
}
