/*
 * Tests the database record form from adding and deleting records to window placement, help,
 * modality, wheel and memo handling. The adding scenario is written once and run on both SQLite
 * and MariaDB: the form works through its table, then the rows are read back by a separate route,
 * so what the form shows and what the base holds are checked apart. Modal key forms are answered
 * by a timer queued before the call that opens them. The tests without a base use the bare form,
 * in-memory tables and, for placement, the registry.
 */
#include "ui/fiches/FicheBDD.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/tests/BaseMariaDbTest.h"
#include "foundation/runtime/QELException.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBMemo.h"
#include "ui/controls/DBNavigator.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/fiches/FormAjoutEnreg.h"
#include "ui/grids/DBGrid.h"
#include "ui/tests/OutilsUI.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// One description serves both engines. Its table and column names must match the CREATE TABLE
// statements in the SQLite fixture and in the MariaDB test.
const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                             "CLIENTS;CODE;VARCHAR;20;N;O;\n"
                             "CLIENTS;NOM;VARCHAR;50;O;N;\n"
                             "CLIENTS;ACTIF;BOOLEAN;1;O;N;\n"
                             "NUMEROS;NUM;INTEGER;4;N;O;\n"
                             "NUMEROS;LIB;VARCHAR;30;O;N;\n"
                             "#INDEX\n"
                             "CLIENTS;PK_CLIENTS;P;CODE;A\n"
                             "NUMEROS;PK_NUMEROS;P;NUM;A\n"
                             "#TABLES\n"
                             "CLIENTS\n"
                             "NUMEROS\n";

// Keys that must reach the base and come back byte for byte.
const QStringList ClesDifficiles = {QStringLiteral("O'Brien \"Jr\""), QStringLiteral("C:\\dos\\"),
                                    QStringLiteral("Hélène-Œuvre"), QStringLiteral("x' OR '1'='1")};

// A record form on one table with an edit for the key.
class TFicheClients : public TFicheBDD
{
public:
    // The table, the source and the edit are children of the form, which deletes them. The form
    // opens the table itself when shown, so nothing is opened here.
    TFicheClients(const QString& Base, const QString& NomTable, const QString& ChampCle,
                  const QString& Nom = QStringLiteral("FicheClients"))
    {
        // The name matters beyond debugging: the form saves its placement under it, so two forms
        // in one test get different names.
        setObjectName(Nom);
        Table = new TQELTable(this);
        Table->SetName(QStringLiteral("Table") + NomTable);
        Table->SetDatabaseName(Base);
        Table->SetTableName(NomTable);
        Source = new TDataSource(this);
        Source->SetDataSet(Table);
        // Two pages, so a test can leave the first one and see whether the form comes back to it.
        Pages = new QTabWidget(this);
        Pages->addTab(new QWidget, QStringLiteral("Un"));
        Pages->addTab(new QWidget, QStringLiteral("Deux"));
        EditCle = new TDBEdit(this);
        EditCle->SetDataSource(Source);
        EditCle->SetDataField(ChampCle);
        // Every character typed is kept.
        EditCle->OnKeyPress = [](QChar&) {};
        resize(400, 300);
    }
    TQELTable* Table;
    TDataSource* Source;
    TDBEdit* EditCle;
    QTabWidget* Pages;
};

// Answers the next key form with Texte (OK) or cancels it.
void RepondreAjout(const QString& Texte, bool Valider = true)
{
    // The function captures its own shared pointer, so it outlives this call and can queue itself
    // again.
    auto repondre = std::make_shared<std::function<void()>>();
    *repondre = [=] {
        // The key form may not be open yet, or another modal window may be in front; the cast then
        // gives null and the attempt is repeated 5 ms later.
        auto* saisie = qobject_cast<TFormAjoutEnreg*>(QApplication::activeModalWidget());
        if (saisie == nullptr) {
            QTimer::singleShot(5, *repondre);
            return;
        }
        // When the text leaves OK disabled the form is cancelled instead, since an unanswered
        // modal form would hold the test for ever.
        saisie->MaskEditClePrimaire->setText(Texte);
        if (Valider && saisie->BitBtnOK->isEnabled())
            saisie->BitBtnOK->click();
        else
            saisie->BitBtnCancel->click();
    };
    // Only queued here: it runs in the event loop of the modal form, so this function must be
    // called before Ajouter, not after it.
    QTimer::singleShot(0, *repondre);
}

// Gives the same uppercase digits as SQL HEX() on UTF-8 text, "A1" becoming "4131". Comparing in
// hexadecimal keeps quotes, backslashes and accents from being altered by a client's output.
QString Hex(const QString& Texte)
{
    return QString::fromLatin1(Texte.toUtf8().toHex().toUpper());
}

