#pragma once
// What the files of the in-memory table share and nobody else sees: the
// orderings, the view and the search cache, and two helpers on field lists.

#include "data/datasets/QELMemTable.h"

#include <algorithm>

// ---- Orderings ---------------------------------------------------------------

// How one of the first two fields of an index is compared: on a typed copy
// kept in the entry, or (Valeur) on the record's stored value.
enum class GenreCle : quint8
{
    Valeur,
    Entier,
    Reel,
    Texte
};

// One place in an ordering: the record and typed copies of its first two
// key values, so that sorts and searches read the key from the ordering
// itself and touch the record only for further fields.
struct EntreeIndex
{
    TEnregMem* E = nullptr;
    QString Texte; // the text key (one at most of the first two)
    union Nombre
    {
        qint64 Entier;
        double Reel;
        quint64 Prefixe; // of the text key: see PrefixeTexte
    } N[2] = {};
    quint8 Nuls = 0; // bit k: key k is null
};

namespace QELMemTableInterne {

// Where the row of that Id is, or would be, among rows kept by increasing Id.
template <typename Lignes>
inline auto PlaceDeId(Lignes& Enregs, quint64 Id)
{
    return std::lower_bound(Enregs.begin(), Enregs.end(), Id,
                            [](const std::unique_ptr<TEnregMem>& e, quint64 i) { return e->Id < i; });
}

inline int Signe(int R)
{
    return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

template <typename T>
inline int Comparer3(T A, T B)
{
    return A < B ? -1 : (A > B ? 1 : 0);
}

// The first eight bytes of a text, each UTF-16 unit written as UTF-8
// writes a code point (one to three bytes), then zeros. That writing keeps
// the order of the units and no unit's bytes begin another's, so two texts
// whose prefixes differ compare as their prefixes do (with case): most
// comparisons of a sort or a search then never read the characters.
quint64 PrefixeTexte(const QString& Texte);

// Auto-increment fields left empty take the next numbers; the counter goes
// past the numbers given.
inline void NumeroterAutoInc(const TDataSet& Table, TLigneMem& Valeurs, qint64& Max)
{
    for (int i = 0; i < Table.FieldCount(); ++i) {
        const TField* champ = Table.Fields(i);
        if (champ->DataType() != ftAutoInc || champ->FieldKind() != fkData)
            continue;
        const size_t f = static_cast<size_t>(i);
        if (Valeurs.EstNull(f))
            Valeurs.Ecrire(f, QVariant(static_cast<int>(++Max)));
        else if (const qint64 n = Valeurs[f].toLongLong(); n > Max)
            Max = n;
    }
}

// Typed key K of two entries, nulls first, as ComparerValeursStockees does.
template <GenreCle G>
inline int ComparerTypees(const EntreeIndex& A, const EntreeIndex& B, int K, bool SansCasse)
{
    const bool nulA = (A.Nuls >> K) & 1, nulB = (B.Nuls >> K) & 1;
    if (nulA || nulB)
        return nulA == nulB ? 0 : (nulA ? -1 : 1);
    if constexpr (G == GenreCle::Entier)
        return Comparer3(A.N[K].Entier, B.N[K].Entier);
    else if constexpr (G == GenreCle::Reel)
        return Comparer3(A.N[K].Reel, B.N[K].Reel);
    else {
        if (!SansCasse && A.N[K].Prefixe != B.N[K].Prefixe)
            return A.N[K].Prefixe < B.N[K].Prefixe ? -1 : 1;
        return Signe(A.Texte.compare(B.Texte, SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive));
    }
}

} // namespace QELMemTableInterne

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
    // The first two fields' kinds, from their storage type; a value of
    // another type (a row filled directly) turns the index back to Valeur.
    std::vector<int> TypesStockage; // of every field, by position in the index
    GenreCle Genres[2] = {GenreCle::Valeur, GenreCle::Valeur};
    bool Booleen[2] = {false, false};

    int NbChamps() const { return static_cast<int>(Champs.size()); }

