/*
 * Turns row counts into pixel heights for the two panes of a splitter. The constructor fixes each
 * pane's minimum once, from its grid's metrics. The event filter then recomputes the split
 * whenever the splitter is resized or shown, until a drag of the handle sets the flag that stops
 * it.
 */
#include "console/fenetres/PartageGrilles.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>

#include <algorithm>

// Separateur must already hold both panes, since widget(0) and widget(1) are read here. It also
// becomes the parent, so this object ends with it.
TPartageGrilles::TPartageGrilles(QSplitter* Separateur, QTableView* GrilleHaut, QTableView* GrilleBas)
    : QObject(Separateur), FSeparateur(Separateur), FGrilleHaut(GrilleHaut), FGrilleBas(GrilleBas)
{
    FSeparateur->setChildrenCollapsible(false);
    FSeparateur->setHandleWidth(std::max(FSeparateur->handleWidth(), 7));
    FSeparateur->widget(0)->setMinimumHeight(HauteurPour(FSeparateur->widget(0), FGrilleHaut, LignesPrincipales));
    FSeparateur->widget(1)->setMinimumHeight(HauteurPour(FSeparateur->widget(1), FGrilleBas, LignesSecondaires));
    connect(FSeparateur, &QSplitter::splitterMoved, this, [this] { FChoixUtilisateur = true; });
    FSeparateur->installEventFilter(this);
}

int TPartageGrilles::HauteurPour(const QWidget* Panneau, const QTableView* Grille, int Lignes)
{
    // The grid's frame, header and rows, and what the panel puts around the
    // grid (titles, filters, margins) as its layout asks for it.
    // A wide grid's horizontal scroll bar takes its height from the rows.
    const int defilement = Grille->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        ? 0
        : Grille->horizontalScrollBar()->sizeHint().height();
    const int grille = 2 * Grille->frameWidth() + Grille->horizontalHeader()->sizeHint().height()
        + Lignes * Grille->verticalHeader()->defaultSectionSize() + defilement;
    if (Panneau == Grille)
        return grille;
    const int autour = std::max(0, Panneau->minimumSizeHint().height() - Grille->minimumSizeHint().height());
    return grille + autour;
}

void TPartageGrilles::Repartir()
{
    if (FChoixUtilisateur)
        return;
    const int total = FSeparateur->height() - FSeparateur->handleWidth();
    if (total <= 0)
        return;
    QWidget* haut = FSeparateur->widget(0);
    QWidget* bas = FSeparateur->widget(1);
    const int prefere = HauteurPour(bas, FGrilleBas, LignesPrincipales);
    // With a total of 600, a top minimum of 350 and a preferred 330, the bottom gets 250. With a
    // total of 400 only 50 would be left, so a bottom minimum of 120 wins.
    const int hauteurBas = std::max(bas->minimumHeight(), std::min(prefere, total - haut->minimumHeight()));
    // Keeps the splitter silent meanwhile, so this call can never pass for a user's drag.
    const QSignalBlocker bloque(FSeparateur);
    FSeparateur->setSizes({total - hauteurBas, hauteurBas});
}

bool TPartageGrilles::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Objet == FSeparateur && (Evenement->type() == QEvent::Resize || Evenement->type() == QEvent::Show))
        Repartir();
    return QObject::eventFilter(Objet, Evenement);
}
