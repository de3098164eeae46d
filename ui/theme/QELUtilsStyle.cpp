/*
 * Shifts, inverts and classifies colours channel by channel. Lightening and darkening are one
 * signed shift, and the alternate-row colour picks between them by testing whether its input is
 * light. The family tests compare exact values, so a neighbouring shade belongs to no family. No
 * state is kept between calls.
 */
#include "ui/theme/QELUtilsStyle.h"

#include "ui/theme/CouleursKit.h"

#include <algorithm>

TColor QELUtilsStyle::ModifierCouleur(TColor Couleur, qint16 Delta, qint16 Niveau)
{
    // The lower levels are applied first, then one more step below: channel 240 with Delta 10 and
    // Niveau 3 goes 250, 255, 255. A Niveau of 0 or less still moves the colour once.
    if (Niveau > 1)
        Couleur = ModifierCouleur(Couleur, Delta, static_cast<qint16>(Niveau - 1));
    const auto canal = [Delta](int v) { return std::clamp(v + Delta, 0, 255); };
    return (Couleur & 0xFF000000u) | RGBCouleur(canal(Rouge(Couleur)), canal(Vert(Couleur)), canal(Bleu(Couleur)));
}

TColor QELUtilsStyle::EclaircirCouleur(TColor Couleur, qint16 Delta, qint16 Niveau)
{
    return ModifierCouleur(Couleur, Delta, Niveau);
}

TColor QELUtilsStyle::AssombrirCouleur(TColor Couleur, qint16 Delta, qint16 Niveau)
{
    return ModifierCouleur(Couleur, static_cast<qint16>(-Delta), Niveau);
}

bool QELUtilsStyle::EstCouleurClaire(TColor Couleur)
{
    const TColor c = ColorToRGB(Couleur);
    // All three channels must pass, so pure yellow (255, 255, 0) counts as dark.
    return Rouge(c) >= 128 && Vert(c) >= 128 && Bleu(c) >= 128;
}

TColor QELUtilsStyle::DeterminerCouleurAlternative(TColor Couleur, int NivProf)
{
    const auto niveau = static_cast<qint16>(NivProf);
    // At one level white goes from 255 down to 245, and a grey of 100 goes up to 110.
    return EstCouleurClaire(Couleur) ? AssombrirCouleur(Couleur, 10, niveau) : EclaircirCouleur(Couleur, 10, niveau);
}

TColor QELUtilsStyle::ObtenirNegatifCouleur(TColor Couleur)
{
    const TColor c = ColorToRGB(Couleur);
    return (Couleur & 0xFF000000u) | RGBCouleur(255 - Rouge(c), 255 - Vert(c), 255 - Bleu(c));
}

bool QELUtilsStyle::EstCouleurBleu(TColor Couleur)
{
    return Couleur == clBlue || Couleur == ObtenirCouleurBleuClair() || Couleur == clNavy
        || Couleur == TCouleursKit::MontantPositif(true);
}

bool QELUtilsStyle::EstCouleurRouge(TColor Couleur)
{
    return Couleur == clRed || Couleur == ObtenirCouleurRougeClair() || Couleur == clMaroon
        || Couleur == TCouleursKit::MontantNegatif(false) || Couleur == TCouleursKit::MontantNegatif(true);
}

bool QELUtilsStyle::EstCouleurVert(TColor Couleur)
{
    return Couleur == clGreen || Couleur == ObtenirCouleurVertClair();
}

TColor QELUtilsStyle::ObtenirCouleurVertClair()
{
    return EclaircirCouleur(clGreen, 120);
}

TColor QELUtilsStyle::ExtraireCouleurDeTheme(TThemedElement Detail)
{
    const TStyleTheme* style = TStyleManager::ActiveStyle();
    return style ? style->Element(Detail).Fond : clDefault;
}
