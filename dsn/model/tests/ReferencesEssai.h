#pragma once
// A small set of the norm's reference data for the tests of the value lists
// and labels: rubric definitions in phases 2 and 3, value rows (with a
// duplicate, a second row of one key, codes whose order differs between an
// ordinal and the French collation), personnel type codes.

#include "testsupport/dsn/ServiceQelPaieMemoire.h"

namespace qeltest {

inline const QString NatureContrat = QStringLiteral("S21.G00.40.007");
// Defined in phase 3 only.
inline const QString MotifRecours = QStringLiteral("S21.G00.40.021");
// Of data type "DSN_CodeCotis", defined in phase 3 only.
inline const QString CodeCotisation = QStringLiteral("S21.G00.81.001");
// Codes that sort differently by ordinal and by collation.
inline const QString ModeExercice = QStringLiteral("S21.G00.40.014");
// A 90-character label.
inline const QString LibelleLong =
    QStringLiteral("Contrat de travail temporaire conclu pour le remplacement d'un salarié absent de son poste");

inline void SemerControle(TServiceQelPaieMemoire& Service, const QString& Segment, qint32 Phase,
                          const QString& Datatype, qint32 PageCdc = 0)
{
    TDsnControle c;
    c.SetSegment(Segment);
    c.SetPhase(Phase);
    c.SetDatatype(Datatype);
    c.SetPageCdc(PageCdc);
    Service.Semer(c);
}

inline void SemerValeur(TServiceQelPaieMemoire& Service, const QString& Datatype, qint32 Phase, const QString& Valeur,
                        const QString& Lib)
{
    TListeDsn l;
    l.SetDatatype(Datatype);
    l.SetPhase(Phase);
    l.SetValeur(Valeur);
    l.SetLib(Lib);
    Service.Semer(l);
}

inline void SemerCodeTypePers(TServiceQelPaieMemoire& Service, const QString& Code, const QString& Libelle)
{
    TCodeTypePers c;
    c.SetCode(Code);
    c.SetLibelle(Libelle);
    Service.Semer(c);
}

inline void SemerReferences(TServiceQelPaieMemoire& Service)
{
    const QString nature = QStringLiteral("DSN_Nature_Contrat");
    SemerControle(Service, NatureContrat, 3, nature, 120);
    SemerControle(Service, NatureContrat, 2, nature, 80);
    // A later definition of the same path and phase is never the one found.
    SemerControle(Service, NatureContrat, 3, QStringLiteral("DSN_Autre"), 999);
    SemerControle(Service, MotifRecours, 3, QStringLiteral("DSN_Motif_Recours"), 131);
    SemerControle(Service, CodeCotisation, 3, QStringLiteral("DSN_CodeCotis"), 210);
    SemerControle(Service, ModeExercice, 3, QStringLiteral("DSN_Modalite"), 125);

    SemerValeur(Service, nature, 3, QStringLiteral("10"), QStringLiteral("Contrat de mission"));
    SemerValeur(Service, nature, 3, QStringLiteral("01"),
                QStringLiteral("Contrat à durée indéterminée de droit privé"));
    SemerValeur(Service, nature, 3, QStringLiteral("02"), QStringLiteral("Contrat à durée déterminée de droit privé"));
    // The same row twice, and a second row of code 02: the first wins.
    SemerValeur(Service, nature, 3, QStringLiteral("10"), QStringLiteral("Contrat de mission"));
    SemerValeur(Service, nature, 3, QStringLiteral("02"), QStringLiteral("Second libellé de 02"));
    SemerValeur(Service, nature, 3, QStringLiteral("03"), LibelleLong);
    SemerValeur(Service, nature, 2, QStringLiteral("01"), QStringLiteral("CDI (phase 2)"));
    SemerValeur(Service, nature, 2, QStringLiteral("90"), QStringLiteral("Autre contrat (phase 2)"));
    SemerValeur(Service, QStringLiteral("DSN_Autre"), 3, QStringLiteral("77"), QStringLiteral("Autre type"));
    SemerValeur(Service, QStringLiteral("DSN_Motif_Recours"), 3, QStringLiteral("01"),
                QStringLiteral("Remplacement d'un salarié"));
    // Ordinal: E, F, a, b, é; French collation without case: a, b, E, é, F.
    for (const char* code : {"b", "F", "é", "a", "E"})
        SemerValeur(Service, QStringLiteral("DSN_Modalite"), 3, QString::fromUtf8(code),
                    QStringLiteral("Mode ") + QString::fromUtf8(code));

    SemerCodeTypePers(Service, QStringLiteral("100"), QStringLiteral("Cas général"));
    SemerCodeTypePers(Service, QStringLiteral("027"), QStringLiteral("Contribution au dialogue social"));
    SemerCodeTypePers(Service, QStringLiteral("100"), QStringLiteral("Doublon de 100"));
}

} // namespace qeltest
