/*
 * Tests a database grid over an in-memory table, from the cells its model gives to the copies it
 * makes for the clipboard and for a spreadsheet. Data goes from table to data source to grid, and
 * the current record travels both ways, so the tests compare the record number, which starts at 1,
 * with the grid's row, which starts at 0. The fixture fills the table before the grid is
 * connected. Two pieces of process-wide state are replaced in some tests, the function that opens
 * a document and the wait-window implementation, and both are put back once the copy has run.
 */
#include "data/datasets/QELMemTable.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/grids/DBGrid.h"
#include "ui/grids/QELGrid.h"
#include "ui/tests/ThemeFixture.h"

#include <QAction>
#include <QClipboard>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

class DBGrid : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // The order of these calls fixes the column numbers used below: NOM 0, NOTE 1, ACTIF 2,
        // ENTREE 3, SALAIRE 4.
        Table.AjouterChamp(ftString, "NOM", 30);
        Table.AjouterChamp(ftMemo, "NOTE");
        Table.AjouterChamp(ftBoolean, "ACTIF");
        Table.AjouterChamp(ftDate, "ENTREE");
        Table.AjouterChamp(ftCurrency, "SALAIRE");
        Table.Open();
        // The memo holds a CR LF and a tab, the two characters that would break a tab-separated
        // copy.
        Table.AppendRecord({"Martin", "ligne 1\r\nligne 2\tfin", true, QDate(2024, 3, 15), 1234.5});
        // Quotes, a lone line feed, and 30 December 1899, which is day 0 of a TDate and so counts
        // as no date.
        Table.AppendRecord({"Durand \"Jo\"", "une\nseule", false, QDate(1899, 12, 30), -12.5});
        // Nulls in the memo and the date; the amount is a real zero, which must show as 0,00 and
        // not as empty.
        Table.AppendRecord({"Petit", QVariant(), true, QVariant(), 0});
        Source.SetDataSet(&Table);
        Grille.SetDataSource(&Source);
        Grille.resize(500, 200);
    }

    // Members are destroyed in reverse order: the grid goes first, then the source, then the
    // table, so neither pointer set in SetUp outlives its target.
    TQELMemTable Table;
    TDataSource Source;
    TDBGrid Grille;
};

TEST_F(DBGrid, RowsAndColumnsFollowTheDataSet)
{
    // Asserted, not just expected: the indexes below would be invalid in a smaller model.
    ASSERT_EQ(Grille.model()->rowCount(), 3);
    ASSERT_EQ(Grille.model()->columnCount(), 5);
    // No columns have been given yet, so the heading falls back to the field name.
    EXPECT_EQ(Grille.model()->headerData(0, Qt::Horizontal).toString(), "NOM");
    EXPECT_EQ(Grille.model()->index(2, 0).data().toString(), "Petit");
    // The dataset's cursor stays where it was while rows are read.
    Table.First();
    // Now on record 2, which is row 1. Reading row 0 has to fetch another record and still leave
    // RecNo at 2.
    Table.Next();
    EXPECT_EQ(Grille.model()->index(0, 0).data().toString(), "Martin");
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Grille.currentIndex().row(), 1);

    // Grid to dataset, and back.
    Grille.setCurrentIndex(Grille.model()->index(2, 1));
    EXPECT_EQ(Table.RecNo(), 3);
    Table.First();
    EXPECT_EQ(Grille.currentIndex().row(), 0);

    // A change of the record reaches its row; a new record adds one.
    Table.Edit();
    // The field is changed between Edit and Post, and the row is compared once the record is
    // posted.
    Table.FieldByName("NOM")->SetAsString("Martine");
    Table.Post();
    EXPECT_EQ(Grille.model()->index(0, 0).data().toString(), "Martine");
    // The added record becomes the current one: record 4, row 3.
    Table.AppendRecord({"Nouveau", QVariant(), false, QVariant(), 1});
    EXPECT_EQ(Grille.model()->rowCount(), 4);
    EXPECT_EQ(Grille.currentIndex().row(), 3);

    // Columns of the grid's own: title, visibility.
    TColumn nom;
    nom.FieldName = "NOM";
    nom.Title = "Nom du salarié";
    nom.Width = 150;
    TColumn cache;
    cache.FieldName = "NOTE";
    cache.Visible = false;
    // The list replaces the five default columns. Two are given but the hidden one does not count
    // in the model, so column 0 is the only one left.
    Grille.SetColumns({nom, cache});
    EXPECT_EQ(Grille.model()->columnCount(), 1);
    EXPECT_EQ(Grille.model()->headerData(0, Qt::Horizontal).toString(), "Nom du salarié");
    EXPECT_EQ(Grille.columnWidth(0), 150);
}

