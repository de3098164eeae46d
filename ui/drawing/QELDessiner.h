#pragma once
// Drawing one cell of an owner-drawn grid or list: an icon of the theme, an
// amount, a text, a date, a rate. The cell's background is the painter's
// brush colour and its text colour the painter's pen; colours follow the
// theme. Afterwards the pen is back to the grid's normal text colour.

#include "data/datasets/Field.h"
#include "foundation/text/QELFormater.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/theme/Couleur.h"

#include <QImage>
#include <QRect>

class QPainter;
class QWidget;

class QELDessiner
{
public:
    QELDessiner() = delete;

    // An icon of the current collection: in its own colours, proportionally
    // inside Rect (CouleurImage = clDefault), or in that single colour at
    // the rectangle's size from its top-left corner.
    static void Image(QPainter& Canvas, const QRect& Rect, int Index, TColor CouleurImage = clDefault);
    static void Image(QPainter& Canvas, const QRect& Rect, const QString& Nom, TColor CouleurImage = clDefault);
    // White on a selected row, its own colours otherwise.
    static void Image(QPainter& Canvas, const QRect& Rect, int Index, bool LigneSelectionnee);

    // An amount written right-aligned at (right - Decalage, top + Decalage);
    // nothing for an empty text, nothing but the background for zero
    // unless AffZeros.
    static void Monnaie(QPainter& Canvas, const QRect& Rect, const QString& S, bool AffZeros, TQELTypeChamp Fmt,
                        int Decalage);
    static void Texte(QPainter& Canvas, const QRect& Rect, const QString& Texte, bool Gras, TAlignment Alignement,
                      TColor CouleurTexte, bool ForcerCouleur, bool CentrerVerticalement);
    static void Date(QPainter& Canvas, const QRect& Rect, TDateTime LaDate, bool Gras);
    // Blue for zero or more, red below; the decimals padded to NbDecimal.
    static void Taux(QPainter& Canvas, const QRect& Rect, double Taux, bool Gras, TAlignment Alignement, int NbDecimal);
    // The text Taux writes: 12.5 with 3 decimals gives "12,500".
    static QString TexteTaux(double Taux, int NbDecimal);
    // Rounded corners over the widget; an edit's text keeps 4 pixels from them.
    static void ArrondirAngleControl(QWidget* Control, int TailleArrondi);
    // An icon for a report image.
    static QImage DessinerIconeQRImage(int IndexIcone, int WidthIcone, int HeightIcone);

    // Where Texte writes: its left edge for an alignment (the text wider
    // than the cell starts at left + 2 when centred).
    static int GaucheTexte(const QRect& Rect, int LargeurTexte, TAlignment Alignement);
};
