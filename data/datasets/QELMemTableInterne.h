#pragma once
// What the files of the in-memory table share and nobody else sees: the
// orderings, the view and the search cache, and two helpers on field lists.

#include "data/datasets/QELMemTable.h"

#include <algorithm>

// ---- Orderings ---------------------------------------------------------------

// One place in an ordering: the record and a copy of its first two key
// values, so that searches and sorts read the key from the ordering itself
// and touch the record only for further fields or ties.
struct EntreeIndex
{
    TEnregMem* E = nullptr;
    QVariant Cle;
    QVariant Cle2;
};

struct TQELMemTable::Index
{
    QString Nom;
    bool Auto = false; // made for IndexFieldNames, not in IndexDefs
    TIndexDef Definition;
    std::vector<int> Champs;
    std::vector<char> Desc, SansCasse;
    bool Unique = false;
    std::vector<EntreeIndex> Ordre;
    std::vector<TEnregMem*> EnAttente; // added since the last sort
    bool Invalide = true;

    int NbChamps() const { return static_cast<int>(Champs.size()); }

    // Compares two value rows on the first N fields of the index.
    int Comparer(const std::vector<QVariant>& A, const std::vector<QVariant>& B, int N) const
    {
        for (int k = 0; k < N; ++k) {
            const size_t f = static_cast<size_t>(Champs[static_cast<size_t>(k)]);
            const int c = ComparerValeursStockees(A[f], B[f], SansCasse[static_cast<size_t>(k)] != 0);
            if (c != 0)
                return Desc[static_cast<size_t>(k)] ? -c : c;
        }
        return 0;
    }

    bool Avant(const TEnregMem* A, const TEnregMem* B) const
    {
        const int c = Comparer(A->Valeurs, B->Valeurs, NbChamps());
        return c != 0 ? c < 0 : A->Id < B->Id;
    }

    EntreeIndex Entree(TEnregMem* E) const
    {
        return EntreeIndex{E, E->Valeurs[static_cast<size_t>(Champs[0])],
                           Champs.size() > 1 ? E->Valeurs[static_cast<size_t>(Champs[1])] : QVariant()};
    }

    const QVariant& ValeurEntree(const EntreeIndex& A, int K) const
    {
        if (K == 0)
            return A.Cle;
        if (K == 1)
            return A.Cle2;
        return A.E->Valeurs[static_cast<size_t>(Champs[static_cast<size_t>(K)])];
    }

    // An entry against a key (stored values by field index) on N fields.
    int ComparerCle(const EntreeIndex& A, const std::vector<QVariant>& Cle, int N) const
    {
        if (N <= 0)
            return 0;
        const int c = ComparerValeursStockees(A.Cle, Cle[static_cast<size_t>(Champs[0])], SansCasse[0] != 0);
        if (c != 0)
            return Desc[0] ? -c : c;
        for (int k = 1; k < N; ++k) {
            const size_t f = static_cast<size_t>(Champs[static_cast<size_t>(k)]);
            const int r = ComparerValeursStockees(ValeurEntree(A, k), Cle[f], SansCasse[static_cast<size_t>(k)] != 0);
            if (r != 0)
                return Desc[static_cast<size_t>(k)] ? -r : r;
        }
        return 0;
    }

    bool AvantEntree(const EntreeIndex& A, const EntreeIndex& B) const
    {
        int c = ComparerValeursStockees(A.Cle, B.Cle, SansCasse[0] != 0);
        if (c != 0)
            return Desc[0] ? c > 0 : c < 0;
        for (int k = 1; k < NbChamps(); ++k) {
            c = ComparerValeursStockees(ValeurEntree(A, k), ValeurEntree(B, k), SansCasse[static_cast<size_t>(k)] != 0);
            if (c != 0)
                return Desc[static_cast<size_t>(k)] ? c > 0 : c < 0;
        }
        return A.E->Id < B.E->Id;
    }

    void Trier()
    {
        std::sort(Ordre.begin(), Ordre.end(),
                  [this](const EntreeIndex& a, const EntreeIndex& b) { return AvantEntree(a, b); });
    }