// The scenario of adding records, on a base holding both tables; Lignes runs
// a statement with the engine's own client.
void VerifierAjouts(const QString& Base, const std::function<QStringList(const QString&)>& Lignes)
{
    // Alpha is active and Beta is not, which the filtered search further down depends on. The rows
    // go in before the form is shown, because showing it opens the table.
    QELBdd::Executer(Base, QStringLiteral("INSERT INTO CLIENTS (CODE, NOM, ACTIF) VALUES (\"A1\", \"Alpha\", TRUE)"));
    QELBdd::Executer(Base, QStringLiteral("INSERT INTO CLIENTS (CODE, NOM, ACTIF) VALUES (\"B2\", \"Beta\", FALSE)"));
    QELBdd::Executer(Base, QStringLiteral("INSERT INTO NUMEROS (NUM, LIB) VALUES (7, \"sept\")"));
    TFicheClients fiche(Base, QStringLiteral("CLIENTS"), QStringLiteral("CODE"));
    fiche.show();
    ASSERT_TRUE(fiche.Table->Active());
    // Moved off the first page on purpose; Ajouter must bring the form back to it, even when the
    // key is refused.
    fiche.Pages->setCurrentIndex(1);
    qeltest::MessagesCaptures messages(mrOk);

    // An existing key warns and stays on its record.
    fiche.Table->Last();
    // The cursor stands on B2 after Last, so reading A1 below proves that the form moved to the
    // existing record.
    RepondreAjout(QStringLiteral("A1"));
    EXPECT_FALSE(fiche.Ajouter(fiche.Table, fiche.EditCle, false));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Code déjà existant !"));
    EXPECT_EQ(fiche.Table->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("A1"));
    EXPECT_EQ(fiche.Table->State(), dsBrowse);
    EXPECT_EQ(fiche.Pages->currentIndex(), 0);

    // A cancelled key form adds nothing.
    RepondreAjout(QStringLiteral("C3"), false);
    // The table is still in browse state afterwards, so no insertion was started and left open.
    EXPECT_FALSE(fiche.Ajouter(fiche.Table, fiche.EditCle, false));
    EXPECT_EQ(fiche.Table->State(), dsBrowse);

    // New keys, quotes, backslashes and accents included, are added once
    // and then found.
    for (const QString& cle : ClesDifficiles) {
        SCOPED_TRACE(cle.toStdString());
        // Emptied for each key, so the single message counted below is this key's own duplicate
        // warning.
        messages.Effacer();
        // The two blanks on each side must be trimmed: the field is compared with the bare key.
        RepondreAjout(u"  " + cle + u"  ");
        // Stops here on failure, because the field writes that follow need a record in insertion.
        ASSERT_TRUE(fiche.Ajouter(fiche.Table, fiche.EditCle, false));
        EXPECT_EQ(fiche.Table->State(), dsInsert);
        EXPECT_EQ(fiche.Table->FieldByName(QStringLiteral("CODE"))->AsString(), cle);
        fiche.Table->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("nouveau"));
        // Posts the record, so the second search for the same key has a row to find.
        fiche.Valider(fiche.Table);
        RepondreAjout(cle);
        EXPECT_FALSE(fiche.Ajouter(fiche.Table, fiche.EditCle, false));
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_EQ(messages.Messages[0], QStringLiteral("Code déjà existant !"));
        EXPECT_EQ(fiche.Table->FieldByName(QStringLiteral("CODE"))->AsString(), cle);
    }
    // Both lists are sorted on hexadecimal text, made of plain digits and letters, so Qt and the
    // engine agree on the order whatever the collation. Six rows are expected: the two seeded ones
    // and the four difficult keys, each present once.
    QStringList attendus = {Hex(QStringLiteral("A1")), Hex(QStringLiteral("B2"))};
    for (const QString& cle : ClesDifficiles)
        attendus.append(Hex(cle));
    attendus.sort();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT HEX(CODE) FROM CLIENTS ORDER BY HEX(CODE)")), attendus);

    // Through the table's filter: B2 is inactive, so the filtered search
    // does not see it; A1 is seen.
    fiche.Table->SetFilter(QStringLiteral("ACTIF = 'True' AND NOM <> 'x''y'"));
    // The doubled quote in the filter also takes that text through the translation into SQL. The
    // last argument of Ajouter, true below, is what makes the search use the filter.
    fiche.Table->SetFiltered(true);
    messages.Effacer();
    RepondreAjout(QStringLiteral("A1"));
    EXPECT_FALSE(fiche.Ajouter(fiche.Table, fiche.EditCle, true));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Code déjà existant !"));
    RepondreAjout(QStringLiteral("B2"));
    EXPECT_TRUE(fiche.Ajouter(fiche.Table, fiche.EditCle, true));
    // Cancelled, not posted: B2 does exist in the base, and posting it again would break the
    // primary key.
    fiche.Annuler(fiche.Table);
    fiche.Table->SetFiltered(false);

    // An integer key: a number is looked for as one; anything else is
    // refused with a message, before any statement.
    TFicheClients numeros(Base, QStringLiteral("NUMEROS"), QStringLiteral("NUM"), QStringLiteral("FicheNumeros"));
    numeros.show();
    // The three refusals that follow share this list, so their messages are checked in the order
    // of the calls.
    messages.Effacer();
    RepondreAjout(QStringLiteral("7"));
    EXPECT_FALSE(numeros.Ajouter(numeros.Table, numeros.EditCle, false));
    RepondreAjout(QStringLiteral("12x"));
    EXPECT_FALSE(numeros.Ajouter(numeros.Table, numeros.EditCle, false));
    RepondreAjout(QStringLiteral("1 OR 1=1"));
    EXPECT_FALSE(numeros.Ajouter(numeros.Table, numeros.EditCle, false));
    ASSERT_EQ(messages.Messages.size(), 3);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Code déjà existant !"));
    EXPECT_EQ(messages.Messages[1], QStringLiteral("Le code \"12x\" n'est pas un nombre entier !"));
    EXPECT_EQ(messages.Messages[2], QStringLiteral("Le code \"1 OR 1=1\" n'est pas un nombre entier !"));
    // A new number after the refusals: the rows read back are 7 and 8 only, so the refused texts
    // left nothing behind.
    RepondreAjout(QStringLiteral("8"));
    ASSERT_TRUE(numeros.Ajouter(numeros.Table, numeros.EditCle, false));
    numeros.Valider(numeros.Table);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT NUM FROM NUMEROS ORDER BY NUM")),
              (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
}

