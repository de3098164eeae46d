#pragma once
// Colour arithmetic that does not depend on the theme: lighter, darker,
// negative, the alternate-row colour, colour families.

#include "ui/theme/Couleur.h"
#include "ui/theme/StyleTheme.h"

class QWidget;

class QELUtilsStyle
{
public:
    QELUtilsStyle() = delete;

    // Each of red, green and blue moved by Delta (capped at 255, floored at
    // 0), Niveau times; the top byte is kept and no system colour is resolved.
    static TColor ModifierCouleur(TColor Couleur, qint16 Delta, qint16 Niveau = 1);
    static TColor EclaircirCouleur(TColor Couleur, qint16 Delta, qint16 Niveau = 1);
    static TColor AssombrirCouleur(TColor Couleur, qint16 Delta, qint16 Niveau = 1);
    // Every channel at least 128 (system colours resolved first).
    static bool EstCouleurClaire(TColor Couleur);
    // NivProf steps of 10: darker on a light colour, lighter otherwise.
    static TColor DeterminerCouleurAlternative(TColor Couleur, int NivProf = 1);
    // Red, green and blue inverted (system colours resolved first); the top
    // byte kept.
    static TColor ObtenirNegatifCouleur(TColor Couleur);
    // Families, compared on the value given.
    static bool EstCouleurBleu(TColor Couleur);
    static bool EstCouleurRouge(TColor Couleur);
    static bool EstCouleurVert(TColor Couleur);
    static TColor ObtenirCouleurBleuClair() { return 0xFF5B5B; }
    static TColor ObtenirCouleurRougeClair() { return 0x4646FF; }
    static TColor ObtenirCouleurVertClair();
    // The fill colour of an element of the active style (clDefault when no
    // style is active).
    static TColor ExtraireCouleurDeTheme(TThemedElement Detail);
    // The acrylic look does not exist here: never.
    static bool EstParentAcrylic(const QWidget* Composant) { return false; }
};
