#pragma once
// The backgrounds the kit paints on its own (beyond the style's cells,
// edits and panels) and the text drawn on each, with a light and a dark
// value: even rows of the typed grids, group title rows, search and key
// edits, ticked Boolean cells, the amount edit in calculator mode, the
// filled part of the typed grids' progress bars (its text and frame in the
// text colour), the band of a grid's group rows (an establishment over its
// employees), the selection of a list that lost the focus; and the amount
// and warning colours drawn on the grid cells. Each pair reads at a contrast of
// 4.5 to 1 or more in both themes.

#include "ui/theme/Couleur.h"

enum TElementKit
{
    ekLignePaire,
    ekTitreGroupe,
    ekSaisieCle,
    ekCelluleBooleen,
    ekCalculatrice,
    ekCellule,
    ekBarreProgression,
    ekBandeGroupe,
    ekSelectionInactive,
};

struct TCouleurKit
{
    TColor Fond;
    TColor Texte;
};

class TCouleursKit
{
public:
    TCouleursKit() = delete;

    static constexpr TElementKit Elements[] = {ekLignePaire,       ekTitreGroupe,  ekSaisieCle,
                                               ekCelluleBooleen,   ekCalculatrice, ekCellule,
                                               ekBarreProgression, ekBandeGroupe,  ekSelectionInactive};

    // The element's colours in the theme in force.
    static TCouleurKit Couleur(TElementKit Element);
    static TCouleurKit Couleur(TElementKit Element, bool Sombre);
    // The amounts' text colours, drawn on the cell and even-row backgrounds.
    static TColor MontantPositif(bool Sombre);
    static TColor MontantNegatif(bool Sombre);
    // The warnings' orange: the program's own in the light theme, a light
    // orange on the dark cells (all three channels light, so that the
    // grids' readable-text rule keeps it rather than inverting it to blue).
    static TColor Avertissement(bool Sombre);
    // A style sheet giving a line edit the element's colours.
    static QString FeuilleStyleSaisie(TElementKit Element);
};
