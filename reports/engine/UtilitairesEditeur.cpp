/*
 * Free functions without shared state: bitmap drawing, unit conversion, field lists, path and
 * password text, font-style letters and text file reading. The conversions between pixels and
 * centimetres both go through ResolutionEcranX, so they follow the screen in use. Functions that
 * meet unusable input raise (bitmap format or width, unreadable or oversized file), while an empty
 * database name or a path without separator simply gives an empty or unchanged result.
 */
#include "reports/engine/UtilitairesEditeur.h"

#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELFormater.h"
#include "reports/printers/Arrondis.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// A row is addressed as an array of at most 32768 bytes.
constexpr qsizetype OctetsParLigneMax = 32768;

// The fixed byte of the password scrambling: below 0x20, so that printable
// ASCII stays printable ASCII and Latin-1 letters stay Latin-1 letters.
constexpr char16_t MasqueMotDePasse = 0x15;

// Compared with the file's size before readAll, so that an oversized file is refused without being
// loaded into memory.
constexpr qint64 TailleMaxFichierTexte = 16 * 1024 * 1024;

// Reads one pixel straight from the scan line: a palette index, a grey level, or three bytes whose
// order depends on the format. The default case is not reached from DessinerBitmapParZones, which
// refuses other formats first.
QRgb CouleurPixel(const QImage& Bitmap, const uchar* Ligne, int X)
{
    switch (Bitmap.format()) {
    case QImage::Format_Indexed8: return Bitmap.color(Ligne[X]);
    case QImage::Format_Grayscale8: return qRgb(Ligne[X], Ligne[X], Ligne[X]);
    case QImage::Format_RGB888: return qRgb(Ligne[3 * X], Ligne[3 * X + 1], Ligne[3 * X + 2]);
    case QImage::Format_BGR888: return qRgb(Ligne[3 * X + 2], Ligne[3 * X + 1], Ligne[3 * X]);
    default: return 0;
    }
}

} // namespace

// Each row is cut into runs of one colour and each run becomes one filled rectangle. With a
// 100-pixel bitmap on a rectangle at x = 10, 200 wide, c is 2: a run over pixels 3 to 5 has x = 3
// and fin = 6, so it starts at 10 + 6 = 16 and is 3 * 2 = 6 wide.
void DessinerBitmapParZones(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect)
{
    const QImage::Format f = Bitmap.format();
    if (f != QImage::Format_Indexed8 && f != QImage::Format_Grayscale8 && f != QImage::Format_RGB888
        && f != QImage::Format_BGR888)
        throw EInvalidGraphic(QStringLiteral("Seuls les bitmaps 8bits et 24bits sont gérés !"));
    // Guards the two divisions by the bitmap's size below. A null QImage does not get this far,
    // since its invalid format has already raised.
    if (Bitmap.width() <= 0 || Bitmap.height() <= 0)
        return;
    // At 24 bits a pixel takes 3 bytes: 10922 pixels (32766 bytes) pass and 10923 (32769 bytes)
    // raise. At 8 bits the limit is 32768 pixels.
    if (static_cast<qsizetype>(Bitmap.width()) * (Bitmap.depth() / 8) > OctetsParLigneMax)
        throw ERangeError(QStringLiteral("Bitmap trop large : %1 pixels").arg(Bitmap.width()));
    const double gauche = Rect.x(), haut = Rect.y();
    const double c = static_cast<double>(Rect.width()) / Bitmap.width();
    const double e = static_cast<double>(Rect.height()) / Bitmap.height();
    const QRgb blanc = qRgb(255, 255, 255);
    for (int y = 0; y < Bitmap.height(); ++y) {
        const uchar* ligne = Bitmap.constScanLine(y);
        int x = 0;
        while (x < Bitmap.width()) {
            // Alpha is forced to opaque here and in the run test, so palette entries that differ
            // only by alpha join one run and white compares equal to blanc, which qRgb makes
            // opaque.
            const QRgb couleur = CouleurPixel(Bitmap, ligne, x) | 0xFF000000u;
            int fin = x + 1;
            while (fin < Bitmap.width() && (CouleurPixel(Bitmap, ligne, fin) | 0xFF000000u) == couleur)
                ++fin;
            if (couleur != blanc) {
                const int x1 = ArrondiPair(gauche + x * c);
                const int y1 = ArrondiPair(haut + y * e);
                const int x2 = x1 + static_cast<int>(QELFormater::Arrondi((fin - x) * c));
                // The bottom is taken from the rounded top, not from the next row's own position.
                const int y2 = ArrondiPair(y1 + e);
                Canvas.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor(couleur));
            }
            // The next run starts at the first pixel of another colour; fin is at least x + 1, so
            // the loop ends.
            x = fin;
        }
    }
}

void DessinerBitmap(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect, bool /*Transparence*/)
{
    // The caller's painter gets its rendering hint and composition mode back at the restore below.
    Canvas.save();
    // Nearest colour rather than a smoothed blend, except for black and white.
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform, Bitmap.depth() == 1);
    if (Bitmap.hasAlphaChannel())
        Canvas.setCompositionMode(QPainter::CompositionMode_Multiply);
    Canvas.drawImage(Rect, Bitmap);
    Canvas.restore();
}

void NormaliserRect(TRectVEQ& R)
{
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
}

