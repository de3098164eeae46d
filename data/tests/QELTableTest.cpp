/*
 * Runs the table dataset against an engine that keeps rows in memory, answers SELECTs from them
 * and records what it is sent. The loading mode decides the reads: whole rows at once, index
 * columns followed by batches of full rows, or one keyed SELECT per search. Edits go through Edit
 * or Append and then Post, and the tests check both the statement sent and the rows the engine
 * holds afterwards. Changing those rows directly plays the part of another user, which is how
 * stale records, forced searches and refreshes are exercised.
 */
#include "data/tables/QELTable.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/database/DeclarationIntegrite.h"
#include "data/database/TableIntegrite.h"
#include "data/tests/MoteurTables.h"
#include "data/tests/OutilsDonnees.h"

using namespace qeltest;

namespace {

// Recorded statements are compared as exact strings, so the case of the first letter counts.
const QString SelectSalaries = QStringLiteral("sELECT * FROM `SALARIES`");

class Tables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT")),
                     LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
        // Tests reach cells by position, such as Lignes[2][1] for the NOM of S3, so the order of
        // rows and columns matters. The closing "NUM" names the column that a new row gets filled
        // in without its being part of the INSERT.
        Moteur.Donnees[QStringLiteral("SALARIES")] = {{"CODE_SAL", "NOM", "ACTIF", "DATE_ENTREE", "COMMENTAIRE", "NUM"},
                                                      {
                                                          {"S1", "Martin", true, QVariant(), "un", 1},
                                                          {"S2", "Bernard", false, QVariant(), "deux", 2},
                                                          {"S3", "Thomas", true, QVariant(), "trois", 3},
                                                          {"S4", "Petit", true, QVariant(), "quatre", 4},
                                                          {"S5", "Robert", false, QVariant(), "cinq", 5},
                                                      },
                                                      "NUM"};
        // Two keys per read split the five rows into S1-S2, S3-S4 and S5, which is what the
        // partial load test counts on.
        Moteur.SetNbEnregLecture(2);
        Base.SetName(QStringLiteral("paie"));
        Base.SetDatabaseName(QStringLiteral("paie"));
        Base.SetRepertoireStructure(Dossier.path());
        Base.SetMoteur(&Moteur);
        Base.Open();
        Table.SetDataBase(&Base);
        Table.SetTableName(QStringLiteral("SALARIES"));
        Table.SetIndexFieldNames(QStringLiteral("CODE_SAL"));
        Moteur.Envoyees.clear();
    }

    // Reads a column from the engine's own rows, in their stored order, to show what reached the
    // base and not what the dataset has in memory. A column name that is not found gives index -1,
    // for which value() returns an empty variant, hence empty strings.
    QStringList Colonne(const QString& Nom)
    {
        QStringList r;
        for (const QVariantList& l : Moteur.Donnees[QStringLiteral("SALARIES")].Lignes)
            r << l.value(Moteur.Donnees[QStringLiteral("SALARIES")].Colonnes.indexOf(Nom)).toString();
        return r;
    }

    QTemporaryDir Dossier;
    TMoteurTables Moteur;
    TQELDataBase Base;
    TQELTable Table;
};

TEST_F(Tables, CompleteLoadIsOneSelectOfEveryColumn)
{
    Table.SetModeChargement(mcComplet);
    Table.Open();
    EXPECT_EQ(Moteur.Selects(), QStringList{SelectSalaries});
    QStringList lu;
    for (Table.First(); !Table.Eof(); Table.Next())
        lu << Table.FieldByName("CODE_SAL")->AsString() + u'=' + Table.FieldByName("COMMENTAIRE")->AsString();
    EXPECT_EQ(lu, (QStringList{"S1=un", "S2=deux", "S3=trois", "S4=quatre", "S5=cinq"}));
    // Browsing all five rows, memo included, must not have caused a further read.
    EXPECT_EQ(Moteur.Selects().size(), 1);
    EXPECT_TRUE(Table.TableChargee());
}

