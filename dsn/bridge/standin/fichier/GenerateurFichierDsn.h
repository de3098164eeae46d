#pragma once
// GenererDsn of the stand-in's business service: the DSN file of one stored
// declaration, written from its rows (StructureFichierDsn gives the blocks,
// their nesting and their rubrics).
//
// - One line per rubric, "<rubric>,'<value>'", ending in CR LF, in
//   ISO-8859-1 (a character it lacks is written as its nearest Latin
//   letters, else "?"); a rubric without value is left out, but for the
//   first of each block, which says where the block starts.
// - The blocks from S10 to S90, S90.G00.90.001 counting every line of the
//   file, S10.G00.00.005 "02" for a real sending, "01" for a test.
// - The file's name: the establishment's code, the month (YYYYMM), the
//   nature, the fraction and the DSN's id joined by "_", ".dsn" added; only
//   letters, digits and "-" are kept from each part, so that the name holds
//   no separator of the bridge's answer nor of a path. Written under a
//   temporary name and renamed, replacing a file of that name.

#include <QString>

class TAccesDonneesDsn;
class TEntiteNet;

class TGenerateurFichierDsn
{
public:
    explicit TGenerateurFichierDsn(TAccesDonneesDsn& Acces) : FAcces(Acces) { }

    // Dsn: an object of the Dsn class whose Id names a stored DSN; its
    // header values are the ones written. Repertoire is made when missing.
    // Answers the full path of the file written; raises EExceptionNet with a
    // French message otherwise (nothing is left then).
    QString Generer(const TEntiteNet& Dsn, const QString& Repertoire, bool EnvoiReel);

private:
    TAccesDonneesDsn& FAcces;
};
