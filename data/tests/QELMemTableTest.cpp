/*
 * Checks an in-memory table through what a user of it can see: the rows a cursor walk meets, the
 * row a search lands on, the events fired and the errors raised. Many tests start from six fixed
 * persons, the others build a table suited to one subject such as loading, CSV or master and
 * detail. Field definitions come first, then opening, then rows, and a key search also needs a
 * current index. Expected results are either ids worked out by hand or the outcome of a slower
 * route, such as a plain walk, a copy field by field or a normal post, compared with the faster
 * one.
 */
#include "data/datasets/QELMemTable.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

namespace {

// One row of the sample data. The members follow the order of the fields made by Definir, because
// Remplir passes them to AppendRecord by position.
struct Personne
{
    int Id;
    const char* Nom;
    const char* Ville; // nullptr: null
    int Age;
    double Salaire;
    bool Actif;
};

// The rows are chosen for their ties and odd values: 1 and 6 share the age 34, 2 has a lower-case
// name, 3 has no city and 5 has a quote in its name. The id lists expected by the tests are worked
// out from these values, so changing a row here means reworking them.
const Personne Personnes[] = {
    {1, "Dupont", "Paris", 34, 2500.5, true}, {2, "durand", "Lyon", 28, 1800, false},
    {3, "Martin", nullptr, 45, 3200, true},   {4, "Bernard", "Paris", 52, 4100.25, true},
    {5, "O'Neil", "Nantes", 19, 1500, false}, {6, "Dupond", "Lyon", 34, 2200, true},
};

// The table must still be closed here; callers open it afterwards. The order of these lines is the
// order in which AppendRecord receives its values.
void Definir(TQELMemTable& T)
{
    T.FieldDefs().Add("ID", ftInteger);
    T.FieldDefs().Add("NOM", ftString, 30);
    T.FieldDefs().Add("VILLE", ftString, 30);
    T.FieldDefs().Add("AGE", ftInteger);
    T.FieldDefs().Add("SALAIRE", ftFloat);
    T.FieldDefs().Add("ACTIF", ftBoolean);
}

void Remplir(TQELMemTable& T)
{
    // The table must be open. A nullptr city becomes an empty QVariant, which is what the table
    // stores as a real null, while an empty text would be a value.
    for (const Personne& p : Personnes)
        T.AppendRecord({p.Id, QString::fromUtf8(p.Nom), p.Ville ? QVariant(QString::fromUtf8(p.Ville)) : QVariant(),
                        p.Age, p.Salaire, p.Actif});
}

// The ids of the visible rows, in order, read by walking the cursor.
std::vector<int> Ids(TQELMemTable& T)
{
    // The walk starts with First and ends at Eof, so the caller's position is lost. Tests that go
    // on to read a field or edit a record locate their row again first.
    std::vector<int> ids;
    T.First();
    while (!T.Eof()) {
        ids.push_back(T.FieldByName("ID")->AsInteger());
        T.Next();
    }
    return ids;
}

// Gives each test its own open table holding the six persons in the order 1 to 6, with no index,
// filter or range set, so tests may change it freely.
class MemTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Definir(T);
        T.Open();
        Remplir(T);
    }
    TQELMemTable T;
};

TEST_F(MemTable, KeepsRowsInInsertionOrderWithRealNulls)
{
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(T.RecordCount(), 6);
    ASSERT_TRUE(T.Locate("ID", 3));
    EXPECT_TRUE(T.FieldByName("VILLE")->IsNull());
    // A null reads as an empty text, so AsString alone could not tell it from "". This is why
    // IsNull is checked as well, here and on a row that has a city.
    EXPECT_EQ(T.FieldByName("VILLE")->AsString(), "");
    ASSERT_TRUE(T.Locate("ID", 2));
    EXPECT_FALSE(T.FieldByName("VILLE")->IsNull());
    EXPECT_EQ(T.FieldByName("SALAIRE")->AsString(), "1800");
    ASSERT_TRUE(T.Locate("ID", 1));
    // Numbers turn into text with a decimal comma and without needless decimals: 2500.5 gives
    // "2500,5" and 1800 gives "1800".
    EXPECT_EQ(T.FieldByName("SALAIRE")->AsString(), "2500,5");
    EXPECT_EQ(T.FieldByName("ACTIF")->AsString(), "True");
}

TEST_F(MemTable, DescendingAndMultiFieldIndexesOrderTheRows)
{
    // Ages from high to low are 52, 45, 34, 34, 28 and 19. The two rows aged 34 keep their order
    // of arrival, 1 before 6, even though the index is descending.
    T.AddIndex("PAR_AGE_DESC", "AGE", ixDescending);
    T.SetIndexName("PAR_AGE_DESC");
    EXPECT_EQ(Ids(T), (std::vector<int>{4, 3, 1, 6, 2, 5}));
    // Ages equal (1 and 6): the second field decides, descending only there.
    T.AddIndex("AGE_NOM", "AGE;NOM", ixDescending, "NOM");
    // The age still rises, from 19 to 52, because the fourth argument limits the descending order
    // to NOM. Between the two rows aged 34, "Dupont" is greater than "Dupond", so 1 comes before
    // 6.
    T.SetIndexName("AGE_NOM");
    EXPECT_EQ(Ids(T), (std::vector<int>{5, 2, 1, 6, 3, 4}));
    // The ":D" suffix reverses the field it follows and no other. Cities rise (null, Lyon, Nantes,
    // Paris) while names fall inside a city, so Paris gives Dupont (1) before Bernard (4).
    T.SetIndexFieldNames("VILLE;NOM:D");
    // A null sorts first; ordinal order puts "durand" after "Dupond".
    EXPECT_EQ(Ids(T), (std::vector<int>{3, 2, 6, 5, 1, 4}));
    // An empty list of fields drops the current index, and the rows return to their order of
    // arrival.
    T.SetIndexFieldNames("");
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MemTable, CaseInsensitiveIndexFindsKeysWhateverTheirCase)
{
    T.AddIndex("NOM_CS", "NOM", 0);
    T.AddIndex("NOM_CI", "NOM", ixCaseInsensitive);
    T.SetIndexName("NOM_CS");
    // Ordinal order puts upper case first.
    EXPECT_EQ(Ids(T), (std::vector<int>{4, 6, 1, 3, 5, 2}));
    // FindKey compares as the current index sorts. With case, "DURAND" is not "durand", so this
    // search must miss; the same key is found once the index without case is current.
    EXPECT_FALSE(T.FindKey({"DURAND"}));
    T.SetIndexName("NOM_CI");
    // Without case "durand" takes its place between "Dupont" and "Martin", where ordinal order had
    // put it last.
    EXPECT_EQ(Ids(T), (std::vector<int>{4, 6, 1, 2, 3, 5}));
    ASSERT_TRUE(T.FindKey({"DURAND"}));
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 2);
}

TEST_F(MemTable, UniqueIndexRefusesDuplicateKeysOnInsertEditAndRebuild)
{
    T.AddIndex("PK", "ID", ixPrimary | ixUnique);
    T.Append();
    // Id 4 already belongs to Bernard. The violation is raised by Post and not by the assignment,
    // which allows a key to be wrong for a while during input.
    T.FieldByName("ID")->SetAsInteger(4);
    try {
        T.Post();
        FAIL() << "duplicate accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Violation de clé")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("\"PK\"")) << e.Message().toStdString();
    }
    EXPECT_EQ(T.State(), dsInsert); // the user's input stays for correction
    // The refused record is still being inserted, so correcting the key and posting again is
    // enough; nothing has to be typed a second time.
    T.FieldByName("ID")->SetAsInteger(7);
    T.Post();
    EXPECT_EQ(T.RecordCount(), 7);

    ASSERT_TRUE(T.Locate("ID", 2));
    T.Edit();
    T.FieldByName("ID")->SetAsInteger(1);
    EXPECT_THROW(T.Post(), EDatabaseError);
    // Cancel gives record 2 its own id back and leaves it current, so the edit that follows works
    // on the same record.
    T.Cancel();
    // Editing a record without changing its key is no violation.
    T.Edit();
    T.FieldByName("NOM")->SetAsString("Durand");
    T.Post();

    // Rows loaded with maintenance off are checked when it comes back.
    T.SetEnableIndexes(false);
    // Id 1 is already taken, but with maintenance off the row goes in. The duplicate comes out
    // when SetEnableIndexes(true) has to accept the rows again. The list is shorter than the
    // fields, which AppendRecord allows.
    T.AppendRecord({1, "Double"});
    EXPECT_THROW(T.SetEnableIndexes(true), EDatabaseError);
    // A composite unique key compares all its fields.
    TQELMemTable u;
    Definir(u);
    u.Open();
    u.AddIndex("VILLE_AGE", "VILLE;AGE", ixUnique);
    u.AppendRecord({1, "a", "Lyon", 30});
    u.AppendRecord({2, "b", "Lyon", 31});
    // The pair (Lyon, 30) is already held by row 1. Row 2 was accepted because it shares just the
    // city. The refused row must leave no trace, so the count stays at 2.
    EXPECT_THROW(u.AppendRecord({3, "c", "Lyon", 30}), EDatabaseError);
    EXPECT_EQ(u.RecordCount(), 2);
}

TEST_F(MemTable, FindKeyHitsAndMissesOnOneToFourValues)
{
    // A key may give fewer values than the index has fields and then matches on the leading ones.
    // "Lyon" alone lands on 2, because its age of 28 sorts before the 34 of row 6.
    T.AddIndex("I4", "VILLE;AGE;ACTIF;NOM", 0);
    T.SetIndexName("I4");
    struct Cas
    {
        QVariantList Cle;
        int Attendu; // 0: not found
    };
    const Cas cas[] = {
        {{"Lyon"}, 2},
        {{"Lyon", 34}, 6},
        {{"Paris", 34, true}, 1},
        {{"Paris", 52, true, "Bernard"}, 4},
        {{"Paris", 52, false}, 0},
        {{"Marseille"}, 0},
        {{"Lyon", "34"}, 6}, // texts are converted to the field's type
    };
    for (const Cas& c : cas) {
        // Starts each case from a known row, which no key in the list finds. A miss can then be
        // recognised by the cursor still being on 5.
        ASSERT_TRUE(T.Locate("ID", 5));
        const bool trouve = T.FindKey(c.Cle);
        EXPECT_EQ(trouve, c.Attendu != 0);
        EXPECT_EQ(T.FieldByName("ID")->AsInteger(), c.Attendu ? c.Attendu : 5) << "the cursor does not move on a miss";
    }
    // Two different errors are expected: five values for an index of four fields is a wrong call,
    // whereas "abc" for AGE is a value that does not convert to an integer.
    EXPECT_THROW(T.FindKey({"Lyon", 1, true, "x", "trop"}), EDatabaseError);
    EXPECT_THROW(T.FindKey({"Lyon", "abc"}), EConvertError);
    // With no city starting at "M", the search stops on the first key that is not below it. The
    // cities sort as null, Lyon, Lyon, Nantes, Paris, Paris, so that is Nantes, row 5.
    T.FindNearest({"M"});
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 5);
    // No current index: refused with a clear message.
    T.SetIndexName("");
    EXPECT_THROW(T.FindKey({1}), EDatabaseError);
}

