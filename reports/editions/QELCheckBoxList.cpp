/*
 * Replaces the mouse handling of the list widget so that a left click on an item changes its tick
 * and leaves no selection visible. The press does the work through Toggle, which announces the
 * change with ClickCheck. Moves and releases of the left button are swallowed, and events of other
 * buttons go on to the base class.
 */
#include "reports/editions/QELCheckBoxList.h"

#include <QMouseEvent>

TQELCheckBoxList::TQELCheckBoxList(QWidget* Parent) : QListWidget(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setUniformItemSizes(true);
    setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(HauteurItem));
}

bool TQELCheckBoxList::Coche(int Index) const
{
    const QListWidgetItem* i = item(Index);
    // A grayed item counts as ticked. An index outside the list gives false, as item() then
    // returns null.
    return i && i->checkState() != Qt::Unchecked;
}

void TQELCheckBoxList::SetCoche(int Index, bool Valeur)
{
    // Emits no ClickCheck, unlike Toggle, and changes a disabled item as well.
    if (QListWidgetItem* i = item(Index))
        i->setCheckState(Valeur ? Qt::Checked : Qt::Unchecked);
}

void TQELCheckBoxList::Toggle(int Index)
{
    QListWidgetItem* i = item(Index);
    if (!i || !(i->flags() & Qt::ItemIsEnabled) || !isEnabled())
        return;
    setCurrentRow(Index);
    switch (i->checkState()) {
    case Qt::Unchecked: i->setCheckState(FAllowGrayed ? Qt::PartiallyChecked : Qt::Checked); break;
    case Qt::Checked: i->setCheckState(Qt::Unchecked); break;
    case Qt::PartiallyChecked: i->setCheckState(Qt::Checked); break;
    }
    // Making the row current also selected it; clearing the selection removes the bar but keeps
    // the current item. The signal comes last, so a listener reads the new state.
    clearSelection();
    emit ClickCheck(Index);
}

void TQELCheckBoxList::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(Event);
        return;
    }
    const QModelIndex index = indexAt(Event->position().toPoint());
    // A click below the last item changes nothing, but is still accepted.
    if (index.isValid())
        Toggle(index.row());
    Event->accept();
}

void TQELCheckBoxList::mouseMoveEvent(QMouseEvent* Event)
{
    if (Event->buttons() & Qt::LeftButton) {
        clearSelection();
        Event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(Event);
}

void TQELCheckBoxList::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        Event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(Event);
}

void TQELCheckBoxList::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second click of a double click toggles like any other.
    mousePressEvent(Event);
}