int ResolutionEcranX()
{
    // Without a GUI application, as in a console run, or without any application object, the cast
    // gives null and the screen is not asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* ecran = QGuiApplication::primaryScreen())
            return qRound(ecran->logicalDotsPerInchX());
    return 96;
}

float PixelsEnCm(int Pixels)
{
    return static_cast<float>(Pixels) / static_cast<float>(ResolutionEcranX()) * 2.54f;
}

int CmEnPixels(float Cm)
{
    return ArrondiPair(ResolutionEcranX() * static_cast<double>(Cm) / 2.54);
}

int PointsEnPixels(int Resolution, float Points)
{
    // There are 72 points to an inch: 12 points at 96 pixels per inch give 96 * 12 / 72 = 16
    // pixels.
    return ArrondiPair(Resolution * static_cast<double>(Points) / 72.0);
}

float DistancePoints(const QPoint& A, const QPoint& B)
{
    const double dx = A.x() - B.x(), dy = A.y() - B.y();
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool PointsEgaux(const QPoint& A, const QPoint& B)
{
    return A == B;
}

void ListerChamps(const QString& Base, const QString& Table, const QString& SQL, QStringList& Liste)
{
    Liste.clear();
    if (Base.isEmpty())
        return;
    // The statement wins over the table when both are given.
    if (!SQL.isEmpty()) {
        TQELQuery requete;
        requete.SetDatabaseName(Base);
        // The names come from opening the query, and the condition does not change them. "SELECT
        // NOM FROM T WHERE ID = 1" is opened as "SELECT NOM FROM T ", so whatever followed the
        // condition, such as a sort order, goes too.
        const qsizetype where = SQL.indexOf(QStringLiteral("WHERE"), 0, Qt::CaseSensitive);
        requete.SetSQL(where < 0 ? SQL : SQL.left(where));
        requete.Open();
        Liste = requete.FieldNames();
        requete.Close();
    } else if (!Table.isEmpty()) {
        TQELTable table;
        table.SetDatabaseName(Base);
        table.SetTableName(Table);
        table.Open();
        Liste = table.FieldNames();
        table.Close();
    }
}

QString RaccourcirChemin(const QString& Chemin)
{
    if (Chemin.size() <= 30)
        return Chemin;
    // Both separators are accepted whatever the platform. The file name is kept whole, so the
    // result can still exceed 30 characters.
    const qsizetype dernier = std::max(Chemin.lastIndexOf(u'/'), Chemin.lastIndexOf(u'\\'));
    if (dernier < 0)
        return Chemin;
    return Chemin.left(2) + QDir::separator() + QStringLiteral("...") + Chemin.mid(dernier);
}

QString MasquerMotDePasse(const QString& MotDePasse)
{
    QString r;
    r.reserve(MotDePasse.size());
    // Walks from the last character to the first and applies an exclusive or, which undoes itself.
    // "AB" (0x41, 0x42) becomes 0x57, 0x54, that is "WT", and "WT" becomes "AB" again.
    for (qsizetype i = MotDePasse.size() - 1; i >= 0; --i)
        r.append(QChar(static_cast<char16_t>(MotDePasse.at(i).unicode() ^ MasqueMotDePasse)));
    return r;
}

// Texte is not emptied first: fsBold with fsUnderline adds "BU" after whatever it already holds.
void StyleEnLettres(TFontStyles Style, QString& Texte)
{
    if (Style & fsBold)
        Texte += u'B';
    if (Style & fsItalic)
        Texte += u'I';
    if (Style & fsUnderline)
        Texte += u'U';
    if (Style & fsStrikeOut)
        Texte += u'S';
}

TFontStyles LettresEnStyle(const QString& Texte)
{
    TFontStyles s = 0;
    if (Texte.contains(u'B'))
        s |= fsBold;
    if (Texte.contains(u'I'))
        s |= fsItalic;
    if (Texte.contains(u'U'))
        s |= fsUnderline;
    if (Texte.contains(u'S'))
        s |= fsStrikeOut;
    return s;
}

// The name is cut at its first point, not its last: "bull.v2.veq" gives "bull.src". A path that
// ends with a separator has no name and comes back unchanged.
QString FichierSourceSQL(const QString& FichierModele)
{
    const qsizetype dernier = std::max(FichierModele.lastIndexOf(u'/'), FichierModele.lastIndexOf(u'\\'));
    const QString nom = FichierModele.mid(dernier + 1);
    if (nom.isEmpty())
        return FichierModele;
    const qsizetype point = nom.indexOf(u'.');
    QString r = FichierModele;
    return r.replace(nom, (point < 0 ? nom : nom.left(point)) + QStringLiteral(".src"));
}

QString LireFichierTexte(const QString& Fichier)
{
    QFile f(PathToNative(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible de lire le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    if (f.size() > TailleMaxFichierTexte)
        throw EInOutError(QStringLiteral("Fichier trop volumineux : \"%1\"").arg(Fichier));
    QByteArray octets = f.readAll();
    // Nothing replaces the line ends: "AB", a line break and "CD" give "ABCD". Words that must
    // stay apart need a space of their own in the file.
    octets.replace('\r', QByteArray()).replace('\n', QByteArray());
    return AnsiDecoder(octets);
}