// The first visible row holding a key on (VILLE, AGE), found by walking
// the view; 0 when none.
int PremierPorteur(TQELMemTable& T, const QVariantList& Cle, bool SansCasse)
{
    // This plain walk is the reference that FindKey is measured against. It moves the cursor and
    // fires scroll events, so callers must place the cursor again and reset their counters
    // afterwards.
    for (T.First(); !T.Eof(); T.Next()) {
        const TField* ville = T.FieldByName("VILLE");
        // A null key matches a null city and nothing else. Nullness is tested on the field as well
        // because a null city reads as "" and could pass for an empty text.
        const bool villeEgale = Cle[0].isNull()
            ? ville->IsNull()
            : !ville->IsNull()
                && ville->AsString().compare(Cle[0].toString(), SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive)
                    == 0;
        // A key of one value leaves the age out. For longer keys toInt makes 34, "34" and 28.0
        // comparable with the stored integer, just as FindKey is expected to convert them.
        if (villeEgale && (Cle.size() < 2 || T.FieldByName("AGE")->AsInteger() == Cle[1].toInt()))
            return T.FieldByName("ID")->AsInteger();
    }
    return 0;
}

// Runs the same keys over six views of the same rows and expects FindKey to agree with a walk of
// that view. A new kind of view needs just an entry in the list, since the expected ids are
// computed and not written down.
TEST(MemTableSeule, FindKeyLandsOnTheFirstVisibleHolderOfTheKeyWhateverTheView)
{
    struct Vue
    {
        const char* Nom;
        std::function<void(TQELMemTable&)> Preparer;
        bool SansCasse;
    };
    // Each entry prepares a freshly filled table. SansCasse must agree with the index, as it tells
    // the walk how to compare cities; only ":N", the index without case, sets it.
    const Vue vues[] = {
        {"ascending", [](TQELMemTable& T) { T.SetIndexFieldNames("VILLE;AGE"); }, false},
        {"descending", [](TQELMemTable& T) { T.SetIndexFieldNames("VILLE:D;AGE:D"); }, false},
        {"without case", [](TQELMemTable& T) { T.SetIndexFieldNames("VILLE:N;AGE"); }, true},
        {"range",
         [](TQELMemTable& T) {
             T.SetIndexFieldNames("VILLE;AGE");
             // The bounds leave out Paris and the null city, so those keys must miss here although
             // the table holds such rows.
             T.SetRange({"Lyon"}, {"Nantes"});
         },
         false},
        {"filter",
         [](TQELMemTable& T) {
             T.SetIndexFieldNames("VILLE;AGE");
             T.SetFilter("AGE > 30");
             T.SetFiltered(true);
         },
         false},
        {"maintenance off",
         [](TQELMemTable& T) {
             T.SetIndexFieldNames("VILLE;AGE");
             // Maintenance is switched off after the index has been chosen and the rows are in.
             // The search must still agree with the walk in that state.
             T.SetEnableIndexes(false);
         },
         false},
    };
    // Rows 6 and 7 both hold (Lyon, 34), so that key checks which of several holders is taken.
    // "paris" belongs to row 8 alone when case counts, but without case the youngest Paris row, 1
    // with age 34, comes first.
    const QVariantList cles[] = {
        {"Lyon"},         {"Lyon", 34}, {"Lyon", "34"}, {"Lyon", 28.0}, {QVariant()}, {QVariant(), 45},
        {"Paris", 52},    {"paris"},    {"PARIS"},      {"Nantes", 19}, {"Zurich"},   {"Lyon", 99},
    };
    for (const Vue& vue : vues) {
        SCOPED_TRACE(vue.Nom);
        TQELMemTable t;
        Definir(t);
        t.Open();
        Remplir(t);
        // Equal keys, and a city written in lower case.
        t.AppendRecord({7, "Petit", "Lyon", 34, 1000.0, true});
        t.AppendRecord({8, "Zoé", "paris", 41, 1000.0, true});
        vue.Preparer(t);
        int avant = 0, apres = 0;
        t.BeforeScroll = [&](TDataSet&) { ++avant; };
        t.AfterScroll = [&](TDataSet&) { ++apres; };
        for (const QVariantList& cle : cles) {
            SCOPED_TRACE(QVariant(cle).toStringList().join(u'|').toStdString());
            const int attendu = PremierPorteur(t, cle, vue.SansCasse);
            // Last puts the cursor somewhere other than where the walk left it, which is usually
            // the expected row itself. Without this a search that does nothing could look like a
            // hit.
            t.Last();
            const int depart = t.FieldByName("ID")->AsInteger();
            // The walk and Last have both fired scroll events, so the counters are cleared just
            // before the call being measured.
            avant = apres = 0;
            EXPECT_EQ(t.FindKey(cle), attendu != 0);
            EXPECT_EQ(t.FieldByName("ID")->AsInteger(), attendu ? attendu : depart);
            // A hit fires one pair of events and a miss fires none. This holds even when the row
            // found is already current: in the descending view the null city is last, and
            // searching for null still counts as one move.
            EXPECT_EQ(avant, attendu ? 1 : 0);
            EXPECT_EQ(apres, attendu ? 1 : 0);
            EXPECT_EQ(t.State(), dsBrowse);
        }
    }
}

// Each key value is taken as its field would store it: checked against its
// bounds, rounded, read from a text, a date as a date.
TEST(MemTableSeule, FindKeyTakesEachValueAsItsFieldStoresIt)
{
    TQELMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("PETIT", ftSmallint);
    t.FieldDefs().Add("GRAND", ftLargeint);
    t.FieldDefs().Add("REEL", ftFloat);
    t.FieldDefs().Add("JOUR", ftDate);
    t.FieldDefs().Add("DRAPEAU", ftBoolean);
    t.FieldDefs().Add("TEXTE", ftString, 10);
    t.Open();
    // Two to the power of 40 does not fit in 32 bits, so finding it proves that the key is not
    // narrowed on its way to the large integer field.
    const qlonglong grand = qlonglong(1) << 40;
    t.AppendRecord({1, 32767, 5, 3.0, QDate(2024, 3, 1), true, "42"});
    t.AppendRecord({2, 13, 7, 2.5, QDate(2024, 3, 2), false, "Vrai"});
    // Holds the lowest value of the small integer field, and nulls in the fields from REEL on, so
    // that a null key has one row to find.
    t.AppendRecord({3, -32768, grand, QVariant(), QVariant(), QVariant(), QVariant()});
    struct Cas
    {
        const char* Champ;
        QVariant Valeur;
        int Attendu; // 0: not found; -1: refused
    };
    // The same value can be a hit or a miss depending on the field. 12.6 rounds to 13 and finds
    // row 2, 40000 is above 32767 and is refused, and "vrai" means true for the Boolean field but
    // differs from the stored "Vrai" in the text field.
    const Cas cas[] = {
        {"PETIT", 32767, 1},
        {"PETIT", 40000, -1},
        {"PETIT", -32768, 3},
        {"PETIT", 12.6, 2},
        {"PETIT", "13", 2},
        {"PETIT", 14, 0},
        {"GRAND", 5, 1},
        {"GRAND", 7.0, 2},
        {"GRAND", grand, 3},
        {"REEL", 3, 1},
        {"REEL", 2.5, 2},
        {"REEL", QVariant(), 3},
        {"JOUR", QDate(2024, 3, 2), 2},
        {"JOUR", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 1},
        {"JOUR", QDate(2024, 3, 3), 0},
        {"DRAPEAU", false, 2},
        {"DRAPEAU", 1, 1},
        {"DRAPEAU", "vrai", 1},
        {"TEXTE", 42, 1},
        {"TEXTE", "Vrai", 2},
        {"TEXTE", "vrai", 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Champ) + " " + c.Valeur.toString().toStdString());
        t.SetIndexFieldNames(c.Champ);
        // The first row depends on the index just chosen. On PETIT it is row 3, with -32768. It is
        // therefore read each time as the row where the cursor must stay after a miss or a refused
        // key.
        t.First();
        const int depart = t.FieldByName("ID")->AsInteger();
        if (c.Attendu < 0)
            EXPECT_THROW(t.FindKey({c.Valeur}), ERangeError);
        else
            EXPECT_EQ(t.FindKey({c.Valeur}), c.Attendu != 0);
        EXPECT_EQ(t.FieldByName("ID")->AsInteger(), c.Attendu > 0 ? c.Attendu : depart);
    }
}

TEST_F(MemTable, SetKeyAndGotoKeyUseTheKeyBuffer)
{
    T.SetIndexFieldNames("NOM");
    // In the dsSetKey state, assignments to fields fill the search key and not the record. This is
    // what lets NOM be written without Edit, and GotoKey then brings the table back to browsing.
    T.SetKey();
    EXPECT_EQ(T.State(), dsSetKey);
    T.FieldByName("NOM")->SetAsString("Martin");
    EXPECT_TRUE(T.GotoKey());
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 3);
    T.SetKey();
    T.FieldByName("NOM")->SetAsString("Dupo");
    // "Dupo" is held by no row. GotoNearest stops at the first name that is not below it, which is
    // Dupond, since it sorts before Dupont.
    T.GotoNearest();
    EXPECT_EQ(T.FieldByName("NOM")->AsString(), "Dupond");
}

