/*
 * Shows a vertical strip of equal-height buttons, each bound to an action, and triggers that
 * action by mouse or keyboard. Buttons are added first; Loaded then takes a saved copy of each,
 * and from there Synchroniser removes or reinserts buttons as their actions are hidden or shown.
 * It runs when an action changes and again at the start of each paint. The selected, hovered,
 * pressed and keyboard entries are plain positions in the list of shown buttons, so a change in
 * that list must also correct them. Painting looks up a menu variant of the active theme by name
 * and falls back to the native button look when there is none.
 */
#include "ui/menus/QELMenuSelecteur.h"

#include "ui/menus/EchelleMenu.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

TQELMenuSelecteur::TQELMenuSelecteur(QWidget* Parent) : QWidget(Parent)
{
    QFont police = ObtenirThemeDataModule()->PoliceMenus();
    police.setPointSize(7);
    setFont(police);
    // The cell size is scaled once here; layout, hit testing and painting all divide or multiply
    // by it, so they must keep using the same fields.
    FLargeurBouton = MettreAEchelle(this, 72);
    FHauteurBouton = MettreAEchelle(this, 72);
    setFixedWidth(FLargeurBouton);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // follow the hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Reached with Tab; the arrows move between the entries, Enter or
    // Space runs the one under the keyboard.
    setFocusPolicy(Qt::StrongFocus);
}

// Caption and image name are copied from the action now, so a later change of its text does not
// reach the button. A null action gives a button with neither, which can be selected but triggers
// nothing.
void TQELMenuSelecteur::AjouterBouton(QAction* Action)
{
    TBoutonGroupe bouton;
    bouton.ID = FProchainID++;
    bouton.Action = Action;
    bouton.Caption = Action ? Action->text() : QString();
    bouton.ImageName = Action ? Action->property("NomImage").toString() : QString();
    FBoutons.push_back(bouton);
    // The action's shortcut works while the strip is on its window.
    if (Action)
        addAction(Action);
    AjusterHauteur();
    update();
}

// To be called once the buttons are added: until an entry is saved here, Synchroniser has nothing
// to compare and leaves the list alone. The map key keeps the button's first ID, and so its
// original rank, while the ID inside the entry changes whenever the button is reinserted.
void TQELMenuSelecteur::Loaded()
{
    for (const TBoutonGroupe& b : FBoutons) {
        FItemsSauvegardes.emplace(b.ID, TBoutonSelecteur(b, b.Action, b.ID));
        // The strip follows its actions as they change, rather than at its
        // next painting only.
        if (b.Action)
            connect(b.Action, &QAction::changed, this, [this] {
                if (Synchroniser())
                    update();
            });
    }
    AppliquerStyle();
    Synchroniser();
}

// Keeps the style's name rather than a pointer, so each paint looks the style up again. The name
// is left empty when there is no active style or it has no "_Menu" counterpart.
void TQELMenuSelecteur::AppliquerStyle()
{
    const TStyleTheme* actif = TStyleManager::ActiveStyle();
    const TStyleTheme* menu = actif ? TStyleManager::Style(actif->Nom + QStringLiteral("_Menu")) : nullptr;
    FNomStyle = menu ? menu->Nom : QString();
}

