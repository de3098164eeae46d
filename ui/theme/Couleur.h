#pragma once
// Colours as the program's forms store them: a 32-bit value with red in the
// low byte, then green, then blue. A value with the top bit set names a
// system colour by its index (low byte); it is turned into RGB through one
// fixed table of palette roles, so that system colours follow the palette
// the theme installs.

#include <QColor>
#include <QPalette>

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
// No colour given.
inline constexpr TColor clDefault = 0x1FFFFFFF;

inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

constexpr TColor RGBCouleur(int Rouge, int Vert, int Bleu)
{
    return static_cast<TColor>((Rouge & 0xFF) | ((Vert & 0xFF) << 8) | ((Bleu & 0xFF) << 16));
}
constexpr int Rouge(TColor C)
{
    return static_cast<int>(C & 0xFF);
}
constexpr int Vert(TColor C)
{
    return static_cast<int>((C >> 8) & 0xFF);
}
constexpr int Bleu(TColor C)
{
    return static_cast<int>((C >> 16) & 0xFF);
}
constexpr bool EstCouleurSysteme(TColor C)
{
    return (C & clSystemColor) != 0;
}

// The RGB value of a system colour index in the application's palette; 0
// (black) for an index the table does not know, as the system answers.
TColor GetSysColor(int Index);
// A system colour becomes its RGB value; any other colour loses its top byte.
TColor ColorToRGB(TColor Couleur);
QColor VersQColor(TColor Couleur);
TColor DepuisQColor(const QColor& Couleur);