TEST_F(MemTable, LocateAndLookupHitAndMissWithOptions)
{
    struct Cas
    {
        QString Champs;
        QVariant Valeurs;
        TLocateOptions Options;
        int Attendu;
    };
    // With no index the rows are searched in order of arrival, so the prefix "Dup" finds Dupont
    // (1) before Dupond (6). The same prefix without loPartialKey must match a whole name and
    // misses.
    const Cas cas[] = {
        {"NOM", "Martin", 0, 3},
        {"NOM", "martin", 0, 0},
        {"NOM", "martin", loCaseInsensitive, 3},
        {"NOM", "Dup", 0, 0},
        {"NOM", "Dup", loPartialKey, 1},
        {"NOM", "dUpOnD", loCaseInsensitive, 6},
        {"VILLE;AGE", QVariantList{"Lyon", 34}, 0, 6},
        {"VILLE;AGE", QVariantList{"Lyon", 35}, 0, 0},
        {"VILLE", QVariant(), 0, 3}, // null finds the null
        {"SALAIRE", 4100.25, 0, 4},
        {"ACTIF", false, 0, 2},
    };
    for (const Cas& c : cas) {
        // Row 1 is the starting point of each case, which is why a miss expects the id 1.
        T.First();
        EXPECT_EQ(T.Locate(c.Champs, c.Valeurs, c.Options), c.Attendu != 0) << c.Champs.toStdString();
        EXPECT_EQ(T.FieldByName("ID")->AsInteger(), c.Attendu ? c.Attendu : 1) << c.Champs.toStdString();
    }
    EXPECT_EQ(T.Lookup("NOM", "Bernard", "VILLE").toString(), "Paris");
    EXPECT_TRUE(T.Lookup("NOM", "Personne", "VILLE").isNull());
    // One result field gives its plain value, several give a list in the order they were asked
    // for. When no row matches, Lookup returns a null and raises nothing.
    EXPECT_EQ(T.Lookup("ID", 6, "NOM;AGE").toList(), (QVariantList{"Dupond", 34}));
    // Two fields need a list of two values; a single value is refused and is not stretched over
    // both. An unknown field name is an error too, not a miss.
    EXPECT_THROW(T.Locate("VILLE;AGE", "Lyon"), EDatabaseError);
    EXPECT_THROW(T.Locate("INCONNU", 1), EDatabaseError);
}

TEST_F(MemTable, RepeatedLocatesStayRightWhenRowsChangeBetweenThem)
{
    // Build enough rows for the search cache to engage.
    for (int i = 10; i < 300; ++i)
        T.AppendRecord({i, QStringLiteral("N%1").arg(i % 50), "X", i % 7});
    // The search is repeated with nothing changed in between, so the later rounds may be answered
    // from what the first one left behind and must still give the same row.
    for (int tour = 0; tour < 3; ++tour) {
        ASSERT_TRUE(T.Locate("AGE", 3));
        EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 10); // 10 % 7 == 3, first in order
    }
    ASSERT_TRUE(T.Locate("ID", 10));
    // Once row 10 is gone, the next id with a remainder of 3 when divided by 7 is 17. An answer
    // remembered from before the deletion would be wrong.
    T.Delete();
    ASSERT_TRUE(T.Locate("AGE", 3));
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 17);
    // Row 10 held "N10" and is deleted, so the first name starting with "n1" without case is
    // "N11", on row 11. The second, identical search checks the repeated path for these options.
    ASSERT_TRUE(T.Locate("NOM", "n1", loCaseInsensitive | loPartialKey));
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 11);
    ASSERT_TRUE(T.Locate("NOM", "n1", loCaseInsensitive | loPartialKey));
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 11);
    T.Edit();
    // Row 11 had the age 4, since 11 % 7 is 4. With 3 it comes ahead of row 17, so an edit must be
    // seen by later searches just as a deletion is.
    T.FieldByName("AGE")->SetAsInteger(3);
    T.Post();
    ASSERT_TRUE(T.Locate("AGE", 3));
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 11);
}

// One filter text with the ids it must keep, in order of arrival. Options has a default, so just
// the cases about case and the star need to give it.
struct CasFiltre
{
    const char* Filtre;
    std::vector<int> Attendu;
    TFilterOptions Options = 0;
};

TEST_F(MemTable, FilterTextsKeepTheExpectedRows)
{
    // AND binds tighter than OR: "VILLE = 'Lyon' or AGE > 50 and ACTIF" keeps both Lyon rows and
    // adds 4, while the version with parentheses drops row 2, which is not active. Comparing with
    // NULL by = or <> works as IS NULL and IS NOT NULL. A final star means a prefix unless
    // foNoPartialCompare makes it an ordinary character.
    const CasFiltre cas[] = {
        {"VILLE = 'Paris'", {1, 4}},
        {"ville = \"Lyon\"", {2, 6}},
        {"VILLE <> 'Paris'", {2, 5, 6}}, // null is not different
        {"VILLE != 'Paris'", {2, 5, 6}},
        {"AGE > 34", {3, 4}},
        {"AGE >= 34", {1, 3, 4, 6}},
        {"AGE < 28", {5}},
        {"AGE <= 28", {2, 5}},
        {"34 < AGE", {3, 4}},
        {"AGE > 33.5 AND AGE < 34.5", {1, 6}},
        {"SALAIRE > 2500", {1, 3, 4}},
        {"VILLE = 'Paris' AND AGE > 40", {4}},
        {"VILLE = 'Paris' OR VILLE = 'Nantes'", {1, 4, 5}},
        {"VILLE = 'Lyon' or AGE > 50 and ACTIF", {2, 4, 6}},
        {"(VILLE = 'Lyon' OR AGE > 50) AND ACTIF", {4, 6}},
        {"NOT ACTIF", {2, 5}},
        {"ACTIF", {1, 3, 4, 6}},
        {"ACTIF = FALSE", {2, 5}},
        {"ACTIF = 'True'", {1, 3, 4, 6}},
        {"NOT (VILLE = 'Paris' OR VILLE IS NULL)", {2, 5, 6}},
        {"VILLE IS NULL", {3}},
        {"VILLE IS NOT NULL", {1, 2, 4, 5, 6}},
        {"VILLE = NULL", {3}},
        {"VILLE <> NULL", {1, 2, 4, 5, 6}},
        {"NOM = 'O''Neil'", {5}},
        {"NOM = 'Dup*'", {1, 6}},
        {"NOM <> 'Dup*'", {2, 3, 4, 5}},
        {"NOM = 'Dup*'", {}, foNoPartialCompare},
        {"NOM = 'DURAND'", {}},
        {"NOM = 'DURAND'", {2}, foCaseInsensitive},
        {"[NOM] = 'Martin'", {3}},
        {"TRUE", {1, 2, 3, 4, 5, 6}},
        {"FALSE", {}},
        {"AGE = ID", {}},
        {"((AGE = 19))", {5}},
    };
    for (const CasFiltre& c : cas) {
        // The filter is switched off while the options and text change, so that the text of one
        // case is not applied with the options of the next.
        T.SetFiltered(false);
        T.SetFilterOptions(c.Options);
        T.SetFilter(QString::fromUtf8(c.Filtre));
        T.SetFiltered(true);
        EXPECT_EQ(Ids(T), c.Attendu) << c.Filtre;
        // RecordCount counts the rows that pass the filter, not those stored.
        EXPECT_EQ(T.RecordCount(), static_cast<int>(c.Attendu.size())) << c.Filtre;
    }
}

TEST_F(MemTable, MalformedFiltersRaiseAClearErrorAndKeepThePreviousFilter)
{
    struct Cas
    {
        const char* Filtre;
        const char* Raison;
    };
    const Cas cas[] = {
        {"VILLE = ", "valeur ou champ attendu en fin de texte"},
        {"VILLE = 'Paris", "non terminée"},
        {"(VILLE = 'Paris'", "non fermée"},
        {"VILLE = 'Paris')", "inattendu"},
        {"INCONNU = 1", "champ « INCONNU » inconnu"},
        {"AGE = 'abc'", "incompatible"},
        {"VILLE 'Paris'", "opérateur attendu"},
        {"AGE > NULL", "NULL ne se compare"},
        {"VILLE = 'a' AND", "fin de texte"},
        {"AGE = 12x", "mal formé"},
        {"()", "parenthèses vides"},
        {"AGE # 3", "caractère"},
        {"VILLE IS 3", "NULL attendu"},
    };
    // A valid filter is active before the bad ones are tried. Each refused text must leave both
    // this text and its two visible rows in place.
    T.SetFilter("VILLE = 'Lyon'");
    T.SetFiltered(true);
    for (const Cas& c : cas) {
        try {
            T.SetFilter(QString::fromUtf8(c.Filtre));
            // ADD_FAILURE records the problem and lets the loop go on, so a single text accepted
            // by mistake does not hide the cases after it.
            ADD_FAILURE() << "accepted: " << c.Filtre;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Raison))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith("Filtre incorrect")) << e.Message().toStdString();
        }
        EXPECT_EQ(T.Filter(), "VILLE = 'Lyon'");
        EXPECT_EQ(Ids(T), (std::vector<int>{2, 6}));
    }
    // Switching a bad filter on, or opening with it, fails the same way.
    T.SetFiltered(false);
    // While filtering is off the text is stored without being rejected. The error comes when it is
    // switched on, and the table must then stay unfiltered.
    T.SetFilter("AGE >");
    EXPECT_THROW(T.SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(T.Filtered());
}

// Nesting deeper than the parser's limit is refused with the filter's own
// error instead of running out of stack; a long flat chain of conditions is
// no nesting and still filters.
TEST_F(MemTable, DeepNestingIsRefusedAndLongChainsStillFilter)
{
    // The limit is tested on both sides. 256 parentheses, or 128 times "NOT NOT ", make 256 levels
    // and are accepted; 200 times "NOT (" makes 400 levels and is refused. The number of NOTs in
    // the accepted case is even, so the condition keeps its meaning and finds row 5.
    const struct
    {
        QString Filtre;
        bool Refuse;
    } cas[] = {
        {QString(10000, u'(') + "AGE = 19" + QString(10000, u')'), true},
        {QStringLiteral("NOT ").repeated(200000) + "AGE = 19", true},
        {QStringLiteral("NOT (").repeated(200) + "AGE = 19" + QString(200, u')'), true},
        {QString(256, u'(') + "AGE = 19" + QString(256, u')'), false},
        {QStringLiteral("NOT NOT ").repeated(128) + "AGE = 19", false},
    };
    for (const auto& c : cas) {
        T.SetFiltered(false);
        try {
            T.SetFilter(c.Filtre);
            T.SetFiltered(true);
            // Reached when neither call raised. A text that should have been refused fails here,
            // and one refused without reason fails in the handler below.
            EXPECT_FALSE(c.Refuse) << c.Filtre.left(40).toStdString();
            EXPECT_EQ(Ids(T), (std::vector<int>{5}));
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(c.Refuse) << e.Message().left(200).toStdString();
            EXPECT_TRUE(e.Message().contains("imbrication trop profonde (plus de 256 niveaux"))
                << e.Message().right(200).toStdString();
        }
    }
    QStringList ou, et;
    // None of the generated conditions decides the result: no one is aged 1000 or more and no id
    // is that high. The last condition of each chain alone selects row 5, so it must really be
    // reached.
    for (int i = 0; i < 50000; ++i) {
        ou << QStringLiteral("AGE = %1").arg(1000 + i);
        et << QStringLiteral("ID <> %1").arg(1000 + i);
    }
    T.SetFiltered(false);
    T.SetFilter(ou.join(" OR ") + " OR AGE = 19");
    T.SetFiltered(true);
    EXPECT_EQ(Ids(T), (std::vector<int>{5}));
    T.SetFiltered(false);
    T.SetFilter(et.join(" AND ") + " AND ID = 5");
    T.SetFiltered(true);
    EXPECT_EQ(Ids(T), (std::vector<int>{5}));
}

