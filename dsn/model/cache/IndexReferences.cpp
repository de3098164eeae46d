/*
 * Builds hash tables from the reference lists in one pass each, then answers look-ups from them
 * without another scan. Single-row tables are filled through AjouterPremier, so list order decides
 * between duplicates, while the rows grouped for Lignes keep them all. The tables share ownership
 * of the rows, so a raw pointer handed out stays valid at least as long as its index.
 */
#include "dsn/model/cache/IndexReferences.h"

namespace {

// Inserting in list order and never over a key already there leaves the
// first row of each key.
template <class H, class K, class V>
void AjouterPremier(H& Hachage, const K& Cle, const V& Valeur)
{
    if (!Hachage.contains(Cle))
        Hachage.insert(Cle, Valeur);
}

} // namespace

TIndexDsnControles::TIndexDsnControles(std::shared_ptr<const TListe> Liste) : FListe(std::move(Liste))
{
    for (const auto& c : *FListe) {
        AjouterPremier(FParSegmentPhase, std::make_pair(c->Segment(), c->Phase()), c);
        // With definitions of one path in phase 3 then phase 2, this table keeps the phase 3 one.
        AjouterPremier(FParSegment, c->Segment(), c);
    }
}

TDsnControle* TIndexDsnControles::Trouver(const QString& Segment, qint32 Phase) const
{
    // A missing key yields a null shared pointer, hence nil.
    return FParSegmentPhase.value(std::make_pair(Segment, Phase)).get();
}

TDsnControle* TIndexDsnControles::Trouver(const QString& Segment) const
{
    return FParSegment.value(Segment).get();
}

TIndexListeDsns::TIndexListeDsns(std::shared_ptr<const TListe> Liste) : FListe(std::move(Liste))
{
    for (const auto& l : *FListe) {
        AjouterPremier(FParValeur, TCleValeur{l->Datatype(), l->Valeur(), l->Phase()}, l);
        FParDatatype[std::make_pair(l->Datatype(), l->Phase())].push_back(l);
    }
}

TListeDsn* TIndexListeDsns::Trouver(const QString& Datatype, const QString& Valeur, qint32 Phase) const
{
    return FParValeur.value(TCleValeur{Datatype, Valeur, Phase}).get();
}

const TIndexListeDsns::TLignes& TIndexListeDsns::Lignes(const QString& Datatype, qint32 Phase) const
{
    // Static because a miss returns a reference, which must outlive the call.
    static const TLignes aucune;
    const auto it = FParDatatype.constFind(std::make_pair(Datatype, Phase));
    return it == FParDatatype.cend() ? aucune : *it;
}

TIndexCodesTypePers::TIndexCodesTypePers(std::shared_ptr<const TListe> Liste) : FListe(std::move(Liste))
{
    for (const auto& c : *FListe)
        AjouterPremier(FParCode, c->Code(), c);
}

TCodeTypePers* TIndexCodesTypePers::Trouver(const QString& Code) const
{
    return FParCode.value(Code).get();
}