TEST_F(Tables, PartialLoadReadsIndexColumnsThenKeyBatchesInScrollOrder)
{
    Table.Open();
    ASSERT_EQ(Table.ModeChargement(), mcPartiel);
    const QString batch = SelectSalaries + QStringLiteral(" WHERE CODE_SAL IN (%1)");
    // Opening sends two statements: one brings a few columns of all the rows, the other completes
    // the first two records. Moving to S2 therefore costs nothing, and S3 triggers the next batch.
    EXPECT_EQ(Moteur.Selects(),
              (QStringList{QStringLiteral("sELECT NOM,DATE_ENTREE,CODE_SAL,NUM FROM `SALARIES`"),
                           batch.arg(QStringLiteral("'S1','S2'"))}));
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("un"));
    Table.Next(); // already complete
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("deux"));
    EXPECT_EQ(Moteur.Selects().size(), 2);
    Table.Next();
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("trois"));
    // A batch read from the end would pair S5 with S4, but S4 came with S3, so only S5 is asked
    // for and Prior then needs no read.
    Table.Last(); // backwards from the end: S4 is complete already
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("cinq"));
    EXPECT_FALSE(Table.FieldByName("ACTIF")->AsBoolean());
    Table.Prior();
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("quatre"));
    EXPECT_EQ(Moteur.Selects().mid(2),
              (QStringList{batch.arg(QStringLiteral("'S3','S4'")), batch.arg(QStringLiteral("'S5'"))}));
}

TEST_F(Tables, SearchModeSendsOneKeyedSelectPerFindKeyAndForbidsBrowsing)
{
    Table.SetModeChargement(mcRecherche);
    Table.Open();
    EXPECT_TRUE(Moteur.Selects().isEmpty());
    EXPECT_EQ(Table.RecordCount(), 0);
    EXPECT_TRUE(Table.FindKey({"S3"}));
    EXPECT_EQ(Table.FieldByName("NOM")->AsString(), QStringLiteral("Thomas"));
    // A key already found is served from memory, while the missing S9 costs a SELECT before the
    // answer is false. Three searches thus give two statements.
    EXPECT_TRUE(Table.FindKey({"S3"})); // in memory now
    EXPECT_FALSE(Table.FindKey({"S9"}));
    EXPECT_EQ(Moteur.Selects(),
              (QStringList{SelectSalaries + QStringLiteral(" WHERE CODE_SAL = 'S3'"),
                           SelectSalaries + QStringLiteral(" WHERE CODE_SAL = 'S9'")}));
    const QString interdit = QStringLiteral("Opération non autorisée avec le mode de chargement \"Recherche\" !");
    EXPECT_EQ(MessageDe([&] { Table.First(); }), interdit);
    EXPECT_EQ(MessageDe([&] { Table.Locate("NOM", "Thomas"); }), interdit);
    EXPECT_EQ(MessageDe([&] {
                  Table.FindKey({"S1", "x"});
              }),
              QStringLiteral("La recherche d'enregistrement contient trop de champs !"));
    // With this setting the same First that was refused above goes through.
    Table.SetAutoriserModif(true);
    EXPECT_NO_THROW(Table.First());
}

TEST_F(Tables, AForcedFindKeyReadsTheTableAgainWhenTheKeyIsMissing)
{
    Table.SetModeChargement(mcComplet);
    Table.Open();
    Moteur.Donnees["SALARIES"].Lignes << QVariantList{"S6", "Ajouté ailleurs", true, QVariant(), "six", 6};
    // With false only the memory is searched, so the new row is missed and the count stays at one
    // SELECT. With true the miss leads to a new read, which also brings the record count to 6.
    EXPECT_FALSE(Table.FindKey({"S6"}, false));
    EXPECT_EQ(Moteur.Selects().size(), 1);
    ASSERT_TRUE(Table.FindKey({"S6"}, true));
    EXPECT_EQ(Table.FieldByName("NOM")->AsString(), QStringLiteral("Ajouté ailleurs"));
    EXPECT_EQ(Table.RecordCount(), 6);
}

TEST_F(Tables, WritesAreKeyedOnTheOldKey)
{
    Table.SetModeChargement(mcComplet);
    Table.Open();
    ASSERT_TRUE(Table.FindKey({"S2"}));
    Table.Edit();
    Table.FieldByName("CODE_SAL")->SetAsString("S7");
    Table.FieldByName("NOM")->SetAsString("L'Hôte \"dit\"");
    Table.Post();
    Table.Append();
    Table.FieldByName("CODE_SAL")->SetAsString("S8");
    Table.FieldByName("NOM")->SetAsString("Neuf");
    Table.Post();
    // The engine's highest NUM is 5, and the dataset shows the number given to the new row right
    // after Post.
    EXPECT_EQ(Table.FieldByName("NUM")->AsInteger(), 6);
    ASSERT_TRUE(Table.FindKey({"S1"}));
    Table.Delete();
    // The update names the record by its key before the edit.
    EXPECT_EQ(
        Moteur.Ecritures(),
        (QStringList{"uPDATE `SALARIES` SET `CODE_SAL` = 'S7',`NOM` = 'L\\'Hôte \\\"dit\\\"' WHERE CODE_SAL = 'S2'",
                     "iNSERT INTO `SALARIES` (`CODE_SAL`,`NOM`,`ACTIF`,`DATE_ENTREE`,`COMMENTAIRE`) "
                     "VALUES ('S8','Neuf',TRUE,null,null)",
                     "dELETE FROM `SALARIES` WHERE CODE_SAL = 'S1'"}));
    // Row S2 was updated in place, S1 is gone and S8 was added at the end. The name checked next
    // has no backslashes: they belong to the SQL text, not to the stored value.
    EXPECT_EQ(Colonne("CODE_SAL"), (QStringList{"S7", "S3", "S4", "S5", "S8"}));
    EXPECT_EQ(Colonne("NOM").first(), QStringLiteral("L'Hôte \"dit\""));
}

