/*
 * Draws a push button with an optional action and an optional drop-down menu, and decides which of
 * them a click runs. The setters and the action's changed signal store state, then ask for a
 * repaint, with a new layout where the size can change. A click goes from mouseReleaseEvent(),
 * which notes its position, through the base class's clicked signal to Cliquer(), which runs the
 * action, opens the menu or does both. TickOuvertureMenu links the menu's closing to
 * mousePressEvent().
 */
#include "ui/menus/QELMenuBouton.h"

#include "ui/menus/EchelleMenu.h"
#include "ui/menus/LettresMenu.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuUtil.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <chrono>
#include <limits>

namespace {

qint64 MaintenantMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A press this soon after the drop-down closed is the click that closed it.
constexpr qint64 DelaiReouvertureMs = 100;

} // namespace

TQELMenuBouton::TQELMenuBouton(QWidget* Parent) : QPushButton(Parent)
{
    QFont police = ObtenirThemeDataModule()->PoliceMenus();
    police.setPointSize(10);
    setFont(police);
    // Without tracking, moves would arrive only while a mouse button is held, and the lit zone
    // would not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(this, &QPushButton::clicked, this, &TQELMenuBouton::Cliquer);
}

void TQELMenuBouton::SetAction(QAction* Action)
{
    // The old action is let go first: its later changes would still overwrite the caption, and its
    // shortcut would stay attached to this button.
    if (FAction) {
        disconnect(FAction, nullptr, this, nullptr);
        removeAction(FAction);
    }
    FAction = Action;
    if (FAction) {
        connect(FAction, &QAction::changed, this, &TQELMenuBouton::SynchroniserAction);
        // The action's shortcut works while its button is on the window.
        addAction(FAction);
    }
    // The changed signal only reports later changes, so the present state is copied here. With a
    // null action nothing is copied and the last caption and icon remain.
    SynchroniserAction();
}

void TQELMenuBouton::SynchroniserAction()
{
    if (!FAction)
        return;
    setText(FAction->text());
    setToolTip(FAction->toolTip());
    setEnabled(FAction->isEnabled());
    setVisible(FAction->isVisible());
    // Replaces a name given through SetNomImage(), even with an empty one when the property is
    // missing. Setting a dynamic property does not emit changed, so a new name shows at the next
    // synchronisation.
    FNomImage = FAction->property("NomImage").toString();
    updateGeometry();
    update();
}

void TQELMenuBouton::SetNomImage(const QString& Nom)
{
    FNomImage = Nom;
    update();
}

void TQELMenuBouton::SetDropDownMenu(QMenu* Menu)
{
    if (FDropDownMenu)
        disconnect(FDropDownMenu, nullptr, this, nullptr);
    FDropDownMenu = Menu;
    if (FDropDownMenu) {
        connect(FDropDownMenu, &QMenu::aboutToHide, this, [this] { TickOuvertureMenu = MaintenantMs(); });
        // Its entries are reached by their Alt letters once it is open.
        LettresMenu::AttribuerAChaqueOuverture(FDropDownMenu);
    }
    update();
}