// Statements run with the sqlite3 program on a file.
QStringList LignesSQLite(const QString& Fichier, const QString& Requete)
{
    // The statement is passed as one argument without a shell, so its quotes arrive unchanged. The
    // checks are EXPECT, because ASSERT cannot be used in a function that returns a value.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {Fichier, Requete});
    EXPECT_TRUE(sqlite.waitForFinished());
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    // Dropping empty parts removes the one after the final newline, and makes a statement without
    // output give an empty list. A row whose only value is empty would vanish too.
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Each test gets its own folder and a new base file. The members are destroyed in reverse order,
// so Base goes before the temporary folder that holds its file.
class FicheBDD : public ::testing::Test
{
protected:
    // The order counts: the file and its structure description exist before the base is pointed at
    // them, the engine class is registered before an engine is created, and opening comes last.
    void SetUp() override
    {
        DossierProcessus();
        Fichier = Dossier.filePath(QStringLiteral("clients.db"));
        LignesSQLite(Fichier,
                     QStringLiteral("CREATE TABLE CLIENTS (CODE VARCHAR(20) NOT NULL PRIMARY KEY, "
                                    "NOM VARCHAR(50), ACTIF BOOLEAN); "
                                    "CREATE TABLE NUMEROS (NUM INTEGER NOT NULL PRIMARY KEY, LIB VARCHAR(30));"));
        // The file name contains the logical name CLIENTS given to Base below, and the folder is
        // the one passed to SetRepertoireStructure.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_CLIENTS.STRUCT")), Structure);
        TQELMoteurSQLite::EnregistrerClasse();
        Base.SetDatabaseName(QStringLiteral("CLIENTS"));
        Base.SetRepertoireStructure(Dossier.path());
        // The engine class is chosen from the file itself, so the file must already have been
        // created by the sqlite3 program.
        Base.CreerMoteur(ChoisirClasseMoteur(Fichier), Fichier);
        Base.Open();
    }

    QStringList Lignes(const QString& Requete) { return LignesSQLite(Fichier, Requete); }

    QTemporaryDir Dossier;
    QString Fichier;
    TQELDataBase Base;
};

// The statements are read back by a separate sqlite3 process, so only rows really written to the
// file are seen.
TEST_F(FicheBDD, KeysAreAddedOnceAndFoundOnSQLite)
{
    VerifierAjouts(QStringLiteral("CLIENTS"), [this](const QString& R) { return Lignes(R); });
}

TEST_F(FicheBDD, DeletingAsksAndAnEmptyTableWarns)
{
    TFicheClients fiche(QStringLiteral("CLIENTS"), QStringLiteral("CLIENTS"), QStringLiteral("CODE"));
    fiche.show();
    // Every question is answered Yes until told otherwise. The empty table still returns false,
    // with a warning in place of the question.
    qeltest::MessagesCaptures messages(mrYes);
    EXPECT_FALSE(fiche.Supprimer(fiche.Table));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Il n'y a plus d'enregistrement à supprimer !"));
    EXPECT_EQ(messages.Details[0].Type, mtWarning);

    // A record being inserted is cancelled, nothing reaches the base.
    fiche.Table->Append();
    fiche.Table->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("Z9"));
    // The question can be given by the caller. Yes cancels the insertion and counts as a deletion,
    // so the result is true although the base never held Z9.
    EXPECT_TRUE(fiche.Supprimer(fiche.Table, QStringLiteral("Abandonner ?")));
    EXPECT_EQ(messages.Messages.last(), QStringLiteral("Abandonner ?"));
    EXPECT_EQ(messages.Details.last().Boutons, mbYesNo);
    EXPECT_EQ(fiche.Table->State(), dsBrowse);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")), QStringList{QStringLiteral("0")});

    QELBdd::Executer(QStringLiteral("CLIENTS"), QStringLiteral("INSERT INTO CLIENTS (CODE) VALUES (\"A1\")"));
    QELBdd::Executer(QStringLiteral("CLIENTS"), QStringLiteral("INSERT INTO CLIENTS (CODE) VALUES (\"B2\")"));
    // The two rows were inserted by direct statements, not through this table, so it is opened
    // again before moving to the first one.
    fiche.OuvrirTable(fiche.Table);
    fiche.Table->First();
    // No: nothing deleted.
    messages.Repondre(mrNo);
    EXPECT_FALSE(fiche.Supprimer(fiche.Table));
    // Without a text from the caller, the form asks its default question.
    EXPECT_EQ(messages.Messages.last(), QStringLiteral("Etes-vous sûr ?"));
    messages.Repondre(mrYes);
    EXPECT_TRUE(fiche.Supprimer(fiche.Table));
    // A1 was the current record after First, so B2 is the one left.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CODE FROM CLIENTS")), QStringList{QStringLiteral("B2")});
    // The last one deleted closes the form.
    EXPECT_TRUE(fiche.SupprimerEtFermer(fiche.Table));
    // The form is only hidden, not destroyed, so it can still be questioned here.
    EXPECT_FALSE(fiche.isVisible());
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")), QStringList{QStringLiteral("0")});
}

