#include "ui/theme/Couleur.h"

#include <QGuiApplication>

namespace {

struct TRoleSysteme
{
    int Index;
    QPalette::ColorGroup Groupe;
    QPalette::ColorRole Role;
};

// Each system colour index the program uses, and the palette role that
// stands for it here.
constexpr TRoleSysteme RolesSysteme[] = {
    {0, QPalette::Active, QPalette::Button},           // scroll bar
    {1, QPalette::Active, QPalette::Window},           // desktop
    {2, QPalette::Active, QPalette::Highlight},        // active caption
    {3, QPalette::Inactive, QPalette::Window},         // inactive caption
    {4, QPalette::Active, QPalette::Window},           // menu
    {5, QPalette::Active, QPalette::Base},             // window
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {9, QPalette::Active, QPalette::HighlightedText},  // caption text
    {10, QPalette::Active, QPalette::Mid},             // active border
    {11, QPalette::Inactive, QPalette::Mid},           // inactive border
    {12, QPalette::Active, QPalette::Dark},            // application workspace
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlighted text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // grey text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {19, QPalette::Disabled, QPalette::WindowText},    // inactive caption text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},     // info text
    {24, QPalette::Active, QPalette::ToolTipBase},     // info background
    {26, QPalette::Active, QPalette::Link},            // hot light
    {27, QPalette::Active, QPalette::Highlight},       // gradient active caption
    {28, QPalette::Inactive, QPalette::Window},        // gradient inactive caption
    {29, QPalette::Active, QPalette::Highlight},       // menu highlight
    {30, QPalette::Active, QPalette::Window},          // menu bar
};

} // namespace

TColor GetSysColor(int Index)
{
    for (const TRoleSysteme& r : RolesSysteme)
        if (r.Index == Index)
            return DepuisQColor(QGuiApplication::palette().color(r.Groupe, r.Role));
    return clBlack;
}

TColor ColorToRGB(TColor Couleur)
{
    if (EstCouleurSysteme(Couleur))
        return GetSysColor(static_cast<int>(Couleur & 0xFF));
    return Couleur & 0xFFFFFF;
}

QColor VersQColor(TColor Couleur)
{
    const TColor c = ColorToRGB(Couleur);
    return QColor(Rouge(c), Vert(c), Bleu(c));
}

TColor DepuisQColor(const QColor& Couleur)
{
    return RGBCouleur(Couleur.red(), Couleur.green(), Couleur.blue());
}