    void DefinirGenres()
    {
        for (size_t k = 0; k < 2; ++k) {
            GenreCle g = GenreCle::Valeur;
            if (k < TypesStockage.size() && (k == 0 || Genres[0] != GenreCle::Valeur)) {
                switch (TypesStockage[k]) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Bool: g = GenreCle::Entier; break;
                case QMetaType::Double: g = GenreCle::Reel; break;
                case QMetaType::QString:
                    g = k == 1 && Genres[0] == GenreCle::Texte ? GenreCle::Valeur : GenreCle::Texte;
                    break;
                default: break;
                }
            }
            Genres[k] = g;
            Booleen[k] = k < TypesStockage.size() && TypesStockage[k] == QMetaType::Bool;
        }
    }

    void AbandonnerGenres() { Genres[0] = Genres[1] = GenreCle::Valeur; }

    // The typed copy of key K; false when the value is not of the field's type.
    bool Typer(const QVariant& V, int K, EntreeIndex& X) const
    {
        if (V.isNull()) {
            X.Nuls |= static_cast<quint8>(1 << K);
            return true;
        }
        const int type = V.typeId();
        switch (Genres[K]) {
        case GenreCle::Valeur: return true;
        case GenreCle::Entier:
            if (Booleen[K] ? type != QMetaType::Bool : type != QMetaType::Int && type != QMetaType::LongLong)
                return false;
            X.N[K].Entier = type == QMetaType::Int ? *static_cast<const int*>(V.constData())
                : type == QMetaType::LongLong      ? *static_cast<const qlonglong*>(V.constData())
                                                   : (*static_cast<const bool*>(V.constData()) ? 1 : 0);
            return true;
        case GenreCle::Reel:
            // Mixed numbers compare by value, as stored values do.
            if (type == QMetaType::Double)
                X.N[K].Reel = *static_cast<const double*>(V.constData());
            else if (type == QMetaType::Int)
                X.N[K].Reel = *static_cast<const int*>(V.constData());
            else if (type == QMetaType::LongLong)
                X.N[K].Reel = static_cast<double>(*static_cast<const qlonglong*>(V.constData()));
            else
                return false;
            return true;
        case GenreCle::Texte:
            if (type != QMetaType::QString)
                return false;
            X.Texte = *static_cast<const QString*>(V.constData());
            X.N[K].Prefixe = QELMemTableInterne::PrefixeTexte(X.Texte);
            return true;
        }
        return false;
    }

    // The typed leading keys of values held by field index (a record's or
    // a search key's), on N fields.
    template <typename Ligne>
    bool Typer(const Ligne& Valeurs, int N, EntreeIndex& X) const
    {
        for (int k = 0; k < std::min(N, 2); ++k)
            if (!Typer(Valeurs[static_cast<size_t>(Champs[static_cast<size_t>(k)])], k, X))
                return false;
        return true;
    }

    bool Entree(TEnregMem* E, EntreeIndex& X) const
    {
        X.E = E;
        return Typer(E->Valeurs, NbChamps(), X);
    }

    // Compares two value rows on the first N fields of the index.
    template <typename LigneA, typename LigneB>
    int Comparer(const LigneA& A, const LigneB& B, int N) const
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

    // Entries compared with the kinds of the first two fields fixed at
    // compile time; the caller picks the instance once per sort or search.
    template <GenreCle G0, GenreCle G1>
    struct Comparateur
    {
        const Index& I;

        template <typename Ligne>
        int Cle(int K, const EntreeIndex& A, const EntreeIndex& B, const Ligne& ValeursB) const
        {
            const size_t k = static_cast<size_t>(K);
            int c;
            if (K == 0 && G0 != GenreCle::Valeur)
                c = QELMemTableInterne::ComparerTypees<G0>(A, B, 0, I.SansCasse[0] != 0);
            else if (K == 1 && G1 != GenreCle::Valeur)
                c = QELMemTableInterne::ComparerTypees<G1>(A, B, 1, I.SansCasse[1] != 0);
            else
                c = ComparerValeursStockees(A.E->Valeurs[static_cast<size_t>(I.Champs[k])],
                                            ValeursB[static_cast<size_t>(I.Champs[k])], I.SansCasse[k] != 0);
            return I.Desc[k] ? -c : c;
        }

        // An entry against a key on N fields (B typed from ValeursB).
        template <typename Ligne>
        int ACle(const EntreeIndex& A, const EntreeIndex& B, const Ligne& ValeursB, int N) const
        {
            for (int k = 0; k < N; ++k)
                if (const int c = Cle(k, A, B, ValeursB))
                    return c;
            return 0;
        }

        bool Avant(const EntreeIndex& A, const EntreeIndex& B) const
        {
            const int c = ACle(A, B, B.E->Valeurs, I.NbChamps());
            return c != 0 ? c < 0 : A.E->Id < B.E->Id;
        }
    };

    // Calls F with the comparator of this index's kinds.
    template <typename F>
    decltype(auto) Selon(F&& Fonction) const
    {
        auto second = [&](auto Premier) -> decltype(auto) {
            constexpr GenreCle g0 = decltype(Premier)::value;
            switch (Genres[1]) {
            case GenreCle::Entier: return Fonction(Comparateur<g0, GenreCle::Entier>{*this});
            case GenreCle::Reel: return Fonction(Comparateur<g0, GenreCle::Reel>{*this});
            case GenreCle::Texte: return Fonction(Comparateur<g0, GenreCle::Texte>{*this});
            case GenreCle::Valeur: break;
            }
            return Fonction(Comparateur<g0, GenreCle::Valeur>{*this});
        };
        switch (Genres[0]) {
        case GenreCle::Entier: return second(std::integral_constant<GenreCle, GenreCle::Entier>());
        case GenreCle::Reel: return second(std::integral_constant<GenreCle, GenreCle::Reel>());
        case GenreCle::Texte: return second(std::integral_constant<GenreCle, GenreCle::Texte>());
        case GenreCle::Valeur: break;
        }
        return Fonction(Comparateur<GenreCle::Valeur, GenreCle::Valeur>{*this});
    }

    void Trier()
    {
        Selon([this](auto Cmp) {
            std::sort(Ordre.begin(), Ordre.end(),
                      [&Cmp](const EntreeIndex& a, const EntreeIndex& b) { return Cmp.Avant(a, b); });
        });
    }

    // The position of a record in the ordering, or -1.
    qsizetype Position(TEnregMem* Enreg) const
    {
        EntreeIndex cherche;
        if (!Entree(Enreg, cherche))
            return -1;
        return Selon([&](auto Cmp) -> qsizetype {
            auto it = std::lower_bound(Ordre.begin(), Ordre.end(), cherche,
                                       [&Cmp](const EntreeIndex& a, const EntreeIndex& b) { return Cmp.Avant(a, b); });
            return it != Ordre.end() && it->E == Enreg ? it - Ordre.begin() : -1;
        });
    }

    // An entry against a key (stored values by field index) on N fields.
    template <typename Ligne>
    int ComparerCle(const EntreeIndex& A, const Ligne& Cle, int N) const
    {
        return Comparer(A.E->Valeurs, Cle, N);
    }

    // First entry not before the key (N fields); Egale, when given, tells
    // whether it holds the key, read from the typed copies as the search
    // compared them, so that the record's values are not decoded again.
    template <typename Ligne>
    qsizetype BorneInf(const Ligne& Cle, int N, size_t Debut, size_t Fin, bool* Egale = nullptr) const
    {
        return Borne(Cle, N, Debut, Fin, false, Egale);
    }

    // First entry after the key (N fields).
    template <typename Ligne>
    qsizetype BorneSup(const Ligne& Cle, int N, size_t Debut, size_t Fin) const
    {
        return Borne(Cle, N, Debut, Fin, true);
    }