void TQELMenuBouton::SetStyleBouton(TStyleBouton Style)
{
    FStyleBouton = Style;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetActionDeZone(bool Valeur)
{
    FActionDeZone = Valeur;
    update();
}

void TQELMenuBouton::SetPositionFleche(TPositionFleche Valeur)
{
    FPositionFleche = Valeur;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetDisposition(TDisposition Valeur)
{
    FDisposition = Valeur;
    setSizePolicy(QSizePolicy::Preferred, Valeur == diHaut ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    updateGeometry();
    update();
}

bool TQELMenuBouton::Acrylic() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* ruban = qobject_cast<TQELMenuRuban*>(w))
            return ruban->LAcrylic();
    return false;
}

bool TQELMenuBouton::EstSplit() const
{
    return FStyleBouton == bsSplitButton;
}

int TQELMenuBouton::HauteurZoneBasse() const
{
    // Clicking, hovering, sizing and painting all take the lower zone from here, so that what is
    // lit is also what a click hits.
    return MettreAEchelle(this, 15);
}

// A plain button only runs its action. A split button without zones runs the action and then opens
// the menu. With zones the release position decides: at a height of 90 and a lower zone of 15, y =
// 74 runs the action and y = 75 opens the menu.
void TQELMenuBouton::Cliquer()
{
    const bool menu = FDropDownMenu && EstSplit();
    // Without a drop-down there is nothing but the action to run, zones or
    // not.
    if (!FActionDeZone || !menu)
        ActionStandard();
    if (!menu)
        return;
    if (FActionDeZone && FPositionClic.y() < height() - HauteurZoneBasse()) {
        ActionStandard();
        return;
    }
    OuvrirMenu();
}

void TQELMenuBouton::ActionStandard()
{
    if (FAction)
        FAction->trigger();
}

void TQELMenuBouton::OuvrirMenu()
{
    if (!FDropDownMenu)
        return;
    // popup() returns at once, so this is the opening time; aboutToHide replaces it with the
    // closing time.
    TickOuvertureMenu = MaintenantMs();
    FDropDownMenu->popup(mapToGlobal(QPoint(0, height())));
}

void TQELMenuBouton::mousePressEvent(QMouseEvent* Evenement)
{
    // With the menu closed at 5000 ms, a press at 5060 is swallowed and one at 5100 goes through.
    // The base class does not see a swallowed press, so the button is not down and the release
    // that follows emits no click.
    if (Evenement->button() == Qt::LeftButton && MaintenantMs() - TickOuvertureMenu < DelaiReouvertureMs) {
        Evenement->accept();
        return;
    }
    QPushButton::mousePressEvent(Evenement);
}

void TQELMenuBouton::mouseReleaseEvent(QMouseEvent* Evenement)
{
    // Stored before the base class runs, because that call emits clicked and Cliquer() reads the
    // position during it. It is cleared afterwards, so that a later keyboard click counts as y =
    // 0.
    FPositionClic = Evenement->position().toPoint();
    QPushButton::mouseReleaseEvent(Evenement);
    FPositionClic = QPoint();
}

void TQELMenuBouton::mouseMoveEvent(QMouseEvent* Evenement)
{
    const bool bas = Evenement->position().y() >= height() - HauteurZoneBasse();
    // The second test catches the first move after leaveEvent(), when both flags are false:
    // entering the upper part would otherwise look like no change. Moves within one part repaint
    // nothing.
    if (bas != FSurBoutonBas || FSurBoutonHaut == bas) {
        FSurBoutonBas = bas;
        FSurBoutonHaut = !bas;
        update();
    }
    QPushButton::mouseMoveEvent(Evenement);
}

void TQELMenuBouton::leaveEvent(QEvent* Evenement)
{
    FSurBoutonHaut = FSurBoutonBas = false;
    QPushButton::leaveEvent(Evenement);
    update();
}

QSize TQELMenuBouton::sizeHint() const
{
    const QFontMetrics fm(font());
    // "&" marks the Alt letter: it is underlined, not drawn.
    QString legende = text();
    // A doubled "&" is parked as a control character while the single ones go: "&Sons && images"
    // is measured as "Sons & images".
    legende.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    const int fleche = EstSplit() ? MettreAEchelle(this, 12) : 0;
    if (FDisposition == diGauche)
        return QSize(MettreAEchelle(this, 5 + 16 + 6 + 8) + fm.horizontalAdvance(legende) + fleche,
                     fm.height() + MettreAEchelle(this, 8));
    // Wide enough for the caption on two lines, cut where the longer line
    // is shortest: a long caption would otherwise wrap at every word and
    // lose its last lines under the button's bottom.
    const QStringList mots = legende.split(u' ', Qt::SkipEmptyParts);
    int mot = 0;
    for (const QString& m : mots)
        mot = std::max(mot, fm.horizontalAdvance(m));
    // With one or two words the longest word decides. With more, each cut is tried: at 10 pixels a
    // character, "aa bb cccc" gives 70 cut after "aa" and 50 cut after "bb", so 50 is kept.
    int deuxLignes = mots.size() > 2 ? std::numeric_limits<int>::max() : mot;
    for (qsizetype coupe = 1; mots.size() > 2 && coupe < mots.size(); ++coupe)
        deuxLignes = std::min(deuxLignes, std::max(fm.horizontalAdvance(mots.mid(0, coupe).join(u' ')),
                                                   fm.horizontalAdvance(mots.mid(coupe).join(u' '))));
    const int largeur = std::max(MettreAEchelle(this, 56), std::max(mot, deuxLignes) + MettreAEchelle(this, 14));
    // With a line spacing of 17 at normal scale, a plain button gets 40 + 34 + 4 = 78 and a split
    // one 40 + 34 + 15 = 89; the floor of 73 only counts for smaller fonts.
    const int hauteur =
        MettreAEchelle(this, 40) + 2 * fm.lineSpacing() + (EstSplit() ? HauteurZoneBasse() : MettreAEchelle(this, 4));
    return QSize(largeur, std::max(hauteur, MettreAEchelle(this, 73)));
}

void TQELMenuBouton::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const TCouleursMenu couleurs = TQELMenuUtil::CouleursMenu(this);
    const bool acrylic = Acrylic();
    const auto face = [&](const QRect& r, const QColor& c) {
        if (acrylic)
            QELUtilsTheme::DessinerElementAcrylic(canvas, DepuisQColor(c), r);
        else
            canvas.fillRect(r, c);
    };
    const bool survole = underMouse() && isEnabled();
    const QColor etat = isDown() ? couleurs.Enfonce : survole ? couleurs.Survol : couleurs.Fond;
    const QRect tout = rect();
    const int basse = HauteurZoneBasse();
    const QRect haut(0, 0, width(), height() - basse);
    const QRect bas(0, height() - basse, width(), basse);
    // Only the part under the pointer takes the state colour. Until the first move both flags are
    // false and the upper part is lit.
    if (EstSplit() && FActionDeZone && survole) {
        face(FSurBoutonBas ? bas : haut, etat);
        face(FSurBoutonBas ? haut : bas, couleurs.Fond);
        canvas.setPen(Qt::gray);
        canvas.drawLine(0, height() - 16, width(), height() - 16);
    } else {
        face(tout, etat);
    }
    QColor texte = couleurs.Texte;
    if (!isEnabled())
        texte.setAlphaF(0.45f);
    // The arrow of a large button sits under its caption.
    const bool sousLegende = EstSplit() && (FActionDeZone || FDisposition == diHaut);
    DessinerContenu(canvas, sousLegende ? haut : tout, texte);
    if (EstSplit())
        DessinerFleche(canvas, tout, texte);
    if (hasFocus()) {
        canvas.setPen(QPen(couleurs.Texte, 1, Qt::DotLine));
        canvas.drawRect(tout.adjusted(1, 1, -2, -2));
    }
}

