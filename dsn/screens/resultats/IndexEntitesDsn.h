#pragma once
// Keyed look-ups in the cache's lists of one declaration, for the control
// results (thousands of results each look a record up by its id, and the
// parents of that record by theirs) and for the frames that show the rows
// of one parent (a payment's lists among those of 2,000 employees). Each
// (list, key) pair gets a hash kept
// in step with the list: the list tells the index of every addition and
// removal (its notification, chained after any handler it had), and the
// index is built again before its next use. A hit is checked against the
// entity (an id given after the entity was indexed, when a row is stored,
// builds the index again), and a list the index has not seen (one the cache
// read again after a drop) gets a new index.
//
// GUI thread only, like the cache. The index holds no entity alive; it must
// not outlive the cache whose lists it indexes.

#include "dsn/model/entites/ListesEntites.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TIndexEntitesDsn
{
public:
    TIndexEntitesDsn() = default;
    TIndexEntitesDsn(const TIndexEntitesDsn&) = delete;
    TIndexEntitesDsn& operator=(const TIndexEntitesDsn&) = delete;

    // The first entity of Liste whose key is Cle (the key function given by
    // its address, so that each function has one index per list); nil when
    // none.
    template <class T>
    T* Trouver(TQelListe<T>& Liste, qint64 (*Clef)(const T&), qint64 Cle)
    {
        return Index(Liste, Clef).Trouver(Cle);
    }
    // By Id.
    template <class T>
    T* Trouver(TQelListe<T>& Liste, qint64 Id)
    {
        return Trouver<T>(Liste, &IdDe<T>, Id);
    }

    // Keeps watch over Liste without looking anything up in it yet: its
    // additions and removals count among the changes below.
    template <class T>
    void Suivre(TQelListe<T>& Liste)
    {
        Index(Liste, &IdDe<T>);
    }
    // How many additions and removals the lists watched have told of:
    // whoever keeps what it found through the index compares it to know
    // when to look again.
    quint64 Changements() const { return *FChangements; }

    // A view of every entity of Liste whose key is Cle, in list order: what
    // Liste.SousEnsemble with that key test gives. A key is not expected to
    // change while its entity is in the list (a row is added with its
    // parent's id); one that did is seen leaving its group, and a list
    // holding keys 0 is scanned.
    template <class T>
    std::unique_ptr<TQelListe<T>> SousEnsemble(TQelListe<T>& Liste, qint64 (*Clef)(const T&), qint64 Cle)
    {
        return Index(Liste, Clef).SousEnsemble(Cle);
    }

    // How many times an index was built, for the tests of its upkeep.
    int Constructions() const { return FConstructions; }

private:
    template <class T>
    static qint64 IdDe(const T& E)
    {
        return E.Id();
    }

    // What the list's handler and the index share: the index is stale.
    // The count of changes is shared too: a list may outlive the index.
    struct TEtat
    {
        bool Sale = true;
        std::shared_ptr<quint64> Changements;
    };

    // The handler put on the list: marks the index stale, then passes the
    // notice to the handler the list had before.
    template <class T>
    struct TMarqueur
    {
        std::shared_ptr<TEtat> Etat;
        typename TQelListe<T>::Notification Precedent;
        void operator()(T& Element, TNotificationListe Action) const
        {
            Etat->Sale = true;
            ++*Etat->Changements;
            if (Precedent)
                Precedent(Element, Action);
        }
    };

    struct TIndexBase
    {
        virtual ~TIndexBase() = default;
    };

    template <class T>
    struct TIndexListe : TIndexBase
    {
        TIndexListe(TIndexEntitesDsn& Proprietaire, TQelListe<T>& L, qint64 (*C)(const T&))
            : FProprietaire(Proprietaire), Liste(L), Clef(C), Etat(std::make_shared<TEtat>())
        {
            Etat->Changements = Proprietaire.FChangements;
            Liste.SurNotification = TMarqueur<T>{Etat, std::move(Liste.SurNotification)};
        }

        // Whether the list still carries this index's handler (a list made
        // again at the same address does not).
        bool Marquee() const
        {
            const TMarqueur<T>* m = Liste.SurNotification.template target<TMarqueur<T>>();
            while (m) {
                if (m->Etat == Etat)
                    return true;
                m = m->Precedent.template target<TMarqueur<T>>();
            }
            return false;
        }

        T* Trouver(qint64 Cle)
        {
            if (Etat->Sale)
                Construire();
            auto it = Table.find(Cle);
            if (it != Table.end() && Clef(*it->second) == Cle)
                return it->second;
            // A key changed since the index was built (an id given by a
            // store): build it again, once.
            if (it != Table.end() || ClesChangeantes > 0) {
                Construire();
                it = Table.find(Cle);
                if (it != Table.end())
                    return it->second;
            }
            return nullptr;
        }

        std::unique_ptr<TQelListe<T>> SousEnsemble(qint64 Cle)
        {
            for (int essai = 0; essai < 2; ++essai) {
                if (Etat->Sale)
                    Construire();
                if (ClesChangeantes > 0)
                    break;
                if (!GroupesAJour)
                    ConstruireGroupes();
                auto vue = std::make_unique<TQelListe<T>>(false);
                const auto it = Groupes.find(Cle);
                if (it == Groupes.end())
                    return vue;
                bool juste = true;
                for (const int i : it->second) {
                    const auto& p = Liste.Partage(i);
                    if (Clef(*p) != Cle) {
                        juste = false;
                        break;
                    }
                    vue->Add(p);
                }
                if (juste)
                    return vue;
                // The list changed under the index without telling it.
                Etat->Sale = true;
            }
            const auto clef = Clef;
            return Liste.SousEnsemble([clef, Cle](const T& E) { return clef(E) == Cle; });
        }

        // Positions rather than entities: the index keeps nothing alive, and
        // every addition or removal marks it stale before a position moves.
        void ConstruireGroupes()
        {
            Groupes.clear();
            int i = 0;
            for (const auto& p : Liste)
                Groupes[Clef(*p)].push_back(i++);
            GroupesAJour = true;
        }

        void Construire()
        {
            Table.clear();
            Groupes.clear();
            GroupesAJour = false;
            ClesChangeantes = 0;
            for (const auto& p : Liste) {
                const qint64 cle = Clef(*p);
                if (cle == 0)
                    ++ClesChangeantes;
                Table.emplace(cle, p.get());
            }
            Etat->Sale = false;
            ++FProprietaire.FConstructions;
        }

        TIndexEntitesDsn& FProprietaire;
        TQelListe<T>& Liste;
        qint64 (*Clef)(const T&);
        std::shared_ptr<TEtat> Etat;
        std::unordered_map<qint64, T*> Table;
        // Built on the first SousEnsemble after each build.
        std::unordered_map<qint64, std::vector<int>> Groupes;
        bool GroupesAJour = false;
        int ClesChangeantes = 0;
    };

    template <class T>
    TIndexListe<T>& Index(TQelListe<T>& Liste, qint64 (*Clef)(const T&))
    {
        const TCle cle{&Liste, reinterpret_cast<const void*>(Clef)};
        auto it = FIndex.find(cle);
        if (it != FIndex.end()) {
            auto& index = static_cast<TIndexListe<T>&>(*it->second);
            if (index.Marquee())
                return index;
            FIndex.erase(it);
        }
        auto index = std::make_unique<TIndexListe<T>>(*this, Liste, Clef);
        TIndexListe<T>& resultat = *index;
        FIndex.emplace(cle, std::move(index));
        return resultat;
    }

    struct TCle
    {
        const void* Liste;
        const void* Clef;
        bool operator==(const TCle&) const = default;
    };
    struct THachage
    {
        std::size_t operator()(const TCle& C) const
        {
            return std::hash<const void*>()(C.Liste) * 31 + std::hash<const void*>()(C.Clef);
        }
    };
    std::unordered_map<TCle, std::unique_ptr<TIndexBase>, THachage> FIndex;
    std::shared_ptr<quint64> FChangements = std::make_shared<quint64>(0);
    int FConstructions = 0;
};