// A tag means different things by component. On a table, -1 keeps it closed when the form is shown
// and -2 keeps its base name on a change of base. On a query, -2 keeps it open when the form hides
// and -3 keeps its base name. On a panel, -2 lists it among those whose size is handled.
TEST_F(FicheBDD, TagsDecideWhatOpensAndWhatStaysOpen)
{
    TFicheClients fiche(QStringLiteral("CLIENTS"), QStringLiteral("CLIENTS"), QStringLiteral("CODE"));
    // Created as a child of the form, which is how the form finds the components it manages.
    auto* numeros = new TQELTable(&fiche);
    numeros->SetDatabaseName(QStringLiteral("CLIENTS"));
    numeros->SetTableName(QStringLiteral("NUMEROS"));
    TFicheBDD::SetTag(numeros, -1);
    auto* gardee = new TQELQuery(&fiche);
    gardee->SetDatabaseName(QStringLiteral("CLIENTS"));
    gardee->SetSQL(QStringLiteral("SELECT COUNT(*) AS NB FROM CLIENTS"));
    TFicheBDD::SetTag(gardee, -2);
    // Left without a tag, as the counterpart of gardee when the form hides.
    auto* fermee = new TQELQuery(&fiche);
    fermee->SetDatabaseName(QStringLiteral("CLIENTS"));
    fermee->SetSQL(QStringLiteral("SELECT COUNT(*) AS NB FROM NUMEROS"));
    auto* panneau = new QWidget(&fiche);
    panneau->setObjectName(QStringLiteral("PanneauGauche"));
    TFicheBDD::SetTag(panneau, -2);

    fiche.show();
    // The form's own table and numeros make two, whatever their tags; the two queries are likewise
    // both listed.
    EXPECT_EQ(fiche.Tables().size(), 2);
    EXPECT_EQ(fiche.Requetes().size(), 2);
    EXPECT_EQ(fiche.PanelsRedim(), QList<QWidget*>{panneau});
    EXPECT_EQ(fiche.PageControl(), fiche.Pages);
    EXPECT_TRUE(fiche.Table->Active());
    EXPECT_FALSE(numeros->Active());
    // Called with true, this opens the table tagged -1 that showing the form left closed.
    fiche.OuvrirTables(true);
    EXPECT_TRUE(numeros->Active());
    // Both queries are opened by hand, so after hiding only their tags can explain the difference.
    gardee->Open();
    fermee->Open();
    fiche.hide();
    EXPECT_TRUE(gardee->Active());
    EXPECT_FALSE(fermee->Active());
    EXPECT_TRUE(fiche.Table->Active());

    // A record being edited is posted when the form hides.
    fiche.show();
    fiche.Table->Append();
    fiche.Table->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("H1"));
    // Hiding takes the place of an explicit post; the row is then read from the file, not from the
    // form.
    fiche.hide();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CODE FROM CLIENTS")), QStringList{QStringLiteral("H1")});

    // Changing the base keeps the tables tagged -2 and the queries -3.
    TFicheBDD::SetTag(numeros, -2);
    TFicheBDD::SetTag(fermee, -3);
    // Tag -2 on gardee does not protect it here: that value only matters for queries when hiding.
    // The untagged table is renamed and closed, while numeros and fermee keep CLIENTS.
    fiche.ChangerDataBaseTblReq(QStringLiteral("AUTRE"));
    EXPECT_EQ(fiche.Table->DatabaseName(), QStringLiteral("AUTRE"));
    EXPECT_EQ(numeros->DatabaseName(), QStringLiteral("CLIENTS"));
    EXPECT_EQ(gardee->DatabaseName(), QStringLiteral("AUTRE"));
    EXPECT_EQ(fermee->DatabaseName(), QStringLiteral("CLIENTS"));
    EXPECT_FALSE(fiche.Table->Active());
}

