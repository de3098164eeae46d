#pragma once
// Two grids (or panels holding one) under each other in a splitter, sized
// for a laptop screen: the first keeps at least ten rows, the second at
// least two; the second gets the height it prefers (ten rows of its grid)
// as far as the first's ten rows leave room, and the first all the rest.
// The split follows the window's height alone (the first layout is the one
// any later resize gives) until the user drags the handle, which is wide
// enough for a mouse to find.

#include <QObject>

class QSplitter;
class QTableView;
class QWidget;

class TPartageGrilles : public QObject
{
public:
    static constexpr int LignesPrincipales = 10;
    static constexpr int LignesSecondaires = 2;

    // Haut holds GrilleHaut, Bas holds GrilleBas; both are the splitter's.
    TPartageGrilles(QSplitter* Separateur, QTableView* GrilleHaut, QTableView* GrilleBas);

    // The height a panel needs to show that many rows of its grid.
    static int HauteurPour(const QWidget* Panneau, const QTableView* Grille, int Lignes);
    void Repartir();

    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    QSplitter* FSeparateur;
    QTableView* FGrilleHaut;
    QTableView* FGrilleBas;
    bool FChoixUtilisateur = false;
};
