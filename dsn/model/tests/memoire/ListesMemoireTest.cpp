// Owning lists, views and extracted items mixed with clears and frees. Built
// with AddressSanitizer and UndefinedBehaviorSanitizer: a view that held a
// freed item, an item freed twice or one never freed fails the run.
#include "dsn/model/entites/ListesEntites.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Elements built and not yet destroyed. SetUp puts it back to 0, so a test that leaves some behind
// does not disturb the next one's count.
int g_vivants = 0;

class TElementTest : public TEntiteQelPaie
{
public:
    // The one constructor here that counts up, while the destructor counts every element down:
    // elements must be made through it for g_vivants to stay exact.
    explicit TElementTest(qint64 Id, int Valeur = 0) : FValeur(Valeur)
    {
        SetId(Id);
        ++g_vivants;
    }
    ~TElementTest() override { --g_vivants; }
    int Valeur() const { return FValeur; }

private:
    int FValeur;
};

using TListe = TListeEntiteQelPaie<TElementTest>;

// Reads every item: a freed one is a use after free for the sanitizer.
qint64 Lire(const TQelListeAbstraite<TElementTest>& Liste)
{
    qint64 somme = 0;
    for (int i = 0; i < Liste.Count(); ++i)
        somme += Liste.Items(i)->Id() + Liste.Items(i)->Valeur();
    return somme;
}

class ListesMemoireTest : public ::testing::Test
{
protected:
    void SetUp() override { g_vivants = 0; }
    // Runs once the test body has returned and its local lists, views and pointers are destroyed,
    // so an element still counted here has been leaked.
    void TearDown() override { EXPECT_EQ(g_vivants, 0) << "des éléments n'ont pas été libérés"; }
};

} // namespace

TEST_F(ListesMemoireTest, VueSurvitALaListeQuiPossede)
{
    std::unique_ptr<TQelListe<TElementTest>> vue;
    {
        TListe liste(true);
        for (int i = 0; i < 50; ++i)
            liste.Add(std::make_unique<TElementTest>(i, i * 2));
        // Of the ids 0 to 49, 17 are multiples of 3 (0, 3, up to 48). The view answers false to
        // OwnsObjects and yet has to keep these elements alive, as the counts below require.
        vue = liste.SousEnsemble([](const TElementTest& e) { return e.Id() % 3 == 0; });
        EXPECT_FALSE(vue->OwnsObjects());
        EXPECT_EQ(vue->Count(), 17);
        liste.Delete([](const TElementTest& e) { return e.Id() == 3; }, true);
        liste.Delete(0);
        EXPECT_EQ(Lire(*vue), Lire(*vue));
        liste.Clear();
        // The 33 elements outside the view are gone. Ids 0 and 3 had already left the list through
        // the two Delete calls and live on through the view.
        EXPECT_EQ(g_vivants, 17);
    }
    EXPECT_EQ(vue->Items(1)->Id(), 3);
    // Each element adds Id + 2 * Id, and the ids in the view add up to 48 * 17 / 2 = 408, so the
    // sum is 1224.
    EXPECT_EQ(Lire(*vue), (0 + 48 * 17 / 2) * 3);
    vue.reset();
}

TEST_F(ListesMemoireTest, ExtraitSurvitALaListe)
{
    TListe::Pointeur extrait;
    {
        TListe liste(true);
        for (int i = 0; i < 10; ++i)
            liste.Add(std::make_unique<TElementTest>(i));
        TElementTest* cinquieme = liste.Items(5);
        extrait = liste.Extract(cinquieme);
        EXPECT_EQ(extrait.get(), cinquieme);
        // The element is no longer in the list, so a second Extract answers null. The raw pointer
        // is still valid because extrait holds the element.
        EXPECT_EQ(liste.Extract(cinquieme), nullptr);
        EXPECT_EQ(liste.Count(), 9);
    }
    EXPECT_EQ(g_vivants, 1);
    EXPECT_EQ(extrait->Id(), 5);
    extrait.reset();
}

TEST_F(ListesMemoireTest, NotificationLitLElementRetire)
{
    TListe liste(true);
    // Destroyed before liste, being declared after it, while the callback keeps a reference to it:
    // the list is emptied by Clear while lus still exists.
    qint64 lus = 0;
    liste.SurNotification = [&lus](TElementTest& e, TNotificationListe) { lus += e.Id(); };
    for (int i = 1; i <= 4; ++i)
        liste.Add(std::make_unique<TElementTest>(i));
    liste.Delete(0);
    liste.Clear();
    // Ids 1 to 4 are each announced twice, on entering and on leaving, hence 20. The callback
    // reads the element, so a removal has to notify before it frees.
    EXPECT_EQ(lus, 2 * (1 + 2 + 3 + 4));
}

