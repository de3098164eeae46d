#include "ui/theme/CouleursKit.h"

#include "ui/theme/QELUtilsTheme.h"

#include <QColor>
#include <QString>

namespace {

struct TLigne
{
    TElementKit Element;
    TCouleurKit Clair;
    TCouleurKit Sombre;
};

// Colours are written as the program stores them: 0x00BBGGRR.
constexpr TLigne Table[] = {
    // light blue rows; a blue-grey one step above the dark cells
    {ekLignePaire, {0xFCEFD5, 0x000000}, {0x40342A, 0xF0F0F0}},
    // peach titles; a dark brown band
    {ekTitreGroupe, {0xA8D3FF, 0x000000}, {0x283A4A, 0xF0F0F0}},
    // the yellow of the search and key edits; a dark olive
    {ekSaisieCle, {0x80FFFF, 0x000000}, {0x1F4A4D, 0xFFFFFF}},
    // a ticked Boolean cell: pale yellow; a dark amber
    {ekCelluleBooleen, {0xC0FFFF, 0x000000}, {0x1A3F4A, 0xFFFFFF}},
    // the calculator's green; a dark green
    {ekCalculatrice, {0x80FF00, 0x000000}, {0x3A5A1E, 0xFFFFFF}},
    // a plain grid cell, as the two styles paint it
    {ekCellule, {0xFFFFFF, 0x000000}, {0x1F1F1F, 0xF0F0F0}},
    // a progress bar's filled part: the pale green; a dark green
    {ekBarreProgression, {0xBFD3AD, 0x000000}, {0x2E5A3A, 0xF0F0F0}},
    // a group's band: the same green; a dark green one step above the cells
    {ekBandeGroupe, {0xBFD3AD, 0x000000}, {0x2A4A32, 0xF0F0F0}},
    // a list's selection while it has not the focus: silver; a slate grey
    {ekSelectionInactive, {0xC0C0C0, 0x000000}, {0x62544A, 0xF0F0F0}},
};

} // namespace

TCouleurKit TCouleursKit::Couleur(TElementKit Element)
{
    return Couleur(Element, QELUtilsTheme::ThemeSombreActif());
}

TCouleurKit TCouleursKit::Couleur(TElementKit Element, bool Sombre)
{
    for (const TLigne& l : Table)
        if (l.Element == Element)
            return Sombre ? l.Sombre : l.Clair;
    return {clWindow, clWindowText};
}

TColor TCouleursKit::MontantPositif(bool Sombre)
{
    // Blue; a light blue that still reads on the dark cells.
    return Sombre ? 0xFFA08C : 0xFF0000;
}

TColor TCouleursKit::MontantNegatif(bool Sombre)
{
    // A red dark enough for white cells; a light red for the dark ones.
    return Sombre ? 0x8080FF : 0x0000C8;
}

TColor TCouleursKit::Avertissement(bool Sombre)
{
    // RGB(226, 120, 33); RGB(255, 184, 128).
    return Sombre ? 0x80B8FF : 0x2178E2;
}

QString TCouleursKit::FeuilleStyleSaisie(TElementKit Element)
{
    const TCouleurKit c = Couleur(Element);
    return QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
        .arg(VersQColor(c.Fond).name(), VersQColor(c.Texte).name());
}
