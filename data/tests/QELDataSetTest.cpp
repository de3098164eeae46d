/*
 * Exercises the in-memory dataset first, then the SQL text an engine builds from it. The early
 * tests drive a dataset through open, edit, post, cancel, filter and refresh, and read the lists
 * of changed fields and old key values it keeps along the way. The tests on the Requetes fixture
 * open a base, take its engine and compare the literals and statements it returns with fixed
 * strings, feeding the update statement from those same lists. Fields are defined before a dataset
 * is opened, and a record is put in insert or edit state before a value is assigned.
 */
#include "data/database/QELDataSet.h"

#include "data/datasets/FieldSQLite.h"
#include "data/tests/OutilsDonnees.h"

using namespace qeltest;

namespace {

// A dataset that the "engine" (a list of rows) fills at every open, as
// tables and queries are filled.
class TDataSetRecharge : public TQELDataSet
{
public:
    // Read again at each opening, so a change made while the dataset is open shows up at the next
    // Open or Refresh.
    QList<QVariantList> Base;
    // Goes to 1 at Open and to 2 at Refresh, which proves that a refresh really reloads instead of
    // keeping the rows it has.
    int NbOuvertures = 0;

protected:
    // Loads the rows once the dataset is open, as AppendRecord needs. The inherited method is
    // called last, so whatever it does finds the rows in place.
    void DoAfterOpen() override
    {
        ++NbOuvertures;
        // Marks the appends as loading rather than as user changes. It has to drop back to false
        // before the method ends, or later edits would go untracked.
        EnAlimentation = true;
        for (const QVariantList& ligne : Base)
            AppendRecord(ligne);
        EnAlimentation = false;
        TQELDataSet::DoAfterOpen();
    }
};

// The order of the definitions counts: the tests pass values to AppendRecord by position, as in
// {"S1", 7, "x", "Dupont"}. The caller still chooses the key, if it wants one, and opens the
// dataset.
void DefinirCles(TQELDataSet& D)
{
    D.FieldDefs().Add("CODE_SAL", ftString, 10);
    D.FieldDefs().Add("CODE", ftInteger);
    D.FieldDefs().Add("SAL", ftString, 10);
    D.FieldDefs().Add("NOM", ftString, 30);
}

// Follows a key field that goes from 7 to 8 to 9 in one edit. The key list must keep "CODE=7",
// because 7 is the value the stored record still has and the one a WHERE clause needs to find it.
// The general list names a field once, however often it changes.
TEST(QELDataSet, EditKeepsTheFirstOldValueOfAKeyFieldChangedTwice)
{
    TQELDataSet d;
    DefinirCles(d);
    d.SetChampsClePrimaire("CODE_SAL;CODE");
    d.Open();
    d.AppendRecord({"S1", 7, "x", "Dupont"});
    d.Edit();
    EXPECT_EQ(d.AnciennesValeurClePrimaire, (QStringList{"S1", "7"}));
    // One slot more than there are fields: 4 fields give 5 slots. Code that walks this list should
    // take its bound from FieldCount().
    EXPECT_EQ(d.NouvellesValeurChamps.size(), d.FieldCount() + 1);
    d.FieldByName("CODE")->SetAsInteger(8);
    d.FieldByName("CODE")->SetAsInteger(9);
    d.FieldByName("NOM")->SetAsString("Durand");
    // SAL is not a key field, although "SAL;" occurs in "CODE_SAL;CODE;".
    d.FieldByName("SAL")->SetAsString("y");
    EXPECT_EQ(d.ListeChampsClePrimaireModifies, (QStringList{"CODE=7"}));
    EXPECT_EQ(d.ListeChampsModifies, (QStringList{"CODE", "NOM", "SAL"}));
    // Cancel brings back the value 7 and empties both lists, so the next edit doesn't inherit
    // changes that were given up.
    d.Cancel();
    EXPECT_TRUE(d.ListeChampsModifies.isEmpty());
    EXPECT_TRUE(d.ListeChampsClePrimaireModifies.isEmpty());
    EXPECT_EQ(d.FieldByName("CODE")->AsInteger(), 7);

    // While the data layer fills, nothing is tracked and read-only fields take values.
    d.FieldByName("NOM")->SetReadOnly(true);
    d.EnAlimentation = true;
    d.Edit();
    d.FieldByName("CODE")->SetAsInteger(10);
    d.Post();
    d.EnAlimentation = false;
    // CODE went from 7 to 10 and was posted under EnAlimentation, yet the key list has no entry
    // for it.
    EXPECT_TRUE(d.ListeChampsClePrimaireModifies.isEmpty());
    d.Edit();
    d.FieldByName("NOM")->SetAsString("écrit malgré la lecture seule");
    d.Post();
    EXPECT_TRUE(d.FieldByName("NOM")->ReadOnly());
    // The key is read from the record's present values, so it shows the 10 written while tracking
    // was off.
    EXPECT_EQ(d.ObtenirValeursClePrimaire(), (QStringList{"S1", "10"}));
}

// After Append, a text field without a default holds an empty text, one with a default expression
// holds that default, and an integer stays null. SAL, NOM and CODE stand for these three cases.
TEST(QELDataSet, NewTextFieldsStartEmptyRatherThanNull)
{
    TQELDataSet d;
    DefinirCles(d);
    d.Open();
    d.FieldByName("NOM")->SetDefaultExpression("Dupont");
    d.Append();
    EXPECT_FALSE(d.FieldByName("SAL")->IsNull());
    EXPECT_EQ(d.FieldByName("NOM")->AsString(), "Dupont");
    EXPECT_TRUE(d.FieldByName("CODE")->IsNull());
    d.Cancel();
}

// Follows two handlers through a detach and a restore. AfterPost is given a new handler in
// between, so its slot is taken and the saved one is dropped: nouveau reaches 1 and apresPost
// stays 0. OnChange was left empty, so its saved handler returns and counts the one later change.
TEST(QELDataSet, EventsAreDetachedAndOnlyEmptyOnesComeBack)
{
    TQELDataSet d;
    DefinirCles(d);
    d.Open();
    int apresPost = 0, nouveau = 0, changements = 0;
    d.AfterPost = [&](TDataSet&) { ++apresPost; };
    d.FieldByName("NOM")->OnChange = [&](TField&) { ++changements; };
    auto sauves = d.DesactiverEvenements();
    d.AppendRecord({"A", 1, "s", "n"});
    EXPECT_EQ(apresPost, 0);
    EXPECT_EQ(changements, 0);
    d.AfterPost = [&](TDataSet&) { ++nouveau; };
    // The saved handlers are moved in, so sauves must not be used after this call.
    d.RestaurerEvenements(std::move(sauves));
    d.Edit();
    d.FieldByName("NOM")->SetAsString("m");
    d.Post();
    EXPECT_EQ(nouveau, 1);
    EXPECT_EQ(apresPost, 0);
    EXPECT_EQ(changements, 1);
}

// Refresh has to find the current record by its content, not by its position: ID 3 is the third
// row before the reload and the fourth after it, once row 0 has been put in front.
TEST(QELDataSet, RefreshReloadsAndFindsTheRecordAgain)
{
    TDataSetRecharge d;
    d.FieldDefs().Add("ID", ftInteger);
    d.FieldDefs().Add("NOM", ftString, 20);
    d.FieldDefs().Add("NOTE", ftWideMemo);
    d.Base = {{1, "a"}, {2, "b"}, {3, "c"}};
    d.Open();
    // Fatal on failure, since the checks after Refresh mean something only if ID 3 was the current
    // record before it.
    ASSERT_TRUE(d.Locate("ID", 3));
    int defilements = 0;
    d.AfterScroll = [&](TDataSet&) { ++defilements; };
    d.Base = {{0, "z"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};
    d.Refresh();
    EXPECT_EQ(d.NbOuvertures, 2);
    EXPECT_EQ(d.RecordCount(), 5);
    EXPECT_EQ(d.FieldByName("ID")->AsInteger(), 3);
    // The reload and the search move the cursor, but the user's AfterScroll must not see those
    // moves.
    EXPECT_EQ(defilements, 0);
    EXPECT_FALSE(d.RafraichissementEnCours());
    EXPECT_FALSE(d.OperationInterneEnCours());
    // A count of 0 would also come from a handler lost during the refresh. This tells a silenced
    // handler from a missing one.
    ASSERT_TRUE(d.AfterScroll);

    // A memo is the only field here, which leaves Refresh nothing to search the record by. It must
    // fail with a message and still lower its in-progress flag, or the dataset would look busy
    // from then on.
    TQELDataSet memos;
    memos.FieldDefs().Add("TEXTE", ftWideMemo);
    memos.Open();
    EXPECT_EQ(MessageDe([&] { memos.Refresh(); }),
              "Rafraichissement impossible! Aucun champ identifié pour la recherche d'enregistrement !");
    EXPECT_FALSE(memos.RafraichissementEnCours());
    memos.Close();
    // Once the dataset has a name, the message starts with it: "Requete1: ...".
    memos.SetName("Requete1");
    EXPECT_EQ(MessageDe([&] { memos.Refresh(); }),
              "Requete1: Impossible d'effectuer cette opération sur un ensemble de données fermé !");
    // A closed dataset treats the two questions differently: RecordCount throws, while IsEmpty
    // answers true.
    EXPECT_THROW(memos.RecordCount(), TQELDALException);
    EXPECT_TRUE(memos.IsEmpty());
}

// Opening turns an ftMemo field into an ftWideMemo one at the same index, with its name and label
// kept. The checks fetch the field again through Fields(1) instead of using the memo pointer taken
// before Open.
TEST(QELDataSet, NarrowMemosOpenAsWideMemosInPlace)
{
    TQELDataSet d;
    d.AjouterChamp(ftInteger, "ID");
    auto* memo = d.AjouterChamp(ftMemo, "TEXTE", 0);
    memo->SetDisplayLabel("Texte libre");
    d.AjouterChamp(ftString, "FIN", 5);
    d.Open();
    ASSERT_EQ(d.FieldCount(), 3);
    EXPECT_EQ(d.Fields(1)->DataType(), ftWideMemo);
    EXPECT_EQ(d.Fields(1)->FieldName(), "TEXTE");
    EXPECT_EQ(d.Fields(1)->DisplayLabel(), "Texte libre");
}

// Turning the filter on during an edit posts the pending change first. CODE_SAL goes from A to C
// on the record whose CODE is 1; "CODE > 1" then leaves the other record alone in view, hence a
// count of 1. Unlike Cancel, this post keeps "CODE_SAL=A" in the key list, so the old key can
// still be read afterwards.
TEST(QELDataSet, SwitchingTheFilterPostsAModifiedEditAndTracksIt)
{
    TQELDataSet d;
    DefinirCles(d);
    d.SetChampsClePrimaire("CODE_SAL");
    d.Open();
    d.AppendRecord({"A", 1, "s", "n"});
    d.AppendRecord({"B", 2, "s", "n"});
    d.First();
    d.Edit();
    d.FieldByName("CODE_SAL")->SetAsString("C");
    d.SetFilter("CODE > 1");
    d.SetFiltered(true);
    EXPECT_EQ(d.State(), dsBrowse);
    EXPECT_EQ(d.ListeChampsClePrimaireModifies, (QStringList{"CODE_SAL=A"}));
    EXPECT_EQ(d.RecordCount(), 1);
    EXPECT_FALSE(d.EnAlimentation);
}

// ---- Statements and conversions --------------------------------------------------------

class Requetes : public TestAvecMoteursFactices
{
protected:
    void SetUp() override
    {
        // The inherited set-up comes before the first write into Dossier. The copied structure
        // file carries a name that a base called paie finds at opening; rules such as '' or null
        // for an empty text depend on it.
        TestAvecMoteursFactices::SetUp();
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT")),
                     LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
    }

    // SALARIES: CODE_SAL (key), NOM, ACTIF, DATE_ENTREE, COMMENTAIRE, NUM (auto-increment).
    std::unique_ptr<TDataSetTable> Salaries(TQELDataBase& Base)
    {
        auto d = std::make_unique<TDataSetTable>(QStringLiteral("SALARIES"));
        // The base is passed by address and has to outlive the dataset. The tests declare base
        // before d, so d is destroyed first.
        d->SetDataBase(&Base);
        d->FieldDefs().Add("CODE_SAL", ftString, 10);
        d->FieldDefs().Add("NOM", ftString, 30);
        d->FieldDefs().Add("ACTIF", ftBoolean);
        d->FieldDefs().Add("DATE_ENTREE", ftDateTime);
        d->FieldDefs().Add("COMMENTAIRE", ftWideMemo);
        d->FieldDefs().Add("NUM", ftAutoInc);
        d->SetChampsClePrimaire("CODE_SAL");
        d->SetChampAutoInc("NUM");
        d->Open();
        return d;
    }
};

// ValeurChamp turns a text into a Jet literal according to the field's type and, for empty texts,
// to the loaded structure. Quotes are doubled, a decimal comma becomes a point (12,5 gives 12.5),
// and a day-first date comes out as year-month-day between # signs, without leading zeros.
TEST_F(Requetes, FieldLiteralsFollowTheFieldAndTheStructure)
{
    auto base = NouvelleBase(QStringLiteral("paie"), gmJet);
    base->Open();
    TQELDAL& moteur = *base->Moteur();
    auto d = Salaries(*base);
    TDataSetTable contrats(QStringLiteral("CONTRATS"));
    contrats.FieldDefs().Add("TAUX", ftFloat);
    contrats.FieldDefs().Add("NUM_CONTRAT", ftInteger);
    contrats.FieldDefs().Add("LIBELLE", ftString, 40);
    contrats.Open();
    contrats.Append();

    struct Cas
    {
        // Not owned: the field belongs to d or to contrats, both of which live until the end of
        // the test.
        TField* Champ;
        QString Valeur;
        QString Attendu;
    };
    d->Append();
    const Cas cas[] = {
        {d->FieldByName("CODE_SAL"), "", "''"},     // a key field keeps its empty text
        {d->FieldByName("NOM"), "", "''"},          // empty allowed by the structure
        {contrats.FieldByName("TAUX"), "", "null"}, // empty not allowed: null
        {d->FieldByName("NOM"), "O'Neil", "'O''Neil'"},
        {d->FieldByName("NOM"), "null", "'null'"}, // the text "null" stays a text
        {d->FieldByName("NOM"), "NULL", "'NULL'"},
        {contrats.FieldByName("NUM_CONTRAT"), "null", "null"},
        {contrats.FieldByName("NUM_CONTRAT"), " 12", " 12"},
        {contrats.FieldByName("TAUX"), "12,5", "12.5"},
        {d->FieldByName("ACTIF"), "VRAI", "TRUE"},
        {d->FieldByName("ACTIF"), "0", "FALSE"},
        {d->FieldByName("DATE_ENTREE"), "", "null"},
        {d->FieldByName("DATE_ENTREE"), "30/12/1899 14:30:00", "#0-0-0#"},
        {d->FieldByName("DATE_ENTREE"), "15/03/2024", "#2024-3-15#"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(moteur.ValeurChamp(c.Champ, c.Valeur, true), c.Attendu) << c.Valeur.toStdString();
    // Integer and Boolean texts are checked, never pasted into the statement.
    for (const QString& v : {QStringLiteral("1; DROP TABLE SALARIES"), QStringLiteral("12x"), QStringLiteral("NULL")})
        EXPECT_THROW(moteur.ValeurChamp(contrats.FieldByName("NUM_CONTRAT"), v, true), EConvertError)
            << v.toStdString();
    // The text begins with a valid Boolean, 1, so a check of its first characters alone would let
    // the rest through. The whole text has to be a Boolean.
    EXPECT_THROW(moteur.ValeurChamp(d->FieldByName("ACTIF"), "1 OR 1=1", true), EConvertError);
    // A null variant gives null even for NOM, where an empty text gives ''. The two must not be
    // merged on the way to the engine.
    EXPECT_EQ(moteur.ValeurChampVariant(d->FieldByName("NOM"), QVariant(), true), "null");
    d->Cancel();
}

// MySQL text uses backslash escapes where the Jet literal doubles the quote. Tabs, line feeds and
// carriage returns come out as two characters, a backslash and a letter, so the statement stays on
// one line.
TEST_F(Requetes, MySqlTextsAreEscaped)
{
    auto base = NouvelleBase(QStringLiteral("paie"), gmMySQL);
    base->Open();
    auto d = Salaries(*base);
    d->Append();
    const QString brut = QStringLiteral("a'b\"c\\d\te\nf\rgh");
    EXPECT_EQ(base->Moteur()->ValeurChamp(d->FieldByName("NOM"), brut, true),
              QStringLiteral("'a\\'b\\\"c\\\\d\\te\\nf\\rgh'"));
    // A NUL is refused, as on every engine.
    EXPECT_THROW(base->Moteur()->ValeurChamp(d->FieldByName("NOM"), brut + QChar(0), true), EConvertError);
    d->Cancel();
}

// Takes one record through its statements in order. Each step relies on the state left by the one
// before, so the edit, the post and the delete can't be reordered.
TEST_F(Requetes, InsertUpdateDeleteAndSelectStatements)
{
    auto base = NouvelleBase(QStringLiteral("paie"), gmJet);
    base->Open();
    TQELDAL& moteur = *base->Moteur();
    auto d = Salaries(*base);
    d->AppendRecord({"S1", "Dupont", true, QVariant(), "note", 5});

    EXPECT_EQ(moteur.RequeteInsert(d.get(), {}),
              "iNSERT INTO [SALARIES] ([CODE_SAL],[NOM],[ACTIF],[DATE_ENTREE],[COMMENTAIRE]) "
              "VALUES ('S1','Dupont',TRUE,null,'note')");
    // NUM is left out of an insert so that the engine numbers the row itself. Forcing adds it as
    // the last column, and the flag is put back so that the later statements follow the normal
    // rule.
    d->SetChampAutoIncForce(true);
    EXPECT_TRUE(moteur.RequeteInsert(d.get(), {}).contains("[NUM]) VALUES"));
    d->SetChampAutoIncForce(false);

    // CODE_SAL goes from S1 to S2 to S3. SET takes the latest value, S3, while WHERE takes the
    // first old one, S1, which is still the stored key. NUM is assigned as well but, being the
    // auto-increment field, doesn't appear in SET.
    d->Edit();
    d->FieldByName("CODE_SAL")->SetAsString("S2");
    d->FieldByName("CODE_SAL")->SetAsString("S3");
    d->FieldByName("NUM")->SetAsInteger(9);
    // Prepares the list before the loop writes into it by index. Slot i must hold the value of
    // field i.
    d->PreparerNouvellesValeurs(true);
    for (int i = 0; i < d->FieldCount(); ++i)
        d->NouvellesValeurChamps[i] = d->Fields(i)->Value();
    EXPECT_EQ(moteur.RequeteUpdate(d.get(), d->ListeChampsModifies.join(u','), d->NouvellesValeurChamps,
                                   d->ListeChampsClePrimaireModifies),
              "uPDATE [SALARIES] SET [CODE_SAL] = 'S3' WHERE CODE_SAL = 'S1'");
    d->Post();

    // After the post the record's own key is S3, and the delete uses it.
    EXPECT_EQ(moteur.RequeteDelete(d.get()), "dELETE FROM [SALARIES] WHERE CODE_SAL = 'S3'");
    EXPECT_EQ(moteur.RequeteSelect(d.get(), QString(), false),
              "sELECT CODE_SAL,NOM,ACTIF,DATE_ENTREE,COMMENTAIRE,NUM FROM [SALARIES]");
    // An entry holds the values of one key, separated by "£¤". With a single key field the first
    // part is used, so "12£¤x" gives '12', and the keys are gathered in an IN list. Two key
    // fields, as in the next check, need one AND group per key, joined by OR.
    EXPECT_EQ(moteur.RequeteSelectCles(d.get(), "CODE_SAL", {QStringLiteral("12£¤x"), QStringLiteral("15")}),
              "sELECT CODE_SAL,NOM,ACTIF,DATE_ENTREE,COMMENTAIRE,NUM FROM [SALARIES] WHERE CODE_SAL IN ('12','15')");
    EXPECT_EQ(moteur.RequeteSelectCles(d.get(), "CODE_SAL;NOM", {QStringLiteral("1£¤a"), QStringLiteral("2£¤b")}),
              "sELECT CODE_SAL,NOM,ACTIF,DATE_ENTREE,COMMENTAIRE,NUM FROM [SALARIES] "
              "WHERE (CODE_SAL='1' AND NOM='a') OR (CODE_SAL='2' AND NOM='b')");
    // A null key value is matched with IS NULL.
    EXPECT_TRUE(
        moteur.RequeteSelectCle(d.get(), "CODE_SAL", {QVariant()}).simplified().endsWith("WHERE CODE_SAL IS NULL"));

    // A table without key: every field; a null one matched as null.
    TDataSetTable sansCle(QStringLiteral("JOURNAL"));
    sansCle.FieldDefs().Add("A", ftInteger);
    sansCle.FieldDefs().Add("B", ftInteger);
    sansCle.Open();
    // One value for two fields leaves B null. The statement has to say IS NULL, since in SQL "B =
    // null" matches no row.
    sansCle.AppendRecord({1});
    EXPECT_EQ(moteur.RequeteDelete(&sansCle).simplified(), "dELETE FROM [JOURNAL] WHERE A = 1 AND B IS NULL");
}

// The opposite direction: AttribuerValeurChamp stores a text into a typed field. Trailing spaces
// go but a lone space stays, an integer takes "Vrai" as 1 and an unreadable text as 0, and an
// empty text gives null for a date but 0 for a large integer.
TEST_F(Requetes, TextValuesStoredIntoFields)
{
    auto base = NouvelleBase(QStringLiteral("paie"), gmJet);
    base->Open();
    TQELDAL& moteur = *base->Moteur();
    TQELDataSet d;
    d.FieldDefs().Add("T10", ftString, 10);
    d.FieldDefs().Add("T1", ftString, 1);
    d.FieldDefs().Add("ENTIER", ftInteger);
    d.FieldDefs().Add("REEL", ftFloat);
    d.FieldDefs().Add("OK", ftBoolean);
    d.FieldDefs().Add("LE", ftDateTime);
    d.FieldDefs().Add("GRAND", ftLargeint);
    d.Open();
    d.Append();
    struct Cas
    {
        const char* Champ;
        QString Texte;
        QVariant Attendu;
    };
    // 9000000000 is beyond a 32-bit integer, whose limit is 2147483647, so the GRAND case fails if
    // the value passes through an int.
    const Cas cas[] = {
        {"T10", "ABC   ", "ABC"},
        {"T10", " ", " "},
        {"T1", "NULL", " "},
        {"ENTIER", "42", 42},
        {"ENTIER", "Vrai", 1},
        {"ENTIER", "x", 0},
        {"ENTIER", "null", QVariant()},
        {"REEL", "12.50", 12.5},
        {"REEL", " ", 0.0},
        {"OK", "faux", false},
        {"OK", "oui", true},
        {"LE", "", QVariant()},
        {"GRAND", "", 0LL},
        {"GRAND", "9000000000", 9000000000LL},
    };
    for (const Cas& c : cas) {
        TField* f = d.FieldByName(c.Champ);
        moteur.AttribuerValeurChamp(f, c.Texte);
        EXPECT_EQ(f->Value(), c.Attendu) << c.Champ << " <- " << c.Texte.toStdString();
    }
    // With trimming ignored, "AB  " keeps its two trailing spaces; the first case of the table
    // shows the default.
    d.SetIgnorerTrimRight(true);
    moteur.AttribuerValeurChamp(d.FieldByName("T10"), "AB  ");
    EXPECT_EQ(d.FieldByName("T10")->AsString(), "AB  ");
    // A real field refuses a text it can't read, whereas an integer field turned "x" into 0.
    EXPECT_THROW(moteur.AttribuerValeurChamp(d.FieldByName("REEL"), "douze"), EConvertError);
    d.Cancel();
}

// These field classes convert at reading time. An empty text reads as 0, while a text that is no
// number is stored without complaint and fails later, when AsFloat is called.
TEST(ChampsSQLite, LooseTextsReadAsNumbersAndDates)
{
    TQELDataSet d;
    d.AjouterChamp(std::make_unique<TWideMemoFieldSQLite>("M"));
    d.AjouterChamp(std::make_unique<TIntegerFieldSQLite>("I"));
    d.Open();
    d.AppendRecord({"", 0});
    EXPECT_EQ(d.FieldByName("M")->AsInteger(), 0);
    EXPECT_EQ(d.FieldByName("M")->AsFloat(), 0.0);
    EXPECT_EQ(d.FieldByName("I")->AsDateTime(), 0.0);
    d.Edit();
    d.FieldByName("M")->SetAsString("2024-03-15 10:20:00");
    // The integer 0 was accepted as date zero just above. Any other integer is expected to be
    // refused, and 5 stands for that case.
    d.FieldByName("I")->SetAsInteger(5);
    d.Post();
    EXPECT_EQ(d.FieldByName("M")->AsDateTime(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(MessageDe([&] { d.FieldByName("I")->AsDateTime(); }),
              "Impossible de lire un champ Integer au format Date");
    d.Edit();
    d.FieldByName("M")->SetAsString("12.75");
    d.Post();
    EXPECT_EQ(d.FieldByName("M")->AsFloat(), 12.75);
    d.Edit();
    d.FieldByName("M")->SetAsString("abc");
    d.Post();
    EXPECT_EQ(MessageDe([&] { d.FieldByName("M")->AsFloat(); }),
              "Erreur lors de la conversion de la valeur FLOAT : abc");
}

// With gmSQLite, assigning the auto-increment field switches forcing on by itself, so the given 40
// would go into the insert; with gmMySQL it doesn't. Writing NOM has no such effect, and Cancel
// clears the flag for the next record.
TEST_F(Requetes, SqliteEngineForcesTheAutoIncrementOnlyWhenGiven)
{
    for (TGenreMoteur genre : {gmSQLite, gmMySQL}) {
        auto base = NouvelleBase(QStringLiteral("paie"), genre);
        base->Open();
        auto d = Salaries(*base);
        d->Append();
        d->FieldByName("NOM")->SetAsString("x");
        EXPECT_FALSE(d->ChampAutoIncForce());
        d->FieldByName("NUM")->SetAsInteger(40);
        EXPECT_EQ(d->ChampAutoIncForce(), genre == gmSQLite);
        d->Cancel();
        EXPECT_FALSE(d->ChampAutoIncForce());
    }
}

} // namespace
