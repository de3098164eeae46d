/*
 * Checks what TQELDataBase knows about tables, fields, keys and indexes, and how it converts
 * between the type names of the structure file and TFieldType. The two TypesDeChamp tests call
 * static conversions and need no database. The Dictionnaire tests question the Base supplied by
 * TestAvecStructure, so their expected names, sizes and keys hold only for the structure that
 * fixture provides. Some of them also change that structure through the calls that add and remove
 * records, then ask the same questions again to see the effect. Table and field names are given in
 * varying case on purpose, because lookups must ignore it.
 */
#include "data/tests/OutilsDonnees.h"

using namespace qeltest;

namespace {

// Adds nothing to TestAvecStructure; it gives these tests their own suite name.
class Dictionnaire : public TestAvecStructure
{ };

TEST(TypesDeChamp, NomsDuFichierVersTypes)
{
    // Several names share one type: FLOAT, DOUBLE and DECIMAL all give ftFloat, and the three date
    // names give ftDateTime, so the original name cannot be recovered from the type.
    const std::pair<const char*, TFieldType> cas[] = {
        {"VARCHAR", ftString},  {"MEMO", ftWideMemo},   {"SMALLINT", ftSmallint},  {"INTEGER", ftInteger},
        {"BIGINT", ftLargeint}, {"AUTOINC", ftAutoInc}, {"BOOLEAN", ftBoolean},    {"FLOAT", ftFloat},
        {"DOUBLE", ftFloat},    {"DECIMAL", ftFloat},   {"TIMESTAMP", ftDateTime}, {"DATETIME", ftDateTime},
        {"DATE", ftDateTime},   {"BLOB", ftBlob},
    };
    for (const auto& [nom, type] : cas)
        EXPECT_EQ(TQELDataBase::ObtenirTypeChamp(QString::fromUtf8(nom)), type) << nom;
    // Unlike table and field names, type names are case-sensitive: VARCHAR is accepted above while
    // varchar raises an error that quotes the text received.
    EXPECT_EQ(MessageDe([] { TQELDataBase::ObtenirTypeChamp(QStringLiteral("varchar")); }),
              QStringLiteral("varchar: Type de donnée non géré !"));
}

TEST(TypesDeChamp, TypesVersNomsDuFichier)
{
    // This is not the exact inverse of the previous test. DOUBLE reads as ftFloat, which is
    // written back as FLOAT, and DATE reads as ftDateTime, which is written back as TIMESTAMP.
    const std::pair<TFieldType, const char*> cas[] = {
        {ftString, "VARCHAR"},     {ftWideString, "VARCHAR"}, {ftSmallint, "SMALLINT"}, {ftWord, "SMALLINT"},
        {ftInteger, "INTEGER"},    {ftBoolean, "BOOLEAN"},    {ftFloat, "FLOAT"},       {ftBCD, "DECIMAL"},
        {ftDateTime, "TIMESTAMP"}, {ftAutoInc, "AUTOINC"},    {ftMemo, "MEMO"},         {ftWideMemo, "MEMO"},
        {ftLargeint, "BIGINT"},
    };
    for (const auto& [type, nom] : cas)
        EXPECT_EQ(TQELDataBase::NomTypeChamp(type), QString::fromUtf8(nom));
    // A type with no name in the file raises an error, and the message shows it without its ft
    // prefix.
    EXPECT_EQ(MessageDe([] { TQELDataBase::NomTypeChamp(ftCurrency); }),
              QStringLiteral("Currency n'est pas un DataType connue !"));
}

TEST_F(Dictionnaire, QuestionsSurLesChamps)
{
    EXPECT_EQ(Base->ObtenirTypeChamp(QStringLiteral("salaries"), QStringLiteral("actif")), ftBoolean);
    EXPECT_EQ(Base->ObtenirTypeChamp(QStringLiteral("CONTRATS"), QStringLiteral("TAUX")), ftFloat);
    // Asking for the type of an unknown field throws, while RenseignerInfosChamp further down
    // reports the same situation by returning false.
    EXPECT_EQ(MessageDe([&] { Base->ObtenirTypeChamp(QStringLiteral("SALARIES"), QStringLiteral("Absent")); }),
              QStringLiteral("Absent: type de champ non trouvé !"));

    // The starting values differ from the expected ftString and 30, so a call that returned true
    // without filling its outputs would be caught.
    TFieldType type = ftUnknown;
    int taille = 0;
    EXPECT_TRUE(Base->RenseignerInfosChamp(QStringLiteral("Salaries"), QStringLiteral("Nom"), type, taille));
    EXPECT_EQ(type, ftString);
    EXPECT_EQ(taille, 30);
    EXPECT_FALSE(Base->RenseignerInfosChamp(QStringLiteral("SALARIES"), QStringLiteral("ABSENT"), type, taille));

    EXPECT_TRUE(Base->ChaineVideAutorisee(QStringLiteral("SALARIES"), QStringLiteral("NOM")));
    EXPECT_FALSE(Base->ChaineVideAutorisee(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL")));
    EXPECT_TRUE(Base->NullInterdit(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL")));
    EXPECT_FALSE(Base->NullInterdit(QStringLiteral("SALARIES"), QStringLiteral("NOM")));
    // A field the structure does not know answers true to both.
    EXPECT_TRUE(Base->ChaineVideAutorisee(QStringLiteral("SALARIES"), QStringLiteral("ABSENT")));
    EXPECT_TRUE(Base->NullInterdit(QStringLiteral("ABSENTE"), QStringLiteral("NOM")));

    // The arguments are in the opposite order here: field first, then table.
    EXPECT_TRUE(Base->StructureChampExiste(QStringLiteral("nom"), QStringLiteral("salaries")));
    EXPECT_FALSE(Base->StructureChampExiste(QStringLiteral("NOM"), QStringLiteral("CONTRATS")));
    EXPECT_TRUE(Base->StructureTableExiste(QStringLiteral("contrats")));
    EXPECT_EQ(Base->ObtenirChampAutoInc(QStringLiteral("salaries")), QStringLiteral("NUM"));
    // A table without an auto-increment field gives an empty name, not an error.
    EXPECT_TRUE(Base->ObtenirChampAutoInc(QStringLiteral("CONTRATS")).isEmpty());
}

TEST_F(Dictionnaire, ChampBooleenSurToutesLesTables)
{
    TCaptureJournal journal;
    // ACTIF is BOOLEAN in one table and INTEGER in the other.
    EXPECT_FALSE(Base->ChampBoolean(QStringLiteral("ACTIF")));
    EXPECT_EQ(journal.Erreurs, QStringList{QStringLiteral("Champ \"ACTIF\" peut être de plusieurs types !")});
    // With CONTRATS gone, ACTIF remains only in SALARIES, where it is BOOLEAN, so the answer
    // becomes true.
    Base->SupprimerStructureTable(QStringLiteral("contrats"));
    EXPECT_TRUE(Base->ChampBoolean(QStringLiteral("actif")));
    EXPECT_FALSE(Base->ChampBoolean(QStringLiteral("NOM")));
    EXPECT_FALSE(Base->ChampBoolean(QStringLiteral("ABSENT")));
    // A field of another type and an unknown field both answer false without logging; the one
    // error is still the conflict reported earlier.
    EXPECT_EQ(journal.Erreurs.size(), 1);
}

TEST_F(Dictionnaire, CleEtIndex)
{
    EXPECT_EQ(Base->ObtenirIndexClePrimaire(QStringLiteral("salaries")), QStringLiteral("PK_SALARIES"));
    // A key of several fields comes back as one string, joined by semicolons.
    EXPECT_EQ(Base->ObtenirChampsClePrimaire(QStringLiteral("CONTRATS")), QStringLiteral("CODE_SAL;NUM_CONTRAT"));
    EXPECT_TRUE(Base->ObtenirChampsClePrimaire(QStringLiteral("ABSENTE")).isEmpty());
    EXPECT_TRUE(Base->ExisteIndexUnique(QStringLiteral("SALARIES")));
    // CONTRATS has a primary key yet answers false, so a primary key alone does not count as a
    // unique index here.
    EXPECT_FALSE(Base->ExisteIndexUnique(QStringLiteral("CONTRATS")));
}

TEST_F(Dictionnaire, ChampDeCleParNomEntier)
{
    struct Cas
    {
        const char* Table;
        const char* Champ;
        bool Attendu;
    };
    // The key of CONTRATS reads CODE_SAL;NUM_CONTRAT, so a plain substring search would wrongly
    // accept SAL, CODE or NUM. The match must be on whole names, ignoring case, and an empty field
    // name or an unknown table must give false.
    const Cas cas[] = {
        {"CONTRATS", "CODE_SAL", true},
        {"CONTRATS", "num_contrat", true},
        // Parts of a key field's name are not key fields.
        {"CONTRATS", "SAL", false},
        {"CONTRATS", "CODE", false},
        {"CONTRATS", "NUM", false},
        {"SALARIES", "CODE_SAL", true},
        {"SALARIES", "NOM", false},
        {"ABSENTE", "CODE_SAL", false},
        {"CONTRATS", "", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Base->ChampClePrimaire(QString::fromUtf8(c.Table), QString::fromUtf8(c.Champ)), c.Attendu)
            << c.Table << "." << c.Champ;
}

TEST_F(Dictionnaire, EntretienParLesMoteurs)
{
    // The names go in as lower case and are read back in upper case. ftWideString comes back as
    // ftString, since both types share the name VARCHAR.
    Base->AjouterStructureTable(QStringLiteral("nouvelle"), QStringLiteral("code"), 12, ftWideString, true, false);
    Base->AjouterStructureTable(QStringLiteral("nouvelle"), QStringLiteral("id"), 4, ftAutoInc, false, true);
    Base->AjouterStructureIndex(QStringLiteral("nouvelle"), QStringLiteral("PK_NOUVELLE"), QStringLiteral("P"),
                                QStringLiteral("A;"), QStringLiteral("ID"));
    TFieldType type = ftUnknown;
    int taille = 0;
    EXPECT_TRUE(Base->RenseignerInfosChamp(QStringLiteral("NOUVELLE"), QStringLiteral("CODE"), type, taille));
    EXPECT_EQ(type, ftString);
    EXPECT_EQ(taille, 12);
    EXPECT_TRUE(Base->ChaineVideAutorisee(QStringLiteral("NOUVELLE"), QStringLiteral("CODE")));
    EXPECT_FALSE(Base->NullInterdit(QStringLiteral("NOUVELLE"), QStringLiteral("CODE")));
    EXPECT_EQ(Base->ObtenirChampAutoInc(QStringLiteral("nouvelle")), QStringLiteral("ID"));
    EXPECT_TRUE(Base->ChampClePrimaire(QStringLiteral("NOUVELLE"), QStringLiteral("id")));
    // A refused type must leave no partial record, which the check that M does not exist confirms.
    EXPECT_EQ(MessageDe([&] {
                  Base->AjouterStructureTable(QStringLiteral("NOUVELLE"), QStringLiteral("M"), 8, ftCurrency, true,
                                              false);
              }),
              QStringLiteral("Currency n'est pas un DataType connue !"));
    EXPECT_FALSE(Base->StructureChampExiste(QStringLiteral("M"), QStringLiteral("NOUVELLE")));

    // Names given in another case still remove the table's records.
    Base->SupprimerStructureTable(QStringLiteral("Nouvelle"));
    // Field records and index records are removed by separate calls, and each removal is checked
    // by its own question. The last check makes sure SALARIES was left alone.
    Base->SupprimerStructureIndex(QStringLiteral("Nouvelle"));
    EXPECT_FALSE(Base->StructureTableExiste(QStringLiteral("NOUVELLE")));
    EXPECT_TRUE(Base->ObtenirChampsClePrimaire(QStringLiteral("NOUVELLE")).isEmpty());
    EXPECT_TRUE(Base->StructureChampExiste(QStringLiteral("CODE_SAL"), QStringLiteral("SALARIES")));
}

TEST_F(Dictionnaire, UneQuestionSurUneBaseFermeeRechargeLaStructure)
{
    // No Open follows: a key question and a field question must both find their answers although
    // the database was closed.
    Base->Close();
    EXPECT_EQ(Base->ObtenirChampsClePrimaire(QStringLiteral("SALARIES")), QStringLiteral("CODE_SAL"));
    EXPECT_EQ(Base->ObtenirTypeChamp(QStringLiteral("SALARIES"), QStringLiteral("NUM")), ftAutoInc);
}

} // namespace
