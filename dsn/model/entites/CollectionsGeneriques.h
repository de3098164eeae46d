#pragma once
// The program's generic lists of objects: an ordered, index-addressed list
// with search, delete, count, test and sum by predicate or function, and
// filtered views.
//
// Items are held by shared pointers. A list made with ownership (the lists
// the data service returns, the caches' lists) and a view (SousEnsemble, a
// helper's filtered copy) differ only by their flag: a view shares the items
// of the list it was made from, so an item deleted from its owning list
// stays alive for as long as a view still holds it, and nothing is ever
// freed twice. Extract hands an item back without letting it go.

#include "foundation/runtime/Exception.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

// What a list tells its notification handler of an item.
enum class TNotificationListe
{
    Ajoute,
    Retire,
    Extrait
};

template <class T>
class TQelListeAbstraite
{
public:
    using Pointeur = std::shared_ptr<T>;
    using Predicat = std::function<bool(const T&)>;
    // <0, 0 or >0 as Gauche comes before, with or after Droite.
    using Comparateur = std::function<int(const T&, const T&)>;
    using Notification = std::function<void(T&, TNotificationListe)>;

    // The default comparer compares references: equal only for one object.
    explicit TQelListeAbstraite(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) { }
    TQelListeAbstraite(Comparateur AComparateur, bool AOwnsObjects)
        : FOwnsObjects(AOwnsObjects), FComparateur(std::move(AComparateur))
    { }
    // Destroying a list lets its items go without notifying: the holder
    // whose handler would hear of it is being destroyed too.
    virtual ~TQelListeAbstraite() = default;
    TQelListeAbstraite(const TQelListeAbstraite&) = delete;
    TQelListeAbstraite& operator=(const TQelListeAbstraite&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Valeur) { FOwnsObjects = Valeur; }
    int Count() const { return static_cast<int>(FElements.size()); }

    // Raises EArgumentOutOfRangeException outside 0 .. Count - 1.
    T* Items(int Index) const { return Partage(Index).get(); }
    T* operator[](int Index) const { return Items(Index); }
    const Pointeur& Partage(int Index) const
    {
        VerifierIndex(Index);
        return FElements[static_cast<std::size_t>(Index)];
    }

    // A nil item raises EListError: a list holds objects.
    int Add(Pointeur Item)
    {
        Insert(Count(), std::move(Item));
        return Count() - 1;
    }
    // An item of T or of a class derived from it, owned from now on by the
    // list (and by whatever list or view shares it later).
    template <class U>
        requires std::is_convertible_v<U*, T*>
    int Add(std::unique_ptr<U> Item)
    {
        return Add(Pointeur(std::move(Item)));
    }
    void Insert(int Index, Pointeur Item)
    {
        if (!Item)
            throw EListError(QStringLiteral("Une liste ne peut contenir d'élément nil"));
        if (Index < 0 || Index > Count())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument hors limites"));
        T& element = *Item;
        FElements.insert(FElements.begin() + Index, std::move(Item));
        Notifier(element, TNotificationListe::Ajoute);
    }

    // Lets the item at Idx go (freed when nothing else holds it).
    void Delete(int Idx)
    {
        VerifierIndex(Idx);
        const Pointeur element = FElements[static_cast<std::size_t>(Idx)];
        FElements.erase(FElements.begin() + Idx);
        Notifier(*element, TNotificationListe::Retire);
    }
    // Removes that very object and hands it back; nil when it is not held.
    Pointeur Extract(const T* Item)
    {
        const auto it =
            std::find_if(FElements.begin(), FElements.end(), [Item](const Pointeur& p) { return p.get() == Item; });
        if (it == FElements.end())
            return nullptr;
        Pointeur element = *it;
        FElements.erase(it);
        Notifier(*element, TNotificationListe::Extrait);
        return element;
    }
    void Clear()
    {
        std::vector<Pointeur> elements;
        elements.swap(FElements);
        for (const Pointeur& p : elements)
            Notifier(*p, TNotificationListe::Retire);
    }

    // By the list's comparer: the first item that compares equal to Item.
    int IndexOf(const T* Item) const
    {
        if (!Item)
            return -1;
        for (std::size_t i = 0; i < FElements.size(); ++i)
            if (Comparer(*FElements[i], *Item) == 0)
                return static_cast<int>(i);
        return -1;
    }
    bool Contains(const T* Item) const { return IndexOf(Item) >= 0; }
    int Remove(const T* Item)
    {
        const int index = IndexOf(Item);
        if (index >= 0)
            Delete(index);
        return index;
    }