TEST_F(MemTable, FilterCallbackAndTextCombine)
{
    // Even ages are 34, 28, 52 and 34, which keeps rows 1, 2, 4 and 6.
    T.OnFilterRecord = [](TDataSet& D, bool& Accepter) { Accepter = D.FieldByName("AGE")->AsInteger() % 2 == 0; };
    T.SetFiltered(true);
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2, 4, 6}));
    // The text takes effect at once because filtering is already on. A row must pass both tests: 2
    // has an even age but is not active, so it drops out.
    T.SetFilter("ACTIF");
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 4, 6}));
    // A record edited out of the filter leaves the view; the cursor takes the next one.
    ASSERT_TRUE(T.Locate("ID", 4));
    T.Edit();
    T.FieldByName("ACTIF")->SetAsBoolean(false);
    T.Post();
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 6);
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 6}));
}

TEST_F(MemTable, BookmarksSurviveInsertsAndDeletesOfOtherRows)
{
    T.SetIndexFieldNames("NOM");
    ASSERT_TRUE(T.Locate("ID", 3));
    // Bookmarks are taken in name order, and rows are then added at both ends of that order
    // ("Aaron" and "Zola") and removed from it. A bookmark that stood for a position, not a
    // record, would point elsewhere afterwards.
    const TBookmark martin = T.GetBookmark();
    ASSERT_TRUE(T.Locate("ID", 5));
    const TBookmark oneil = T.GetBookmark();
    T.AppendRecord({7, "Aaron"});
    T.AppendRecord({8, "Zola"});
    ASSERT_TRUE(T.Locate("ID", 1));
    T.Delete();
    ASSERT_TRUE(T.Locate("ID", 4));
    T.Delete();
    T.GotoBookmark(martin);
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 3);
    T.GotoBookmark(oneil);
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 5);
    // Its own record deleted: the bookmark is no longer valid.
    T.Delete();
    EXPECT_FALSE(T.BookmarkValid(oneil));
    EXPECT_THROW(T.GotoBookmark(oneil), EDatabaseError);
    EXPECT_TRUE(T.BookmarkValid(martin));
    // A bookmark of a filtered-out record is refused with a clear error.
    T.SetFilter("ID <> 3");
    // The record still exists but is outside the view. Going to it raises an error, so the cursor
    // is not left on a row the user cannot see.
    T.SetFiltered(true);
    EXPECT_THROW(T.GotoBookmark(martin), EDatabaseError);
}

TEST_F(MemTable, DeletingWhileWalkingEndsAtEof)
{
    T.First();
    // Delete puts the cursor on the row that follows, so Next is called only when nothing was
    // deleted; calling it in both cases would skip a row after each deletion. Here 1, 3, 4 and 6
    // go, and deleting 6, the last row, ends the walk.
    while (!T.Eof()) {
        if (T.FieldByName("ACTIF")->AsBoolean())
            T.Delete();
        else
            T.Next();
    }
    EXPECT_EQ(Ids(T), (std::vector<int>{2, 5}));
    T.Last();
    // Deleting the last row leaves row 2 as the current one, with Eof already true. The next
    // Delete can therefore still remove it, and only a further one, on the empty table, is
    // refused.
    T.Delete();
    EXPECT_TRUE(T.Eof());
    T.Delete();
    EXPECT_TRUE(T.IsEmpty());
    EXPECT_TRUE(T.Eof());
    EXPECT_TRUE(T.Bof());
    EXPECT_THROW(T.Delete(), EDatabaseError);
}

TEST_F(MemTable, RangesLimitTheRowsOfTheCurrentIndex)
{
    T.SetIndexFieldNames("AGE");
    // Both bounds belong to the range: 28 (row 2) and 45 (row 3) are kept, with the two rows aged
    // 34 between them.
    T.SetRange({28}, {45});
    EXPECT_EQ(Ids(T), (std::vector<int>{2, 1, 6, 3}));
    // SetRangeStart and SetRangeEnd direct the field assignments after them to one bound or the
    // other, not to the record. ApplyRange then puts the bounds into effect, and 40 to 60 keeps
    // the ages 45 and 52.
    T.SetRangeStart();
    T.FieldByName("AGE")->SetAsInteger(40);
    T.SetRangeEnd();
    T.FieldByName("AGE")->SetAsInteger(60);
    T.ApplyRange();
    EXPECT_EQ(Ids(T), (std::vector<int>{3, 4}));
    T.CancelRange();
    EXPECT_EQ(T.RecordCount(), 6);
}

TEST_F(MemTable, EditCancelAndStatesFollowTheCycle)
{
    ASSERT_TRUE(T.Locate("ID", 2));
    EXPECT_THROW(T.FieldByName("NOM")->SetAsString("x"), EDatabaseError); // browse: not editable
    T.Edit();
    EXPECT_EQ(T.State(), dsEdit);
    T.FieldByName("NOM")->SetAsString("Modifié");
    EXPECT_TRUE(T.Modified());
    T.Cancel();
    EXPECT_EQ(T.FieldByName("NOM")->AsString(), "durand");
    // A cancelled insertion leaves no row behind, and the table goes back to browsing record 2,
    // the one edited next.
    T.Insert();
    EXPECT_EQ(T.State(), dsInsert);
    T.Cancel();
    EXPECT_EQ(T.RecordCount(), 6);
    // Moving away posts a modified record.
    T.Edit();
    T.FieldByName("AGE")->SetAsInteger(29);
    // There is no call to Post: leaving the record saves its changes, and the age of 29 is read
    // back after returning to it.
    T.Next();
    ASSERT_TRUE(T.Locate("ID", 2));
    EXPECT_EQ(T.FieldByName("AGE")->AsInteger(), 29);
    // Read-only works on two levels. On the table it refuses Edit itself; on a field it allows
    // Edit but refuses the assignment.
    T.SetReadOnly(true);
    EXPECT_THROW(T.Edit(), EDatabaseError);
    T.SetReadOnly(false);
    T.FieldByName("NOM")->SetReadOnly(true);
    T.Edit();
    EXPECT_THROW(T.FieldByName("NOM")->SetAsString("x"), EDatabaseError);
    // Lifts the protection of the field while the edit is already under way, so the assignment
    // refused just before goes through.
    T.SetIgnoreReadOnly(true);
    T.FieldByName("NOM")->SetAsString("x");
    T.Post();
    EXPECT_EQ(T.FieldByName("NOM")->AsString(), "x");
    T.Close();
    // Counting the rows of a closed table is an error, not zero.
    EXPECT_THROW(T.RecordCount(), EDatabaseError);
}

TEST_F(MemTable, TagsBelongToEachRecord)
{
    ASSERT_TRUE(T.Locate("ID", 2));
    T.SetRecordTag(1);
    // Changing the order moves the rows around. The tag set on record 2 must follow it, and record
    // 4, which was not tagged, must still read 0.
    T.SetIndexFieldNames("NOM:D");
    ASSERT_TRUE(T.Locate("ID", 4));
    EXPECT_EQ(T.RecordTag(), 0);
    ASSERT_TRUE(T.Locate("ID", 2));
    EXPECT_EQ(T.RecordTag(), 1);
}

TEST(MemTableSeule, NewRecordsTakeDefaultsAndAutoIncrements)
{
    TQELMemTable t;
    t.FieldDefs().Add("NUM", ftAutoInc);
    t.FieldDefs().Add("CODE", ftString, 10);
    t.FieldDefs().Add("FLAG", ftBoolean);
    t.FieldDefs().Add("QTE", ftInteger);
    t.FieldDefs().Add("GROS", ftLargeint);
    t.Open();
    // The defaults are set on the fields, which is possible once the table is open, and apply when
    // a row is started. The text "NULL" stands for no value and is not stored as a word.
    t.FieldByName("CODE")->SetDefaultExpression("ABC");
    t.FieldByName("FLAG")->SetDefaultExpression("True");
    t.FieldByName("QTE")->SetDefaultExpression("NULL");
    t.FieldByName("GROS")->SetDefaultExpression("5");
    t.Append();
    EXPECT_EQ(t.FieldByName("CODE")->AsString(), "ABC");
    EXPECT_TRUE(t.FieldByName("FLAG")->AsBoolean());
    EXPECT_TRUE(t.FieldByName("QTE")->IsNull());
    EXPECT_TRUE(t.FieldByName("GROS")->IsNull()); // large integers take no default
    t.Post();
    EXPECT_EQ(t.FieldByName("NUM")->AsInteger(), 1);
    t.Append();
    // A number typed by the user is kept and raises the counter, so the row after 10 gets 11 and
    // not 2.
    t.FieldByName("NUM")->SetAsInteger(10);
    t.Post();
    // An empty list still makes a row; its number comes from the counter and the cursor is left on
    // it.
    t.AppendRecord({});
    EXPECT_EQ(t.FieldByName("NUM")->AsInteger(), 11);
    // With this setting a new row starts without the defaults, so CODE, which has one, stays null.
    t.SetIgnorerAjoutValeurParDefaut(true);
    t.Append();
    EXPECT_TRUE(t.FieldByName("CODE")->IsNull());
    t.Cancel();
}

// A refused insertion leaves the record as the user typed it, its
// automatic number still to be given; the accepted one keeps every value.
TEST(MemTableSeule, RefusedInsertionKeepsTheInputAndGivesNoNumber)
{
    TQELMemTable t;
    t.FieldDefs().Add("NUM", ftAutoInc);
    t.FieldDefs().Add("CODE", ftString, 10);
    t.FieldDefs().Add("MONTANT", ftFloat);
    t.Open();
    t.AddIndex("CODE", "CODE", ixUnique);
    // The null number is filled in when the row is posted, so this row takes 1 and the next
    // accepted row must take 2.
    t.AppendRecord({QVariant(), "A", 1.5});
    t.Append();
    t.FieldByName("CODE")->SetAsString("A");
    t.FieldByName("MONTANT")->SetAsFloat(2.25);
    // The code "A" is already taken. The number is checked right after the refusal: it must still
    // be null, both to show the input unchanged and so that no number is used up.
    EXPECT_THROW(t.Post(), EDatabaseError);
    ASSERT_EQ(t.State(), dsInsert);
    EXPECT_TRUE(t.FieldByName("NUM")->IsNull());
    EXPECT_EQ(t.FieldByName("CODE")->AsString(), "A");
    EXPECT_DOUBLE_EQ(t.FieldByName("MONTANT")->AsFloat(), 2.25);
    t.FieldByName("CODE")->SetAsString("B");
    t.Post();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("NUM")->AsInteger(), 2);
    EXPECT_EQ(t.FieldByName("CODE")->AsString(), "B");
    EXPECT_DOUBLE_EQ(t.FieldByName("MONTANT")->AsFloat(), 2.25);
    // The index must still lead to the first row under "A", with its number 1, after a refused and
    // then a corrected insertion.
    t.SetIndexName("CODE");
    ASSERT_TRUE(t.FindKey({"A"}));
    EXPECT_EQ(t.FieldByName("NUM")->AsInteger(), 1);
}