// Brings the shown buttons in line with the visibility of their actions and returns true if the
// list changed; repainting is left to the caller. Entries without an action are skipped, so their
// buttons stay.
bool TQELMenuSelecteur::Synchroniser()
{
    bool change = false;
    for (auto& [cle, entree] : FItemsSauvegardes) {
        QAction* action = entree.Action();
        if (!action)
            continue;
        // Named first: a lambda may not capture a structured binding in
        // every compiler the build supports.
        const auto id = entree.ID();
        const auto vivant =
            std::find_if(FBoutons.begin(), FBoutons.end(), [&](const TBoutonGroupe& b) { return b.ID == id; });
        if (action->isVisible() && vivant == FBoutons.end()) {
            TBoutonGroupe bouton = entree.Bouton();
            bouton.ID = FProchainID++;
            bouton.Action = action;
            bouton.Caption = entree.Bouton().Caption;
            // The key is only a first guess at the position, capped to the list's size; the sort
            // below settles it. With keys 0, 1, 2 and only 2 shown, bringing back 1 inserts at
            // min(1, 1) = 1, after 2, and the sort then puts it before.
            const size_t position = std::min(static_cast<size_t>(cle), FBoutons.size());
            FBoutons.insert(FBoutons.begin() + static_cast<std::ptrdiff_t>(position), bouton);
            // The entry must take the new ID, or the next pass would not find the button and would
            // insert it a second time.
            entree.SetID(bouton.ID);
            change = true;
        } else if (!action->isVisible() && vivant != FBoutons.end()) {
            FBoutons.erase(vivant);
            change = true;
        }
    }
    if (change) {
        // Gives a button its original rank through its current ID. One without a saved entry gets
        // -1 and sorts ahead of the others, the stable sort keeping such buttons in their own
        // order.
        const auto cleDe = [this](const TBoutonGroupe& b) {
            for (const auto& [cle, entree] : FItemsSauvegardes)
                if (entree.ID() == b.ID)
                    return cle;
            return -1;
        };
        std::stable_sort(FBoutons.begin(), FBoutons.end(),
                         [&](const TBoutonGroupe& a, const TBoutonGroupe& b) { return cleDe(a) < cleDe(b); });
        // Both positions are capped to the new last button, which gives -1 when the list is empty.
        FItemIndex = std::min(FItemIndex, static_cast<int>(FBoutons.size()) - 1);
        FClavier = std::min(FClavier, static_cast<int>(FBoutons.size()) - 1);
        // Hover and press refer to positions that may now hold another button, so they are
        // dropped; a release after this triggers nothing.
        FSurvole = FEnfonce = -1;
    }
    AjusterHauteur();
    return change;
}

// The height is one cell per button plus 2 pixels, or 0 when empty: three cells of 72 give 218.
// sizeHint uses the same formula, and the two must agree.
void TQELMenuSelecteur::AjusterHauteur()
{
    if (!FAutoSize)
        return;
    int hauteur = 0;
    for (size_t i = 0; i < FBoutons.size(); ++i)
        hauteur += FHauteurBouton;
    if (!FBoutons.empty())
        hauteur += 2;
    setFixedHeight(hauteur);
    updateGeometry();
}

// Selects without triggering the action; an index outside the list clears the selection to -1.
void TQELMenuSelecteur::SetItemIndex(int Index)
{
    FItemIndex = Index >= 0 && Index < static_cast<int>(FBoutons.size()) ? Index : -1;
    update();
}

bool TQELMenuSelecteur::Acrylic() const
{
    return FAcrylic && QELUtilsStyle::EstParentAcrylic(this);
}

void TQELMenuSelecteur::SetAcrylic(bool Acrylic)
{
    FAcrylic = Acrylic;
    update();
}

// Turning it off leaves the last fixed height in place, and later changes to the list no longer
// touch it.
void TQELMenuSelecteur::SetAutoSize(bool AutoSize)
{
    FAutoSize = AutoSize;
    if (AutoSize) {
        AjusterHauteur();
        update();
    }
}

QSize TQELMenuSelecteur::sizeHint() const
{
    return QSize(FLargeurBouton, static_cast<int>(FBoutons.size()) * FHauteurBouton + (FBoutons.empty() ? 0 : 2));
}

QRect TQELMenuSelecteur::RectangleBouton(int Index) const
{
    return QRect(0, Index * FHauteurBouton, width(), FHauteurBouton);
}

int TQELMenuSelecteur::IndexOfButtonAt(const QPoint& Point) const
{
    // A negative y has to be refused before the division, which rounds toward zero: -10 / 72 would
    // give button 0.
    if (Point.x() < 0 || Point.x() >= width() || Point.y() < 0)
        return -1;
    // With three cells of 72, y = 150 gives button 2, while y = 217, in the extra 2 pixels, gives
    // 3 and is turned into -1.
    const int index = Point.y() / FHauteurBouton;
    return index < static_cast<int>(FBoutons.size()) ? index : -1;
}

