#pragma once
// The twelve styles of the program: for each application kind a light and
// a dark style, each with a "_Menu" variant for ribbons, side menus and the
// title-bar form. A style is a table of the colours the program reads (named
// style colours, font colours and the fills and texts of themed elements);
// the palette and the style sheet the application wears are made from it.
// The style manager holds the registered styles (names matched without
// case) and the active one.

#include "ui/theme/Couleur.h"

#include <QPalette>
#include <QString>
#include <QStringList>

// Style colours.
enum TStyleColor
{
    scBorder,
    scButtonHot,
    scButtonNormal,
    scEdit,
    scEditDisabled,
    scGrid,
    scPanel,
    scWindow,
    NbStyleColors
};
// Style font colours.
enum TStyleFont
{
    sfButtonTextNormal,
    sfButtonTextDisabled,
    sfEditBoxTextNormal,
    sfEditBoxTextDisabled,
    sfGridItemNormal,
    sfGridItemSelected,
    sfWindowTextNormal,
    NbStyleFonts
};
// Themed elements whose fill and text colours are read.
enum TThemedElement
{
    tbPushButtonNormal,
    tbPushButtonHot,
    tbPushButtonPressed,
    tbPushButtonDisabled,
    tbPushButtonDefaulted,
    tgCellNormal,
    tgFixedCellNormal,
    tgCellSelected,
    tpPanelBackground,
    twMinButtonNormal,
    ttPane,
    tcbBackground,
    tcbButtonNormal,
    tcbButtonHot,
    tcbButtonSelected,
    NbThemedElements
};

struct TElementStyle
{
    TColor Fond = clDefault;
    TColor Texte = clDefault;
};

struct TStyleTheme
{
    QString Nom;
    bool Sombre = false;
    bool Menu = false;
    TColor Couleurs[NbStyleColors]{};
    TColor Polices[NbStyleFonts]{};
    TElementStyle Elements[NbThemedElements]{};
    TColor Surbrillance = clDefault;      // highlight
    TColor TexteSurbrillance = clDefault; // highlighted text

    TColor GetStyleColor(TStyleColor C) const { return Couleurs[C]; }
    TColor GetStyleFontColor(TStyleFont F) const { return Polices[F]; }
    const TElementStyle& Element(TThemedElement E) const { return Elements[E]; }

    QPalette Palette() const;
    QString FeuilleDeStyle() const;
};

class TStyleManager
{
public:
    TStyleManager() = delete;

    // The registered style names, in registration order.
    static QStringList StyleNames();
    // The registered style of that name (without regard to case), or null.
    static const TStyleTheme* Style(const QString& Nom);
    // The active style; null while none was set (the system look).
    static const TStyleTheme* ActiveStyle();
    // Whether styles may be applied; false leaves the system look.
    static bool Enabled();
    static void SetEnabled(bool Actif);
    // Makes the named style active and installs its palette and style sheet
    // (when an application object exists). An unknown name shows "Style '%s'
    // non trouvé" and keeps the current style; returns whether it changed.
    static bool TrySetStyle(const QString& Nom);
    // Back to the system look (tests).
    static void Reinitialiser();
};
