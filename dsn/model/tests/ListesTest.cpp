/*
 * Exercises the typed entity lists: searching, counting, summing, sorting, removing, sharing and
 * notifying. Small helpers build entities with a given Id and Phase and read a list back as its
 * sequence of Ids, so a test can check content and order in one comparison. One table-driven test
 * runs the predicate operations over empty and small lists, and the others each follow a single
 * scenario step by step. Those scenarios depend on statement order, because indices shift after
 * every insertion or removal and later expectations count on earlier ones.
 */
#include "dsn/model/entites/ListesEntites.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Reference.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using TListe = TListeEntiteQelPaie<TListeDsn>;

// Returns a shared pointer so that a test can keep its own handle and later compare addresses or
// lookups against the list's content.
std::shared_ptr<TListeDsn> Element(qint64 Id, qint32 Phase = 0)
{
    auto e = std::make_shared<TListeDsn>();
    e->SetId(Id);
    e->SetPhase(Phase);
    return e;
}

std::vector<qint64> Ids(const TQelListeAbstraite<TListeDsn>& Liste)
{
    std::vector<qint64> ids;
    for (const auto& e : Liste)
        ids.push_back(e->Id());
    return ids;
}

bool Tous(const TListeDsn&)
{
    return true;
}
bool Aucun(const TListeDsn&)
{
    return false;
}

} // namespace

// The operations on an empty list and on a small one, as one table.
TEST(ListesTest, OperationsParPredicat)
{
    struct Cas
    {
        const char* Nom;
        std::vector<std::pair<qint64, qint32>> Elements;
        std::function<bool(const TListeDsn&)> F;
        // Lowest matching position, or -1 when nothing matches; the loop also uses it to decide
        // whether a deletion is expected to remove something.
        int Index;
        int Compte;
        bool All;
        bool Any;
        // Sum of the phases of all elements, whatever F selects.
        qint32 SommeEntiers;
    };
    // Holds for negative phases too: -4 % 2 is 0, while -3 % 2 is -1 and so not even.
    const auto phasePaire = [](const TListeDsn& e) { return e.Phase() % 2 == 0; };
    // On an empty list All is true and Any is false, even with a predicate that rejects
    // everything. In the "premier pair au milieu" row the phases 1, 4, 6 give first index 1, two
    // matches and the sum 11.
    const Cas cas[] = {
        {"vide, prédicat toujours vrai", {}, Tous, -1, 0, true, false, 0},
        {"vide, prédicat toujours faux", {}, Aucun, -1, 0, true, false, 0},
        {"trois, aucun", {{1, 1}, {2, 3}, {3, 5}}, Aucun, -1, 0, false, false, 9},
        {"trois, tous", {{1, 1}, {2, 3}, {3, 5}}, Tous, 0, 3, true, true, 9},
        {"premier pair au milieu", {{1, 1}, {2, 4}, {3, 6}}, phasePaire, 1, 2, false, true, 11},
        {"négatifs", {{1, -4}, {2, -3}}, phasePaire, 0, 1, false, true, -7},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListe liste(true);
        for (const auto& [id, phase] : c.Elements)
            liste.Add(Element(id, phase));
        EXPECT_EQ(liste.TrouverIndex(c.F), c.Index);
        // Items is reached only for a real index, since it throws on -1.
        EXPECT_EQ(liste.Trouver(c.F), c.Index < 0 ? nullptr : liste.Items(c.Index));
        EXPECT_EQ(liste.Compter(c.F), c.Compte);
        EXPECT_EQ(liste.All(c.F), c.All);
        EXPECT_EQ(liste.Any(c.F), c.Any);
        EXPECT_EQ(liste.Somme([](const TListeDsn& e) { return e.Phase(); }), c.SommeEntiers);
        // A floating-point selector gives a floating-point sum. Halves are exact in binary, so
        // strict equality holds: 0.5 + 2 + 3 is 5.5, or 11 / 2.0.
        EXPECT_EQ(liste.Somme([](const TListeDsn& e) { return e.Phase() / 2.0; }), c.SommeEntiers / 2.0);
        // Taken before the deletion below, which would otherwise lower the number of matches.
        const auto vue = liste.SousEnsemble(c.F);
        EXPECT_FALSE(vue->OwnsObjects());
        EXPECT_EQ(vue->Count(), c.Compte);

        // Removes the first match only, so "trois, tous" goes from three elements to two. With
        // false, finding no match is silent.
        liste.Delete(c.F, false);
        EXPECT_EQ(liste.Count(), int(c.Elements.size()) - (c.Index >= 0 ? 1 : 0));
        // Restricted to rows without a match, where passing true must raise the exception and
        // leave the list unchanged. The message is compared verbatim.
        if (c.Index < 0) {
            try {
                liste.Delete(c.F, true);
                ADD_FAILURE() << "pas d'exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), u"Aucune élément ne correspond à la recheche"_s);
            }
            EXPECT_EQ(liste.Count(), int(c.Elements.size()));
        }
    }
}