// Field names are put in brackets with their case kept, and must exist in the table: INCONNU is
// refused. Also refused are a semicolon, an unclosed string or bracket, a number running into
// letters, a back quote and a lone "!".
TEST_F(FicheBDD, FilterTextIsTranslatedTokenByToken)
{
    // Opened first, so that the translation can check names against the fields of a real table.
    TQELTable table;
    table.SetDatabaseName(QStringLiteral("CLIENTS"));
    table.SetTableName(QStringLiteral("CLIENTS"));
    table.Open();
    struct TCas
    {
        const char* Filtre;
        const char* Sql;
    };
    // Strings come out in double quotes: 'O''Brien' loses its doubled single quote, while a double
    // quote inside a text stays doubled. A backslash is an ordinary character, 'True' becomes
    // TRUE, and "!=" becomes "<>".
    const TCas cas[] = {
        {"ACTIF = 'True'", "[ACTIF] = TRUE"},
        {"actif = 'False' and not (nom is null)", "[actif] = FALSE AND NOT ( [nom] IS NULL )"},
        {"NOM = 'O''Brien'", "[NOM] = \"O'Brien\""},
        {"NOM = \"dit \"\"non\"\"\"", "[NOM] = \"dit \"\"non\"\"\""},
        {"NOM = 'a\\'", "[NOM] = \"a\\\""},
        {"[CODE]>='A' OR CODE!='B'", "[CODE] >= \"A\" OR [CODE] <> \"B\""},
        {"CODE <> 'x' AND NOM<=-3.5", "[CODE] <> \"x\" AND [NOM] <= -3.5"},
    };
    for (const TCas& c : cas)
        EXPECT_EQ(TFicheBDD::TraduireFiltre(QString::fromUtf8(c.Filtre), table), QString::fromUtf8(c.Sql)) << c.Filtre;
    // What is not a filter is refused, never pasted into a statement.
    for (const char* faux : {"NOM = 'x'; DROP TABLE CLIENTS", "INCONNU = 1", "NOM = 'sans fin", "NOM = 1abc",
                             "NOM = `x`", "NOM ! 'x'", "[NOM = 'x'"})
        EXPECT_THROW(TFicheBDD::TraduireFiltre(QString::fromUtf8(faux), table), EQELException) << faux;
}

TEST(FicheBDDSansBase, TitleAndKeyFilter)
{
    DossierProcessus();
    TFicheBDD fiche;
    // The title is cut at its first " - " before the new text is added, so repeated calls do not
    // pile up: "Clients - Martin - 2" with an empty text goes back to "Clients".
    const struct
    {
        const char* Avant;
        const char* Texte;
        const char* Apres;
    } titres[] = {
        {"Clients", "Dupont", "Clients - Dupont"},
        {"Clients - Martin", "Dupont", "Clients - Dupont"},
        {"Clients - Martin - 2", "", "Clients"},
        {"Clients", "", "Clients"},
    };
    for (const auto& t : titres) {
        fiche.setWindowTitle(QString::fromUtf8(t.Avant));
        fiche.MAJTitre(QString::fromUtf8(t.Texte));
        EXPECT_EQ(fiche.windowTitle(), QString::fromUtf8(t.Apres)) << t.Avant;
    }

    // The key form: a blank becomes "_", letters go up, what a code cannot
    // hold is dropped, "#" only on request; blanks alone keep OK disabled.
    TFormAjoutEnreg saisie;
    saisie.show();
    QTest::keyClicks(saisie.MaskEditClePrimaire, QStringLiteral("ab c#-%9"));
    // Traced: "ab" gives AB, the blank gives "_", "c" gives C, then "#", "-" and "%" are dropped
    // and 9 is kept.
    EXPECT_EQ(saisie.MaskEditClePrimaire->text(), QStringLiteral("AB_C9"));
    EXPECT_TRUE(saisie.BitBtnOK->isEnabled());
    saisie.MaskEditClePrimaire->clear();
    // Set before typing, since the filter acts on each key as it arrives.
    saisie.SetCarDiese(true);
    QTest::keyClicks(saisie.MaskEditClePrimaire, QStringLiteral("x#"));
    EXPECT_EQ(saisie.MaskEditClePrimaire->text(), QStringLiteral("X#"));
    // Set directly, because typed blanks would turn into underscores and count as a key.
    saisie.MaskEditClePrimaire->setText(QStringLiteral("   "));
    EXPECT_FALSE(saisie.BitBtnOK->isEnabled());
}

// Each call leaves out one argument and names it in its message. The table used for the second
// call has no base and is not open, so the missing edit is noticed before the table is needed.
TEST(FicheBDDSansBase, MissingTableOrEditIsRefused)
{
    DossierProcessus();
    TFicheBDD fiche;
    TDBEdit edit;
    TQELTable table;
    EXPECT_EQ(MessageDe([&] { fiche.Ajouter(nullptr, &edit, false); }),
              QStringLiteral("TFicheBDD.Ajouter : \"Table\" non affectée !"));
    EXPECT_EQ(MessageDe([&] { fiche.Ajouter(&table, nullptr, false); }),
              QStringLiteral("TFicheBDD.Ajouter : \"DbEdit\" non affecté !"));
}

