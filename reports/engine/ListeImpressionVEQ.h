#pragma once
// The loaded states of a preview, in queue order from 0: each entry names
// the engine running the state, whether the state takes part in printing
// and output, and whether the summary lists it. The list owns its entries;
// it frees an engine only when asked to, and never when it is destroyed
// (the preview frees its engines itself).

#include <vector>

class TImpressionVEQ;

struct TInfosEtat
{
    TImpressionVEQ* IVEQ = nullptr;
    bool ImprimerEtat = false;
    bool SurSommaire = false;
};

class TListeImpressionVEQ
{
public:
    TListeImpressionVEQ() = default;
    ~TListeImpressionVEQ();
    TListeImpressionVEQ(const TListeImpressionVEQ&) = delete;
    TListeImpressionVEQ& operator=(const TListeImpressionVEQ&) = delete;

    void Ajouter(TImpressionVEQ* IVEQ, bool ImprimerEtat, bool SurSommaire);
    // Removes entry N, freeing its engine when SupprimerIVEQ.
    void Supprimer(int N, bool SupprimerIVEQ);
    // Every entry, from the last.
    void ToutSupprimer(bool SupprimerIVEQ);

    int Count() const { return static_cast<int>(FEtats.size()); }
    // Indexes out of range raise EListError.
    const TInfosEtat& Elements(int I) const;
    void SetElements(int I, const TInfosEtat& Infos);
    bool ImprimerEtat(int I) const { return Elements(I).ImprimerEtat; }
    void SetImprimerEtat(int I, bool Valeur);
    bool SurSommaire(int I) const { return Elements(I).SurSommaire; }
    void SetSurSommaire(int I, bool Valeur);
    // The entries selected for printing.
    int NbSelectionnes() const;

private:
    TInfosEtat& Element(int I);

    std::vector<TInfosEtat> FEtats;
};