// A new order of the same rows (a sort) lays the rows out again without a
// reset: the rows show the new order, the current row follows the record,
// and a selection of several rows is dropped as a reset drops it. Fewer
// rows than the grid shows still reset it.
TEST_F(DBGrid, ANewSortReordersTheRowsWithoutAReset)
{
    Grille.SetOptions(Grille.Options() | dgMultiSelect);
    // The cursor stands on Petit, the record followed through both sorts below.
    Table.Last();
    // Selecting through the selection model does not move the current index, so the dataset stays
    // on Petit while Martin's row is selected.
    Grille.selectionModel()->select(Grille.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(Grille.SelectedRows().size(), 1);
    // Created after the grid is connected, so it counts the resets from here on and none from the
    // set-up.
    QSignalSpy remises(Grille.model(), &QAbstractItemModel::modelAboutToBeReset);
    Table.SetIndexFieldNames("NOM");
    EXPECT_EQ(remises.count(), 0);
    QStringList noms;
    for (int r = 0; r < Grille.model()->rowCount(); ++r)
        noms << Grille.model()->index(r, 0).data().toString();
    EXPECT_EQ(noms, (QStringList{"Durand \"Jo\"", "Martin", "Petit"}));
    // Petit comes third by name as well, so its row stays 2 although the other two rows changed
    // places.
    EXPECT_EQ(Grille.currentIndex().row(), 2);
    EXPECT_TRUE(Grille.SelectedRows().isEmpty());
    Table.SetIndexFieldNames("SALAIRE");
    EXPECT_EQ(Grille.model()->index(0, 0).data().toString(), "Durand \"Jo\"");
    // By salary the order is -12.5, 0, 1234.5, which puts Petit in the middle, at row 1.
    EXPECT_EQ(Grille.currentIndex().row(), 1);
    Table.SetFilterText("ACTIF");
    Table.SetFiltered(true);
    // The filter keeps the records whose ACTIF is true, Martin and Petit. Three rows become two,
    // and setting the text and switching the filter on cost one reset together.
    EXPECT_EQ(remises.count(), 1);
    EXPECT_EQ(Grille.model()->rowCount(), 2);
}

// Booleans and amounts read as the program writes them in its edits, not
// as the fields' raw texts; a null stays empty.
TEST_F(DBGrid, BooleansAndAmountsInTheProgramsFormats)
{
    // Ligne and Colonne point into the fixture's records: column 2 is ACTIF, column 4 is SALAIRE.
    // Amounts have two decimals after a comma, whatever the stored value holds: -12.5 gives
    // -12,50.
    const struct
    {
        const char* Nom;
        int Ligne, Colonne;
        const char* Attendu;
    } cas[] = {
        {"true", 0, 2, "Oui"},
        {"false", 1, 2, "Non"},
        {"amount with thousands", 0, 4, "1 234,50"},
        {"negative amount", 1, 4, "-12,50"},
        {"zero amount", 2, 4, "0,00"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(Grille.model()->index(c.Ligne, c.Colonne).data().toString(), QString::fromUtf8(c.Attendu));
    }
}

TEST_F(DBGrid, RowsAreReadAsTheyAreShown)
{
    // Reopening empties the table, so that record i of the loop below lands on row i.
    Table.Close();
    Table.Open();
    // With the controls disabled the grid does not follow the 1000 additions one by one; it
    // catches up at EnableControls, on the first record.
    Table.DisableControls();
    for (int i = 0; i < 1000; ++i)
        Table.AppendRecord({QString("Nom %1").arg(i), QVariant(), false, QVariant(), i});
    Table.First();
    Table.EnableControls();
    // The model admits to one block of rows at first, although the table holds 1000 records. Code
    // that needs the true number must ask the table.
    EXPECT_EQ(Grille.model()->rowCount(), TDBGridModele::TailleBloc);
    // Scrolling to the end and letting events run gives the view its chance to ask the model for
    // more rows.
    Grille.scrollToBottom();
    QCoreApplication::processEvents();
    // Going to the last record forces the remaining rows in: the current row can be 999 only if
    // the model has all the rows before it.
    Table.Last();
    EXPECT_EQ(Grille.model()->rowCount(), 1000);
    EXPECT_EQ(Grille.currentIndex().row(), 999);
    EXPECT_EQ(Grille.model()->index(999, 0).data().toString(), "Nom 999");
}

TEST_F(DBGrid, CopyToTheClipboard)
{
    std::vector<TColumn> colonnes;
    // The same fields in the same order as the default columns; just the first gets a title, so
    // the heading line mixes a title with plain field names.
    for (const char* champ : {"NOM", "NOTE", "ACTIF", "ENTREE", "SALAIRE"}) {
        TColumn c;
        c.FieldName = champ;
        colonnes.push_back(c);
    }
    colonnes[0].Title = "Nom";
    Grille.SetColumns(colonnes);
    // Puts the cursor on record 3. The copy has to read each record and then return here.
    Table.Last();
    QELGrid::CopierDBGridDansClipBoard(&Grille, true);
    // The copy has its own formats: booleans are O and N where the cells show Oui and Non, a CR
    // LF, a line feed or a tab inside a cell becomes one space, double quotes are dropped, and day
    // 0 is left empty like a null.
    const QString attendu = "Nom\tNOTE\tACTIF\tENTREE\tSALAIRE\r\n"
                            "Martin\tligne 1 ligne 2 fin\tO\t15/03/2024\t1 234,50\r\n"
                            "Durand Jo\tune seule\tN\t\t-12,50\r\n"
                            "Petit\t\tO\t\t0,00\r\n";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), attendu);
    // The cursor is back where it was.
    EXPECT_EQ(Table.RecNo(), 3);
}

