#pragma once
// The backgrounds the kit paints on its own (beyond the style's cells,
// edits and panels) and the text drawn on each, with a light and a dark
// value: even rows of the typed grids, group title rows, search and key
// edits, ticked Boolean cells, the amount edit in calculator mode; and the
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

    static constexpr TElementKit Elements[] = {ekLignePaire,     ekTitreGroupe,  ekSaisieCle,
                                               ekCelluleBooleen, ekCalculatrice, ekCellule};

    // The element's colours in the theme in force.
    static TCouleurKit Couleur(TElementKit Element);
    static TCouleurKit Couleur(TElementKit Element, bool Sombre);
    // The amounts' text colours, drawn on the cell and even-row backgrounds.
    static TColor MontantPositif(bool Sombre);
    static TColor MontantNegatif(bool Sombre);
    // A style sheet giving a line edit the element's colours.
    static QString FeuilleStyleSaisie(TElementKit Element);
};
