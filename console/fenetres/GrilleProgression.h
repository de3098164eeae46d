#pragma once
// The firm window's grids: cells that hold a count drawn as a progress bar
// over a total ("n/total" on a bar from 0 to 100), and the comment cells'
// small "..." button.

#include <QStyledItemDelegate>

#include <functional>

namespace grilles {

// The percentage a progress cell shows (absent: a plain cell).
inline constexpr int RoleProgression = Qt::UserRole + 2;

// n × 100 / total rounded to the nearest integer, halves to even
// (12.5 gives 12, 37.5 gives 38). Total must be above 0.
int PourcentageArrondi(qint64 N, qint64 Total);

} // namespace grilles

// Draws the progress cells; the others as usual.
class TDelegueProgression : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// A text cell with a 20 × 20 "..." button at its right when not empty; a
// click on the button runs SurBouton with the cell's row.
class TDelegueCommentaire : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The button's place in a cell.
    static QRect RectangleBouton(const QRect& Cellule);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override;

    std::function<void(int Ligne)> SurBouton;
};
