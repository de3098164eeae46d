#pragma once
// The reports of a file the user points at: a DSN file printed rubric by
// rubric (block, rubric, value) for the phase given, and a short-time-work
// XML file printed element by element (its path and its text or
// attributes). Both files are read as outside files: regular files of
// limited size (FichierDsnLu); an XML file that does not parse raises its
// error with its line. A file that would print more than LignesMax rows is
// refused (System.IO.InvalidDataException) before its report is laid out,
// and a value is printed up to CaracteresMax characters.

#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"

class TEditionsFichiers
{
public:
    TEditionsFichiers() = delete;

    static constexpr qint64 TailleMaxXml = 16 * 1024 * 1024;
    // Some five hundred pages: past it, a report is no longer read.
    static constexpr qsizetype LignesMax = 20000;
    static constexpr qsizetype CaracteresMax = 2000;

    static void FichierDsn(TServiceEditionDsn& Service, const QString& FichierDsn, const QString& Fichier,
                           qint64 Phase);
    static void XmlActivitePartielle(TServiceEditionDsn& Service, const QString& FichierXml, const QString& Fichier);
};
