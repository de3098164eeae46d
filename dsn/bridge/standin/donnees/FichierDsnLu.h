#pragma once
// A DSN file (or another file a user hands the component) read as another
// program wrote it: a regular file of limited size, opened once; a DSN
// file's text is ISO-8859-1 unless it starts with a UTF-8 byte-order mark,
// and its lines end in CR LF, LF or CR.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FichierDsnLu {

inline constexpr qint64 TailleMax = 64 * 1024 * 1024;

// The file's bytes; System.IO.IOException naming the file otherwise.
QByteArray Octets(const QString& Chemin, qint64 Taille = TailleMax);
QStringList Lignes(const QString& Chemin);

// A line "S21.G00.20.001,'value'": its rubric and its value without the
// enclosing apostrophes; false for a line of another form.
bool LireLigne(const QString& Ligne, QString& Rubrique, QString& Valeur);

} // namespace FichierDsnLu