TEST(FicheBDDSansBase, OffScreenRectangles)
{
    const QRect bureau(0, 0, 1920, 1080);
    // Sideways, up to 7 pixels may stick out: 1127 + 800 is 1927, accepted, and 1928 is not.
    // Vertically there is no margin: 480 + 600 is exactly 1080, and 481 or a top of -1 is already
    // outside. The limits are measured from the desktop's own edges, which may be negative.
    const struct
    {
        QRect Fenetre;
        bool Hors;
    } cas[] = {
        {{100, 100, 800, 600}, false}, {{-300, 100, 800, 600}, true},  {{-7, 0, 800, 600}, false},
        {{-8, 0, 800, 600}, true},     {{1127, 480, 800, 600}, false}, {{1128, 480, 800, 600}, true},
        {{100, 481, 800, 600}, true},  {{100, -1, 800, 600}, true},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFicheBDD::EstHorsEcran(bureau, c.Fenetre), c.Hors) << c.Fenetre.x() << "," << c.Fenetre.y();
    // A desktop that does not start at 0 (a monitor left of the main one).
    EXPECT_FALSE(TFicheBDD::EstHorsEcran(QRect(-1280, 0, 3200, 1080), QRect(-1000, 10, 800, 600)));
}

TEST(FicheBDDSansBase, PlacementIsKeptAcrossOpeningsAndOffScreenIsCentred)
{
    DossierProcessus();
    // The forms below write under this registry key, each in a subkey named after its object name.
    const QString racine = QStringLiteral("Software\\VORNE-SELKA\\Test\\Placement");
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    {
        // The form lives in its own block and is destroyed at the end, so the next one can only
        // learn its placement from the registry.
        TFicheBDD fiche;
        fiche.setObjectName(QStringLiteral("FicheLieu"));
        fiche.SetRacineBaseRegistre(racine);
        auto* panneau = new QWidget(&fiche);
        panneau->setObjectName(QStringLiteral("Panneau"));
        TFicheBDD::SetTag(panneau, -2);
        fiche.resize(300, 200);
        fiche.show();
        // Moved and resized after being shown, so the values saved differ from the 300 by 200 the
        // form was given first.
        fiche.move(40, 50);
        fiche.resize(320, 210);
        panneau->resize(77, 66);
        // Hiding is what writes the placement, for the form and for the panel tagged -2.
        fiche.hide();
    }
    // The panel has its own subkey under the form's, so its Width of 77 does not mix with the
    // form's 320.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, racine + u"\\FicheLieu", QStringLiteral("Width")).toInt(),
              320);
    EXPECT_EQ(
        QELRegistre::LireValeur(HKEY_CURRENT_USER, racine + u"\\FicheLieu\\Panneau", QStringLiteral("Width")).toInt(),
        77);
    {
        TFicheBDD fiche;
        // The object names must be the same as in the first block, since the saved values are
        // looked up by them.
        fiche.setObjectName(QStringLiteral("FicheLieu"));
        fiche.SetRacineBaseRegistre(racine);
        auto* panneau = new QWidget(&fiche);
        panneau->setObjectName(QStringLiteral("Panneau"));
        TFicheBDD::SetTag(panneau, -2);
        // A size different from the saved one, so the 320 by 210 read below can only come from the
        // registry.
        fiche.resize(300, 200);
        fiche.show();
        EXPECT_EQ(fiche.pos(), QPoint(40, 50));
        EXPECT_EQ(fiche.size(), QSize(320, 210));
        EXPECT_EQ(panneau->size(), QSize(77, 66));
        // Shown again, the size restored stays (the zoom starts from it).
        fiche.hide();
        fiche.show();
        EXPECT_EQ(fiche.size(), QSize(320, 210));
    }
    // 300 pixels left of the desktop: centred, size as designed.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, racine + u"\\FicheLieu",
                               {{QStringLiteral("Left"), ecran.x() - 300}, {QStringLiteral("Top"), 10}});
    {
        // The saved Width is still 320, but a position outside the desktop sets the whole saved
        // placement aside, hence 300 by 200 below.
        TFicheBDD fiche;
        fiche.setObjectName(QStringLiteral("FicheLieu"));
        fiche.SetRacineBaseRegistre(racine);
        fiche.resize(300, 200);
        fiche.show();
        // Half the form's size is taken from the middle of the screen: on a width of 1920, 960 -
        // 150 gives a left of 810.
        EXPECT_EQ(fiche.pos(), QPoint(ecran.width() / 2 - 150, ecran.height() / 2 - 100));
        EXPECT_EQ(fiche.size(), QSize(300, 200));
    }
    // Nothing saved: a "Menu" form opens maximised, any other normal.
    {
        TFicheBDD menu;
        // "Menu" within the object name is what selects the maximised opening.
        menu.setObjectName(QStringLiteral("FicheMenuPrincipal"));
        menu.SetRacineBaseRegistre(racine);
        menu.show();
        EXPECT_TRUE(menu.isMaximized());
        menu.hide();
        // The maximised state is saved on hiding as the value 2.
        EXPECT_EQ(
            QELRegistre::LireValeur(HKEY_CURRENT_USER, racine + u"\\FicheMenuPrincipal", QStringLiteral("WindowState"))
                .toInt(),
            2);
        TFicheBDD autre;
        autre.setObjectName(QStringLiteral("FicheSimple"));
        autre.SetRacineBaseRegistre(racine);
        // Half of 200 and half of 100 are the offsets in the position checked below.
        autre.resize(200, 100);
        autre.show();
        EXPECT_FALSE(autre.isMaximized());
        EXPECT_EQ(autre.pos(), QPoint(ecran.width() / 2 - 100, ecran.height() / 2 - 50));
    }
}