    // With the list's comparer (references by default: the order of the
    // objects in memory), or with the one given.
    void Sort()
    {
        Sort([this](const T& a, const T& b) { return Comparer(a, b); });
    }
    void Sort(const Comparateur& C)
    {
        std::stable_sort(FElements.begin(), FElements.end(),
                         [&C](const Pointeur& a, const Pointeur& b) { return C(*a, *b) < 0; });
    }

    auto begin() const { return FElements.cbegin(); }
    auto end() const { return FElements.cend(); }

    // Told of every item added, removed (deleted, cleared) or extracted.
    Notification SurNotification;

    // ---- By predicate -------------------------------------------------------

    // The index of the first item for which F is true, -1 when none. Count is
    // read once and each item through the range test, so a predicate that
    // removes items makes the scan raise instead of reading past the end.
    int TrouverIndex(const Predicat& F) const
    {
        const int nombre = Count();
        for (int i = 0; i < nombre; ++i)
            if (F(*Items(i)))
                return i;
        return -1;
    }
    T* Trouver(const Predicat& F) const
    {
        const int index = TrouverIndex(F);
        return index < 0 ? nullptr : Items(index);
    }
    // The first item for which F is true; when none, raises Exception if
    // ErreurSiPasTrouve, else does nothing.
    void Delete(const Predicat& F, bool ErreurSiPasTrouve)
    {
        const int index = TrouverIndex(F);
        if (index >= 0)
            Delete(index);
        else if (ErreurSiPasTrouve)
            throw Exception(QStringLiteral("Aucune élément ne correspond à la recheche"));
    }
    int Compter(const Predicat& F) const
    {
        int nombre = 0;
        for (std::size_t i = 0; i < FElements.size(); ++i)
            if (F(*FElements[i]))
                ++nombre;
        return nombre;
    }
    bool All(const Predicat& F) const { return Compter(F) == Count(); }
    bool Any(const Predicat& F) const { return Trouver(F) != nullptr; }

    // The sum over all items in index order from 0: of an integer function
    // as a 32-bit Integer (EIntOverflow beyond its range), of a floating
    // function as a Double rounded after each addition.
    template <class Fonction>
    auto Somme(Fonction F) const
    {
        using Resultat = std::invoke_result_t<Fonction, const T&>;
        if constexpr (std::is_integral_v<Resultat>) {
            qint64 total = 0;
            for (std::size_t i = 0; i < FElements.size(); ++i) {
                total += static_cast<qint64>(static_cast<qint32>(F(*FElements[i])));
                if (total < std::numeric_limits<qint32>::min() || total > std::numeric_limits<qint32>::max())
                    throw EIntOverflow(QStringLiteral("Dépassement de capacité d'entier"));
            }
            return static_cast<qint32>(total);
        } else {
            double total = 0;
            for (std::size_t i = 0; i < FElements.size(); ++i)
                total += static_cast<double>(F(*FElements[i]));
            return total;
        }
    }

protected:
    int Comparer(const T& Gauche, const T& Droite) const
    {
        if (FComparateur)
            return FComparateur(Gauche, Droite);
        return std::less<const T*>()(&Gauche, &Droite) ? -1 : (&Gauche == &Droite ? 0 : 1);
    }

private:
    void VerifierIndex(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument hors limites"));
    }
    void Notifier(T& Element, TNotificationListe Action)
    {
        if (SurNotification)
            SurNotification(Element, Action);
    }

    std::vector<Pointeur> FElements;
    bool FOwnsObjects = true;
    Comparateur FComparateur;
};

template <class T>
class TQelListe : public TQelListeAbstraite<T>
{
public:
    using TQelListeAbstraite<T>::TQelListeAbstraite;

    // A view (a list without ownership) of the items for which F is true, in
    // index order: the same objects, not copies.
    std::unique_ptr<TQelListe<T>> SousEnsemble(const typename TQelListeAbstraite<T>::Predicat& F) const
    {
        auto vue = std::make_unique<TQelListe<T>>(false);
        for (const auto& p : *this)
            if (F(*p))
                vue->Add(p);
        return vue;
    }
};
