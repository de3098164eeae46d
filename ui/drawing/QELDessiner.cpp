/*
 * Paints grid cells on a painter the grid has prepared: its brush gives the background and also
 * tells whether the row is selected. Amounts and texts fill the cell with that brush, pick a text
 * colour from the theme, draw, and put the pen back to the normal colour. Dates and rates are only
 * formatted here and go through the text path. The icon methods do not fill the background
 * themselves.
 */
#include "ui/drawing/QELDessiner.h"

#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

TColor CouleurPinceau(const QPainter& Canvas)
{
    return DepuisQColor(Canvas.brush().color());
}

// The selection is recognised by colour, with no flag passed: a brush in the highlight colour
// gives the selected look for whatever reason it was set.
bool FondSelectionne(const QPainter& Canvas)
{
    return CouleurPinceau(Canvas) == ColorToRGB(clHighlight);
}

void RetablirTexteNormal(QPainter& Canvas)
{
    Canvas.setPen(VersQColor(QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal)));
}

} // namespace

void QELDessiner::Image(QPainter& Canvas, const QRect& Rect, const QString& Nom, TColor CouleurImage)
{
    const TCollectionIcones& icones = ObtenirThemeDataModule()->SVGIconImageCollection();
    if (CouleurImage != clDefault) {
        icones.Dessiner(Canvas, Rect, Nom, CouleurImage);
        return;
    }
    const int cote = qMin(Rect.width(), Rect.height());
    if (cote <= 0)
        return;
    // The largest centred square: a cell 40 wide and 20 high at (0, 0) gives a side of 20 and a
    // square starting at (10, 0).
    const QRect cible(Rect.x() + (Rect.width() - cote) / 2, Rect.y() + (Rect.height() - cote) / 2, cote, cote);
    icones.Dessiner(Canvas, cible, Nom);
}

void QELDessiner::Image(QPainter& Canvas, const QRect& Rect, int Index, TColor CouleurImage)
{
    Image(Canvas, Rect, TCollectionIcones::NomIndex(Index), CouleurImage);
}

void QELDessiner::Image(QPainter& Canvas, const QRect& Rect, int Index, bool LigneSelectionnee)
{
    Image(Canvas, Rect, Index, LigneSelectionnee ? clWhite : clDefault);
}