TEST_F(Tables, KeyChangesAndDeletesFollowTheIntegrityRulesOfTheBase)
{
    // CONTRATS is declared as a child of SALARIES, so changing or deleting a CODE_SAL must carry
    // over to its contracts.
    TDeclarationIntegrite()
        .Ajouter("SALARIES", "CODE_SAL")
        .Ajouter("CONTRATS", "CODE_SAL;NUM_CONTRAT", "SALARIES")
        .Appliquer(&Base);
    // Prepares the answer to reads of CONTRATS, a table the fixture gives no rows for.
    Moteur.AjouterResultat("FROM CONTRATS", {{"CODE_SAL", "NUM_CONTRAT"}, {{"S2", "1"}}});
    Table.SetModeChargement(mcComplet);
    Table.Open();
    ASSERT_TRUE(Table.FindKey({"S2"}));
    Table.Edit();
    Table.FieldByName("CODE_SAL")->SetAsString("S7");
    Table.Post();
    ASSERT_TRUE(Table.FindKey({"S1"}));
    Table.Delete();
    // The changes go through the rules only, each in one block.
    EXPECT_EQ(
        Moteur.Validees,
        (QStringList{"UPDATE SALARIES SET CODE_SAL='S7' WHERE (CODE_SAL='S2')",
                     "UPDATE CONTRATS SET CODE_SAL='S7' WHERE (CODE_SAL='S2')",
                     "DELETE * FROM CONTRATS WHERE (CODE_SAL='S1')", "DELETE * FROM SALARIES WHERE (CODE_SAL='S1')"}));
    // Validees holds the committed statements, so equality with all the writes means that none
    // went out beside a block. A key change updates SALARIES and then CONTRATS, while a delete
    // removes the contracts before their parent.
    EXPECT_EQ(Moteur.Ecritures(), Moteur.Validees);
    EXPECT_FALSE(Moteur.BlocTransactionnelActif());
}

TEST_F(Tables, EditReadsTheLatestVersionOfTheRecord)
{
    Table.SetModeChargement(mcComplet);
    Table.Open();
    ASSERT_TRUE(Table.FindKey({"S3"}));
    // The row changes behind the dataset's back after the full load, so the new name can only
    // appear if Edit reads the record again.
    Moteur.Donnees["SALARIES"].Lignes[2][1] = "Thomas-Neveu";
    Table.Edit();
    EXPECT_EQ(Table.FieldByName("NOM")->AsString(), QStringLiteral("Thomas-Neveu"));
    Table.Cancel();
    // An asynchronous edit keeps the memory's version.
    Moteur.Donnees["SALARIES"].Lignes[2][1] = "Autre";
    Table.EditAsync();
    EXPECT_EQ(Table.FieldByName("NOM")->AsString(), QStringLiteral("Thomas-Neveu"));
    Table.Cancel();
    // With the row gone, Edit has nothing to read again: it must raise and leave the dataset
    // browsing, not half way into an edit.
    Moteur.Donnees["SALARIES"].Lignes.removeAt(2);
    EXPECT_EQ(MessageDe([&] { Table.Edit(); }),
              QStringLiteral("Enregistrement/Clé de la table \"SALARIES\" a été modifié/supprimé !"));
    EXPECT_EQ(Table.State(), dsBrowse);
}

