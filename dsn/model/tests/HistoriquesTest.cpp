/*
 * Checks that a history's text, such as "20240101=A;20240301=B", and the list of dated items
 * parsed from it stay in step. A history is loaded as text, parsed when its list is first asked
 * for, and written again when the list or an attached item changes; the tests then compare text,
 * modified flag and item count. Values that the text could not hold are refused before anything
 * changes, and items taken out of a list stop acting on it. The last test mixes these operations
 * at random and parses each resulting text again.
 */
#include "dsn/model/familles/ListeDeclarationModifContrat.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using THistorique = TListeDeclarationModifContrat;

// A history read from storage: its rubric and text, not modified.
std::unique_ptr<THistorique> Historique(const QString& Rubrique, const QString& Texte)
{
    auto h = std::make_unique<THistorique>();
    // Setters called between Initialiser(true) and Initialiser(false) leave the modified flag
    // down, so a test can tell its own changes from the load. The text is not parsed here: a
    // malformed one loads without an exception.
    h->Initialiser(true);
    h->SetRubrique(Rubrique);
    h->SetDateValeurs(Texte);
    h->Initialiser(false);
    return h;
}

// The rubric decides how values are read: under 013 they are free text, under 021 they are dates,
// stored as 20240215 and shown as 15/02/2024.
const QString Rubrique013 = u"S21.G00.41.013"_s;
const QString Rubrique021 = u"S21.G00.41.021"_s;

} // namespace

TEST(HistoriquesTest, CasDeLaGrammaire)
{
    const struct
    {
        const char* Nom;
        QString Rubrique;
        QString Texte;
        std::function<void(THistorique&)> Agir;
        QString TexteApres;
        bool Modifie;
        // Can exceed the number of entries in the text, because a blank row is counted in the list
        // but not written.
        int Items;
    } cas[] = {
        {"deux items, le second modifié", Rubrique013, u"20240101=A;20240301=B"_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             ASSERT_EQ(l.Count(), 2);
             EXPECT_EQ(l[0]->Date(), EncodeDate(2024, 1, 1));
             EXPECT_EQ(l[0]->Valeur(), u"A"_s);
             EXPECT_EQ(l[1]->Valeur(), u"B"_s);
             // Only the item is touched, yet the history's text and flag must follow: an attached
             // item reports its changes to its owner.
             l[1]->SetValeur(u"C"_s);
         },
         u"20240101=A;20240301=C"_s, true, 2},
        {"rubrique de dates: date courte, reconstruite inchangée", Rubrique021, u"20240101=20240215"_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             ASSERT_EQ(l.Count(), 1);
             EXPECT_EQ(l[0]->Valeur(), u"15/02/2024"_s);
             // The blank row adds neither an entry nor a ";", so the new text equals the old one
             // and the flag stays down.
             l.Add(std::make_unique<TDateValeur>()); // a new row rebuilds the text
         },
         u"20240101=20240215"_s, false, 2},
        {"rubrique de dates: une valeur qui n'est pas une date s'écrit vide", Rubrique021, u"20240101=20240215"_s,
         [](THistorique& h) { h.DictionnaireDateValeurs()[0]->SetValeur(u"bientôt"_s); }, u"20240101"_s, true, 1},
        {"date seule, relue pareille", Rubrique013, u"20240101"_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             ASSERT_EQ(l.Count(), 1);
             // An entry without "=" is a date with an empty value. It must be written back without
             // "=", or a mere rebuild would change the stored text.
             EXPECT_TRUE(l[0]->Valeur().isEmpty());
             l.Add(std::make_unique<TDateValeur>());
         },
         u"20240101"_s, false, 2},
        {"valeur finissant par =", Rubrique013, u"20240101=A"_s,
         [](THistorique& h) { h.DictionnaireDateValeurs()[0]->SetValeur(u"X=="_s); }, u"20240101=X"_s, true, 1},
        {"blancs au bout d'une valeur", Rubrique013, u"20240101=A"_s,
         [](THistorique& h) { h.DictionnaireDateValeurs()[0]->SetValeur(u"Y \t "_s); }, u"20240101=Y"_s, true, 1},
        {"le seul item supprimé", Rubrique013, u"20240101=A"_s,
         [](THistorique& h) { h.DictionnaireDateValeurs().Delete(0); }, QString(), true, 0},
        {"item extrait", Rubrique013, u"20240101=A;20240301=B"_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             // Extract hands the item over to the caller, so it outlives its place in the list and
             // its link to the history has to be cut.
             const auto extrait = l.Extract(l[0]);
             extrait->SetValeur(u"Z"_s); // no longer tells the history
         },
         u"20240301=B"_s, true, 1},
        {"liste vidée", Rubrique013, u"20240101=A;20240301=B"_s,
         [](THistorique& h) { h.DictionnaireDateValeurs().Clear(); }, QString(), true, 0},
        {"même texte remis", Rubrique013, u"20240101=A"_s,
         [](THistorique& h) {
             TDateValeur* avant = h.DictionnaireDateValeurs()[0];
             h.SetDateValeurs(u"20240101=A"_s);
             // Compares addresses, not contents: setting an identical text must not parse again,
             // so item pointers obtained earlier stay usable.
             EXPECT_EQ(h.DictionnaireDateValeurs()[0], avant) << "les items sont gardés";
         },
         u"20240101=A"_s, false, 1},
        {"entrée vide", Rubrique013, u"20240101=A;;20240301=B"_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             ASSERT_EQ(l.Count(), 3);
             // The empty entry between the two ";" becomes an item with date 0. Nothing is edited
             // here, so the text keeps its double separator.
             EXPECT_EQ(l[1]->Date(), 0);
         },
         u"20240101=A;;20240301=B"_s, false, 3},
        {"item ajouté puis daté", Rubrique013, u""_s,
         [](THistorique& h) {
             auto& l = h.DictionnaireDateValeurs();
             l.Add(std::make_unique<TDateValeur>());
             // The date has to come before the value, since an item without a date refuses one.
             l[0]->SetDate(EncodeDate(2025, 6, 1));
             l[0]->SetValeur(u"V"_s);
         },
         u"20250601=V"_s, true, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto h = Historique(c.Rubrique, c.Texte);
        // A flag already up after loading would make the later check of c.Modifie meaningless, so
        // the test stops here.
        ASSERT_FALSE(h->EstModifie());
        c.Agir(*h);
        EXPECT_EQ(h->DateValeurs(), c.TexteApres);
        EXPECT_EQ(h->EstModifie(), c.Modifie);
        EXPECT_EQ(h->DictionnaireDateValeurs().Count(), c.Items);
    }
}

