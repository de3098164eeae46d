/*
 * Exchanges the texts of two neighbouring items and lets the selection follow the moved text. Only
 * the texts travel: icons, check marks and data stay on their rows.
 */
#include "reports/designer/DeplacerElementListe.h"

#include <QListWidget>

void DeplacerElementListe(QListWidget& Liste, bool Haut)
{
    const bool multiple = Liste.selectionMode() == QAbstractItemView::MultiSelection ||
                          Liste.selectionMode() == QAbstractItemView::ExtendedSelection;
    if (multiple && Liste.selectedItems().size() != 1)
        return;
    const int n = Liste.count();
    const int courant = multiple ? Liste.row(Liste.selectedItems().constFirst()) : Liste.currentRow();
    if (courant < 0 || n == 0)
        return;
    // With three items, moving row 2 down gives 3, which wraps to 0.
    int cible = courant + (Haut ? -1 : 1);
    if (cible < 0)
        cible = n - 1;
    else if (cible >= n)
        cible = 0;
    // The two texts exchanged, the moved one selected at its new place.
    QListWidgetItem* a = Liste.item(courant);
    QListWidgetItem* b = Liste.item(cible);
    const QString t = a->text();
    a->setText(b->text());
    b->setText(t);
    if (multiple) {
        Liste.clearSelection();
        b->setSelected(true);
        // NoUpdate moves the current row without touching the selection just set.
        Liste.setCurrentRow(cible, QItemSelectionModel::NoUpdate);
    } else {
        Liste.setCurrentRow(cible);
    }
}