TEST_F(Tables, AChangeMadeElsewhereDuringTheEditIsRefusedAtPostAndTheTypedValuesStay)
{
    struct Cas
    {
        const char* Nom;
        std::function<void(TMoteurTables::TTable&)> Changer;
    };
    const Cas cas[] = {
        {"changed", [](TMoteurTables::TTable& T) { T.Lignes[1][4] = "modifié ailleurs"; }},
        {"deleted", [](TMoteurTables::TTable& T) { T.Lignes.removeAt(1); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TQELTable t;
        t.SetDataBase(&Base);
        t.SetTableName("SALARIES");
        t.SetModeChargement(mcComplet);
        t.Open();
        ASSERT_TRUE(t.FindKey({"S2"}));
        t.Edit();
        t.FieldByName("NOM")->SetAsString("Saisie");
        // A copy by value, taken before the outside change, so that the engine can be put back as
        // the edit found it.
        TMoteurTables::TTable avant = Moteur.Donnees["SALARIES"];
        c.Changer(Moteur.Donnees["SALARIES"]);
        Moteur.Envoyees.clear();
        // Post must notice the difference before writing. The dataset stays in dsEdit with the
        // typed name, so the user's input is not lost and Post can be tried again.
        EXPECT_EQ(MessageDe([&] { t.Post(); }),
                  QStringLiteral("Enregistrement/Clé de la table \"SALARIES\" a été modifié/supprimé !"));
        EXPECT_EQ(t.State(), dsEdit);
        EXPECT_EQ(t.FieldByName("NOM")->AsString(), QStringLiteral("Saisie"));
        EXPECT_TRUE(Moteur.Ecritures().isEmpty());
        // Once the base is as the edit found it, the same post goes through.
        Moteur.Donnees["SALARIES"] = avant;
        t.Post();
        ASSERT_EQ(Moteur.Ecritures().size(), 1);
        // The engine's rows carry over between cases, so the "deleted" case starts with Saisie
        // already in NOM and must still send one update.
        EXPECT_EQ(Colonne("NOM")[1], QStringLiteral("Saisie"));
    }
}

TEST_F(Tables, AMemoChangedOutsideTheTrackingIsWrittenWhenItsUtf8TextChanges)
{
    // Texts that an 8-bit conversion would make equal.
    const std::pair<QString, QString> cas[] = {
        {"Ecole", "École"},
        {"prime en €", "prime en ₽"},
        {"Œuvre", "Ŧuvre"},
    };
    Table.SetModeChargement(mcComplet);
    Table.Open();
    for (const auto& [avant, apres] : cas) {
        SCOPED_TRACE(apres.toStdString());
        // The table was loaded before the loop, so this text reaches the dataset through the new
        // read made by Edit, as the assertion after it confirms.
        Moteur.Donnees["SALARIES"].Lignes[0][4] = avant;
        ASSERT_TRUE(Table.FindKey({"S1"}));
        Table.Edit();
        ASSERT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), avant);
        // A control writing the memo's stream directly: no change is tracked.
        Table.EnAlimentation = true;
        Table.FieldByName("COMMENTAIRE")->SetAsString(apres);
        Table.EnAlimentation = false;
        Moteur.Envoyees.clear();
        // Since no change was flagged, Post can only find this one by comparing the memo's text
        // with the one the edit began with.
        Table.Post();
        ASSERT_EQ(Moteur.Ecritures().size(), 1);
        EXPECT_TRUE(Moteur.Ecritures()[0].contains("COMMENTAIRE")) << Moteur.Ecritures()[0].toStdString();
        EXPECT_EQ(Colonne("COMMENTAIRE")[0], apres);
    }
    // An unchanged memo is not written.
    Table.Edit();
    Table.FieldByName("NOM")->SetAsString("Martine");
    Moteur.Envoyees.clear();
    Table.Post();
    ASSERT_EQ(Moteur.Ecritures().size(), 1);
    EXPECT_FALSE(Moteur.Ecritures()[0].contains("COMMENTAIRE")) << Moteur.Ecritures()[0].toStdString();
}

TEST_F(Tables, PartialLocateOnAColumnNotLoadedRaisesOnlyWhenNothingIsFound)
{
    Table.Open();
    EXPECT_TRUE(Table.Locate("NOM", "Petit"));
    // NOM came with the opening read, so a miss on it is a plain false. COMMENTAIRE is loaded only
    // for the records already completed, so a miss proves nothing about the others and raises
    // instead.
    EXPECT_EQ(MessageDe([&] { Table.Locate("COMMENTAIRE", "absent"); }),
              QStringLiteral("Recherche effectuée sur un champ qui n'est pas un index !"));
    EXPECT_FALSE(Table.Locate("NOM", "Absent"));
}

