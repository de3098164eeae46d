/*
 * Draws two kinds of grid cell and computes the percentages. One delegate paints a progress bar
 * under the cell's text when the model supplies a value under RoleProgression, and leaves other
 * cells to the standard painting. The other adds a "..." button to cells that have text and passes
 * the row of a left click on it to the SurBouton callback. Its painting and its mouse handling
 * share one rectangle function, so the clickable area matches the drawn button.
 */
#include "console/fenetres/GrilleProgression.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace grilles {

// Rounds to the nearest whole percent, an exact half going to the even neighbour: 1 of 8 (12.5)
// gives 12, 3 of 8 (37.5) gives 38. Total must be above zero.
int PourcentageArrondi(qint64 N, qint64 Total)
{
    const qint64 produit = N * 100;
    qint64 quotient = produit / Total;
    qint64 reste = produit % Total;
    // C++ division truncates toward zero; this turns it into a floor so the half test also holds
    // for a negative N: -1 of 8 goes from -12 remainder -4 to -13 remainder 4, then rounds to -12.
    if (reste < 0) {
        --quotient;
        reste += Total;
    }
    if (2 * reste > Total || (2 * reste == Total && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

} // namespace grilles

void TDelegueProgression::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QVariant progression = Index.data(grilles::RoleProgression);
    if (!progression.isValid()) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem option = Option;
    initStyleOption(&option, Index);
    const QString texte = option.text;
    // Emptied so the style draws only the background; the text is painted later, over the bar.
    option.text.clear();
    const QWidget* vue = option.widget;
    QStyle* style = vue ? vue->style() : QApplication::style();
    // The cell's own background (band or selection), then the bar inside it.
    style->drawControl(QStyle::CE_ItemViewItem, &option, Painter, vue);

    const QRect barre = Option.rect.adjusted(2, 2, -2, -2);
    const int valeur = qBound(0, progression.toInt(), 100);
    Painter->save();
    Painter->setPen(Option.palette.color(QPalette::Mid));
    Painter->setBrush(Option.palette.color(QPalette::Base));
    Painter->drawRect(barre.adjusted(0, 0, -1, -1));
    QRect remplie = barre.adjusted(1, 1, -1, -1);
    // Multiplied before dividing to keep integer precision: 37 % of 200 pixels fills 74.
    remplie.setWidth(remplie.width() * valeur / 100);
    if (remplie.width() > 0)
        Painter->fillRect(remplie, Option.palette.color(QPalette::Highlight));
    // The text readable over both parts: highlighted text over the bar.
    Painter->setPen(Option.palette.color(QPalette::Text));
    Painter->drawText(barre, Qt::AlignCenter, texte);
    if (remplie.width() > 0) {
        // The second pass recolours only the part of the text lying over the bar; restore() lifts
        // the clip.
        Painter->setClipRect(remplie);
        Painter->setPen(Option.palette.color(QPalette::HighlightedText));
        Painter->drawText(barre, Qt::AlignCenter, texte);
    }
    Painter->restore();
}

QRect TDelegueCommentaire::RectangleBouton(const QRect& Cellule)
{
    const int cote = qMin(20, Cellule.height());
    // In a cell 100 wide and 24 high at the origin, the button is 20 square at x 78, y 2.
    return QRect(Cellule.right() - cote - 1, Cellule.top() + (Cellule.height() - cote) / 2, cote, cote);
}

void TDelegueCommentaire::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const bool avecBouton = !Index.data(Qt::DisplayRole).toString().isEmpty();
    QStyleOptionViewItem option = Option;
    if (avecBouton)
        option.rect.setRight(RectangleBouton(Option.rect).left() - 2);
    QStyledItemDelegate::paint(Painter, option, Index);
    if (!avecBouton)
        return;
    QStyleOptionButton bouton;
    bouton.rect = RectangleBouton(Option.rect);
    bouton.text = QStringLiteral("...");
    bouton.state = QStyle::State_Enabled | QStyle::State_Raised;
    bouton.palette = Option.palette;
    const QWidget* vue = Option.widget;
    (vue ? vue->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &bouton, Painter, vue);
}

bool TDelegueCommentaire::editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index)
{
    // Same text test as in paint, so a cell without a button doesn't react.
    if (Event->type() == QEvent::MouseButtonRelease && !Index.data(Qt::DisplayRole).toString().isEmpty()) {
        auto* souris = static_cast<QMouseEvent*>(Event);
        if (souris->button() == Qt::LeftButton && RectangleBouton(Option.rect).contains(souris->position().toPoint())) {
            if (SurBouton)
                SurBouton(Index.row());
            // The click is consumed even when no callback is set.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}