void TQELMenuBouton::DessinerContenu(QPainter& Canvas, const QRect& Zone, const QColor& Couleur) const
{
    const int decalage = isDown() ? 1 : 0;
    Canvas.setPen(Couleur);
    Canvas.setFont(font());
    if (FDisposition == diHaut) {
        const int cote = MettreAEchelle(this, 28);
        if (!FNomImage.isEmpty()) {
            ObtenirThemeDataModule()->SVGIconImageCollection().Dessiner(
                Canvas, QRect((width() - cote) / 2 + decalage, MettreAEchelle(this, 10) + decalage, cote, cote),
                FNomImage, DepuisQColor(Couleur));
        }
        // The same 40 that sizeHint() counts above the two caption lines; the two must change
        // together.
        const int haut = MettreAEchelle(this, 40);
        const QRect legende(Zone.left() + 2, haut + decalage, Zone.width() - 4, Zone.bottom() - haut);
        Canvas.drawText(legende, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
        return;
    }
    const int cote = MettreAEchelle(this, 16);
    const int gauche = MettreAEchelle(this, 5);
    if (!FNomImage.isEmpty()) {
        ObtenirThemeDataModule()->SVGIconImageCollection().Dessiner(
            Canvas, QRect(gauche + decalage, Zone.top() + (Zone.height() - cote) / 2 + decalage, cote, cote), FNomImage,
            DepuisQColor(Couleur));
    }
    const int debut = gauche + cote + MettreAEchelle(this, 6);
    const int fleche = EstSplit() && FPositionFleche == tpfDroite ? MettreAEchelle(this, 12) : 0;
    Canvas.drawText(QRect(debut + decalage, Zone.top() + decalage, Zone.width() - debut - fleche, Zone.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

void TQELMenuBouton::DessinerFleche(QPainter& Canvas, const QRect& Face, const QColor& Couleur) const
{
    QPolygon triangle;
    if (FPositionFleche == tpfBas) {
        const int x = Face.center().x();
        // QRect::bottom() is the last row inside, so one is added to get the edge: at a height of
        // 90 the triangle runs from y = 80 down to its tip at 84.
        const int b = Face.bottom() + 1;
        triangle << QPoint(x - 4, b - 10) << QPoint(x + 4, b - 10) << QPoint(x, b - 6);
    } else {
        const int y = Face.center().y();
        const int r = Face.right() + 1;
        triangle << QPoint(r - 10, y - 2) << QPoint(r - 2, y - 2) << QPoint(r - 6, y + 2);
    }
    // paintEvent() draws the focus rectangle after this; a brush left set would fill it and cover
    // the caption.
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setPen(Couleur);
    Canvas.setBrush(Couleur);
    Canvas.drawPolygon(triangle);
    Canvas.restore();
}