TEST_F(ListesMemoireTest, PredicatQuiRetireDesElements)
{
    TListe liste(true);
    for (int i = 0; i < 8; ++i)
        liste.Add(std::make_unique<TElementTest>(i));
    // The scan reads through the range test: it raises instead of reading
    // past the end.
    EXPECT_THROW(liste.TrouverIndex([&liste](const TElementTest& e) {
        // The list shrinks from 8 at each call: after indexes 0 to 3 four elements remain, and
        // index 4 is out of range. Id 7 goes in the very first call, so the predicate never
        // answers true.
        liste.Delete(liste.Count() - 1);
        return e.Id() == 7;
    }),
                 EArgumentOutOfRangeException);
    ASSERT_EQ(liste.Count(), 4);
    // Counting goes by index up to the current end: nothing past it is read.
    const int comptes = liste.Compter([&liste](const TElementTest&) {
        // From 4 elements, index 0 leaves 3 and index 1 leaves 2, which ends the count at index 2.
        // The element removed is never the one being examined.
        liste.Delete(liste.Count() - 1);
        return true;
    });
    EXPECT_EQ(comptes, 2);
    EXPECT_EQ(liste.Count(), 2);
}

// Random operations over an owning list and views made from it and from one
// another; every item of every list is read after each step.
TEST_F(ListesMemoireTest, OperationsMeleesAuHasard)
{
    // The fixed seed replays the same operations on each run, so a failure can be reproduced. One
    // more or one fewer call to alea() changes everything after it.
    std::mt19937 alea(20250131);
    for (int tour = 0; tour < 20; ++tour) {
        auto proprietaire = std::make_unique<TListe>(true);
        std::vector<std::unique_ptr<TQelListe<TElementTest>>> vues;
        std::vector<TListe::Pointeur> extraits;
        qint64 prochainId = 1;
        for (int pas = 0; pas < 300; ++pas) {
            switch (alea() % 9) {
            case 0:
            case 1: proprietaire->Add(std::make_unique<TElementTest>(prochainId++, int(alea() % 100))); break;
            case 2:
                if (proprietaire->Count() > 0)
                    proprietaire->Delete(int(alea() % unsigned(proprietaire->Count())));
                break;
            case 3:
                if (proprietaire->Count() > 0)
                    extraits.push_back(
                        proprietaire->Extract(proprietaire->Items(int(alea() % unsigned(proprietaire->Count())))));
                break;
            case 4: {
                // 2, 3 or 4. A view of the owner keeps the multiples and a view of a view the
                // others, so taking 2 twice in a row gives an empty view.
                const unsigned modulo = 2 + alea() % 3;
                if (!vues.empty() && alea() % 2)
                    vues.push_back(vues[alea() % vues.size()]->SousEnsemble(
                        [modulo](const TElementTest& e) { return e.Id() % modulo != 0; }));
                else
                    vues.push_back(
                        proprietaire->SousEnsemble([modulo](const TElementTest& e) { return e.Id() % modulo == 0; }));
                break;
            }
            case 5:
                if (!vues.empty())
                    vues.erase(vues.begin() + long(alea() % vues.size()));
                break;
            case 6:
                if (alea() % 4 == 0)
                    proprietaire->Clear();
                else
                    proprietaire->Sort();
                break;
            case 7:
                if (!vues.empty())
                    vues[alea() % vues.size()]->Delete([](const TElementTest& e) { return e.Valeur() < 50; }, false);
                break;
            case 8:
                if (!extraits.empty() && alea() % 2) {
                    // Added before it leaves extraits, so that the element has a holder
                    // throughout.
                    proprietaire->Add(extraits.back());
                    extraits.pop_back();
                } else if (!extraits.empty()) {
                    extraits.erase(extraits.begin());
                }
                break;
            }
            Lire(*proprietaire);
            for (const auto& v : vues)
                Lire(*v);
            for (const auto& e : extraits)
                EXPECT_GT(e->Id(), 0);
        }
        // The owner goes first, so views and extracted pointers have to outlive it. Once all three
        // are empty nothing holds an element, and the next round starts again from 0.
        proprietaire.reset();
        vues.clear();
        extraits.clear();
        ASSERT_EQ(g_vivants, 0);
    }
}
