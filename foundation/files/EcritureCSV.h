#pragma once
// The program's one CSV writer: ";" between cells, CR LF after each line, a
// cell holding the separator, a double quote or a line break quoted with its
// quotes doubled (so a value never shifts the columns of the next ones).
//
// A file is written in Windows-1252, the code page the spreadsheet program
// reads by default, unless a cell holds a character that code page lacks: the
// whole file is then UTF-8 with a byte-order mark, so nothing is lost and the
// caller can tell the user. The file is written whole under a temporary name
// and renamed, so a failure never leaves half a file under the chosen name.
// Numbers are the caller's: they are written in the program's fixed French
// format (CurrToStr, FloatToStr) before they get here.

#include <QList>
#include <QString>
#include <QStringList>

enum class TCodageCSV
{
    Windows1252,
    Utf8AvecBOM,
};

class TEcritureCSV
{
public:
    TEcritureCSV() = delete;

    // One line, without its end.
    static QString Ligne(const QStringList& Cellules, QChar Separateur = u';');
    // Whether every character of the text has its own byte in Windows-1252
    // (the five bytes that page leaves undefined do not count).
    static bool EstWindows1252(const QString& Texte);
    // The file's bytes: the lines each ended by CR LF, in the code page above.
    static QByteArray Contenu(const QList<QStringList>& Lignes, TCodageCSV* Codage = nullptr);
    // Writes the file (temporary name, then renamed) and returns the code page
    // used. Failure: Exception "Impossible d'écrire le fichier "…" : …".
    static TCodageCSV Ecrire(const QString& Fichier, const QList<QStringList>& Lignes);
};
