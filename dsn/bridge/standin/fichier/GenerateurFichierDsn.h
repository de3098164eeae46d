#pragma once
// GenererDsn of the stand-in's business service: the DSN file of one stored
// declaration, written from its rows (StructureFichierDsn gives the blocks,
// their nesting and their rubrics).
//
// - One line per rubric, "<rubric>,'<value>'", ending in CR LF, in
//   ISO-8859-1 (a character it lacks is written as its nearest Latin
//   letters, else "?"); a rubric without value is never written. A block
//   whose first rubric has none is left out with everything under it (the
//   first rubric is where a block starts), and named in BlocsOmis for the
//   control to report.
// - What is declared: a row the user excluded (Exclure) or a declared
//   contract not included (Inclure) is left out with everything under it
//   (LignesDsn::Declaree), and so is an employee all of whose contracts
//   are; the work places are those of the declared contracts.
// - The company's blocks (S10.G00.01, S21.G00.06) are the company's at its
//   head office (the company's EtablissementId), whatever establishment
//   the declaration is for.
// - The blocks from S10 to S90, S90.G00.90.001 counting every line of the
//   file, S10.G00.00.005 "02" for a real sending, "01" for a test.
// - The file's name: the establishment's code, the month (YYYYMM), the
//   nature, the fraction and the DSN's id joined by "_", ".dsn" added; only
//   letters, digits and "-" are kept from each part, so that the name holds
//   no separator of the bridge's answer nor of a path. Written under a
//   temporary name and renamed, replacing a file of that name.

#include "dsn/bridge/standin/fichier/BlocControle.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class TAccesDonneesDsn;
class TEntiteNet;

// The blocks of a declaration's file, from S10.G00.00 down, and the blocks
// left out for want of their first rubric: that rubric and the id of the
// row.
struct TDsnEcrite
{
    TBlocControle Racine;
    std::vector<std::pair<QString, qint64>> BlocsOmis;
};

class TGenerateurFichierDsn
{
public:
    explicit TGenerateurFichierDsn(TAccesDonneesDsn& Acces) : FAcces(Acces) { }

    // Dsn: an object of the Dsn class whose Id names a stored DSN; its
    // header values are the ones written. Repertoire is made when missing.
    // Answers the full path of the file written; raises EExceptionNet with a
    // French message otherwise (nothing is left then).
    QString Generer(const TEntiteNet& Dsn, const QString& Repertoire, bool EnvoiReel);
    // The blocks Generer writes for that DSN, for its control: a stored
    // date that is none is kept as it is stored rather than refused.
    TDsnEcrite Blocs(const TEntiteNet& Dsn, bool EnvoiReel);
    // The file's bytes for those blocks.
    static QByteArray Texte(const TBlocControle& Racine);

private:
    TAccesDonneesDsn& FAcces;
};
