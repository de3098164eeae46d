#pragma once
// The backgrounds the kit paints on its own (beyond the style's cells,
// edits and panels) and the text drawn on each, with a light and a dark
// value: even rows of the typed grids, group title rows, search and key
// edits, ticked Boolean cells, the amount edit in calculator mode, the
// filled part of the typed grids' progress bars (its text and frame in the
// text colour), the band of a grid's group rows (an establishment over its
// employees); and the
// amount colours drawn on the grid cells. Each pair reads at a contrast of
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

    static constexpr TElementKit Elements[] = {ekLignePaire,   ekTitreGroupe, ekSaisieCle,        ekCelluleBooleen,
                                               ekCalculatrice, ekCellule,     ekBarreProgression, ekBandeGroupe};

    // The element's colours in the theme in force.
    static TCouleurKit Couleur(TElementKit Element);
    static TCouleurKit Couleur(TElementKit Element, bool Sombre);
    // The amounts' text colours, drawn on the cell and even-row backgrounds.
    static TColor MontantPositif(bool Sombre);
    static TColor MontantNegatif(bool Sombre);
    // A style sheet giving a line edit the element's colours.
    static QString FeuilleStyleSaisie(TElementKit Element);
};
