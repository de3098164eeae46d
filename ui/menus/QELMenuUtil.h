#pragma once
// Names of the ribbon's parts as forms give them (a name already taken by an
// object of the owner gets the first free number after it), the creation of
// a ribbon button, and the colours every menu control draws with: those of
// the active style's "_Menu" variant, else of the active style, else of the
// application's palette (no theme applied).

#include "ui/theme/StyleTheme.h"

#include <QColor>
#include <QString>

class QAction;
class QObject;
class QPainter;
class QPoint;
class QWidget;
class TQELMenuBouton;

// The colours of a menu control.
struct TCouleursMenu
{
    QColor Fond;         // the band behind the controls
    QColor Texte;        // captions and icons on it
    QColor Survol;       // a face under the mouse
    QColor Enfonce;      // a pressed or selected face
    QColor Bordure;      // separator lines
    QColor Surbrillance; // the active tab's mark
};

class TQELMenuUtil
{
public:
    TQELMenuUtil() = delete;

    // Nom when no object of AOwner is named so (case ignored), else Nom
    // followed by the first free number 1, 2, ...
    static QString ObtenirNom(const QObject* AOwner, const QString& Nom);
    static QString ObtenirNomConteneurH(int Index);
    static QString ObtenirNomConteneurV(const QObject* AOwner);
    static QString ObtenirNomSeparateur(const QObject* AOwner);
    // "QELMenuBouton" and the action's name without "ActionQELBouton".
    static QString ObtenirNomBouton(const QObject* AOwner, const QString& NomAction);

    // A ribbon button bound to Act, named after it, appended to a ribbon
    // container: large (icon above the caption) in a horizontal container,
    // small (icon on the left, a third of the height) in a vertical one.
    static TQELMenuBouton* CreerBouton(QWidget* Conteneur, QAction* Act);
    // A line between two points in the menu style's border colour.
    static void DessinerSeparateur(QPainter& Canvas, const QPoint& TopLeft, const QPoint& BottomRight,
                                   const QWidget* Composant);

    // The active style's "_Menu" variant, else the active style; null while
    // no style is active.
    static const TStyleTheme* StyleMenu();
    static TCouleursMenu CouleursMenu(const QWidget* Composant);
};