// A value with ";" and a value without a date would not read back: refused
// when set, text and items as they were.
TEST(HistoriquesTest, ValeursRefusees)
{
    const auto h = Historique(Rubrique013, u"20240101=A;20240301=B"_s);
    auto& l = h->DictionnaireDateValeurs();
    try {
        // Written as it is, this value would give "20240101=X;20250101=Y" for the first item,
        // which reads back as two entries instead of one.
        l[0]->SetValeur(u"X;20250101=Y"_s);
        ADD_FAILURE() << "accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"La valeur \"X;20250101=Y\" ne peut contenir de « ; » : il sépare les valeurs de l'historique."_s);
    }
    // The item holds B, so removing its date would leave a value without a date, the same
    // forbidden state reached from the other side.
    EXPECT_THROW(l[1]->SetDate(0), Exception);
    auto nouvelle = std::make_unique<TDateValeur>();
    try {
        // This item belongs to no list, which shows that the item itself enforces the rule, not
        // the history.
        nouvelle->SetValeur(u"sans date"_s);
        ADD_FAILURE() << "accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"La valeur \"sans date\" doit avoir une date de début."_s);
    }
    EXPECT_THROW(TDateValeur(0, u"V"_s, nullptr), Exception);
    EXPECT_EQ(h->DateValeurs(), u"20240101=A;20240301=B"_s);
    EXPECT_FALSE(h->EstModifie());
    // Text and items are checked separately because a refusal that came too late could leave one
    // changed and the other not.
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0]->Valeur(), u"A"_s);
    EXPECT_EQ(l[1]->Date(), EncodeDate(2024, 3, 1));

    // A stored text with a value but no date, or a bad date, fails to parse;
    // the text stays and the next read tries again.
    for (const QString& texte : {u"=X"_s, u"2024XX01=A"_s, u"20240101=A;X"_s}) {
        SCOPED_TRACE(texte.toStdString());
        const auto mauvais = Historique(Rubrique013, texte);
        EXPECT_THROW(mauvais->DictionnaireDateValeurs(), Exception);
        // The second call must fail too: in "20240101=A;X" the first entry is valid, and a
        // half-filled list left by the first attempt would otherwise be returned as if complete.
        EXPECT_THROW(mauvais->DictionnaireDateValeurs(), Exception);
        EXPECT_EQ(mauvais->DateValeurs(), texte);
    }
}