void QELDessiner::Monnaie(QPainter& Canvas, const QRect& Rect, const QString& S, bool AffZeros, TQELTypeChamp Fmt,
                          int Decalage)
{
    // Comes before the fill, so an empty text leaves the cell and the pen as they were.
    if (S.isEmpty())
        return;
    Canvas.fillRect(Rect, Canvas.brush());
    double valeur = 0;
    TryStrToFloat(S, valeur);
    // Decides only the colour and whether anything is written; the text itself is formatted from
    // S. An amount too small for a float, such as 1e-50, counts as zero.
    const float nombre = static_cast<float>(valeur);
    if (AffZeros || nombre != 0) {
        TColor couleur;
        // The selection comes before the sign: a negative amount on a selected row takes the
        // selection's colour.
        if (FondSelectionne(Canvas))
            couleur = QELUtilsTheme::ObtenirCouleurTexteGrille(atcSelection);
        else if (nombre < 0)
            couleur = QELUtilsTheme::ObtenirCouleurMontantNegatif();
        else
            couleur = QELUtilsTheme::ObtenirCouleurMontantPositif();
        Canvas.setPen(VersQColor(couleur));
        const QString texte = QELFormater::Chaine(S, Fmt);
        const int largeur = Canvas.fontMetrics().horizontalAdvance(texte);
        const int haut = Rect.top() + Decalage;
        // QRect::right() is one less than left + width, hence the + 1. In a cell 100 wide from 0,
        // with Decalage 2 and a text 30 wide, the text starts at 99 + 1 - 2 - 30 = 68 and ends 2
        // pixels before the edge.
        Canvas.drawText(QRect(Rect.right() + 1 - Decalage - largeur, haut, largeur, Rect.bottom() + 1 - haut),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
    }
    RetablirTexteNormal(Canvas);
}

int QELDessiner::GaucheTexte(const QRect& Rect, int LargeurTexte, TAlignment Alignement)
{
    // For a cell 100 wide from 0 and a text 30 wide: 68 on the right, 35 centred, 2 on the left.
    switch (Alignement) {
    case taRightJustify: return Rect.right() + 1 - 2 - LargeurTexte;
    case taCenter:
        return LargeurTexte > Rect.width() ? Rect.left() + 2 : Rect.left() + (Rect.width() - LargeurTexte) / 2;
    default: return Rect.left() + 2;
    }
}

void QELDessiner::Texte(QPainter& Canvas, const QRect& Rect, const QString& Texte, bool Gras, TAlignment Alignement,
                        TColor CouleurTexte, bool ForcerCouleur, bool CentrerVerticalement)
{
    Canvas.fillRect(Rect, Canvas.brush());
    QFont police = Canvas.font();
    police.setBold(Gras);
    Canvas.setFont(police);
    TColor couleur;
    // ForcerCouleur keeps the caller's colour on a selected row. That colour is then matched to
    // the background by ObtenirCouleurTexteAuto.
    if (!FondSelectionne(Canvas) || ForcerCouleur)
        couleur = QELUtilsTheme::ObtenirCouleurTexteAuto(
            CouleurPinceau(Canvas), QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, CouleurTexte));
    else
        couleur = QELUtilsTheme::ObtenirCouleurTexteGrille(atcSelection);
    Canvas.setPen(VersQColor(couleur));
    const QFontMetrics fm = Canvas.fontMetrics();
    const int haut = CentrerVerticalement ? Rect.top() + (Rect.height() - fm.height()) / 2 : Rect.top() + 2;
    const int gauche = GaucheTexte(Rect, fm.horizontalAdvance(Texte), Alignement);
    Canvas.save();
    // Intersecting keeps the clip the grid may have set, and restore() brings it back. Without the
    // clip a long text would run into the next cell.
    Canvas.setClipRect(Rect, Qt::IntersectClip);
    // Drawing at a point places the baseline there, hence the ascent added to the top.
    Canvas.drawText(QPoint(gauche, haut + fm.ascent()), Texte);
    Canvas.restore();
    RetablirTexteNormal(Canvas);
}

void QELDessiner::Date(QPainter& Canvas, const QRect& Rect, TDateTime LaDate, bool Gras)
{
    Texte(Canvas, Rect, QELFormater::Date(LaDate), Gras, taLeftJustify, clBlack, false, false);
}

QString QELDessiner::TexteTaux(double Taux, int NbDecimal)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    const QString general = FloatToStr(Taux);
    const int p = general.indexOf(separateur);
    const QString entier = p < 0 ? general : general.left(p);
    QString decimales = p < 0 ? QString() : general.mid(p + 1);
    // Pads but does not cut: 12.3456 with 2 decimals keeps its four.
    while (decimales.size() < NbDecimal)
        decimales += u'0';
    return entier + separateur + decimales;
}

void QELDessiner::Taux(QPainter& Canvas, const QRect& Rect, double Taux, bool Gras, TAlignment Alignement,
                       int NbDecimal)
{
    // The colour is not forced, so a selected row shows the rate in the selection's colour instead
    // of blue or red.
    Texte(Canvas, Rect, TexteTaux(Taux, NbDecimal), Gras, Alignement, Taux >= 0 ? clBlue : clRed, false, false);
}

void QELDessiner::ArrondirAngleControl(QWidget* Control, int TailleArrondi)
{
    QPainterPath chemin;
    // TailleArrondi is a diameter: 10 gives corners of radius 5.
    chemin.addRoundedRect(QRectF(Control->rect()), TailleArrondi / 2.0, TailleArrondi / 2.0);
    // The mask is cut for the present size; after a resize this method has to be called again.
    Control->setMask(QRegion(chemin.toFillPolygon().toPolygon()));
    if (auto* edit = qobject_cast<QLineEdit*>(Control))
        edit->setTextMargins(4, 4, 4, 4);
    Control->update();
}

QImage QELDessiner::DessinerIconeQRImage(int IndexIcone, int WidthIcone, int HeightIcone)
{
    return ObtenirThemeDataModule()->SVGIconImageCollection().Image(IndexIcone, WidthIcone, HeightIcone);
}
