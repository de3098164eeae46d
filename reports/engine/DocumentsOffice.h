#pragma once
// Pictures and page margins of Word, Excel and other linked documents
// without Office: LibreOffice, where installed, turns the document into a
// PDF ("soffice --headless --convert-to pdf", run from an argument list with
// a private profile in the private temporary folder and a time limit), and
// page 1 of that PDF is rendered with QtPdf at the screen's logical
// resolution. A conversion is kept in the private temporary folder, keyed by
// the document's path, modification time and size, and reused while the
// document is unchanged. Without LibreOffice every picture raises
// EMoteurImpression naming it. Workbooks are recalculated as they load.
// Conversions run one at a time (a lock file
// beside the profile, which LibreOffice cannot share between processes);
// from the GUI thread behind the wait window, whose cancel button, like the
// time limit, ends LibreOffice's whole process group. The kept conversions
// are bounded in size, the oldest removed first.

#include <QImage>
#include <QString>

struct TMargesWord
{
    int Gauche = 0;
    int Droite = 0;
    int Haut = 0;
    int Bas = 0;
};

class TConversionOffice
{
public:
    // The PDF of the document (converted now or earlier); PDF files are
    // their own conversion.
    static QString PDF(const QString& Fichier);
    // The PDF of the document copied into the private temporary folder under
    // the part of the document's name before its last dot and ".pdf",
    // replacing a file of that name.
    static QString PDFTemporaire(const QString& Fichier);
    // Page 1 of a PDF as a picture at that resolution on white.
    static QImage PremierePage(const QString& Pdf, int Resolution);
    // LibreOffice is on the PATH.
    static bool Disponible();
    // Why that document cannot be converted without it.
    static QString TexteIndisponible(const QString& Fichier);
    // The time a conversion may take, in milliseconds (120 s by default).
    static void SetDelai(int Millisecondes);
    // The size of the kept conversions past which the oldest go (256 MiB by
    // default).
    static void SetTailleMaxCache(qint64 Octets);
};

// Page 1 of any document LibreOffice opens; a picture file is read as it is.
QImage OleEnBitmap(const QString& Fichier);
// Page 1 of a Word document: the page's margins are part of the PDF page.
QImage WordEnBitmap(const QString& Fichier);
// The first sheet of a workbook file as it prints: with PlageUtiliseeSeulement
// the page cut to what its cells show, else the whole first page. Image, when
// given, receives the picture too.
QImage FeuilleExcelEnImage(const QString& Classeur, bool PlageUtiliseeSeulement, QImage* Image = nullptr);
// The page margins of a .docx (its first section's own settings) in pixels
// at that resolution; 0 for any other document or without settings.
void LireMargesWord(const QString& Fichier, int Resolution, TMargesWord& Marges);