// Receives file addresses in place of the desktop's viewer. Qt calls the slot by its name, so it
// needs Q_OBJECT and the .moc file included at the end.
class TUrls : public QObject
{
    Q_OBJECT
public slots:
    void Ouvrir(const QUrl& Url) { Ouvertes << Url.toLocalFile(); }

public:
    QStringList Ouvertes;
};

TEST(FicheBDDSansBase, F1OpensTheHelpAndDotBecomesComma)
{
    DossierProcessus();
    TUrls urls;
    // From here, opening a file address only records its path, and no external program starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "Ouvrir");
    TFicheBDD fiche;
    auto* edit = new QLineEdit(&fiche);
    fiche.show();
    // A widget gets the keyboard focus only in the active window, and the keys below are sent to
    // the focused edit.
    QApplication::setActiveWindow(&fiche);
    edit->setFocus();
    ASSERT_TRUE(Attendre([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_F1);
    // As long as no help file has been set, F1 does nothing.
    EXPECT_TRUE(urls.Ouvertes.isEmpty());
    fiche.SetAidePDF(QStringLiteral("/aide/fiche clients.pdf"));
    QTest::keyClick(edit, Qt::Key_F1);
    // The blank in the path survives the conversion to an address and back.
    EXPECT_EQ(urls.Ouvertes, QStringList{QStringLiteral("/aide/fiche clients.pdf")});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QTest::keyClicks(edit, QStringLiteral("1.5"));
    // The dot is left alone by default; the conversion has to be asked for.
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
    edit->clear();
    // The conversion is a setting of the form, yet it applies to a plain QLineEdit it contains.
    fiche.SetGererTouchePoint(true);
    QTest::keyClicks(edit, QStringLiteral("1.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
}

TEST(FicheBDDSansBase, IndependentWindowHasNoParent)
{
    DossierProcessus();
    QWidget principale;
    // Created with new under a parent. Once independent the form has no parent left to delete it,
    // so the test does so at the end.
    auto* fiche = new TFicheBDD(&principale);
    fiche->AfficherFenetreIndependante();
    EXPECT_TRUE(fiche->MultiFenetrage());
    EXPECT_EQ(fiche->parentWidget(), nullptr);
    EXPECT_TRUE(fiche->isWindow());
    EXPECT_TRUE(fiche->isVisible());
    delete fiche;
}

// A box over the main window waits for its answer without blocking a
// window shown as independent: a click on that window still arrives, and
// the box is the main window's own (its parent, no taskbar entry).
TEST(FicheBDDSansBase, IndependentWindowStaysUsableWhileAnotherWindowAsks)
{
    DossierProcessus();
    TFicheBDD independante;
    independante.setObjectName(QStringLiteral("FicheIndependante"));
    auto* bouton = new QPushButton(QStringLiteral("Actualiser"), &independante);
    bouton->resize(120, 30);
    int clics = 0;
    QObject::connect(bouton, &QPushButton::clicked, [&] { ++clics; });
    independante.AfficherFenetreIndependante();
    // Waits until the window is really on screen, before the other one takes the activation.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&independante));

    QWidget principale;
    principale.resize(300, 200);
    principale.show();
    // The main window is the active one when the box opens, and the box is expected to take it as
    // its parent although none is passed.
    principale.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principale));

    QWidget* parentBoite = nullptr;
    // Starts as true, so the test also fails if the timer's code never gets as far as measuring
    // it.
    bool bloquee = true;
    // Afficher blocks until it is answered, so this must be queued beforehand; it then runs inside
    // the box's own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(Attendre([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* boite = QApplication::activeModalWidget();
        parentBoite = boite->parentWidget();
        // Clicked while the box is still waiting: a window blocked by it would leave clics at 0.
        QTest::mouseClick(bouton, Qt::LeftButton);
        bloquee = independante.testAttribute(Qt::WA_Disabled) || !independante.isEnabled();
        // The box still waits; its own button answers it.
        for (auto* b : boite->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK"))
                b->click();
    });
    TMessageDlgFenetre dialogue;
    // Returns only once the timer has pressed OK, so the results below are complete.
    dialogue.Afficher(QStringLiteral("Question de la fenêtre principale"), mtInformation, mbOK, 0, 0, nullptr);
    EXPECT_EQ(clics, 1);
    EXPECT_FALSE(bloquee);
    EXPECT_EQ(parentBoite, &principale);
}

// Wheel steps add up to 120 per row, as a touchpad sends them in small
// pieces; a turn the other way starts afresh.
TEST(FicheBDDSansBase, WheelStepsAddUpToOneRowPerNotch)
{
    DossierProcessus();
    TFicheBDD fiche;
    TQELMemTable table;
    table.AjouterChamp(ftInteger, "NUM");
    table.Open();
    // NUM runs from 1 to 20 in the order of insertion, and First then puts the cursor on record 1,
    // the start for all the cases.
    for (int i = 1; i <= 20; ++i)
        table.AppendRecord({i});
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    auto* grille = new TDBGrid(&fiche);
    grille->SetDataSource(&source);
    (new QVBoxLayout(&fiche))->addWidget(grille);
    fiche.show();
    fiche.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fiche));
    grille->setFocus();
    ASSERT_TRUE(Attendre([&] { return grille->hasFocus(); }));
    // The cases share one grid and follow on from each other. After the first, on row 2, -80 is
    // not enough; the next -40 completes 120 and gives row 3. From row 6, -60 is left pending, the
    // first +60 drops it, and the second reaches 120, one row up to 5.
    const struct
    {
        const char* Nom;
        QList<int> Pas;
        int Ligne; // the record after the steps
    } cas[] = {
        {"three touchpad steps make one row", {-40, -40, -40}, 2},
        {"two of them do not", {-40, -40}, 2},
        {"the third, with the two before", {-40}, 3},
        {"one notch", {-120}, 4},
        {"two notches in one event", {-240}, 6},
        {"back up: what was left down is dropped", {-60, 60, 60}, 5},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (int pas : c.Pas) {
            // The event is sent straight to the viewport and handled before sendEvent returns, so
            // the record number can be read at once. The step is given as an angle, with no pixel
            // distance.
            const QPointF ici(grille->viewport()->rect().center());
            QWheelEvent molette(ici, grille->viewport()->mapToGlobal(ici), QPoint(), QPoint(0, pas), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grille->viewport(), &molette);
        }
        EXPECT_EQ(table.RecNo(), c.Ligne);
    }
}

