/*
 * Checks how a database's in-memory structure (tables, columns and indexes) is turned into dataset
 * fields, hidden key fields, index definitions, default values and sizes. The tests create fields
 * from the structure first, then let other calls complete or check the dataset, and compare error
 * messages word for word through MessageDe. A second group copies an open dataset into the
 * index-table cache and follows that copy through additions, changes, deletions and closing. Table
 * names are often passed in lower case, because lookups must ignore case.
 */
#include "data/tests/OutilsDonnees.h"

#include "data/datasets/QELMemTable.h"

using namespace qeltest;

namespace {

// Adds nothing of its own: Base, with its SALARIES and CONTRATS tables, is inherited.
class ChampsDepuisLaStructure : public TestAvecStructure
{ };

// Describes each field as name:type:size, in dataset order, with ":cache" added when it is hidden.
// One list comparison thus checks order, type, size and visibility, as in "NOM:String:30" or
// "NUM:AutoInc:0:cache".
QStringList NomsEtTypes(const TDataSet& D)
{
    QStringList r;
    for (int i = 0; i < D.FieldCount(); ++i)
        r << D.Fields(i)->FieldName() + u':' + FieldTypeName(D.Fields(i)->DataType()) + u':'
                + QString::number(D.Fields(i)->Size())
                + (D.Fields(i)->Visible() ? QString() : QStringLiteral(":cache"));
    return r;
}

TEST_F(ChampsDepuisLaStructure, ToutesLesColonnesDansLOrdreDuFichier)
{
    TQELMemTable t;
    Base->CreerChampsPersistantsTable(&t, QStringLiteral("salaries"));
    EXPECT_EQ(NomsEtTypes(t),
              (QStringList{QStringLiteral("CODE_SAL:String:10"), QStringLiteral("NOM:String:30"),
                           QStringLiteral("ACTIF:Boolean:0"), QStringLiteral("DATE_ENTREE:DateTime:0"),
                           QStringLiteral("COMMENTAIRE:WideMemo:0"), QStringLiteral("NUM:AutoInc:0")}));
    // With no label given, the column name serves as the label.
    EXPECT_EQ(t.Fields(1)->DisplayLabel(), QStringLiteral("NOM"));
    EXPECT_FALSE(t.Fields(0)->Required());
    TQELMemTable vide;
    EXPECT_EQ(MessageDe([&] { Base->CreerChampsPersistantsTable(&vide, QStringLiteral("Absente")); }),
              QStringLiteral("Table \"Absente\" inexistante dans la base de données !"));
}

TEST_F(ChampsDepuisLaStructure, ColonnesChoisies)
{
    TQELMemTable t;
    // The fields follow the order of the request, not that of the table, and take the spelling of
    // the structure: "taux" becomes TAUX.
    Base->CreerChampsPersistantsTable(&t, QStringLiteral("CONTRATS"),
                                      std::vector<QString>{QStringLiteral("taux"), QStringLiteral("CODE_SAL")});
    EXPECT_EQ(NomsEtTypes(t), (QStringList{QStringLiteral("TAUX:Float:0"), QStringLiteral("CODE_SAL:String:10")}));

    TQELMemTable u;
    // The dataset has no name yet, so the message starts with the table name; once SetName has
    // been called, the same error starts with the dataset's name.
    EXPECT_EQ(MessageDe([&] {
                  Base->CreerChampsPersistantsTable(&u, QStringLiteral("CONTRATS"),
                                                    std::vector<QString>{QStringLiteral("ABSENT")});
              }),
              QStringLiteral("CONTRATS: Champ 'ABSENT' non trouvé."));
    u.SetName(QStringLiteral("TableContrats"));
    EXPECT_EQ(MessageDe([&] {
                  Base->CreerChampsPersistantsTable(&u, QStringLiteral("CONTRATS"),
                                                    std::vector<QString>{QStringLiteral("ABSENT")});
              }),
              QStringLiteral("TableContrats: Champ 'ABSENT' non trouvé."));

    // The list form skips unknown names.
    TQELMemTable v;
    // Passing a QStringList selects the lenient form. Each entry may hold several names separated
    // by semicolons, and the spaces around them are trimmed: "nom; absent" and " actif " give NOM
    // and ACTIF.
    Base->CreerChampsPersistantsTable(&v, QStringLiteral("salaries"),
                                      QStringList{QStringLiteral("nom; absent"), QStringLiteral(" actif ")});
    EXPECT_EQ(NomsEtTypes(v), (QStringList{QStringLiteral("NOM:String:30"), QStringLiteral("ACTIF:Boolean:0")}));
}

TEST_F(ChampsDepuisLaStructure, ClasseDeChampSelonTypeEtTaille)
{
    struct Cas
    {
        TFieldType Type;
        int Taille;
        TFieldType Obtenu;
        int TailleObtenue;
    };
    // A string of up to 255 characters stays a String; from 256 it becomes a WideMemo. Both keep
    // their size, while the number, date and blob types shown end with size 0. BCD is stored as
    // Float, and a plain date as DateTime.
    const Cas cas[] = {
        {ftString, 255, ftString, 255}, {ftString, 256, ftWideMemo, 256}, {ftWideString, 40, ftString, 40},
        {ftBCD, 8, ftFloat, 0},         {ftDate, 8, ftDateTime, 0},       {ftCurrency, 8, ftCurrency, 0},
        {ftWord, 2, ftWord, 0},         {ftLargeint, 8, ftLargeint, 0},   {ftBlob, 0, ftBlob, 0},
    };
    for (const Cas& c : cas) {
        TQELMemTable t;
        // The last two arguments, false then true, produce a hidden field that is required.
        TField* f = Base->CreerChamp(&t, c.Type, QStringLiteral("Libellé"), QStringLiteral("X"), c.Taille, false, true);
        EXPECT_EQ(f->DataType(), c.Obtenu) << FieldTypeName(c.Type).toStdString() << c.Taille;
        EXPECT_EQ(f->Size(), c.TailleObtenue);
        EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Libellé"));
        EXPECT_TRUE(f->Required());
        EXPECT_FALSE(f->Visible());
    }
    // A type with no matching field class must raise an error rather than return a null pointer.
    TQELMemTable t;
    EXPECT_EQ(MessageDe([&] { Base->CreerChamp(&t, ftGuid, QString(), QStringLiteral("X"), 0, true, false); }),
              QStringLiteral("Type de donnée non géré !"));
}

TEST_F(ChampsDepuisLaStructure, ChampsCachesDesIndexEtDeLaCle)
{
    TQELMemTable t;
    Base->CreerChampsPersistantsTable(&t, QStringLiteral("SALARIES"), std::vector<QString>{QStringLiteral("NOM")});
    // NOM belongs to an index but is already in the dataset, so it is neither added twice nor
    // hidden. The other indexed columns are added hidden.
    Base->AjouterChampsIndexInvisible(&t, QStringLiteral("SALARIES"));
    EXPECT_EQ(NomsEtTypes(t),
              (QStringList{QStringLiteral("NOM:String:30"), QStringLiteral("CODE_SAL:String:10:cache"),
                           QStringLiteral("DATE_ENTREE:DateTime:0:cache"), QStringLiteral("NUM:AutoInc:0:cache")}));

    TQELMemTable c;
    // Works on a dataset without any field: the two columns of the key are created, both hidden.
    Base->AjouterChampsClePrimaireInvisible(&c, QStringLiteral("contrats"));
    EXPECT_EQ(NomsEtTypes(c),
              (QStringList{QStringLiteral("CODE_SAL:String:10:cache"), QStringLiteral("NUM_CONTRAT:Integer:0:cache")}));
    TQELMemTable sansCle;
    EXPECT_EQ(MessageDe([&] { Base->AjouterChampsClePrimaireInvisible(&sansCle, QStringLiteral("ABSENTE")); }),
              QStringLiteral("Pas de clé primaire trouvée dans la table: \"ABSENTE\" !"));
    // ORPHELINE receives a primary key on ID but no ID column. The key is therefore found and the
    // search for its field fails, which gives a different message from a table without a key.
    Base->AjouterStructureIndex(QStringLiteral("ORPHELINE"), QStringLiteral("PK"), QStringLiteral("P"),
                                QStringLiteral("A;"), QStringLiteral("ID"));
    EXPECT_EQ(MessageDe([&] { Base->AjouterChampsClePrimaireInvisible(&sansCle, QStringLiteral("ORPHELINE")); }),
              QStringLiteral("Le champ \"ID\" de la table \"ORPHELINE\" n'existe pas dans la structure !"));
}

TEST_F(ChampsDepuisLaStructure, DefinitionsDIndex)
{
    TQELMemTable t;
    Base->CreerChampsPersistantsTable(&t, QStringLiteral("SALARIES"));
    // A definition of the same name on other fields is replaced.
    t.IndexDefs().Add(QStringLiteral("IDX_NOM"), QStringLiteral("CODE_SAL"), ixUnique);
    // With true, unique indexes are declared as unique and the primary key carries both options.
    Base->AjouterIndex(&t, QStringLiteral("SALARIES"), true);
    const TIndexDefs& defs = t.IndexDefs();
    // Three and not four: IDX_NOM, added by hand on CODE_SAL, was replaced by the structure's
    // version.
    ASSERT_EQ(defs.Count(), 3);
    const TIndexDef& pk = defs.Find(QStringLiteral("PK_SALARIES"));
    EXPECT_EQ(pk.Options, ixPrimary | ixUnique);
    const TIndexDef& nom = defs.Find(QStringLiteral("IDX_NOM"));
    EXPECT_EQ(nom.Fields, QStringLiteral("NOM;DATE_ENTREE"));
    // The index is marked descending although NOM is ascending; DescFields tells which of its
    // fields really is, here DATE_ENTREE.
    EXPECT_EQ(nom.Options, ixDescending);
    EXPECT_EQ(nom.DescFields, QStringLiteral("DATE_ENTREE"));
    EXPECT_EQ(defs.Find(QStringLiteral("UK_NUM")).Options, ixUnique);

    // Without DeclarerPropUnique only the key is primary; an index on a field
    // the dataset lacks is left out; a Boolean field is never descending.
    Base->AjouterStructureIndex(QStringLiteral("SALARIES"), QStringLiteral("IDX_ACTIF"), QStringLiteral("I"),
                                QStringLiteral("D;"), QStringLiteral("ACTIF"));
    TQELMemTable u;
    Base->CreerChampsPersistantsTable(&u, QStringLiteral("SALARIES"),
                                      std::vector<QString>{QStringLiteral("CODE_SAL"), QStringLiteral("ACTIF")});
    // An existing definition on the same fields stays as it is.
    u.IndexDefs().Add(QStringLiteral("PK_SALARIES"), QStringLiteral("CODE_SAL"), 0);
    // The dataset has only CODE_SAL and ACTIF, so IDX_NOM and UK_NUM are left out for lack of
    // their fields. PK_SALARIES and IDX_ACTIF make the count of 2.
    Base->AjouterIndex(&u, QStringLiteral("salaries"), false);
    ASSERT_EQ(u.IndexDefs().Count(), 2);
    // Still 0: the definition was already there on the same field, so the primary option is not
    // added to it.
    EXPECT_EQ(u.IndexDefs().Find(QStringLiteral("PK_SALARIES")).Options, 0);
    // The structure declares this index with "D;", yet the Boolean field makes it a plain
    // ascending one.
    EXPECT_EQ(u.IndexDefs().Find(QStringLiteral("IDX_ACTIF")).Options, 0);
    EXPECT_TRUE(u.IndexDefs().Find(QStringLiteral("IDX_ACTIF")).DescFields.isEmpty());
}

TEST_F(ChampsDepuisLaStructure, ValeursParDefaut)
{
    // Added to the structure before the fields are created, so that CONTRATS gets a SIGNE field as
    // well.
    Base->AjouterStructureTable(QStringLiteral("CONTRATS"), QStringLiteral("SIGNE"), 1, ftBoolean, false, true);
    TQELMemTable s, c;
    Base->CreerChampsPersistantsTable(&s, QStringLiteral("SALARIES"));
    Base->CreerChampsPersistantsTable(&c, QStringLiteral("CONTRATS"));
    // A field unknown to the structure; its own default must survive the call below.
    c.AjouterChamp(ftString, QStringLiteral("HORS_STRUCTURE"), 5)->SetDefaultExpression(QStringLiteral("x"));
    Base->AjouterValeursParDefaut(&s, QStringLiteral("SALARIES"));
    Base->AjouterValeursParDefaut(&c, QStringLiteral("CONTRATS"));
    struct Cas
    {
        const TDataSet* D;
        const char* Champ;
        const char* Defaut;
    };
    // The defaults are expression texts: a Boolean is written True or False, and a decimal number
    // uses a comma, as in "0,5". SIGNE was given no default and ends up False.
    const Cas cas[] = {
        {&s, "CODE_SAL", "NULL"}, {&s, "NOM", "Dupont"}, {&s, "ACTIF", "True"},  {&s, "DATE_ENTREE", "NULL"},
        {&s, "COMMENTAIRE", ""},  {&c, "TAUX", "0,5"},   {&c, "SIGNE", "False"}, {&c, "HORS_STRUCTURE", "x"},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(k.D->FieldByName(QString::fromUtf8(k.Champ))->DefaultExpression(), QString::fromUtf8(k.Defaut))
            << k.Champ;
}

TEST_F(ChampsDepuisLaStructure, TaillesDesChampsPersistants)
{
    TQELMemTable t;
    t.SetName(QStringLiteral("TableSalaries"));
    // The size of 20 is deliberately different from the 30 declared in the structure.
    t.AjouterChamp(ftString, QStringLiteral("NOM"), 20);
    t.AjouterChamp(ftInteger, QStringLiteral("NUM"));
    // The last argument chooses between the two modes: false only checks and raises an error on a
    // difference, true corrects the field.
    EXPECT_EQ(MessageDe([&] { Base->AttribuerTailleChamps(&t, QStringLiteral("SALARIES"), false); }),
              QStringLiteral("Champ persistant \"NOM\" a une taille incorrecte !"));
    Base->AttribuerTailleChamps(&t, QStringLiteral("SALARIES"), true);
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOM"))->Size(), 30);
    // The check that failed before the correction now passes.
    EXPECT_NO_THROW(Base->AttribuerTailleChamps(&t, QStringLiteral("SALARIES"), false));
    // Correction does not extend to unknown fields: a name missing from the structure is an error
    // even with true.
    t.AjouterChamp(ftString, QStringLiteral("INCONNU"), 5);
    EXPECT_EQ(MessageDe([&] { Base->AttribuerTailleChamps(&t, QStringLiteral("SALARIES"), true); }),
              QStringLiteral("TableSalaries: Champ 'INCONNU' non trouvé."));
}

TEST_F(ChampsDepuisLaStructure, ChampCalculeHomonyme)
{
    TQELMemTable t;
    // A calculated field is accepted as long as no column of the table has its name.
    t.AjouterChamp(ftString, QStringLiteral("LIBRE"), 5, fkCalculated);
    EXPECT_NO_THROW(Base->VerifierNomChampsCalcule(&t, QStringLiteral("SALARIES")));
    // Differs from the column NOM only in case, which is enough to collide. The message repeats
    // the name as the field spells it.
    t.AjouterChamp(ftString, QStringLiteral("nom"), 5, fkCalculated);
    EXPECT_EQ(MessageDe([&] { Base->VerifierNomChampsCalcule(&t, QStringLiteral("SALARIES")); }),
              QStringLiteral("Champ calculé \"nom\" a le même nom que un champ de la table \"SALARIES\" !"));
}

TEST_F(ChampsDepuisLaStructure, ListesDeChampsDIndex)
{
    TQELMemTable t;
    // The field order is chosen to differ from that of the indexes. The unique list must start
    // with CODE_SAL, from the primary key, and then NUM, although the dataset has them the other
    // way round. DATE_ENTREE is absent, so IDX_NOM contributes NOM alone.
    Base->CreerChampsPersistantsTable(
        &t, QStringLiteral("SALARIES"),
        std::vector<QString>{QStringLiteral("NUM"), QStringLiteral("NOM"), QStringLiteral("CODE_SAL")});
    EXPECT_EQ(Base->ObtenirListeCleUnique(&t, QStringLiteral("salaries")),
              (QStringList{QStringLiteral("CODE_SAL"), QStringLiteral("NUM")}));
    // Plain indexes come first in the order of the structure's index.
    EXPECT_EQ(Base->ObtenirListeChampsIndex(&t, QStringLiteral("SALARIES")),
              (QStringList{QStringLiteral("NOM"), QStringLiteral("CODE_SAL"), QStringLiteral("NUM")}));
}

// ---- Index-table cache ------------------------------------------------------------------

class CacheIndex : public ChampsDepuisLaStructure
{
protected:
    void SetUp() override
    {
        // The inherited set-up comes first because the next line already needs Base.
        ChampsDepuisLaStructure::SetUp();
        Base->CreerChampsPersistantsTable(&Source, QStringLiteral("SALARIES"));
        Source.Open();
        // Three values for six fields: the columns after ACTIF are left without a value.
        Source.AppendRecord({QStringLiteral("A1"), QStringLiteral("Martin"), true});
        Source.AppendRecord({QStringLiteral("B2"), QStringLiteral("Durand"), false});
        Source.AppendRecord({QStringLiteral("C3"), QStringLiteral("Petit"), true});
        // Source is open and filled at this point, and its three records are copied with the two
        // columns listed. The last argument names the key used for later searches in the copy.
        Base->AjouterTableIndexEnCache(&Source, QStringLiteral("SALARIES"),
                                       {QStringLiteral("CODE_SAL"), QStringLiteral("NOM")}, QStringLiteral("CODE_SAL"));
    }
    // Looks the table up at each call and returns null when it is not cached. Tests that remove it
    // must call this again rather than keep an earlier pointer.
    TQELMemTable* Cache()
    {
        int idx = -1;
        return Base->TableIndexEnCache(QStringLiteral("salaries"), idx) ? Base->ObtenirTableIndexEnCache(idx) : nullptr;
    }
    TQELMemTable Source;
};

TEST_F(CacheIndex, LaTableEnCacheSuitLesEnregistrements)
{
    TQELMemTable* cache = Cache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Name(), QStringLiteral("TableCacheSALARIES"));
    EXPECT_EQ(cache->FieldCount(), 2);
    EXPECT_EQ(cache->RecordCount(), 3);
    // A successful search also moves the cached table to the record found, which is why the next
    // line can read NOM from it.
    EXPECT_TRUE(TQELDataBase::ChercherCle(cache, {QStringLiteral("B2")}));
    EXPECT_EQ(cache->FieldValue(QStringLiteral("NOM")).toString(), QStringLiteral("Durand"));

    Source.Append();
    Source.SetFieldValue(QStringLiteral("CODE_SAL"), QStringLiteral("D4"));
    Source.SetFieldValue(QStringLiteral("NOM"), QStringLiteral("Roux"));
    Source.Post();
    // Source still stands on the record just posted, and that is the one copied to the cache.
    Base->AjouterEnregTableEnCache(&Source, QStringLiteral("SALARIES"));
    EXPECT_EQ(cache->RecordCount(), 4);

    Source.Edit();
    Source.SetFieldValue(QStringLiteral("NOM"), QStringLiteral("Roussel"));
    Source.Post();
    // The key says which cached record to rewrite, and Source provides the new values.
    Base->ModifierEnregTableEnCache(&Source, QStringLiteral("SALARIES"), {QStringLiteral("D4")});
    ASSERT_TRUE(TQELDataBase::ChercherCle(cache, {QStringLiteral("D4")}));
    EXPECT_EQ(cache->FieldValue(QStringLiteral("NOM")).toString(), QStringLiteral("Roussel"));

    // Deleting takes the key alone, without Source: the four cached records become three.
    Base->SupprimerEnregTableEnCache(QStringLiteral("SALARIES"), {QStringLiteral("A1")});
    EXPECT_EQ(cache->RecordCount(), 3);
    // The record has just been removed, so the check reports that someone may have changed or
    // deleted it.
    EXPECT_EQ(MessageDe([&] { Base->VerifierEnregCacheExiste(QStringLiteral("SALARIES"), {QStringLiteral("A1")}); }),
              QStringLiteral("Enregistrement introuvable dans la table \"SALARIES\" du cache !\r\n"
                             "L'enregistrement peut avoir été modifié/supprimé !"));
    // A table that is not cached is left alone.
    EXPECT_NO_THROW(Base->VerifierEnregCacheExiste(QStringLiteral("CONTRATS"), {QStringLiteral("A1")}));
}

TEST_F(CacheIndex, LesTablesQuittentLeCache)
{
    // Several names may be given, separated by commas, with spaces and in either case. CONTRATS is
    // not cached and is passed over without an error.
    Base->SupprimerTableIndexEnCache(QStringLiteral("CONTRATS, salaries"));
    EXPECT_EQ(Cache(), nullptr);

    Base->AjouterTableIndexEnCache(&Source, QStringLiteral("SALARIES"), {QStringLiteral("CODE_SAL")},
                                   QStringLiteral("CODE_SAL"));
    ASSERT_NE(Cache(), nullptr);
    // Closing the cached table itself is enough to take it out of the cache, so the lookup that
    // follows finds nothing and the count returns to zero.
    Cache()->Close();
    EXPECT_EQ(Cache(), nullptr);
    EXPECT_EQ(Base->NbTablesIndexEnCache(), 0);

    Base->AjouterTableIndexEnCache(&Source, QStringLiteral("SALARIES"), {QStringLiteral("CODE_SAL")},
                                   QStringLiteral("CODE_SAL"));
    // Closing the database empties the cache as well.
    Base->Close();
    EXPECT_EQ(Base->NbTablesIndexEnCache(), 0);
}

TEST_F(CacheIndex, RechercheDeCle)
{
    TQELMemTable t;
    t.AjouterChamp(ftString, QStringLiteral("CODE"), 5);
    t.AjouterChamp(ftBoolean, QStringLiteral("ACTIF"));
    t.IndexDefs().Add(QStringLiteral("PK"), QStringLiteral("CODE;ACTIF"), ixPrimary);
    t.Open();
    // The key index is made current before the searches, so that the values are matched against
    // CODE and ACTIF in that order.
    t.SetIndexName(QStringLiteral("PK"));
    // Both records share CODE X, so the Boolean part of the key alone decides which one is found.
    t.AppendRecord({QStringLiteral("X"), true});
    t.AppendRecord({QStringLiteral("X"), false});
    // Key values are passed as text. For a Boolean field the French words vrai and faux are
    // understood in upper, lower or mixed case.
    EXPECT_TRUE(TQELDataBase::ChercherCle(&t, {QStringLiteral("X"), QStringLiteral("vrai")}));
    EXPECT_TRUE(t.FieldByName(QStringLiteral("ACTIF"))->AsBoolean());
    EXPECT_TRUE(TQELDataBase::ChercherCle(&t, {QStringLiteral("X"), QStringLiteral("Faux")}));
    EXPECT_FALSE(t.FieldByName(QStringLiteral("ACTIF"))->AsBoolean());
    EXPECT_FALSE(TQELDataBase::ChercherCle(&t, {QStringLiteral("Y"), QStringLiteral("VRAI")}));
    // Too many key values raise an error instead of returning false like a key that is not found;
    // the message gives their number, 5.
    const QStringList cinq{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")};
    EXPECT_EQ(MessageDe([&] { TQELDataBase::ChercherCle(&t, cinq); }),
              QStringLiteral("La recherche d'enregistrement dépasse la limite de champs pour la clé primaire (5)!"));
}

} // namespace