    // The position of a record in the ordering, or -1.
    qsizetype Position(TEnregMem* Enreg) const
    {
        const EntreeIndex cherche = Entree(Enreg);
        auto it = std::lower_bound(Ordre.begin(), Ordre.end(), cherche,
                                   [this](const EntreeIndex& a, const EntreeIndex& b) { return AvantEntree(a, b); });
        if (it != Ordre.end() && it->E == Enreg)
            return it - Ordre.begin();
        return -1;
    }

    // First entry not before the key (N fields).
    qsizetype BorneInf(const std::vector<QVariant>& Cle, int N, size_t Debut, size_t Fin) const
    {
        auto it = std::lower_bound(
            Ordre.begin() + static_cast<qsizetype>(Debut), Ordre.begin() + static_cast<qsizetype>(Fin), Cle,
            [&](const EntreeIndex& e, const std::vector<QVariant>& c) { return ComparerCle(e, c, N) < 0; });
        return it - Ordre.begin();
    }

    // First entry after the key (N fields).
    qsizetype BorneSup(const std::vector<QVariant>& Cle, int N, size_t Debut, size_t Fin) const
    {
        auto it = std::upper_bound(
            Ordre.begin() + static_cast<qsizetype>(Debut), Ordre.begin() + static_cast<qsizetype>(Fin), Cle,
            [&](const std::vector<QVariant>& c, const EntreeIndex& e) { return ComparerCle(e, c, N) > 0; });
        return it - Ordre.begin();
    }
};

struct TQELMemTable::Vue
{
    const std::vector<TEnregMem*>* Base = nullptr; // physical order
    const std::vector<EntreeIndex>* BaseIndex = nullptr;
    size_t Debut = 0, Fin = 0;
    std::vector<TEnregMem*> Propre;
    bool UtilisePropre = false;
    Index* Ordre = nullptr; // the index giving the order; none: physical order

    int Taille() const { return static_cast<int>(UtilisePropre ? Propre.size() : Fin - Debut); }
    TEnregMem* At(int i) const
    {
        if (UtilisePropre)
            return Propre[static_cast<size_t>(i)];
        if (BaseIndex)
            return (*BaseIndex)[Debut + static_cast<size_t>(i)].E;
        return (*Base)[Debut + static_cast<size_t>(i)];
    }
    // First position whose record is not before the given one.
    template <typename Avant>
    int BorneInf(Avant&& Pred) const
    {
        int bas = 0, haut = Taille();
        while (bas < haut) {
            const int milieu = bas + (haut - bas) / 2;
            if (Pred(At(milieu)))
                bas = milieu + 1;
            else
                haut = milieu;
        }
        return bas;
    }
};

// Repeated Locate calls on the same fields against unchanged rows share one
// sorted copy of the view, so that a run of searches costs O(n log n) in all.
struct TQELMemTable::CacheRecherche
{
    QString Signature;
    quint64 Generation = 0;
    int Appels = 0;
    bool Construit = false;
    std::vector<std::pair<TEnregMem*, int>> Tries;
};

namespace QELMemTableInterne {

inline QString NomsIndexDepuisDescription(const QString& Description, std::vector<char>& Desc,
                                          std::vector<char>& SansCasse)
{
    QStringList noms;
    for (const QString& element : Description.split(u';')) {
        QString nom = Trim(element);
        if (nom.isEmpty())
            continue;
        bool desc = false, sansCasse = false;
        for (;;) {
            const QString fin = UpperCase(nom.right(2));
            if (fin == u":D")
                desc = true;
            else if (fin == u":N")
                sansCasse = true;
            else
                break;
            nom.chop(2);
        }
        noms << Trim(nom);
        Desc.push_back(desc ? 1 : 0);
        SansCasse.push_back(sansCasse ? 1 : 0);
    }
    return noms.join(u';');
}

inline bool ListeContient(const QString& Liste, const QString& Nom)
{
    if (Liste.isEmpty())
        return true;
    for (const QString& n : Liste.split(u';'))
        if (SameText(Trim(n), Nom))
            return true;
    return false;
}

} // namespace QELMemTableInterne
