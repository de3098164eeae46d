/*
 * Keeps the queue of states as small records holding borrowed engine pointers. Reads and writes by
 * index pass through the range check in Elements, and removals do too, before anything is erased.
 */
#include "reports/engine/ListeImpressionVEQ.h"

#include "foundation/runtime/Exception.h"
#include "reports/engine/ImpressionVEQ.h"

#include <algorithm>
#include <utility>

TListeImpressionVEQ::~TListeImpressionVEQ()
{
    ToutSupprimer(false);
}

void TListeImpressionVEQ::Ajouter(TImpressionVEQ* IVEQ, bool ImprimerEtat, bool SurSommaire)
{
    FEtats.push_back({IVEQ, ImprimerEtat, SurSommaire});
}

void TListeImpressionVEQ::Supprimer(int N, bool SupprimerIVEQ)
{
    // The pointer is taken before the erase, which destroys the entry; this call also rejects a
    // bad N before an iterator is made from it.
    TImpressionVEQ* moteur = Element(N).IVEQ;
    FEtats.erase(FEtats.begin() + N);
    if (SupprimerIVEQ)
        delete moteur;
}

void TListeImpressionVEQ::ToutSupprimer(bool SupprimerIVEQ)
{
    // Going from the last, each erase shifts no other entry and the indexes still to come stay
    // right.
    for (int i = Count() - 1; i >= 0; --i)
        Supprimer(i, SupprimerIVEQ);
}

const TInfosEtat& TListeImpressionVEQ::Elements(int I) const
{
    if (I < 0 || I >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(I));
    return FEtats[static_cast<size_t>(I)];
}

TInfosEtat& TListeImpressionVEQ::Element(int I)
{
    return const_cast<TInfosEtat&>(std::as_const(*this).Elements(I));
}

void TListeImpressionVEQ::SetElements(int I, const TInfosEtat& Infos)
{
    Element(I) = Infos;
}

void TListeImpressionVEQ::SetImprimerEtat(int I, bool Valeur)
{
    Element(I).ImprimerEtat = Valeur;
}

void TListeImpressionVEQ::SetSurSommaire(int I, bool Valeur)
{
    Element(I).SurSommaire = Valeur;
}

int TListeImpressionVEQ::NbSelectionnes() const
{
    return static_cast<int>(
        std::count_if(FEtats.begin(), FEtats.end(), [](const TInfosEtat& E) { return E.ImprimerEtat; }));
}
