/*
 * Shares a table view's unused width among the columns whose content or title is cut. Resize and
 * show events of the viewport and the model's change signals all lead to Planifier, which starts a
 * timer; its timeout runs Elargir, which does the measuring and resizing. Elargir can also be
 * called directly, without waiting for the timer.
 */
#include "ui/grids/ElargisseurColonnes.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

TElargisseurColonnes::TElargisseurColonnes(QTableView* Grille) : QObject(Grille), FGrille(Grille)
{
    FMinuterie.setSingleShot(true);
    // With no delay and a single shot, a burst of signals ends in one pass, run once control is
    // back in the event loop.
    FMinuterie.setInterval(0);
    connect(&FMinuterie, &QTimer::timeout, this, &TElargisseurColonnes::Elargir);
    Grille->viewport()->installEventFilter(this);
    // Only the model present at construction is followed, so the view needs its model first.
    if (QAbstractItemModel* modele = Grille->model()) {
        connect(modele, &QAbstractItemModel::modelReset, this, &TElargisseurColonnes::Planifier);
        connect(modele, &QAbstractItemModel::layoutChanged, this, &TElargisseurColonnes::Planifier);
        connect(modele, &QAbstractItemModel::rowsInserted, this, &TElargisseurColonnes::Planifier);
        connect(modele, &QAbstractItemModel::columnsInserted, this, &TElargisseurColonnes::Planifier);
        connect(modele, &QAbstractItemModel::dataChanged, this, &TElargisseurColonnes::Planifier);
        connect(modele, &QAbstractItemModel::headerDataChanged, this, &TElargisseurColonnes::Planifier);
    }
}

void TElargisseurColonnes::Planifier()
{
    FMinuterie.start();
}

bool TElargisseurColonnes::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Evenement->type() == QEvent::Resize || Evenement->type() == QEvent::Show)
        Planifier();
    // The event is only observed: the base class answers false and the viewport still handles it.
    return QObject::eventFilter(Objet, Evenement);
}

void TElargisseurColonnes::Elargir()
{
    QHeaderView* entete = FGrille->horizontalHeader();
    const int colonnes = entete->count();
    if (colonnes == 0 || !FGrille->isVisible())
        return;
    int occupe = 0;
    for (int c = 0; c < colonnes; ++c)
        if (!entete->isSectionHidden(c))
            occupe += entete->sectionSize(c);
    // With a viewport of 500 and columns of 100, 150 and 200, 50 is free: a first column lacking
    // 30 gets 30, the next one lacking 40 gets the remaining 20.
    int libre = FGrille->viewport()->width() - occupe;
    for (int c = 0; c < colonnes && libre > 0; ++c) {
        // A column of width 0 is hidden on purpose, a fixed one keeps its size.
        if (entete->isSectionHidden(c) || entete->sectionSize(c) == 0
            || entete->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        // Public on the item view, protected on the table view.
        const auto* vue = static_cast<const QAbstractItemView*>(FGrille);
        const int voulu = std::max(vue->sizeHintForColumn(c), entete->sectionSizeHint(c));
        const int manque = voulu - entete->sectionSize(c);
        if (manque <= 0)
            continue;
        const int ajout = std::min(manque, libre);
        entete->resizeSection(c, entete->sectionSize(c) + ajout);
        libre -= ajout;
    }
}
