#pragma once
// The program's style hooks: edits, memos, list views and static texts keep
// the program's own colours, follow the style's colours otherwise, and pick
// readable text on dark backgrounds; windows without an icon show the
// application logo. Each colour decision is a pure function of its inputs;
// TQELStyleHooks applies them to the widgets as they are polished, enabled
// or disabled, and again at every theme change.
//
// A widget's colours in the program's terms are two dynamic properties:
// "Couleur" (its colour, clWindow by default) and "CouleurPolice" (its font
// colour, clWindowText by default), both TColor values.

#include "ui/theme/Couleur.h"

#include <QObject>
#include <QRect>

class QWidget;
class TStyleTheme;

struct TCouleursHook
{
    TColor Fond;
    TColor Texte;
    bool operator==(const TCouleursHook&) const = default;
};

namespace QELStyleHooks {

// A plain RGB colour, or a system colour that is black, is the control's
// own choice and is kept.
bool EstCouleurPropre(TColor Couleur);
// Edits; EditMonnaie: the amount edits, which keep their amount colour.
TCouleursHook CouleursEdit(TColor Couleur, TColor CouleurPolice, bool Actif, bool EditMonnaie,
                           const TStyleTheme* Style);
TCouleursHook CouleursMemo(TColor Couleur, TColor CouleurPolice, bool Actif, const TStyleTheme* Style);
TCouleursHook CouleursListView(TColor Couleur, TColor CouleurPolice, bool Actif, const TStyleTheme* Style);
// Static texts: Transparent uses the style's window colour; StylePolice: the
// style paints the font.
TCouleursHook CouleursTexteStatique(TColor Couleur, TColor CouleurPolice, bool Transparent, bool StylePolice,
                                    const TStyleTheme* Style);
// The caption rectangle of a group box.
QRect RectangleTitreGroupBox(int LargeurTexte, int HauteurTexte, int Largeur, bool DroiteAGauche);

// The Windows theme library does not exist here: nothing is bound and the
// "XP" controls always draw the standard way.
inline void ChargerUxTheme()
{ }
inline bool EstThemeXPActif()
{
    return false;
}

} // namespace QELStyleHooks

class TQELStyleHooks : public QObject
{
    Q_OBJECT

public:
    // Installs the hooks on the application, once; later calls do nothing.
    static void Installer();
    static bool Installe();
    // Applies the hooks again to every widget (theme change).
    static void Actualiser();
    // Applies the hook of its class to one widget.
    static void Appliquer(QWidget* Widget);
    // Sets a widget's colour in the program's terms and applies the hook.
    static void DefinirCouleur(QWidget* Widget, TColor Couleur);
    static void DefinirCouleurPolice(QWidget* Widget, TColor Couleur);

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    using QObject::QObject;
};