// Calculated and looked-up fields are worked out again on every move, so
// they follow what they depend on, through an edit and a filter on them;
// the handler cannot write a data field, and the data read back unchanged.
TEST(MemTableSeule, CalculatedAndLookedUpFieldsFollowTheirRecord)
{
    // Declared before the table that looks values up in it, so it is destroyed after that table,
    // which holds a pointer to it.
    TQELMemTable villes;
    villes.FieldDefs().Add("CODE", ftString, 5);
    villes.FieldDefs().Add("NOM", ftString, 30);
    villes.Open();
    villes.AppendRecord({"75", "Paris"});
    villes.AppendRecord({"69", "Lyon"});

    TQELMemTable t;
    t.AjouterChamp(ftInteger, "ID");
    t.AjouterChamp(ftString, "NOM", 30);
    t.AjouterChamp(ftString, "CODE", 5);
    t.AjouterChamp(ftString, "LIBELLE", 40, fkCalculated);
    // The value comes in three steps: CODE is read from the current row, searched in the CODE
    // field of villes, and the NOM of the row found becomes the value of VILLE. Code "13" has no
    // such row, so its VILLE is null.
    TField* ville = t.AjouterChamp(ftString, "VILLE", 30, fkLookup);
    ville->SetKeyFields("CODE");
    ville->SetLookupDataSet(&villes);
    ville->SetLookupKeyFields("CODE");
    ville->SetLookupResultField("NOM");
    int refus = 0;
    QString suffixe;
    // The handler works through references to suffixe and refus, so a change to suffixe shows at
    // the next calculation. It writes LIBELLE, then tries to write a data field and counts the
    // refusals, which must occur for the test to mean anything.
    t.OnCalcFields = [&](TDataSet& D) {
        D.FieldByName("LIBELLE")->SetAsString(D.FieldByName("NOM")->AsString() + " (" + D.FieldByName("ID")->AsString()
                                              + ")" + suffixe);
        try {
            D.FieldByName("NOM")->SetAsString("Écrasé");
        } catch (const EDatabaseError&) {
            ++refus;
        }
    };
    t.Open();
    t.AppendRecord({1, "Dupont", "75"});
    t.AppendRecord({2, "Durand", "69"});
    t.AppendRecord({3, "Martin", "13"});

    const auto lire = [&] {
        QStringList lignes;
        for (t.First(); !t.Eof(); t.Next())
            lignes << QStringList{t.FieldByName("NOM")->AsString(), t.FieldByName("LIBELLE")->AsString(),
                                  t.FieldByName("VILLE")->IsNull() ? "null" : t.FieldByName("VILLE")->AsString()}
                          .join('|');
        return lignes;
    };
    EXPECT_EQ(lire(), (QStringList{"Dupont|Dupont (1)|Paris", "Durand|Durand (2)|Lyon", "Martin|Martin (3)|null"}));
    EXPECT_GT(refus, 0);
    // What the fields depend on outside the record changes.
    suffixe = " *";
    // The last row of villes is code 69. Renaming it touches nothing in the other table, yet the
    // next walk must show the new name for Durand.
    villes.Last();
    villes.Edit();
    villes.FieldByName("NOM")->SetAsString("Lyon 2e");
    villes.Post();
    EXPECT_EQ(lire(),
              (QStringList{"Dupont|Dupont (1) *|Paris", "Durand|Durand (2) *|Lyon 2e", "Martin|Martin (3) *|null"}));
    // The labels lose the star again, as the filter further down compares with the exact text
    // 'Martin (3)'.
    suffixe.clear();

    t.First();
    t.Next();
    t.Edit();
    t.FieldByName("NOM")->SetAsString("Durant");
    t.FieldByName("CODE")->SetAsString("75");
    // The cursor does not move after this, so the post itself must have worked out the label again
    // and looked up the city of the new code.
    t.Post();
    EXPECT_EQ(t.FieldByName("LIBELLE")->AsString(), "Durant (2)");
    EXPECT_EQ(t.FieldByName("VILLE")->AsString(), "Paris");

    // Neither field is stored data, so their values must be worked out for a row before the filter
    // can decide on it. Row 2 now has code 75 and passes through its city, Martin through his
    // label.
    t.SetFilter("LIBELLE = 'Martin (3)' OR VILLE = 'Paris'");
    t.SetFiltered(true);
    EXPECT_EQ(lire(), (QStringList{"Dupont|Dupont (1)|Paris", "Durant|Durant (2)|Paris", "Martin|Martin (3)|null"}));
    t.SetFilter("VILLE = 'Paris'");
    EXPECT_EQ(lire(), (QStringList{"Dupont|Dupont (1)|Paris", "Durant|Durant (2)|Paris"}));
}

