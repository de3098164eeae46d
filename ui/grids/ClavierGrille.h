#pragma once
// The keys of a read-only grid, by the Qt convention, so that a user at the
// keyboard never stays caught in it: Tab and Shift+Tab leave the grid (Tab
// moves from cell to cell only inside an editor), Ctrl+Tab and
// Ctrl+Shift+Tab always leave it; with EntreeOuvre, Enter on a row does what
// a double click does (the grid's doubleClicked is emitted for the current
// cell); Shift+F10 opens the row's context menu as the menu key does
// (customContextMenuRequested at the current cell, in viewport coordinates,
// as a right click gives it).
//
// F6 and F10 reach the window's ribbon: the ribbon sees them pass on their
// way up from the focused control (TQELMenuRuban).

class QAbstractItemView;

struct TOptionsClavierGrille
{
    bool EntreeOuvre = false;
    // False for a data-entry grid whose Tab walks the cells (the typed
    // string grids, a data grid with dgTabs): Ctrl+Tab still leaves it.
    bool TabQuitte = true;
};

namespace ClavierGrille {

void Installer(QAbstractItemView* Grille, TOptionsClavierGrille Options = {});
// Moves the focus to the control before or after the grid, whatever the
// grid does with Tab itself.
void Quitter(QAbstractItemView* Grille, bool Suivant);

} // namespace ClavierGrille