TEST(ListesTest, RechercheParIdentifiant)
{
    TListe liste(true);
    const auto premier = Element(7, 1);
    liste.Add(Element(3));
    liste.Add(premier);
    liste.Add(Element(7, 2));
    liste.Add(Element(qint64(1) << 40));
    EXPECT_EQ(liste.Trouver(7), premier.get()) << "le plus petit indice";
    EXPECT_EQ(liste.TrouverIndex(7), 1);
    EXPECT_EQ(liste.TrouverIndex(qint64(1) << 40), 3);
    // Cut to 32 bits, 2^40 + 7 would become 7 and wrongly match.
    EXPECT_EQ(liste.Trouver((qint64(1) << 40) + 7), nullptr) << "comparé sur les 64 bits";
    EXPECT_EQ(liste.TrouverIndex(99), -1);
    // The comparer is the identifier's: another object of the same Id is found.
    const auto autre = Element(7);
    EXPECT_EQ(liste.IndexOf(autre.get()), 1);
    EXPECT_TRUE(liste.Contains(autre.get()));
    // Returns the index of the element removed. Only the first Id 7 goes; the second one, with
    // phase 2, stays.
    EXPECT_EQ(liste.Remove(autre.get()), 1);
    EXPECT_EQ(Ids(liste), (std::vector<qint64>{3, 7, qint64(1) << 40}));

    // Made with the base's constructor: references compared, search by Id
    // the same.
    TListeEntiteId<TListeDsn> parReference;
    parReference.Add(Element(5));
    EXPECT_EQ(parReference.TrouverIndex(5), 0);
    // The temporary has the same Id but another address, so comparing references does not find it.
    EXPECT_FALSE(parReference.Contains(Element(5).get()));
}

// Ids far more than 2^31 apart sort and compare (the difference would not
// fit in 32 bits).
TEST(ListesTest, TriParIdentifiant)
{
    TListe liste(true);
    for (qint64 id : {qint64(1) << 40, qint64(2), qint64(1), std::numeric_limits<qint64>::max(),
                      std::numeric_limits<qint64>::min(), qint64(-5), qint64(1) << 40})
        liste.Add(Element(id));
    liste.Sort();
    EXPECT_EQ(Ids(liste),
              (std::vector<qint64>{std::numeric_limits<qint64>::min(), -5, 1, 2, qint64(1) << 40, qint64(1) << 40,
                                   std::numeric_limits<qint64>::max()}));
    // Searches after sorting see the new positions; for the duplicated 2^40, at 4 and 5, the lower
    // index is returned.
    EXPECT_EQ(liste.TrouverIndex(1), 2);
    EXPECT_EQ(liste.TrouverIndex(qint64(1) << 40), 4);
    // Descending order, built from two comparisons that yield -1, 0 or 1; subtracting the Ids
    // would overflow between the minimum and maximum values.
    liste.Sort([](const TListeDsn& a, const TListeDsn& b) { return (b.Id() > a.Id()) - (b.Id() < a.Id()); });
    EXPECT_EQ(liste.Items(0)->Id(), std::numeric_limits<qint64>::max());
}

TEST(ListesTest, PossessionEtVues)
{
    // Weak pointers observe lifetimes without extending them; a shared pointer here would keep the
    // elements alive and defeat the expiry checks.
    std::weak_ptr<TListeDsn> supprime, gardeParVue, survivant;
    auto liste = std::make_unique<TListe>(true);
    for (int i = 1; i <= 4; ++i)
        liste->Add(Element(i, i));
    supprime = liste->Partage(0);
    gardeParVue = liste->Partage(1);
    survivant = liste->Partage(3);
    auto vue = liste->SousEnsemble([](const TListeDsn& e) { return e.Id() == 2; });

    liste->Delete([](const TListeDsn& e) { return e.Id() == 1; }, true);
    EXPECT_TRUE(supprime.expired()) << "la liste qui possède libère l'élément retiré";
    liste->Delete([](const TListeDsn& e) { return e.Id() == 2; }, true);
    EXPECT_FALSE(gardeParVue.expired()) << "une vue garde l'élément qu'elle tient";
    EXPECT_EQ(vue->Items(0)->Phase(), 2);

    // Deleting from a view frees nothing its owning list still holds.
    auto vue2 = liste->SousEnsemble(Tous);
    vue2->Delete([](const TListeDsn& e) { return e.Id() == 4; }, true);
    EXPECT_FALSE(survivant.expired());
    vue2.reset();
    // Ids 3 and 4 remain: 1 and 2 were deleted from the list itself, 4 only from the view.
    EXPECT_EQ(liste->Count(), 2);

    // The list goes before the first view, which shows that the view alone keeps element 2 alive
    // until it is reset in turn.
    liste.reset();
    EXPECT_TRUE(survivant.expired()) << "détruire la liste libère ses éléments";
    EXPECT_FALSE(gardeParVue.expired());
    vue.reset();
    EXPECT_TRUE(gardeParVue.expired());
}

