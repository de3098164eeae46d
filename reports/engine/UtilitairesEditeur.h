#pragma once
// Small services of the report designer, its wizards and the page
// components: bitmaps printed by zones or stretched, pixels and
// centimetres at the screen's logical resolution, the field list of a
// table or query, a shortened path, the scrambling of template passwords,
// font-style letters, a template's SQL source file, a text file's lines.

#include "foundation/runtime/Exception.h"
#include "reports/engine/EnregistrementsVEQ.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// "Seuls les bitmaps 8bits et 24bits sont gérés !" and other picture failures.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInvalidGraphic"); }
};

// Prints a bitmap as filled rectangles of its runs of one colour, leaving
// white out (the destination's white shows through). The bitmap must be of
// 8 (palette or grey) or 24 bits per pixel. Rect: left, top, right, bottom
// with the right and bottom edges excluded.
void DessinerBitmapParZones(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect);
// The bitmap stretched to the rectangle without smoothing; a bitmap with
// an alpha channel counts as transparent and is combined with what lies
// under it (white leaves it unchanged). Transparence is not used.
void DessinerBitmap(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect, bool Transparence = false);

// Top <= Bottom and Left <= Right.
void NormaliserRect(TRectVEQ& R);

// The screen's horizontal logical resolution (96 without a screen).
int ResolutionEcranX();
float PixelsEnCm(int Pixels);
int CmEnPixels(float Cm);
int PointsEnPixels(int Resolution, float Points);
float DistancePoints(const QPoint& A, const QPoint& B);
bool PointsEgaux(const QPoint& A, const QPoint& B);

// The field names of the statement (cut before its first "WHERE", case
// counted) or, without one, of the table, on the logical database of that
// name; the list is emptied first, and left empty without a database name.
// Errors of the data layer propagate.
void ListerChamps(const QString& Base, const QString& Table, const QString& SQL, QStringList& Liste);

// A path of at most 30 characters as it is; a longer one as its first two
// characters, the platform's separator, "..." and its part from its last
// separator on ("/h/.../modele.veq"). A path without separator stays whole.
QString RaccourcirChemin(const QString& Chemin);

// Scrambles or unscrambles a template password: reversed, each character
// combined with a fixed byte of the file format (printable ASCII and
// Latin-1 letters stay in the ANSI code page). Applying it twice gives the
// text back.
QString MasquerMotDePasse(const QString& MotDePasse);

// "B", "I", "U", "S" appended in that order for bold, italic, underline,
// strike-out; read back from upper-case letters anywhere in the text.
void StyleEnLettres(TFontStyles Style, QString& Texte);
TFontStyles LettresEnStyle(const QString& Texte);

// The template's SQL source: the same folder and base name (up to the
// first "."), extension ".src".
QString FichierSourceSQL(const QString& FichierModele);
// The lines of an ANSI text file joined without separator (at most 16 MiB;
// EInOutError when it cannot be read).
QString LireFichierTexte(const QString& Fichier);
