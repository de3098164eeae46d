#pragma once
// Gives a grid's free width to the columns whose text is cut: when the
// columns together are narrower than the view, each column whose content
// or title does not fit grows, left to right, by what it lacks, as long as
// free width remains. Columns never shrink, so a width the user chose
// stays; the grid's own sizing rules run first.

#include <QObject>
#include <QTimer>

class QTableView;

class TElargisseurColonnes : public QObject
{
    Q_OBJECT
public:
    // Follows the grid's size and its model's rows from now on.
    explicit TElargisseurColonnes(QTableView* Grille);

    // Widens the cut columns at once.
    void Elargir();

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void Planifier();

    QTableView* FGrille;
    QTimer FMinuterie;
};
