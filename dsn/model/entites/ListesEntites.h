#pragma once
// Lists of entities with an identifier: compared and sorted by Id, searched
// by Id. TListeEntiteQelPaie is the type of the entity lists of the data
// service and of the caches.

#include "dsn/model/entites/CollectionsGeneriques.h"
#include "dsn/model/entites/EntitesQelPaie.h"

template <class T>
class TListeEntiteId : public TQelListe<T>
{
    static_assert(std::is_base_of_v<TEntiteId, T>, "les éléments doivent avoir un identifiant");

public:
    using Base = TQelListe<T>;
    using Base::Delete;
    using Base::Trouver;
    using Base::TrouverIndex;

    // Owning, with the base's comparer (references); search by Id works all
    // the same, as it does not use the comparer.
    TListeEntiteId() : Base(true) { }
    // Compared by Id: two objects with the same Id compare equal, and
    // sorting without a comparer orders by ascending Id.
    explicit TListeEntiteId(bool AOwnsObjects) : Base(&ComparerIds, AOwnsObjects) { }
    // The same, then every item of Collection in its order. The items are
    // shared with Collection's holder, so an owning copy frees nothing
    // twice.
    template <class Collection>
    TListeEntiteId(const Collection& Elements, bool AOwnsObjects) : TListeEntiteId(AOwnsObjects)
    {
        for (const auto& p : Elements)
            this->Add(p);
    }

    // The three-way comparison of two 64-bit identifiers.
    static int ComparerIds(const T& Gauche, const T& Droite)
    {
        return (Gauche.Id() > Droite.Id()) - (Gauche.Id() < Droite.Id());
    }

    // The first item whose Id is I (on all 64 bits); nil / -1 when none.
    T* Trouver(qint64 I) const
    {
        return Base::Trouver([I](const T& e) { return e.Id() == I; });
    }
    int TrouverIndex(qint64 I) const
    {
        return Base::TrouverIndex([I](const T& e) { return e.Id() == I; });
    }
};

template <class T>
class TListeEntiteQelPaie : public TListeEntiteId<T>
{
public:
    using TListeEntiteId<T>::TListeEntiteId;
};