void TQELMenuSelecteur::paintEvent(QPaintEvent*)
{
    // Synchroniser can change the list and resize the strip during the paint, so a paint arriving
    // inside another is turned away.
    if (FPaintEnCours)
        return;
    FPaintEnCours = true;
    Synchroniser();
    QPainter canvas(this);
    const TStyleTheme* style = TStyleManager::Style(FNomStyle);
    TColor fond = DepuisQColor(palette().color(QPalette::Button));
    if (style && style->Element(tcbBackground).Fond != clDefault)
        fond = Acrylic() ? QELUtilsTheme::ObtenirCouleurPourAcrylic(style->Element(tcbBackground).Fond)
                         : style->Element(tcbBackground).Fond;
    canvas.fillRect(rect(), VersQColor(fond));
    // Only buttons that fit whole are drawn: a height of 200 with cells of 72 shows two. The lower
    // bound of 1 avoids a division by zero.
    const int nombre = std::min(static_cast<int>(FBoutons.size()), height() / std::max(1, FHauteurBouton));
    for (int i = 0; i < nombre; ++i)
        DessinerBouton(canvas, i, RectangleBouton(i), i == FItemIndex || i == FEnfonce,
                       i == FSurvole || (hasFocus() && i == FClavier));
    if (hasFocus() && FClavier >= 0 && FClavier < nombre) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = RectangleBouton(FClavier).adjusted(3, 3, -3, -3);
        QWidget::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &canvas, this);
    }
    FPaintEnCours = false;
}

// Draws one cell, selection taking precedence over hover. The painter is saved and restored so
// that the font and pen set here do not carry over to the next button.
void TQELMenuSelecteur::DessinerBouton(QPainter& Canvas, int Index, const QRect& Rectangle, bool Selectionne,
                                       bool Survole) const
{
    const TBoutonGroupe& bouton = FBoutons[static_cast<size_t>(Index)];
    const TStyleTheme* style = TStyleManager::Style(FNomStyle);
    const QRect r = Rectangle.adjusted(1, 1, -1, -1);
    QColor texte = palette().color(QPalette::ButtonText);
    Canvas.save();
    if (style) {
        const TThemedElement element = Selectionne ? tcbButtonSelected : Survole ? tcbButtonHot : tcbButtonNormal;
        const TElementStyle& e = style->Element(element);
        if (e.Texte != clDefault)
            texte = VersQColor(e.Texte);
        // On an acrylic parent the button's own background is left out, and a bar 4 pixels wide on
        // the left marks the selected one.
        if (!Acrylic()) {
            if (e.Fond != clDefault)
                Canvas.fillRect(r, VersQColor(e.Fond));
        } else if (Selectionne) {
            Canvas.fillRect(QRect(r.left(), r.top(), 4, r.height()), VersQColor(style->Surbrillance));
        }
    } else {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = r;
        option.state |= Selectionne ? QStyle::State_Sunken : QStyle::State_Raised;
        if (Survole)
            option.state |= QStyle::State_MouseOver;
        QWidget::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &Canvas, this);
    }
    const bool avecTexte = !bouton.Caption.isEmpty();
    const int cote = MettreAEchelle(this, 32);
    int haut = Rectangle.top();
    if (!bouton.ImageName.isEmpty()) {
        // The icon is centred, then raised to make room for a caption. With a cell of 72, an icon
        // of 32 and a 7 point font, y goes from 20 to 20 - (3 + 4) = 13, the icon ends at 45 and
        // the text starts at 47.
        int x = Rectangle.left() + (FLargeurBouton - cote) / 2;
        int y = Rectangle.top() + (FHauteurBouton - cote) / 2;
        if (avecTexte)
            y = std::max(Rectangle.top(), y - (font().pointSize() / 2 + 4));
        // The pressed icon shifts by one pixel; the caption follows it downward because its top is
        // computed from y.
        if (Index == FEnfonce) {
            ++x;
            ++y;
        }
        ObtenirThemeDataModule()->SVGIconImageCollection().Dessiner(Canvas, QRect(x, y, cote, cote), bouton.ImageName,
                                                                    DepuisQColor(texte));
        haut = y + cote;
    }
    if (avecTexte) {
        QFont police = font();
        police.setBold(Selectionne);
        Canvas.setFont(police);
        Canvas.setPen(texte);
        const QRect zone(r.left() + 2, haut + 2, r.width() - 4, r.bottom() - 1 - (haut + 2));
        // Measured with the same font that draws, since the bold of a selected button is wider and
        // is cut sooner.
        const QString coupe = QFontMetrics(police).elidedText(bouton.Caption, Qt::ElideRight, zone.width());
        Canvas.drawText(zone, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, coupe);
    }
    Canvas.restore();
}