TEST_F(DBGrid, CopyOfASelection)
{
    Grille.SetOptions(Grille.Options() | dgMultiSelect);
    // Without dgTitles the text has no heading line, so the number of CR LF is the number of
    // records copied.
    Grille.SetOptions(Grille.Options() & ~dgTitles);
    // One selected row copies every row.
    Grille.selectRow(1);
    EXPECT_EQ(QELGrid::TexteDBGrid(&Grille, true).count("\r\n"), 3);
    // Several: those rows, in the order they were selected.
    Grille.selectionModel()->select(Grille.model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The Select flag adds to what is already selected. The order is now rows 1, 2, 0, hence
    // Durand, Petit, Martin below and not the order of the grid.
    Grille.selectionModel()->select(Grille.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The last line ends in CR LF too; skipping empty parts drops the empty piece that split would
    // give after it.
    const QStringList lignes = QELGrid::TexteDBGrid(&Grille, true).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_TRUE(lignes[0].startsWith("Durand"));
    EXPECT_TRUE(lignes[1].startsWith("Petit"));
    EXPECT_TRUE(lignes[2].startsWith("Martin"));
}

TEST_F(DBGrid, CellColoursUnderTheTheme)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    // Taken while the dark theme is on. It is compared again further down, after that theme has
    // been put back.
    const TStyleTheme* s = TStyleManager::ActiveStyle();
    TColumn normale;
    TColumn jaune;
    // A TColor has blue in its high byte and red in its low one: this is red 255, green 255, blue
    // 128, a light yellow.
    jaune.Color = 0x80FFFF;
    jaune.FontColor = clNavy;
    // The last two arguments are the cell's state: selected, then enabled. The calls below change
    // one of them at a time.
    auto c = TDBGridDelegue::CouleursCellule(clWindow, normale, false, true);
    EXPECT_EQ(c.Fond, s->GetStyleColor(scGrid));
    EXPECT_EQ(c.Texte, s->GetStyleFontColor(sfGridItemNormal));
    // A light column of its own becomes a dark shade of its hue under the
    // dark theme, with light text on it.
    c = TDBGridDelegue::CouleursCellule(clWindow, jaune, false, true);
    // Lightness runs from 0 to 255. The two limits leave room to tune the shades, while the hue
    // has to match exactly.
    EXPECT_LT(VersQColor(c.Fond).lightness(), 80);
    EXPECT_EQ(VersQColor(c.Fond).hslHue(), VersQColor(0x80FFFF).hslHue());
    EXPECT_GT(VersQColor(c.Texte).lightness(), 180);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    c = TDBGridDelegue::CouleursCellule(clWindow, jaune, false, true);
    // Under the light theme the column's own two colours pass through unchanged.
    EXPECT_EQ(c.Fond, 0x80FFFFu);
    EXPECT_EQ(c.Texte, clNavy);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    c = TDBGridDelegue::CouleursCellule(clWindow, normale, true, true);
    // Selection wins over the plain grid colour, and the text takes the style's colour for
    // selected items.
    EXPECT_EQ(c.Fond, ColorToRGB(clHighlight));
    EXPECT_EQ(c.Texte, s->GetStyleFontColor(sfGridItemSelected));
    c = TDBGridDelegue::CouleursCellule(clWindow, normale, false, false);
    EXPECT_EQ(c.Texte, ColorToRGB(clGrayText));

    // Drawn: the grid's cells wear the style's grid colour.
    Grille.show();
    const QImage image = Grille.viewport()->grab().toImage();
    // Row 2, column 3 is Petit's null date: no text crosses the centre, so the pixel there is pure
    // background.
    const QRect cellule = Grille.visualRect(Grille.model()->index(2, 3));
    EXPECT_EQ(image.pixelColor(cellule.center()), VersQColor(s->GetStyleColor(scGrid)));
}

TEST_F(DBGrid, CopyToASpreadsheetFileReadsBackTheSameCells)
{
    // The first cell holds the file's own delimiter, which must be quoted to read back as one
    // cell.
    Table.AppendRecord({"Virgule; point", "a \"b\"", true, QDate(2024, 1, 2), 3.5});
    QString ouvert;
    // The hook is static and this function refers to a local variable, so it has to be withdrawn
    // before the test ends.
    TDBGrid::OuvrirDocument = [&](const QString& Fichier) {
        ouvert = Fichier;
        return true;
    };
    // What the user had copied stays on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("copié par l'utilisateur"));
    // The file stays on disk after the call and its path is returned; the test deletes it at the
    // end.
    const QString fichier = Grille.CopierVersExcel();
    TDBGrid::OuvrirDocument = nullptr;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copié par l'utilisateur"));
    ASSERT_FALSE(fichier.isEmpty());
    EXPECT_EQ(ouvert, fichier);
    EXPECT_TRUE(fichier.endsWith(".csv"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The UTF-8 byte order mark, which the reader below strips through its utf-8-sig encoding.
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF"));
    // Python's csv module reads the same cells the clipboard holds.
    QProcess python;
    // The cells are joined again with tabs, so the output has the clipboard's layout. This is
    // unambiguous because the copy leaves no tab inside a cell.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import csv,sys\n"
                  "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                  "    for r in csv.reader(f, delimiter=';'): sys.stdout.write('\\t'.join(r) + '\\n')\n",
                  fichier});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QString attendu = QELGrid::TexteDBGrid(&Grille, true);
    attendu.replace("\r\n", "\n");
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), attendu);
    QFile::remove(fichier);
}