TEST(HistoriquesTest, ClonerEtAssigner)
{
    const auto source = Historique(Rubrique013, u"20240101=A;20240301=B"_s);
    // 2 to the power 40 does not fit in 32 bits, so a copy that narrowed the identifier would be
    // noticed.
    source->SetDeclarationContratId(qint64(1) << 40);
    source->SetDateProfondeurRecalcul(EncodeDate(2023, 12, 1));

    const auto clone = source->Cloner();
    EXPECT_EQ(clone->DateValeurs(), source->DateValeurs());
    EXPECT_EQ(clone->DeclarationContratId(), qint64(1) << 40);
    EXPECT_EQ(clone->DateProfondeurRecalcul(), EncodeDate(2023, 12, 1));
    EXPECT_TRUE(clone->EstModifie());
    ASSERT_EQ(clone->DictionnaireDateValeurs().Count(), 2);
    // The clone owns separate items; sharing them would let the edit below change the source as
    // well.
    EXPECT_NE(clone->DictionnaireDateValeurs()[0], source->DictionnaireDateValeurs()[0]);
    clone->DictionnaireDateValeurs()[0]->SetValeur(u"Z"_s);
    EXPECT_EQ(clone->DateValeurs(), u"20240101=Z;20240301=B"_s);
    EXPECT_EQ(source->DateValeurs(), u"20240101=A;20240301=B"_s);

    // Assigner copies the text; the target parses its own items.
    const auto cible = Historique(Rubrique021, u"20200101=20200202"_s);
    // Forces the target to parse its old text first, so that Assigner has an existing list to
    // replace and not just an unread text.
    cible->DictionnaireDateValeurs();
    cible->Assigner(source.get());
    EXPECT_EQ(cible->Rubrique(), Rubrique013);
    EXPECT_EQ(cible->DateValeurs(), source->DateValeurs());
    ASSERT_EQ(cible->DictionnaireDateValeurs().Count(), 2);
    EXPECT_NE(cible->DictionnaireDateValeurs()[1], source->DictionnaireDateValeurs()[1]);
    // The value Y also proves that the new rubric is in force: under the target's former rubric
    // 021 it is no date and would be written empty.
    cible->DictionnaireDateValeurs()[1]->SetValeur(u"Y"_s);
    EXPECT_EQ(cible->DateValeurs(), u"20240101=A;20240301=Y"_s);
    EXPECT_EQ(source->DateValeurs(), u"20240101=A;20240301=B"_s);

    // An item's Assigner copies date and value, not the other history's
    // handler.
    const auto autre = Historique(Rubrique013, u"20220101=Q"_s);
    autre->DictionnaireDateValeurs()[0]->Assigner(source->DictionnaireDateValeurs()[0]);
    EXPECT_EQ(autre->DictionnaireDateValeurs()[0]->Valeur(), u"A"_s);
    // The edit must reach autre, the history that owns the item, even though the item's content
    // came from source.
    autre->DictionnaireDateValeurs()[0]->SetValeur(u"R"_s);
    EXPECT_EQ(autre->DateValeurs(), u"20240101=R"_s);
    EXPECT_EQ(source->DateValeurs(), u"20240101=A;20240301=B"_s);
}

// Adds, deletes, extractions, Assigner, clones and destruction in mixed
// orders, with items kept past their history; run under memcheck too.
TEST(HistoriquesTest, OrdresMelanges)
{
    // A fixed seed makes std::mt19937 give the same sequence on each run, so a failing round can
    // be replayed.
    std::mt19937 alea(74);
    std::vector<std::unique_ptr<THistorique>> historiques;
    std::vector<std::shared_ptr<TDateValeur>> gardes;
    for (int tour = 0; tour < 600; ++tour) {
        // Also refills the vector after its last history was erased, which keeps the modulo on the
        // next line from dividing by zero.
        if (historiques.empty() || alea() % 8 == 0)
            historiques.push_back(Historique(Rubrique013, u"20240101=A;20240301=B"_s));
        THistorique& h = *historiques[alea() % historiques.size()];
        auto& l = h.DictionnaireDateValeurs();
        switch (alea() % 8) {
        // The date is never 0, so the value is accepted. It advances one day per round: round 31
        // gives 1 February 2024.
        case 0: l.Add(std::make_unique<TDateValeur>(EncodeDate(2024, 1, 1) + tour, u"v"_s, nullptr)); break;
        case 1:
            if (l.Count() > 0)
                l.Delete(int(alea() % l.Count()));
            break;
        case 2:
            if (l.Count() > 0)
                gardes.push_back(l.Extract(l[int(alea() % l.Count())]));
            break;
        case 3:
            if (l.Count() > 0)
                gardes.push_back(l.Partage(int(alea() % l.Count())));
            break;
        // The draw may pick h itself, so assigning a history to itself is covered too.
        case 4: h.Assigner(historiques[alea() % historiques.size()].get()); break;
        case 5: historiques.push_back(h.Cloner()); break;
        // This may destroy h and its list, so neither may be used after the switch.
        case 6: historiques.erase(historiques.begin() + long(alea() % historiques.size())); break;
        default:
            if (l.Count() > 0)
                l[int(alea() % l.Count())]->SetValeur(u"w%1"_s.arg(tour));
        }
        // Items kept past their history or list: editing them tells nobody.
        if (!gardes.empty() && alea() % 3 == 0)
            gardes[alea() % gardes.size()]->SetValeur(u"g%1"_s.arg(tour));
        for (const auto& autre : historiques) {
            const QString texte = autre->DateValeurs();
            const auto relu = Historique(Rubrique013, texte);
            EXPECT_NO_THROW(relu->DictionnaireDateValeurs()) << texte.toStdString();
        }
        // Stops at the first bad round, before later rounds bury its messages.
        if (::testing::Test::HasFailure())
            break;
    }
}