private:
    template <typename Ligne>
    qsizetype Borne(const Ligne& Cle, int N, size_t Debut, size_t Fin, bool Apres, bool* Egale = nullptr) const
    {
        if (Egale)
            *Egale = false;
        if (N <= 0)
            return static_cast<qsizetype>(Apres ? Fin : Debut);
        EntreeIndex cle;
        const bool typee = Typer(Cle, N, cle);
        const auto chercher = [&](auto Cmp) -> qsizetype {
            const auto debut = Ordre.begin() + static_cast<qsizetype>(Debut);
            const auto fin = Ordre.begin() + static_cast<qsizetype>(Fin);
            if (Apres)
                return std::upper_bound(
                           debut, fin, cle,
                           [&](const EntreeIndex& c, const EntreeIndex& e) { return Cmp.ACle(e, c, Cle, N) > 0; })
                    - Ordre.begin();
            const auto ou = std::lower_bound(debut, fin, cle, [&](const EntreeIndex& e, const EntreeIndex& c) {
                return Cmp.ACle(e, c, Cle, N) < 0;
            });
            if (Egale)
                *Egale = ou != fin && Cmp.ACle(*ou, cle, Cle, N) == 0;
            return ou - Ordre.begin();
        };
        // A key value of another type than its field's is compared as a
        // stored value.
        if (!typee)
            return chercher(Comparateur<GenreCle::Valeur, GenreCle::Valeur>{*this});
        return Selon(chercher);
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