void TQELMenuSelecteur::mouseMoveEvent(QMouseEvent* Evenement)
{
    const int index = IndexOfButtonAt(Evenement->position().toPoint());
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (index != FSurvole) {
        FSurvole = index;
        update();
    }
    QWidget::mouseMoveEvent(Evenement);
}

void TQELMenuSelecteur::mousePressEvent(QMouseEvent* Evenement)
{
    if (Evenement->button() == Qt::LeftButton) {
        FEnfonce = IndexOfButtonAt(Evenement->position().toPoint());
        update();
    }
    QWidget::mousePressEvent(Evenement);
}

// Triggers only when the left button is released over the button it was pressed on; sliding off
// before releasing cancels.
void TQELMenuSelecteur::mouseReleaseEvent(QMouseEvent* Evenement)
{
    const int enfonce = FEnfonce;
    FEnfonce = -1;
    if (Evenement->button() == Qt::LeftButton && enfonce >= 0
        && enfonce == IndexOfButtonAt(Evenement->position().toPoint())) {
        FItemIndex = enfonce;
        // The action is taken out of the list before it runs, and no member is used afterwards:
        // its slots may hide actions, which rearranges FBoutons through Synchroniser.
        const QPointer<QAction> action = FBoutons[static_cast<size_t>(enfonce)].Action;
        update();
        if (action)
            action->trigger();
        return;
    }
    update();
    QWidget::mouseReleaseEvent(Evenement);
}

// Moves the keyboard entry without selecting or triggering it. Clamping makes the arrows stop at
// both ends: Up on entry 0 asks for -1 and stays on 0.
void TQELMenuSelecteur::ChoisirClavier(int Index)
{
    if (FBoutons.empty())
        return;
    FClavier = std::clamp(Index, 0, static_cast<int>(FBoutons.size()) - 1);
    // Screen readers read the entry under the keyboard.
    setAccessibleName(FBoutons[static_cast<size_t>(FClavier)].Caption);
    update();
}

void TQELMenuSelecteur::keyPressEvent(QKeyEvent* Evenement)
{
    const int dernier = static_cast<int>(FBoutons.size()) - 1;
    switch (Evenement->key()) {
    case Qt::Key_Up: ChoisirClavier(FClavier - 1); return;
    case Qt::Key_Down: ChoisirClavier(FClavier + 1); return;
    case Qt::Key_Home: ChoisirClavier(0); return;
    case Qt::Key_End: ChoisirClavier(dernier); return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no valid entry, as in an empty strip, the key goes on to QWidget, which ignores it
        // so that the parent can handle it.
        if (FClavier >= 0 && FClavier <= dernier) {
            FItemIndex = FClavier;
            const QPointer<QAction> action = FBoutons[static_cast<size_t>(FClavier)].Action;
            update();
            if (action)
                action->trigger();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(Evenement);
}

// Returns to the entry the keyboard was last on, otherwise starts at the selected one, or at the
// first if nothing is selected.
void TQELMenuSelecteur::focusInEvent(QFocusEvent* Evenement)
{
    QWidget::focusInEvent(Evenement);
    ChoisirClavier(FClavier >= 0 ? FClavier : std::max(0, FItemIndex));
}

void TQELMenuSelecteur::focusOutEvent(QFocusEvent* Evenement)
{
    QWidget::focusOutEvent(Evenement);
    update();
}

void TQELMenuSelecteur::leaveEvent(QEvent* Evenement)
{
    QWidget::leaveEvent(Evenement);
    // No further move arrives once the pointer is outside, so the hover has to be cleared here.
    FSurvole = -1;
    repaint();
}

// The style name depends on the active theme, so it is worked out again when the style or palette
// changes.
void TQELMenuSelecteur::changeEvent(QEvent* Evenement)
{
    if (Evenement->type() == QEvent::StyleChange || Evenement->type() == QEvent::PaletteChange)
        AppliquerStyle();
    QWidget::changeEvent(Evenement);
}