// Loaded rows live in the table's zones (several, the last ones huge-page
// sized): edits, deletions, a refused row, emptying and reloading, closing
// and reopening keep every other value.
TEST(MemTableSeule, LoadedRowsKeepTheirValuesThroughEditsDeletesAndReloads)
{
    TQELMemTable t;
    // The last argument makes the field required, which the loading of a row with no id relies on
    // further down to be refused.
    t.FieldDefs().Add("ID", ftInteger, 0, true);
    t.FieldDefs().Add("NOM", ftString, 30);
    t.FieldDefs().Add("MONTANT", ftFloat);
    t.Open();
    t.AddIndex("ID", "ID", ixUnique);
    const TValeurPartagee nom(QVariant(QStringLiteral("Libellé partagé")));
    // Loading goes through a row the table hands out: LigneChargee returns it with its fields
    // null, Ecrire fills it by field index and AjouterLigneChargee adds it. When the id leaves a
    // remainder of 2 by 3, NOM is not written and must stay null.
    const auto charger = [&](int Nombre) {
        for (int i = 1; i <= Nombre; ++i) {
            TLigneMem& l = t.LigneChargee();
            l.Ecrire(0, QVariant(i));
            if (i % 3 == 0)
                l.Ecrire(1, nom);
            else if (i % 3 == 1)
                l.Ecrire(1, QVariant(QString::number(i)));
            l.Ecrire(2, QVariant(i * 0.5));
            ASSERT_TRUE(t.AjouterLigneChargee(l));
        }
    };
    // Searches by key, so the index on ID has to be current when this is called. An ASSERT inside
    // it leaves the lambda only; the test itself goes on.
    const auto verifier = [&](int Id, const QVariant& Nom, double Montant) {
        SCOPED_TRACE(Id);
        ASSERT_TRUE(t.FindKey({Id}));
        EXPECT_EQ(t.FieldByName("NOM")->Value(), Nom);
        EXPECT_DOUBLE_EQ(t.FieldByName("MONTANT")->AsFloat(), Montant);
    };
    // About 3 MB of rows: zones from 64 KB up to 2 MB.
    constexpr int nombre = 60'000;
    charger(nombre);
    ASSERT_EQ(t.RecordCount(), nombre);
    // Refused: a required field empty, then a key taken; nothing changes.
    EXPECT_FALSE(t.AjouterLigneChargee(t.LigneChargee()));
    TLigneMem& refusee = t.LigneChargee();
    // The key 5 was loaded before, so the unique index refuses the row. AjouterLigneChargee
    // reports this by returning false and raises nothing.
    refusee.Ecrire(0, QVariant(5));
    EXPECT_FALSE(t.AjouterLigneChargee(refusee));
    // The next row starts null again.
    EXPECT_TRUE(t.LigneChargee().EstNull(0));
    EXPECT_EQ(t.RecordCount(), nombre);

    t.SetIndexName("ID");
    verifier(1, QVariant(QStringLiteral("1")), 0.5);
    verifier(3, QVariant(QStringLiteral("Libellé partagé")), 1.5);
    verifier(2, QVariant(), 1.0);
    // 59,999 leaves a remainder of 2 by 3, so its name was null before this edit. It then stands
    // for a changed row among untouched neighbours.
    ASSERT_TRUE(t.FindKey({59'999}));
    t.Edit();
    t.FieldByName("NOM")->SetAsString("Modifié");
    t.Post();
    ASSERT_TRUE(t.FindKey({30'000}));
    t.Delete();
    ASSERT_TRUE(t.FindKey({1}));
    t.Delete();
    EXPECT_EQ(t.RecordCount(), nombre - 2);
    verifier(59'999, QVariant(QStringLiteral("Modifié")), 29'999.5);
    verifier(60'000, QVariant(QStringLiteral("Libellé partagé")), 30'000);
    verifier(29'997, QVariant(QStringLiteral("Libellé partagé")), 14'998.5);
    EXPECT_FALSE(t.FindKey({30'000}));

    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    // The ids 1 to 10 are used again. They would be refused if the unique index still remembered
    // the keys of the emptied rows.
    charger(10);
    verifier(9, QVariant(QStringLiteral("Libellé partagé")), 4.5);
    t.Close();
    // Closing drops the rows but not the structure or the index: the table opens empty, and the
    // search by key in verifier works again without setting anything up.
    t.Open();
    EXPECT_EQ(t.RecordCount(), 0);
    charger(4);
    EXPECT_EQ(t.RecordCount(), 4);
    verifier(4, QVariant(QStringLiteral("4")), 2.0);

    // A row of another table's zones outlives that table.
    {
        TQELMemTable autre;
        autre.FieldDefs().Add("ID", ftInteger);
        autre.Open();
        // The row belongs to a table with a single field, so NOM and MONTANT have nothing to take
        // and read as null and 0. It is checked after the closing brace, when the table it came
        // from is destroyed.
        TLigneMem& l = autre.LigneChargee();
        l.Ecrire(0, QVariant(70'001));
        ASSERT_TRUE(t.AjouterLigneChargee(l));
    }
    verifier(70'001, QVariant(), 0);
}

// Rows filled directly may hold a value of another type than their field's
// (a text in an integer field): the index then orders and searches them as
// stored values are compared, texts against numbers by their text.
class MemTableDirecte : public TQELMemTable
{
public:
    using TQELMemTable::AjouterEnregistrementDirect;
};

TEST(MemTableSeule, IndexOrdersValuesOfAnotherTypeAsStoredValues)
{
    MemTableDirecte t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("N", ftInteger);
    t.FieldDefs().Add("X", ftFloat);
    t.Open();
    t.AppendRecord({1, 5, 2.5});
    t.AppendRecord({2, 30, 1});
    t.AddIndex("PAR_N", "N;X", 0);
    t.SetIndexName("PAR_N");
    EXPECT_EQ(Ids(t), (std::vector<int>{1, 2}));
    // In the result, 100 as a text comes before 5 because "1" sorts before "5", and before 30
    // because "10" sorts before "30". The true numbers still sort by value: 5, 7, 7, 30.
    t.AjouterEnregistrementDirect({3, QStringLiteral("100"), 0.5});
    t.AjouterEnregistrementDirect({4, 7, QVariant(3)}); // an integer in a float field compares by value
    t.AjouterEnregistrementDirect({5, 7, 2.75});
    EXPECT_EQ(Ids(t), (std::vector<int>{3, 1, 5, 4, 2}));
    // Both rows with N = 7 are separated by X, 2.75 and 3. The key gives 3 as an integer, as row 4
    // stores it, and must find that row.
    ASSERT_TRUE(t.FindKey({7, 3}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4);
    // The text "100" is below 6 as a text and 5 is below it as a number, so the nearest row is the
    // first one with 7, which is row 5.
    t.FindNearest({6});
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 5);
    // On the float field alone the integer is read as a number.
    t.SetIndexFieldNames("X");
    EXPECT_EQ(Ids(t), (std::vector<int>{3, 2, 1, 5, 4}));
    ASSERT_TRUE(t.FindKey({3}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4);
}

TEST(MemTableSeule, MasterDetailShowsTheRowsOfTheCurrentMaster)
{
    TQELMemTable maitre, detail;
    maitre.FieldDefs().Add("ETAB", ftInteger);
    maitre.Open();
    for (int e : {1, 2, 3})
        maitre.AppendRecord({e});
    detail.FieldDefs().Add("ETAB", ftInteger);
    detail.FieldDefs().Add("SAL", ftString, 10);
    detail.Open();
    // The rows of the two masters are mixed on purpose, so that a detail shown correctly cannot be
    // a mere block of neighbouring rows.
    detail.AppendRecord({2, "b1"});
    detail.AppendRecord({1, "a1"});
    detail.AppendRecord({2, "b2"});
    detail.AppendRecord({1, "a2"});
    TDataSource source;
    source.SetDataSet(&maitre);
    // The link is made of the field name and the source. From here on the detail shows the rows
    // whose ETAB equals that of the current master row, without any further call.
    detail.SetMasterFields("ETAB");
    detail.SetMasterSource(&source);

    auto sals = [&] {
        QStringList s;
        for (detail.First(); !detail.Eof(); detail.Next())
            s << detail.FieldByName("SAL")->AsString();
        return s;
    };
    // The same steps run for both ways of applying the link, and must give the same rows. The
    // third master has no detail, which gives an empty view.
    for (bool indexe : {false, true}) {
        // Without an index the link filters; with one on ETAB it is a range.
        detail.SetIndexFieldNames(indexe ? "ETAB;SAL" : "");
        maitre.First();
        EXPECT_EQ(sals(), (QStringList{"a1", "a2"}));
        maitre.Next();
        EXPECT_EQ(sals(), (QStringList{"b1", "b2"}));
        maitre.Next();
        EXPECT_TRUE(detail.IsEmpty());
        // A detail row added for the current master appears at once.
        detail.AppendRecord({3, indexe ? "c2" : "c1"});
        EXPECT_EQ(detail.RecordCount(), 1);
        detail.First();
        // Removes the row added for master 3, so that the second round starts from the same four
        // rows and the final count is 4.
        detail.Delete();
    }
    // The master's key changes while edited: the detail follows.
    maitre.First();
    maitre.Edit();
    // The change is not posted. The detail already follows the value being edited, and returns to
    // the rows of 1 when the edit is cancelled.
    maitre.FieldByName("ETAB")->SetAsInteger(2);
    EXPECT_EQ(sals(), (QStringList{"b1", "b2"}));
    maitre.Cancel();
    EXPECT_EQ(sals(), (QStringList{"a1", "a2"}));
    // Unlinked: every row.
    detail.SetMasterSource(nullptr);
    EXPECT_EQ(detail.RecordCount(), 4);
}

TEST(MemTableSeule, LoadFromDataSetCopiesStructureRowsAndKeepsTheSourcePosition)
{
    TQELMemTable source;
    Definir(source);
    source.Open();
    Remplir(source);
    source.FieldByName("NOM")->SetDisplayLabel("Nom de famille");
    // Hiding the field is what keeps SALAIRE out of the copy, through mtcpoOnlyActiveFields.
    source.FieldByName("SALAIRE")->SetVisible(false);
    ASSERT_TRUE(source.Locate("ID", 4));
    source.SetFilter("AGE > 30");
    source.SetFiltered(true);
    // Places the source on a row that is neither first nor last in the filtered view, so that a
    // copy which forgets to restore the position is noticed.
    ASSERT_TRUE(source.Locate("ID", 4));

    TQELMemTable copie;
    // The target has no fields and is not open: the structure option creates what it needs. The
    // filter of the source applies to the copy, so 2 and 5, aged 28 and 19, are absent.
    copie.LoadFromDataSet(&source, mtcpoStructure | mtcpoOnlyActiveFields | mtcpoProperties);
    EXPECT_EQ(source.FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(copie.FieldNames(), (QStringList{"ID", "NOM", "VILLE", "AGE", "ACTIF"}));
    EXPECT_EQ(copie.FieldByName("NOM")->DisplayLabel(), "Nom de famille");
    EXPECT_EQ(Ids(copie), (std::vector<int>{1, 3, 4, 6}));
    ASSERT_TRUE(copie.Locate("ID", 3));
    EXPECT_TRUE(copie.FieldByName("VILLE")->IsNull());

    // Without the structure: fields matched by name, rows appended on request.
    TQELMemTable cible;
    cible.FieldDefs().Add("NOM", ftString, 30);
    // AGE is a text here and an integer in the source, so the copy has to convert it: 52 arrives
    // as "52".
    cible.FieldDefs().Add("AGE", ftString, 5);
    cible.Open();
    cible.AppendRecord({"déjà là", "1"});
    // Appending keeps the row already there, which with the four visible rows of the source makes
    // five. Source fields that the target lacks are left out.
    cible.LoadFromDataSet(&source, mtcpoAppend);
    EXPECT_EQ(cible.RecordCount(), 5);
    ASSERT_TRUE(cible.Locate("NOM", "Bernard"));
    EXPECT_EQ(cible.FieldByName("AGE")->AsString(), "52");
}

// A query copies the rows the engine read into an in-memory table of the
// same fields: whole rows, their values shared. The copy must be the one a
// copy field by field gives (a filtered source is copied that way), numbers,
// bookmarks and indexes included, and outlive its source.
TEST(MemTableSeule, LoadFromDataSetOfTheSameFieldsCopiesWholeRowsAsFieldByField)
{
    const auto definir = [](TQELMemTable& T) {
        T.FieldDefs().Add("NUM", ftAutoInc);
        T.FieldDefs().Add("NOM", ftString, 30);
        T.FieldDefs().Add("MONTANT", ftFloat);
        T.FieldDefs().Add("GRAND", ftLargeint);
        T.FieldDefs().Add("NOTE", ftWideMemo);
    };
    // Held by pointer so that it can be destroyed halfway through the test, before the copied rows
    // are read.
    auto source = std::make_unique<TQELMemTable>();
    definir(*source);
    source->Open();
    // Rows loaded in the zones, one with no number to give, one with a
    // number past the others, a value not stored as its field stores it (an
    // int in the 64-bit field), then a row appended as a user would.
    const TValeurPartagee partage(QVariant(QStringLiteral("Libellé partagé")));
    for (int i = 1; i <= 2000; ++i) {
        TLigneMem& l = source->LigneChargee();
        if (i != 7)
            l.Ecrire(0, QVariant(i == 1500 ? 90'000 : i));
        l.Ecrire(1, i % 2 ? partage : TValeurPartagee(QVariant(QString::number(i))));
        l.Ecrire(2, QVariant(i * 0.25));
        l.Ecrire(3, i == 3 ? QVariant(3) : QVariant(qlonglong(i) << 33));
        ASSERT_TRUE(source->AjouterLigneChargee(l));
    }
    source->AppendRecord({QVariant(), "saisi", 1.5, QVariant(), "mémo"});

    // The reference: a filter letting every row through forces the copy
    // field by field.
    source->SetFilter("MONTANT > -1");
    source->SetFiltered(true);
    TQELMemTable champParChamp;
    definir(champParChamp);
    champParChamp.Open();
    champParChamp.LoadFromDataSet(source.get(), mtcpoAppend);
    source->SetFiltered(false);
    // Gives the source a place to keep: the copy walks or reads its rows, and the same record must
    // be current afterwards.
    ASSERT_TRUE(source->Locate("NOM", "saisi"));

    TQELMemTable entieres;
    definir(entieres);
    entieres.Open();
    // The target already has a row and a current index, so the copy must add to both and cannot
    // simply take over the source as it is.
    entieres.AppendRecord({QVariant(), "déjà là"});
    entieres.AddIndex("NOM", "NOM", {});
    entieres.SetIndexName("NOM");
    entieres.LoadFromDataSet(source.get(), mtcpoAppend);
    // The source keeps its rows and its place.
    EXPECT_EQ(source->RecordCount(), 2001);
    EXPECT_EQ(source->FieldByName("NOM")->AsString(), "saisi");
    // From here on, any value the copy still borrowed from the source without sharing its
    // ownership would be gone.
    source.reset();

    // Back to order of arrival, since both copies are walked side by side below. The row that was
    // there first is stepped over to line them up.
    entieres.SetIndexName("");
    ASSERT_EQ(entieres.RecordCount(), champParChamp.RecordCount() + 1);
    EXPECT_EQ(entieres.AutoIncMax(), champParChamp.AutoIncMax());
    entieres.First();
    EXPECT_EQ(entieres.FieldByName("NOM")->AsString(), "déjà là");
    entieres.Next();
    std::vector<TBookmark> signets;
    for (champParChamp.First(); !champParChamp.Eof(); champParChamp.Next(), entieres.Next()) {
        for (int f = 0; f < champParChamp.FieldCount(); ++f) {
            const QVariant attendu = champParChamp.Fields(f)->Value(), lu = entieres.Fields(f)->Value();
            ASSERT_EQ(lu, attendu) << champParChamp.Fields(f)->FieldName().toStdString() << " à la ligne "
                                   << champParChamp.RecNo();
            // The types are compared as well because QVariant treats an int and a 64-bit integer
            // of the same value as equal. Row 3, stored as an int in the large field, would
            // otherwise go unnoticed.
            ASSERT_EQ(lu.typeId(), attendu.typeId());
        }
        signets.push_back(entieres.GetBookmark());
    }
    EXPECT_TRUE(entieres.Eof());
    // Bookmarks, the index and edits work on the copied rows; new numbers follow.
    entieres.GotoBookmark(signets[1000]);
    // Bookmarks were collected from index 0 while the rows were numbered from 1, so bookmark 1000
    // is row 1001 and its amount 1001 * 0.25.
    EXPECT_EQ(entieres.FieldByName("MONTANT")->AsFloat(), 1001 * 0.25);
    entieres.Edit();
    entieres.FieldByName("NOM")->SetAsString("modifié");
    entieres.Post();
    entieres.SetIndexName("NOM");
    ASSERT_TRUE(entieres.FindKey({"modifié"}));
    EXPECT_EQ(entieres.FieldByName("MONTANT")->AsFloat(), 1001 * 0.25);
    entieres.AppendRecord({QVariant(), "nouveau"});
    // The next number follows the highest one copied, which includes the 90,000 set on one row,
    // and not the number of rows.
    EXPECT_EQ(entieres.FieldByName("NUM")->AsInteger(), champParChamp.AutoIncMax() + 1);
}

TEST(MemTableSeule, CsvRoundTripKeepsTypesNullsAndAwkwardTexts)
{
    TQELMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("TEXTE", ftString, 40);
    t.FieldDefs().Add("MONTANT", ftFloat);
    t.FieldDefs().Add("LE", ftDateTime);
    t.FieldDefs().Add("OK", ftBoolean);
    t.FieldDefs().Add("NOTE", ftWideMemo);
    t.FieldDefs().Add("DONNEES", ftBlob);
    t.Open();
    // Holds what CSV uses for itself: the separator, quotes and a line break, plus a tab and
    // accented letters.
    const QString difficile = QStringLiteral("a;b \"cité\"\r\nligne 2\tfin");
    t.AppendRecord({1, difficile, 1234.5, VariantDepuisDateHeure(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0)),
                    true, "mémo", QByteArray("\x00\x01\xFF", 3)});
    // An empty text beside nulls, as the file must keep the two apart. The row after it gives an
    // id alone, so its other fields are null as well.
    t.AppendRecord({2, "", QVariant(), QVariant(), false, QVariant(), QVariant()});
    t.AppendRecord({3});

    QTemporaryDir dossier;
    const QString fichier = dossier.filePath("table.csv");
    t.SaveToCSVFile(fichier);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    // The text of the file is checked, not just its reading back: a decimal comma, quotes around
    // the number and the day before the month. A change to both saving and loading could otherwise
    // pass unseen.
    EXPECT_TRUE(texte.contains("\"1234,5\"")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("29/02/2024 13:45:10")) << texte.toStdString();
    f.close();

    TQELMemTable lue;
    // No fields are defined beforehand; names, types and sizes come from the first lines of the
    // file.
    lue.LoadFromCSVFile(fichier);
    ASSERT_EQ(lue.FieldCount(), t.FieldCount());
    for (int i = 0; i < t.FieldCount(); ++i) {
        EXPECT_EQ(lue.Fields(i)->DataType(), t.Fields(i)->DataType());
        EXPECT_EQ(lue.Fields(i)->Size(), t.Fields(i)->Size());
    }
    ASSERT_EQ(lue.RecordCount(), 3);
    // Both tables are walked in step and their stored values compared, nulls included, since the
    // text form would not separate a null from "".
    for (t.First(), lue.First(); !t.Eof(); t.Next(), lue.Next())
        for (int i = 0; i < t.FieldCount(); ++i)
            EXPECT_EQ(lue.Fields(i)->Value(), t.Fields(i)->Value()) << i;
    ASSERT_TRUE(lue.Locate("ID", 2));
    EXPECT_FALSE(lue.FieldByName("TEXTE")->IsNull()); // "" stays an empty text
    EXPECT_TRUE(lue.FieldByName("MONTANT")->IsNull());
}

// In a file of one field a null is an empty line: it comes back as a row.
TEST(MemTableSeule, CsvOfOneFieldKeepsItsNullRows)
{
    const struct
    {
        TFieldType Type;
        QVariantList Valeurs;
    } cas[] = {
        {ftInteger, {QVariant(), 1, QVariant()}},
        {ftString, {QVariant(), QString(), QStringLiteral("x"), QVariant()}},
        {ftInteger, {QVariant()}},
    };
    for (const auto& c : cas) {
        TQELMemTable t;
        // A size is given for the text field alone.
        t.FieldDefs().Add("V", c.Type, c.Type == ftString ? 5 : 0);
        t.Open();
        for (const QVariant& v : c.Valeurs)
            t.AppendRecord({v});
        QBuffer tampon;
        tampon.open(QIODevice::ReadWrite);
        t.SaveToCSV(tampon);
        // Writing left the position at the end of the buffer, so it goes back to the start before
        // the same buffer is read.
        tampon.seek(0);
        TQELMemTable lue;
        lue.LoadFromCSV(tampon);
        QVariantList relues;
        for (lue.First(); !lue.Eof(); lue.Next())
            relues << lue.Fields(0)->Value();
        EXPECT_EQ(relues, c.Valeurs) << tampon.data().toStdString();
    }
    // An empty blob is no null either, through a save and a load.
    QByteArray texte("\"B\"\r\nBlob\r\n\"\"\r\n\r\nAAH/\r\n");
    QBuffer source(&texte);
    source.open(QIODevice::ReadOnly);
    TQELMemTable t;
    t.LoadFromCSV(source);
    QBuffer copie;
    copie.open(QIODevice::ReadWrite);
    // The first load tells "" (an empty value) from an empty line (a null). Saving and loading
    // again checks that the writing side makes the same difference.
    t.SaveToCSV(copie);
    copie.seek(0);
    TQELMemTable lue;
    lue.LoadFromCSV(copie);
    std::vector<bool> nuls;
    for (lue.First(); !lue.Eof(); lue.Next())
        nuls.push_back(lue.Fields(0)->IsNull());
    EXPECT_EQ(nuls, (std::vector<bool>{false, true, false})) << copie.data().toStdString();
}

TEST(MemTableSeule, MalformedCsvIsRefusedWithTheRecordNumber)
{
    const struct
    {
        const char* Texte;
        const char* Raison;
    } cas[] = {
        {"ID;NOM\r\nInteger;String(5)\r\n1;\"a\"\r\nx;\"b\"\r\n", "enregistrement 2"},
        {"ID;NOM\r\nInteger;String(5)\r\n1\r\n", "1 valeurs au lieu de 2"},
        {"ID;NOM\r\nInteger;Truc\r\n", "type de champ \"Truc\" inconnu"},
        {"ID\r\nInteger\r\n\"1\r\n", "guillemet non fermé"},
        {"ID\r\n", "noms et types"},
    };
    for (const auto& c : cas) {
        QByteArray octets(c.Texte);
        QBuffer b(&octets);
        b.open(QIODevice::ReadOnly);
        TQELMemTable t;
        try {
            t.LoadFromCSV(b);
            ADD_FAILURE() << c.Texte;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Raison))) << e.Message().toStdString();
        }
    }
}

// A search without case on the leading text of an index that sorts with
// case lands where a walk of the view lands, whatever forms the letters
// take: case, accents, characters that fold alike (s and long s, k and the
// Kelvin sign), a character beyond the BMP, empty texts and nulls; with a
// filter too.
// Texts that share long beginnings, with units from every width of their
// written form (zero, ASCII, two and three bytes, surrogates, the last
// unit): an index with case orders them as QString::compare does, ties by
// arrival, either way, and finds each.
TEST(MemTableSeule, TextIndexOrdersAndFindsTextsAsTextComparisonDoes)
{
    TQELMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NOM", ftString, 200);
    t.Open();
    const char16_t unites[] = {0x0000, u'a', u'B', 0x007F, 0x0080, 0x00E9, 0x07FF,
                               0x0800, 0xD83D, 0xDE00, 0xE000, 0xFFFF};
    // The seed is fixed, so each run builds the same texts and a failure can be repeated.
    std::mt19937 alea(5);
    // Starts with one text so that picking an earlier one by remainder has something to pick from
    // and does not divide by zero.
    std::vector<QString> textes = {QStringLiteral("a")};
    for (int i = 0; i < 1500; ++i) {
        // Some repeat an earlier text; most extend one: many share eight
        // bytes or more.
        if (alea() % 8 == 0) {
            const QString repete = textes[alea() % textes.size()];
            textes.push_back(repete);
            continue;
        }
        QString texte = alea() % 4 == 0 ? QString() : textes[alea() % textes.size()];
        for (unsigned n = 1 + alea() % 3; n > 0; --n)
            texte += QChar(unites[alea() % std::size(unites)]);
        textes.push_back(texte);
    }
    // Ids are the position plus one, which makes a smaller id mean an earlier arrival. Positions
    // with a remainder of 7 by 50 are stored as null.
    for (size_t i = 0; i < textes.size(); ++i)
        t.AppendRecord({static_cast<int>(i + 1), i % 50 == 7 ? QVariant() : QVariant(textes[i])});
    for (const bool descendant : {false, true}) {
        SCOPED_TRACE(descendant ? "descending" : "ascending");
        t.SetIndexFieldNames(descendant ? "NOM:D" : "NOM");
        // Stays empty until the first text is met, which is how the place of the nulls is judged:
        // none before a null when ascending, some when descending.
        std::optional<QString> precedent;
        int idPrecedent = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            const TField* nom = t.FieldByName("NOM");
            const int id = t.FieldByName("ID")->AsInteger();
            if (!nom->IsNull()) {
                const QString texte = nom->AsString();
                if (precedent) {
                    const int c = precedent->compare(texte);
                    // Equal texts must come in order of arrival in both directions: the descending
                    // order reverses the texts, not their ties.
                    EXPECT_TRUE(c == 0 ? idPrecedent < id : descendant ? c > 0 : c < 0)
                        << idPrecedent << " then " << id;
                }
                precedent = texte;
            } else {
                EXPECT_EQ(precedent.has_value(), descendant) << "nulls first ascending, last descending";
            }
            idPrecedent = id;
        }
        for (size_t i = 0; i < textes.size(); i += 7) {
            // These positions were stored as null, so their texts may not be in the table at all.
            // Position 7 is the first one skipped.
            if (i % 50 == 7)
                continue;
            ASSERT_TRUE(t.FindKey({textes[i]})) << i + 1;
            // The text is compared and not the id, because a repeated text has several holders.
            EXPECT_EQ(t.FieldByName("NOM")->AsString(), textes[i]);
        }
    }
}

TEST(MemTableSeule, PrefixWithoutCaseOnAnIndexWithCaseFindsWhatAWalkFinds)
{
    TQELMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NOM", ftString, 30);
    t.Open();
    const QStringList lettres = {QStringLiteral("a"),    QStringLiteral("A"),
                                 QStringLiteral("b"),    QStringLiteral("é"),
                                 QStringLiteral("É"),    QStringLiteral("s"),
                                 QStringLiteral("S"),    QString(QChar(0x017F)),
                                 QStringLiteral("k"),    QStringLiteral("K"),
                                 QString(QChar(0x212A)), QStringLiteral("1"),
                                 QStringLiteral(" "),    QString::fromUcs4(U"\U0001D400", 1)};
    std::mt19937 alea(11);
    // Longueur counts letters, not UTF-16 units: the last entry of the list takes two, so a word
    // can be longer than it says. Zero gives an empty text.
    const auto mot = [&](unsigned Longueur) {
        QString m;
        for (unsigned i = 0; i < Longueur; ++i)
            m += lettres[static_cast<qsizetype>(alea() % static_cast<unsigned>(lettres.size()))];
        return m;
    };
    for (int id = 1; id <= 3000; ++id)
        t.AppendRecord({id, alea() % 20 == 0 ? QVariant() : QVariant(mot(alea() % 5))});
    t.AddIndex(QStringLiteral("IDX"), QStringLiteral("NOM"), 0);
    t.SetIndexName(QStringLiteral("IDX"));
    QStringList cles = {QStringLiteral("a"),  QStringLiteral("A"),           QStringLiteral("ab"),
                        QStringLiteral("S"),  QString(QChar(0x017F)) + u'a', QStringLiteral("k"),
                        QStringLiteral("KK"), QStringLiteral("é"),           QStringLiteral("É1"),
                        QStringLiteral("z"),  QStringLiteral("a b"),         QString::fromUcs4(U"\U0001D400", 1)};
    for (int i = 0; i < 300; ++i)
        cles << mot(1 + alea() % 4);
    // The first row of the view, in its order, whose name starts with the
    // key without case.
    const auto parcours = [&](const QString& Cle) {
        // Leaves the cursor on the row it found, so callers have to move it before testing a
        // search.
        for (t.First(); !t.Eof(); t.Next()) {
            const TField* nom = t.FieldByName(QStringLiteral("NOM"));
            // As many units as the key has are cut from the start of the name and compared without
            // case. A name shorter than the key gives a shorter piece and does not match.
            if (!nom->IsNull() && QStringView(nom->AsString()).left(Cle.size()).compare(Cle, Qt::CaseInsensitive) == 0)
                return t.FieldByName(QStringLiteral("ID"))->AsInteger();
        }
        return 0;
    };
    for (const bool filtre : {false, true}) {
        SCOPED_TRACE(filtre ? "filtered" : "whole");
        // The handler is set in both rounds but has an effect only while filtering is on. It then
        // hides the ids divisible by 3, so the first match in the index may be a hidden row that
        // the search must pass over.
        t.OnFilterRecord = [](TDataSet& D, bool& Accept) {
            Accept = D.FieldByName(QStringLiteral("ID"))->AsInteger() % 3 != 0;
        };
        t.SetFiltered(filtre);
        int trouvees = 0;
        for (const QString& cle : cles) {
            const int attendu = parcours(cle);
            // The walk stopped on the expected row, so the cursor is moved off before Locate has
            // to find it.
            t.Last();
            EXPECT_EQ(t.Locate(QStringLiteral("NOM"), cle, loCaseInsensitive | loPartialKey), attendu != 0)
                << cle.toStdString();
            if (attendu != 0) {
                ++trouvees;
                EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), attendu) << cle.toStdString();
            }
        }
        // Most keys are found: the comparisons above are not vacuous.
        EXPECT_GT(trouvees, cles.size() / 2);
    }
}

// A load that copies the current record of a query into a row of its own
// table must store what Value and SetValue would: values stored alike
// shared with the source (a text keeps its characters), the others
// converted with their bounds, date rounding and errors, nulls null.
TEST(MemTableSeule, CopyingTheCurrentRecordStoresWhatSetValueStores)
{
    // A moment just before midnight with 0.4 of a millisecond added, expressed as a part of a day
    // of 86,400,000 ms. It shows whether both ways of storing treat the part below a millisecond
    // alike.
    const QVariant instant =
        VariantDepuisDateHeure(EncodeDate(2025, 3, 31) + EncodeTime(23, 59, 59, 999) + 0.4 / 86400000.0);
    // One column for each pair of source type and target type. Columns are named C0, C1 and so on
    // by position, and later checks use those names, so new cases belong at the end.
    const struct
    {
        TFieldType Source;
        QVariant Valeur;
        TFieldType Cible;
    } cas[] = {
        {ftInteger, 42, ftInteger},
        {ftInteger, -300, ftSmallint},
        {ftInteger, 65535, ftWord},
        {ftString, QStringLiteral("12"), ftInteger},
        {ftString, QStringLiteral("  "), ftInteger},
        {ftFloat, 2.5, ftString},
        {ftFloat, 2.5, ftInteger},
        {ftSmallint, 1, ftBoolean},
        {ftBoolean, true, ftBoolean},
        {ftLargeint, qlonglong(1) << 40, ftLargeint},
        {ftLargeint, qlonglong(7), ftFloat},
        {ftDateTime, instant, ftDateTime},
        {ftDateTime, instant, ftFloat},
        {ftFloat, 45747.5, ftDate},
        {ftString, QStringLiteral("libellé"), ftString},
        {ftString, QStringLiteral("mémo"), ftWideMemo},
        {ftInteger, QVariant(), ftInteger},
        {ftString, QVariant(), ftString},
    };
    // The same record goes two ways: parPost receives it through SetValue and Post, directe
    // through a copied row. The first is the reference for the second.
    TQELMemTable source, parPost, directe;
    for (size_t k = 0; k < std::size(cas); ++k) {
        const QString nom = QStringLiteral("C%1").arg(k);
        source.FieldDefs().Add(nom, cas[k].Source, cas[k].Source == ftString ? 30 : 0);
        parPost.FieldDefs().Add(nom, cas[k].Cible, cas[k].Cible == ftString ? 30 : 0);
        directe.FieldDefs().Add(nom, cas[k].Cible, cas[k].Cible == ftString ? 30 : 0);
    }
    source.Open();
    parPost.Open();
    directe.Open();
    QVariantList valeurs;
    for (const auto& c : cas)
        valeurs << c.Valeur;
    source.AppendRecord(valeurs);
    source.First();

    std::vector<std::pair<TField*, const TField*>> champs;
    parPost.Append();
    for (int i = 0; i < source.FieldCount(); ++i) {
        // The pairs are target field first, source field second, the order CopierValeursCourantes
        // expects.
        champs.emplace_back(directe.Fields(i), source.Fields(i));
        parPost.Fields(i)->SetValue(source.Fields(i)->Value());
    }
    parPost.Post();
    TLigneMem& ligne = directe.LigneChargee();
    ASSERT_TRUE(source.CopierValeursCourantes(ligne, champs));
    ASSERT_TRUE(directe.AjouterLigneChargee(ligne));

    directe.First();
    for (int i = 0; i < source.FieldCount(); ++i) {
        const QVariant attendu = parPost.Fields(i)->Value(), lu = directe.Fields(i)->Value();
        // The type and the null state are checked apart from the value, because values of
        // different numeric types can compare equal.
        EXPECT_EQ(lu.typeId(), attendu.typeId()) << i;
        EXPECT_EQ(lu.isNull(), attendu.isNull()) << i;
        EXPECT_EQ(lu, attendu) << i << " : " << lu.toString().toStdString();
    }
    // Fixed values on top of the comparison, in case both ways were wrong alike. A text of two
    // spaces gives a null integer, and 2.5 becomes "2,5" with a decimal comma.
    EXPECT_EQ(directe.FieldByName("C1")->AsInteger(), -300);
    EXPECT_EQ(directe.FieldByName("C2")->AsInteger(), 65535);
    EXPECT_EQ(directe.FieldByName("C5")->AsString(), "2,5");
    EXPECT_TRUE(directe.FieldByName("C4")->IsNull());
    // The text is the source's, not a copy of it.
    EXPECT_EQ(directe.FieldByName("C14")->Value().toString().constData(),
              source.FieldByName("C14")->Value().toString().constData());

    // A value that does not convert, or out of the field's bounds, raises
    // what SetValue raises.
    TQELMemTable entiers;
    entiers.FieldDefs().Add("N", ftInteger);
    entiers.FieldDefs().Add("P", ftSmallint);
    entiers.Open();
    source.Edit();
    source.FieldByName("C14")->SetAsString("douze");
    // 70000 fits the integer field it is written to but is above 32767, the highest value of the
    // smallint field it is then copied into.
    source.FieldByName("C0")->SetAsInteger(70000);
    source.Post();
    std::vector<std::pair<TField*, const TField*>> texteVersEntier{{entiers.Fields(0), source.FieldByName("C14")}};
    EXPECT_THROW(source.CopierValeursCourantes(entiers.LigneChargee(), texteVersEntier), EConvertError);
    std::vector<std::pair<TField*, const TField*>> horsBornes{{entiers.Fields(1), source.FieldByName("C0")}};
    EXPECT_THROW(source.CopierValeursCourantes(entiers.LigneChargee(), horsBornes), ERangeError);
    // SetValue needs a record being inserted or edited, so one is opened for the comparison and
    // then cancelled.
    entiers.Append();
    EXPECT_THROW(entiers.Fields(0)->SetValue(source.FieldByName("C14")->Value()), EConvertError);
    EXPECT_THROW(entiers.Fields(1)->SetValue(source.FieldByName("C0")->Value()), ERangeError);
    entiers.Cancel();

    // No stored row to read while editing or without a current record.
    TLigneMem& autre = directe.LigneChargee();
    source.Edit();
    // Here the function answers false and raises nothing, which tells the caller to take the
    // values another way. The same answer is expected once the table is empty.
    EXPECT_FALSE(source.CopierValeursCourantes(autre, champs));
    source.Cancel();
    source.EmptyTable();
    EXPECT_FALSE(source.CopierValeursCourantes(autre, champs));
}

} // namespace