// Stands in for the kit's wait window: notes what the grid was doing when
// the task ran and, like the window, reports a task's failure itself and
// then raises the silent EAbort.
class TAttenteGrille : public IQelAttente
{
public:
    // The previous implementation is read in the initialiser list, before the body registers this
    // one. Two such objects must therefore be destroyed in the reverse order of their creation.
    explicit TAttenteGrille(const TDBGrid& Grille) : FGrille(Grille), FPrecedente(QelAttente::Implementation())
    {
        QelAttente::EnregistrerImplementation(this);
    }
    ~TAttenteGrille() override { QelAttente::EnregistrerImplementation(FPrecedente); }
    // Notes the grid's state first and then runs the task directly, so the three lists get one
    // entry per task, in the order the tasks were started.
    void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement) override
    {
        Textes << Options.Texte;
        CopieEnCours << FGrille.CopieEnCours();
        Repeint << FGrille.updatesEnabled();
        struct : IProgressionAttente
        {
            void SetTexte(const QString&) override { }
            void SetValeurMax(int) override { }
            void SetPosition(int) override { }
            int Position() const override { return 0; }
            bool ValeurBoutonAnnuler() const override { return false; }
        } progression;
        try {
            Traitement(progression);
        } catch (const std::exception& e) {
            QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, mbOK, 0, 0, nullptr);
            throw EAbort();
        }
    }
    QStringList Textes;
    QList<bool> CopieEnCours;
    QList<bool> Repeint;

