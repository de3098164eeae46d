#pragma once
// Theme-dependent colours: grid cells, amounts, panel and edit backgrounds,
// readable text on a given background; and the adaptation of one component
// to the theme.

#include "ui/theme/Couleur.h"
#include "ui/theme/StyleTheme.h"

class QObject;
class QPainter;
class QRect;
class QTableView;

enum TQELTypeTheme
{
    attDefaut,
    attClair,
    attSombre
};
enum TQELTypeCellule
{
    atcNormal,
    atcAlternatif,
    atcFixe,
    atcSelection
};
enum TQELFondComposant
{
    afcPanel,
    afcEdit
};

class QELUtilsTheme
{
public:
    QELUtilsTheme() = delete;

    // The style a theme applied, or null while no theme is active.
    static const TStyleTheme* StyleActif();
    static bool ThemeSombreActif();

    static TColor ObtenirCouleurMontantPositif();
    static TColor ObtenirCouleurMontantNegatif();
    // The text of a disabled amount edit: the theme's disabled edit text,
    // else the inactive caption colour.
    static TColor CouleurMontantInactif();
    static TColor ObtenirCouleurTexteGrille(TQELTypeCellule TypeCellule, TColor CouleurDefaut = clDefault);
    static TColor ObtenirCouleurFondCellule(TQELTypeCellule TypeCellule, TColor CouleurDefaut,
                                            TQELTypeTheme Theme = attDefaut);
    // A text colour readable on the background.
    static TColor ObtenirCouleurTexteAuto(TColor CouleurDuFond, TColor CouleurDuTexte);
    static TColor ObtenirCouleurFond(TColor Couleur, TQELFondComposant ComposantFond);
    static TColor ObtenirCouleurPourAcrylic(TColor Couleur);
    static void DessinerElementAcrylic(QPainter& Canvas, TColor Couleur, const QRect& Rectangle);

    // Row colours of a grid for the theme (text, band colours).
    static void InitialiserGrille(QTableView* Grille);
    // Adapts one component: labels take the amount colours, file dialogs
    // show each filter's mask.
    static void AdapterComposantsAuTheme(QObject* Composant);
    // "Texte|*.txt|Tous|*.*" becomes "Texte (*.txt)|*.txt|Tous (*.*)|*.*";
    // a filter that already holds "(" is kept.
    static QString CompleterFiltre(const QString& Filtre);
};