// The record form finds a dataset navigator and a data-bound memo among its
// components: the navigator shows its F7/F8 hints, and typing in the memo
// puts the record in edit mode at once.
TEST(FicheBDDSansBase, NavigatorHintsAndMemoEditMode)
{
    DossierProcessus();
    TFicheBDD fiche;
    TQELMemTable table;
    table.AjouterChamp(ftString, "CODE", 10);
    table.AjouterChamp(ftMemo, "NOTE");
    table.Open();
    // The notes differ, so the text checked at the end shows which record was edited.
    table.AppendRecord({"A", "première"});
    table.AppendRecord({"B", "seconde"});
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    // The navigator and the memo are children of the form, which is how it finds them.
    auto* navigateur = new TDBNavigator(&fiche);
    navigateur->SetDataSource(&source);
    auto* memo = new TDBMemo(&fiche);
    memo->SetDataSource(&source);
    memo->SetDataField(QStringLiteral("NOTE"));
    auto* couche = new QVBoxLayout(&fiche);
    couche->addWidget(navigateur);
    couche->addWidget(memo);
    fiche.show();
    fiche.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fiche));
    EXPECT_EQ(navigateur->Hints(), (QStringList{"Premier (Shift + F7)", "Précédent (F7)", "Suivant (F8)",
                                                "Dernier (Shift + F8)"}));
    EXPECT_EQ(navigateur->Bouton(TDBNavigator::nbNext)->toolTip(), QStringLiteral("Suivant (F8)"));
    // Moves to B through the button itself, so the memo then holds "seconde".
    QTest::mouseClick(navigateur->Bouton(TDBNavigator::nbNext), Qt::LeftButton);
    EXPECT_EQ(table.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("B"));

    // Checked before typing: neither moving nor showing the form has started an edit.
    EXPECT_EQ(table.State(), dsBrowse);
    memo->setFocus();
    ASSERT_TRUE(Attendre([&] { return memo->hasFocus(); }));
    // The caret goes to the end, so the typed text is added after the existing note.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" (revue)"));
    EXPECT_EQ(table.State(), dsEdit);
    // Leaving the memo writes its text to the field.
    memo->clearFocus();
    // Must come after the focus has left: posted earlier, the record would not yet hold the memo's
    // text.
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("seconde (revue)"));
}

// Adds nothing to its base class; it gives this file's MariaDB test a suite name of its own.
class MariaDbFicheBDD : public BaseMariaDb
{ };

TEST_F(MariaDbFicheBDD, KeysAreAddedOnceAndFoundOnMariaDb)
{
    DossierProcessus();
    // The tables are created on a direct connection before the logical base is opened on them.
    auto c = NouvelleConnexion();
    c->Connecter();
    // ACTIF is a TINYINT(1) here, while the shared structure calls it BOOLEAN; the filter on
    // 'True' must work all the same.
    c->Executer(QStringLiteral("CREATE TABLE CLIENTS (CODE VARCHAR(20) NOT NULL PRIMARY KEY, NOM VARCHAR(50), "
                               "ACTIF TINYINT(1))"));
    c->Executer(QStringLiteral("CREATE TABLE NUMEROS (NUM INT NOT NULL PRIMARY KEY, LIB VARCHAR(30))"));
    QTemporaryDir dossier;
    // The result is held until the end of the test, because the scenario reaches the base only by
    // its logical name.
    auto db = OuvrirBaseLogique(QStringLiteral("CLIENTSM"), dossier.path(), Structure);
    // The rows are read back by the fixture's own LireLignes, in place of the sqlite3 program.
    VerifierAjouts(QStringLiteral("CLIENTSM"), [this](const QString& R) { return LireLignes(R); });
}

} // namespace

#include "FicheBDDTest.moc"