private:
    // A reference, so the grid has to outlive this object.
    const TDBGrid& FGrille;
    IQelAttente* FPrecedente;
};

TEST_F(DBGrid, CopiesRunBehindTheWaitWindowWithRepaintingPaused)
{
    TAttenteGrille attente(Grille);
    TDBGrid::OuvrirDocument = [](const QString&) { return true; };
    const QString fichier = Grille.CopierVersExcel();
    TDBGrid::OuvrirDocument = nullptr;
    QFile::remove(fichier);
    // One copy runs two tasks, writing and then opening, so entry 0 in each list belongs to the
    // copy and entry 1 to the opening. Repainting is already back on when the document opens.
    EXPECT_EQ(attente.Textes, (QStringList{"Copie de la grille...", "Ouverture du document Excel..."}));
    EXPECT_EQ(attente.CopieEnCours, (QList<bool>{true, false}));
    EXPECT_EQ(attente.Repeint, (QList<bool>{false, true}));
    EXPECT_FALSE(Grille.CopieEnCours());
    EXPECT_TRUE(Grille.updatesEnabled());
}

TEST_F(DBGrid, SpreadsheetFailureIsShownOnce)
{
    qeltest::MessagesCaptures messages(mrOk);
    TAttenteGrille attente(Grille);
    TDBGrid::OuvrirDocument = [](const QString&) { return false; };
    // The failed opening turns into an exception inside the second task; the wait window shows it
    // and raises EAbort, which the grid swallows, returning an empty path. The list below must
    // then hold exactly one message.
    EXPECT_TRUE(Grille.CopierVersExcel().isEmpty());
    TDBGrid::OuvrirDocument = nullptr;
    EXPECT_EQ(messages.Messages, QStringList{"Echec de l'ouverture de l'application Excel !"});
}

TEST_F(DBGrid, RightClickSelectsUnlessTagged123)
{
    Grille.show();
    Table.First();
    const QPoint cellule = Grille.visualRect(Grille.model()->index(2, 0)).center();
    // With this tag a right click leaves the cursor on record 1; the same click with tag 0 moves
    // it to record 3.
    Grille.SetTag(123);
    QTest::mouseClick(Grille.viewport(), Qt::RightButton, {}, cellule);
    EXPECT_EQ(Table.RecNo(), 1);
    Grille.SetTag(0);
    QTest::mouseClick(Grille.viewport(), Qt::RightButton, {}, cellule);
    EXPECT_EQ(Table.RecNo(), 3);
    Grille.SetCacherScrollBars(true);
    // Hidden twice on purpose: a single call with false must still bring back the as-needed
    // policy, not the hidden one found by the second call.
    Grille.SetCacherScrollBars(true);
    EXPECT_EQ(Grille.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    Grille.SetCacherScrollBars(false);
    EXPECT_EQ(Grille.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    const QList<QAction*> actions = Grille.PopupMenuCopier()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Copier dans Excel");
    EXPECT_EQ(actions[1]->text(), "Copier dans presse papier");
}

} // namespace