TEST_F(Tables, RefusalsBeforeOpening)
{
    struct Cas
    {
        QString Table;
        bool AvecBase;
        QString Message;
    };
    // A name made only of spaces counts as empty. In both cases the table must stay inactive after
    // the refusal.
    const Cas cas[] = {
        {"SALARIES", false, "Connexion manquante !"},
        {"  ", true, "La propriété \"TableName\" n'a pas été renseignée !"},
    };
    for (const Cas& c : cas) {
        TQELTable t;
        if (c.AvecBase)
            t.SetDataBase(&Base);
        t.SetTableName(c.Table);
        EXPECT_EQ(MessageDe([&] { t.Open(); }), c.Message);
        EXPECT_FALSE(t.Active());
    }
    TQELTable inconnue;
    inconnue.SetDatabaseName("absente");
    inconnue.SetTableName("SALARIES");
    EXPECT_EQ(MessageDe([&] { inconnue.Open(); }), QStringLiteral("Base de données \"absente\" inconnue !"));
    Table.Open();
    EXPECT_EQ(MessageDe([&] { Table.SetTableName("CONTRATS"); }),
              QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert !"));
    // The mode is set first here, so it is SetSauvEnCache that meets the conflict, without the
    // table being opened.
    EXPECT_EQ(MessageDe([&] {
                  TQELTable r;
                  r.SetModeChargement(mcRecherche);
                  r.SetSauvEnCache(true);
              }),
              QStringLiteral("Cache non autorisé avec ce mode de chargement !"));
}

TEST_F(Tables, FilteringAPartialTableReloadsItWhole)
{
    TCaptureJournal journal;
    Table.Open();
    Table.SetFilter("NOM = 'Petit'");
    // The fixture leaves the table in partial mode, and turning the filter on switches it to a
    // complete load. The one record left is S4, with its memo readable, and the journal must show
    // a single change of mode.
    Table.SetFiltered(true);
    EXPECT_EQ(Table.ModeChargement(), mcComplet);
    EXPECT_EQ(Table.RecordCount(), 1);
    EXPECT_EQ(Table.FieldByName("COMMENTAIRE")->AsString(), QStringLiteral("quatre"));
    EXPECT_TRUE(journal.Traces.filter("Changement du mode de chargement en mcComplet").size() == 1)
        << journal.Traces.join('\n').toStdString();
}

TEST_F(Tables, ASecondIndexOnOtherFieldsTakesTheNextFreeName)
{
    // Persistent fields keep their index definitions from one open to the next.
    Base.CreerChampsPersistantsTable(&Table, "SALARIES");
    Table.SetIndexFieldNames("NOM;NUM");
    Table.Open();
    EXPECT_GE(Table.IndexDefs().IndexOf("INDEX_QEL"), 0);
    Table.Close();
    // The same two fields in another order make a different index. INDEX_QEL is still defined from
    // the first open, so the new one has to take INDEX_QEL_1.
    Table.SetIndexFieldNames("NUM;NOM");
    Table.Open();
    EXPECT_GE(Table.IndexDefs().IndexOf("INDEX_QEL_1"), 0);
}

TEST_F(Tables, ARefreshedTableKeepsItsNamedIndex)
{
    struct Cas
    {
        TQELModeChargement Mode;
        bool Vide;
    };
    // Both loading modes are tried with five rows and with none, since an index must also survive
    // a refresh of a table that was empty when opened.
    for (const Cas& c : {Cas{mcComplet, false}, Cas{mcPartiel, false}, Cas{mcComplet, true}, Cas{mcPartiel, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << (c.Vide ? ", vide" : ""));
        auto& lignes = Moteur.Donnees["SALARIES"].Lignes;
        const auto avant = lignes;
        if (c.Vide)
            lignes.clear();
        TQELTable t;
        t.SetDataBase(&Base);
        t.SetTableName(QStringLiteral("SALARIES"));
        t.SetIndexName(QStringLiteral("PK_SALARIES"));
        t.SetModeChargement(c.Mode);
        t.Open();
        // S0 goes in last, so finding it first after the refresh shows that the rows follow
        // PK_SALARIES and not the order in which the engine holds them. The count goes from 5 to
        // 6, or from 0 to 1.
        lignes << QVariantList{"S0", "Ajouté ailleurs", true, QVariant(), "zéro", 9};
        QELBdd::RafraichirTables({&t});
        EXPECT_EQ(t.IndexName(), QStringLiteral("PK_SALARIES"));
        EXPECT_EQ(t.RecordCount(), c.Vide ? 1 : 6);
        t.First();
        EXPECT_EQ(t.FieldByName("CODE_SAL")->AsString(), QStringLiteral("S0"));
        ASSERT_TRUE(t.FindKey({"S0"}));
        EXPECT_EQ(t.FieldByName("NOM")->AsString(), QStringLiteral("Ajouté ailleurs"));
        // The variable is a reference to the engine's rows, so this puts the original five back
        // for the next case.
        lignes = avant;
    }
}

} // namespace