TEST(ListesTest, CreationDepuisUneCollection)
{
    TListe source(true);
    for (int i = 3; i >= 1; --i)
        source.Add(Element(i));
    const TListe copie(source, true);
    EXPECT_EQ(Ids(copie), (std::vector<qint64>{3, 2, 1}));
    EXPECT_EQ(copie.Items(0), source.Items(0)) << "les mêmes objets";
    const TListe vue(source, false);
    EXPECT_FALSE(vue.OwnsObjects());
}

TEST(ListesTest, ErreursDIndexEtDeSomme)
{
    TListe liste(true);
    EXPECT_THROW(liste.Items(0), EArgumentOutOfRangeException);
    EXPECT_THROW(liste.Delete(0), EArgumentOutOfRangeException);
    liste.Add(Element(1, std::numeric_limits<qint32>::max()));
    EXPECT_THROW(liste.Items(-1), EArgumentOutOfRangeException);
    // With one element present, position 3 lies beyond the end.
    EXPECT_THROW(liste.Insert(3, Element(2)), EArgumentOutOfRangeException);
    EXPECT_THROW(liste.Add(std::shared_ptr<TListeDsn>()), EListError);
    EXPECT_EQ(liste.Somme([](const TListeDsn& e) { return e.Phase(); }), std::numeric_limits<qint32>::max());
    liste.Add(Element(2, 1));
    // The maximum alone still fits; adding 1 must raise an error, not wrap round.
    EXPECT_THROW(liste.Somme([](const TListeDsn& e) { return e.Phase(); }), EIntOverflow);
    liste.Items(1)->SetPhase(-1);
    EXPECT_EQ(liste.Somme([](const TListeDsn& e) { return e.Phase(); }), std::numeric_limits<qint32>::max() - 1);
    EXPECT_EQ(liste.Count(), 2);
}

TEST(ListesTest, Notifications)
{
    TListe liste(true);
    std::vector<std::pair<qint64, TNotificationListe>> recu;
    liste.SurNotification = [&recu](TListeDsn& e, TNotificationListe a) { recu.emplace_back(e.Id(), a); };
    liste.Add(Element(1));
    liste.Insert(0, Element(2));
    liste.Add(Element(3));
    // The list is 2, 1, 3 after the insertion at the front, so index 2 is Id 3. Extraction reports
    // Extrait, not Retire, and hands the element back.
    const auto extrait = liste.Extract(liste.Items(2));
    liste.Delete(0);
    liste.Clear();
    using N = TNotificationListe;
    EXPECT_EQ(recu,
              (std::vector<std::pair<qint64, N>>{
                  {1, N::Ajoute}, {2, N::Ajoute}, {3, N::Ajoute}, {3, N::Extrait}, {2, N::Retire}, {1, N::Retire}}));
    EXPECT_EQ(extrait->Id(), 3);
}

// A list of a base class holds entities of its derived classes.
TEST(ListesTest, ElementsDeClassesDerivees)
{
    TListeEntiteQelPaie<TEntiteQelPaie> liste(true);
    auto dossier = std::make_unique<TDsnDossier>();
    dossier->SetId(2);
    liste.Add(std::move(dossier));
    auto valeur = std::make_unique<TListeDsn>();
    valeur->SetId(1);
    liste.Add(std::move(valeur));
    liste.Sort();
    // Id 1 sorts ahead of Id 2, and the names come from the derived classes although the list is
    // typed on the base.
    EXPECT_EQ(liste.Items(0)->NomClasse(), u"TListeDsn"_s);
    EXPECT_EQ(liste.Items(1)->LibAffichage(), u"TDsnDossier(Id: 2)"_s);
}
