#pragma once
// Keyed look-ups in the reference lists the session caches share: rubric
// definitions by path and phase (or by path alone), value rows by data type,
// code and phase (and every row of a data type and phase), personnel type
// codes by code. The value lists are read for every label a screen shows, so
// a scan of a few thousand rows per label would be felt.
//
// An index is built once per list object and keeps that list alive: it
// answers exactly what a scan from the list's start would, the first row of
// a key winning (later rows with the same key are never found). Keys compare
// exactly (case and blanks count). The reference data is read-only: rows
// edited or added in place after the index was built are not seen.

#include "dsn/model/entites/ListesEntites.h"
#include "dsn/model/familles/Reference.h"

#include <QHash>

#include <memory>
#include <vector>

class TIndexDsnControles
{
public:
    using TListe = TListeEntiteQelPaie<TDsnControle>;

    explicit TIndexDsnControles(std::shared_ptr<const TListe> Liste);

    const TListe* Liste() const { return FListe.get(); }
    // The first definition of the path in that phase; nil when none.
    TDsnControle* Trouver(const QString& Segment, qint32 Phase) const;
    // The first definition of the path in any phase; nil when none.
    TDsnControle* Trouver(const QString& Segment) const;

private:
    std::shared_ptr<const TListe> FListe;
    QHash<std::pair<QString, qint32>, std::shared_ptr<TDsnControle>> FParSegmentPhase;
    QHash<QString, std::shared_ptr<TDsnControle>> FParSegment;
};

class TIndexListeDsns
{
public:
    using TListe = TListeEntiteQelPaie<TListeDsn>;
    using TLignes = std::vector<std::shared_ptr<TListeDsn>>;

    explicit TIndexListeDsns(std::shared_ptr<const TListe> Liste);

    const TListe* Liste() const { return FListe.get(); }
    // The first row of the data type with that code in that phase; nil.
    TListeDsn* Trouver(const QString& Datatype, const QString& Valeur, qint32 Phase) const;
    // Every row of the data type in that phase, in list order (empty when
    // none).
    const TLignes& Lignes(const QString& Datatype, qint32 Phase) const;

private:
    struct TCleValeur
    {
        QString Datatype;
        QString Valeur;
        qint32 Phase;
        bool operator==(const TCleValeur&) const = default;
        friend size_t qHash(const TCleValeur& C, size_t Graine = 0)
        {
            return qHashMulti(Graine, C.Datatype, C.Valeur, C.Phase);
        }
    };

    std::shared_ptr<const TListe> FListe;
    QHash<TCleValeur, std::shared_ptr<TListeDsn>> FParValeur;
    QHash<std::pair<QString, qint32>, TLignes> FParDatatype;
};

class TIndexCodesTypePers
{
public:
    using TListe = TListeEntiteQelPaie<TCodeTypePers>;

    explicit TIndexCodesTypePers(std::shared_ptr<const TListe> Liste);

    const TListe* Liste() const { return FListe.get(); }
    // The first code equal to Code; nil when none.
    TCodeTypePers* Trouver(const QString& Code) const;

private:
    std::shared_ptr<const TListe> FListe;
    QHash<QString, std::shared_ptr<TCodeTypePers>> FParCode;
};
