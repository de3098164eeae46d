/*
 * Drives the string grid, its model-bound variant, the choice list and the choice edit the way a
 * user would, with keys, clicks and searches, then checks the cells, the selection or the pixels
 * that result. Grid cells are addressed as (column, row) and row 0 holds the titles, so grid row r
 * is row r - 1 of the Qt model behind it. Many tests compare two texts of one cell: the one
 * stored, read with Cells, and the one shown, read with TexteAffiche. Numbers are written with a
 * decimal comma and a true value is stored as "-1". Most checks run over tables of cases, each
 * named by SCOPED_TRACE so that a failure says which case broke.
 */
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/stringgrids/QELStringGrid.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/tests/OutilsUI.h"
#include "ui/tests/ThemeFixture.h"
#include "testsupport/MessagesCaptures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

namespace {

// Gives each test a new grid of three columns and four rows, that is one title row and data rows 1
// to 3. Nothing a test does to columns, sorting or filters reaches the next one, since GoogleTest
// builds a new fixture object each time.
class StringGrid : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        Grille.SetColCount(3);
        Grille.SetRowCount(4);
        Grille.resize(400, 200);
        Grille.show();
        // The grid has to be in the active window and hold the focus: Saisir finds the cell's
        // editor through QApplication::focusWidget(), which knows only the widget that has the
        // application's focus.
        QApplication::setActiveWindow(&Grille);
        Grille.setFocus();
    }
    // Types keys into a cell through its editor and closes it with Enter.
    void Saisir(int ACol, int ARow, const QString& Touches, Qt::KeyboardModifiers Modificateurs = Qt::NoModifier)
    {
        Grille.SetCelluleCourante(ACol, ARow);
        Grille.edit(Grille.currentIndex());
        QWidget* editeur = QApplication::focusWidget();
        // If the grid itself still has the focus, no editor was opened and the keys would go to
        // the wrong widget. A failed ASSERT leaves only this helper; the calling test carries on
        // with its next check.
        ASSERT_NE(editeur, &Grille);
        // A line editor opens with the cell's old text, so it is emptied first. This is also what
        // makes an empty Touches clear the cell: nothing is typed and Enter validates the emptied
        // editor.
        if (auto* l = qobject_cast<QLineEdit*>(editeur)) {
            l->selectAll();
            l->del();
            l->setCursorPosition(0);
        }
        for (QChar c : Touches) {
            // Digits and the minus sign have the same value as their Qt::Key, so their character
            // code can serve as the key.
            const int touche = c == u'.' ? int(Qt::Key_Period) : c == u',' ? int(Qt::Key_Comma) : int(c.unicode());
            // Only the point carries the modifiers. "12.5" with KeypadModifier thus sends 1, 2 and
            // 5 as ordinary keys and the point as the keypad's decimal key.
            QTest::keyClick(editeur, static_cast<Qt::Key>(touche), c == u'.' ? Modificateurs : Qt::NoModifier);
        }
        QTest::keyClick(editeur, Qt::Key_Return);
        // The editor's text is written back once its own key handling ends.
        QDeadlineTimer limite(5000);
        // Stops as soon as the current cell has no widget over it, or after five seconds. Reading
        // the cell earlier could return the text from before the edit; the assertion below tells a
        // closed editor from an expired wait.
        while (Grille.indexWidget(Grille.currentIndex()) && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(Grille.indexWidget(Grille.currentIndex()), nullptr);
    }

    TQELStringGrid Grille;
};

// Writes texts into one cell and reads each back as a boolean, an integer and a real, then goes
// the other way and checks the text that the typed setters store.
TEST_F(StringGrid, TypedAccessors)
{
    struct Cas
    {
        const char* Texte;
        bool Booleen;
        int Entier;
        double Reel;
    };
    // A text that is not a whole number gives the integer 0 and is not truncated: "12,5" reads 0,
    // not 12, while its real value is 12.5 and its boolean is true. "True" is true yet worth 0 as
    // a number, and an empty cell is false and 0.
    const Cas cas[] = {{"12,5", true, 0, 12.5}, {"abc", false, 0, 0}, {"True", true, 0, 0}, {"-1", true, -1, -1},
                       {"0", false, 0, 0},      {"7", true, 7, 7},    {"", false, 0, 0}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        Grille.SetCells(0, 1, c.Texte);
        EXPECT_EQ(Grille.GetBooleans(0, 1), c.Booleen);
        EXPECT_EQ(Grille.GetInts(0, 1), c.Entier);
        EXPECT_DOUBLE_EQ(Grille.GetFloats(0, 1), c.Reel);
    }
    Grille.SetBooleans(0, 1, true);
    EXPECT_EQ(Grille.Cells(0, 1), "-1");
    Grille.SetFloats(0, 1, 12.5);
    EXPECT_EQ(Grille.Cells(0, 1), "12,5");
}

// Types into an amount, a month and a choice column, and checks both what is stored and what is
// shown.
TEST_F(StringGrid, EditingByNature)
{
    Grille.AjouterColonne(0, ncMontant);
    // The reference returned by AjouterColonne is set up before the next column is added, and
    // choix, used again further down, belongs to the last column added. Adding a column later in
    // this test would call for checking that choix still refers to its column.
    auto& mois = Grille.AjouterColonne(1, ncDateSansJour);
    mois.CelluleVideAutorisee = false;
    auto& choix = Grille.AjouterColonne(2, ncChoix);
    choix.ListeValeurs = QStringList{"75=Paris", "69=Lyon"};
    struct Cas
    {
        const char* Nom;
        int Colonne;
        const char* Touches;
        Qt::KeyboardModifiers Modificateurs;
        const char* Stocke;
        const char* Affiche;
    };
    // The cases share row 1 and their order counts. "cleared month" empties the cell that "month"
    // has just filled with 01/03/2024, and "negative amount" comes last in column 0 because the
    // colour check after the loop reads the "-3" it leaves there.
    const Cas cas[] = {
        {"keypad decimal types the comma", 0, "12.5", Qt::KeypadModifier, "12,5", "12,50"},
        {"a main-keyboard point is dropped", 0, "12.5", Qt::NoModifier, "125", "125,00"},
        {"negative amount", 0, "-3", Qt::NoModifier, "-3", "-3,00"},
        {"month", 1, "032024", Qt::NoModifier, "01/03/2024", "03/2024"},
        {"cleared month", 1, "", Qt::NoModifier, "30/12/1899", ""},
        {"known code", 2, "75", Qt::NoModifier, "75", "75 - Paris"},
        {"unknown code", 2, "13", Qt::NoModifier, "13", "13 - Valeur non autorisée"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Saisir(c.Colonne, 1, c.Touches, c.Modificateurs);
        EXPECT_EQ(Grille.Cells(c.Colonne, 1), c.Stocke);
        EXPECT_EQ(Grille.TexteAffiche(c.Colonne, 1), QString::fromUtf8(c.Affiche));
    }
    // Amounts by sign; ZeroVide.
    EXPECT_EQ(Grille.CouleurTexte(0, 1), QELUtilsTheme::ObtenirCouleurMontantNegatif());
    Grille.SetCells(0, 2, "0");
    EXPECT_EQ(Grille.TexteAffiche(0, 2), "0,00");
    // The same stored "0" goes from "0,00" to an empty display; only the shown text depends on
    // ZeroVide.
    Grille.Colonnes()[0].ZeroVide = true;
    EXPECT_EQ(Grille.TexteAffiche(0, 2), "");
    // Without the code, "69" shows its label alone, "Lyon", instead of the "code - label" form
    // seen in the cases above.
    choix.AfficherCode = false;
    Grille.SetCells(2, 2, "69");
    EXPECT_EQ(Grille.TexteAffiche(2, 2), "Lyon");
    choix.ZeroVide = true;
    Grille.SetCells(2, 2, "0");
    EXPECT_EQ(Grille.TexteAffiche(2, 2), "");
}

// Free width goes to a column cut on the text it shows, not on the code it
// stores: a code missing from its list reads "XX - Valeur non autorisée",
// a known one its label; the amount its two decimals.
TEST_F(StringGrid, CutColumnsGrowOnTheTextTheyShow)
{
    Grille.SetRowCount(3);
    auto& choix = Grille.AjouterColonne(1, ncChoix);
    choix.ListeValeurs = QStringList{"FR=France", "BE=Belgique"};
    Grille.AjouterColonne(2, ncMontant);
    Grille.SetCells(0, 1, "Martin");
    Grille.SetCells(1, 1, "XX");
    Grille.SetCells(1, 2, "BE");
    Grille.SetCells(2, 1, "1234567,5");
    // The starting widths of columns 1 and 2 are too small for the texts expected below, and the
    // resize to 700 then leaves free width to hand out. Without both steps the columns would have
    // no reason, or no room, to grow.
    Grille.setColumnWidth(0, 60);
    Grille.setColumnWidth(1, 30);
    Grille.setColumnWidth(2, 30);
    Grille.resize(700, 200);
    const QFontMetrics fm(Grille.font());
    const struct
    {
        const char* Nom;
        int Colonne;
        QString Texte;
    } cas[] = {
        {"code missing from its list", 1, QStringLiteral("XX - Valeur non autorisée")},
        {"amount", 2, QStringLiteral("1234567,50")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(Grille.TexteAffiche(c.Colonne, 1), c.Texte);
        // The width is polled for up to three seconds, so an adjustment made later from the event
        // loop counts too. It must reach the width of the shown text plus 6 pixels; on failure
        // both numbers are printed.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Grille.columnWidth(c.Colonne) >= fm.horizontalAdvance(c.Texte) + 6; }, 3000))
            << Grille.columnWidth(c.Colonne) << " < " << fm.horizontalAdvance(c.Texte) + 6;
    }
}

// The same at 150 %, in a process of its own.
TEST_F(StringGrid, CutColumnsGrowOnTheTextTheyShowAtOneAndAHalf)
{
    // RelancerAEchelle sets this variable for the process it starts, so finding it here means that
    // the scale is already imposed and a second launch would prove nothing more.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "this process is already scaled";
    QString sortie;
    // The filter has no wildcard, so the new process runs the test of exactly that name and not
    // this one, whose name merely begins the same way. That matters because RelancerAEchelle
    // returns false when its output mentions a skipped test.
    EXPECT_TRUE(qeltest::RelancerAEchelle(QStringLiteral("StringGrid.CutColumnsGrowOnTheTextTheyShow"),
                                          QStringLiteral("1.5"), sortie))
        << sortie.toStdString();
}

// Checks the frame on the painted pixels as well as through EstCelluleObligatoireVide, with a
// filled cell of the same column as the counter-example.
TEST_F(StringGrid, ClearedMandatoryMonthIsFramedInRed)
{
    auto& mois = Grille.AjouterColonne(1, ncDateSansJour);
    mois.CelluleVideAutorisee = false;
    // 30/12/1899 is the text a cleared mandatory month stores, as EditingByNature shows; the cell
    // counts as empty although its text is not.
    Grille.SetCells(1, 1, "30/12/1899");
    Grille.SetCells(1, 2, "01/03/2024");
    // Moves the current cell to another column and row, so that its own highlighting does not
    // colour the pixels sampled below.
    Grille.SetCelluleCourante(0, 3);
    EXPECT_TRUE(Grille.EstCelluleObligatoireVide(1, 1));
    EXPECT_FALSE(Grille.EstCelluleObligatoireVide(1, 2));
    const QImage image = Grille.viewport()->grab().toImage();
    const QRect vide = Grille.visualRect(Grille.model()->index(0, 1));
    const QRect plein = Grille.visualRect(Grille.model()->index(1, 1));
    // One point in the middle of the left edge and one in the middle of the top edge are enough to
    // tell a frame from a cell without one.
    EXPECT_EQ(image.pixelColor(vide.left(), vide.center().y()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(vide.center().x(), vide.top()), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(plein.left(), plein.center().y()), QColor(Qt::red));
}

TEST_F(StringGrid, TabWrapsAndSpaceTogglesACheckBox)
{
    Grille.AjouterColonne(1, ncCoche);
    // From the last column, Tab goes to the first column of the next row: (2, 1) leads to (0, 2).
    // From the last cell, (2, 3), it returns to (0, 1) and not to the title row.
    Grille.SetCelluleCourante(2, 1);
    QTest::keyClick(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 0);
    EXPECT_EQ(Grille.Row(), 2);
    Grille.SetCelluleCourante(2, 3);
    QTest::keyClick(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 0);
    EXPECT_EQ(Grille.Row(), 1);
    // A hidden column is skipped.
    Grille.setColumnHidden(1, true);
    Grille.SetCelluleCourante(0, 1);
    QTest::keyClick(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 2);
    // The check box column must be visible again, as the rest of the test works in it.
    Grille.setColumnHidden(1, false);

    Grille.SetCelluleCourante(1, 1);
    // Space turns the empty cell into "-1" and moves down to row 2, which is why Up comes before
    // the second Space: without it the box of row 2 would be toggled instead of going back to "0"
    // in row 1.
    QTest::keyClick(&Grille, Qt::Key_Space);
    EXPECT_EQ(Grille.Cells(1, 1), "-1");
    EXPECT_EQ(Grille.Row(), 2);
    QTest::keyClick(&Grille, Qt::Key_Up);
    QTest::keyClick(&Grille, Qt::Key_Space);
    EXPECT_EQ(Grille.Cells(1, 1), "0");
}

// Checks that the column's nature decides the order, and that the other cells of a row follow its
// key.
TEST_F(StringGrid, SortingByNature)
{
    struct Cas
    {
        const char* Nom;
        TNatureColonne Nature;
        QStringList Valeurs;
        QStringList Attendu;
    };
    // The values are picked so that a plain text sort would fail where the nature matters: as
    // text, "10" comes before "3" and "15/03/2024" before "31/12/2023". In a text column numbers
    // still compare by value, 9 before 10, and capitals come before small letters, "B" before "a".
    const Cas cas[] = {
        {"amounts", ncMontant, {"10", "-2,5", "3"}, {"-2,5", "3", "10"}},
        {"dates", ncDate, {"15/03/2024", "01/01/2023", "31/12/2023"}, {"01/01/2023", "31/12/2023", "15/03/2024"}},
        {"months", ncDateSansJour, {"03/2024", "12/2023", "01/2024"}, {"12/2023", "01/2024", "03/2024"}},
        {"texts, numbers among them", ncChaine, {"b", "10", "9"}, {"9", "10", "b"}},
        {"case-sensitive texts", ncChaine, {"b", "B", "a"}, {"B", "a", "b"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Grille.Colonnes().clear();
        Grille.AjouterColonne(0, c.Nature);
        for (int i = 0; i < 3; ++i) {
            Grille.SetCells(0, i + 1, c.Valeurs[i]);
            // Column 1 keeps each row's entry rank. After the sort, looking up the key's position
            // in Valeurs must give that rank back, which works because no case holds the same
            // value twice.
            Grille.SetCells(1, i + 1, QString::number(i));
        }
        Grille.TrierGrille(0, ">");
        QStringList obtenu;
        for (int i = 1; i <= 3; ++i)
            obtenu << Grille.Cells(0, i);
        EXPECT_EQ(obtenu, c.Attendu);
        // Rows move whole.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Grille.Cells(1, i), QString::number(c.Valeurs.indexOf(Grille.Cells(0, i))));
    }
    // Non-numbers in an amount column count as equal to anything: the sort
    // ends and keeps every row.
    Grille.Colonnes().clear();
    // Every third row gets a text and the others a number: row 1 holds "199", row 3 "x3", row 200
    // "0". The 200 values all differ, so 200 distinct texts afterwards mean that no row was lost
    // or doubled; the order itself is not checked.
    Grille.AjouterColonne(0, ncMontant);
    Grille.SetRowCount(1 + 200);
    for (int i = 1; i <= 200; ++i)
        Grille.SetCells(0, i, i % 3 == 0 ? QString("x%1").arg(i) : QString::number(200 - i));
    Grille.TrierGrille(0, ">");
    QSet<QString> vus;
    for (int i = 1; i <= 200; ++i)
        vus.insert(Grille.Cells(0, i));
    EXPECT_EQ(vus.size(), 200);
}

// Rows whose keys compare equal keep their order, on every kind of key:
// the grid's order is the stable order of the rows under the grid's own
// comparison, whichever way the grid sorts them.
TEST_F(StringGrid, SortingKeepsTheOrderOfEqualKeys)
{
    // The seed is fixed, so a failure can be reproduced. The generators share this one sequence,
    // so adding or moving a case changes the values drawn for the cases after it.
    std::mt19937 alea(7);
    const auto montant = [&](int) {
        static const QStringList cas{"0", "-0", "0,0", " 12,5", "12,50", "-3", "1E3", "1000"};
        // About one draw in three takes a special spelling from the list, where one number appears
        // in several forms, such as "12,50" and " 12,5". The others are whole numbers from -20 to
        // 19, since alea() % 40 gives 0 to 39.
        return alea() % 3 == 0 ? cas[alea() % cas.size()] : QString::number(int(alea() % 40) - 20);
    };
    const auto texte = [&](int) { return QString("v%1").arg(alea() % 30); };
    const auto melange = [&](int i) { return i % 4 == 0 ? QString::number(alea() % 10) : texte(i); };
    // Days 10 to 12 and months 01 to 03 make only nine dates, so 300 rows are bound to hold many
    // equal keys.
    const auto date = [&](int) { return QString("%1/0%2/2024").arg(10 + alea() % 3).arg(1 + alea() % 3); };
    const struct
    {
        const char* Nom;
        bool AvecColonne;
        TNatureColonne Nature;
        std::function<QString(int)> Valeur;
    } cas[] = {
        {"amounts with ties, zeros of both signs", true, ncMontant, montant},
        {"amounts among non-numbers", true, ncMontant, melange},
        {"texts", true, ncChaine, texte},
        {"numbers in a text column", true, ncChaine, montant},
        {"numbers among texts", true, ncChaine, melange},
        {"no column description", false, ncChaine, texte},
        {"dates", true, ncDate, date},
    };
    constexpr int NbLignes = 300;
    for (const auto& c : cas)
        for (const char* sens : {">", "<"}) {
            SCOPED_TRACE(std::string(c.Nom) + " " + sens);
            Grille.Colonnes().clear();
            if (c.AvecColonne)
                Grille.AjouterColonne(0, c.Nature);
            Grille.SetRowCount(1 + NbLignes);
            QStringList valeurs;
            for (int i = 0; i < NbLignes; ++i) {
                valeurs << c.Valeur(i);
                Grille.SetCells(0, i + 1, valeurs.last());
                // The entry rank in column 1 is what is read back after the sort: the keys alone
                // could not show whether two equal rows had changed places.
                Grille.SetCells(1, i + 1, QString::number(i));
            }
            std::vector<int> attendu(NbLignes);
            std::iota(attendu.begin(), attendu.end(), 0);
            // Sorts the ranks, not the texts, with the grid's own Comparer, so that the result can
            // be compared directly with the ranks read from column 1.
            std::stable_sort(attendu.begin(), attendu.end(), [&](int a, int b) {
                return TQELStringGrid::Comparer(c.Nature, c.AvecColonne, valeurs[a], valeurs[b]) < 0;
            });
            // The descending order is the whole ascending order reversed, ties included. Keys a,
            // b, a at ranks 0, 1, 2 give 0, 2, 1 for ">" and 1, 2, 0 for "<", so equal rows then
            // come out last entered first.
            if (QLatin1String(sens) == QLatin1String("<"))
                std::reverse(attendu.begin(), attendu.end());
            Grille.TrierGrille(0, sens);
            std::vector<int> obtenu;
            for (int i = 1; i <= NbLignes; ++i)
                obtenu.push_back(Grille.Cells(1, i).toInt());
            EXPECT_EQ(obtenu, attendu);
        }
}

TEST_F(StringGrid, RepeatedClicksAlternateTheDirection)
{
    Grille.SetTriActif(true);
    for (int i = 1; i <= 3; ++i) {
        Grille.SetCells(0, i, QString::number(i));
        // Column 1 runs against column 0 (3, 2, 1 beside 1, 2, 3), so the value in row 1 tells
        // which column was sorted and in which direction.
        Grille.SetCells(1, i, QString::number(4 - i));
    }
    Grille.SetCells(0, 0, "Un");
    Grille.SetCells(1, 0, "Deux");
    const auto cliquer = [&](int Colonne) {
        const QHeaderView* h = Grille.horizontalHeader();
        // Clicks 5 pixels inside the left edge of the section, on the header's viewport, since
        // that is the widget which receives a header's mouse events.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(Colonne) + 5, 5));
    };
    cliquer(0);
    EXPECT_EQ(Grille.RecupererSensTri(), ">");
    EXPECT_EQ(Grille.Cells(0, 1), "1");
    cliquer(0);
    EXPECT_EQ(Grille.RecupererSensTri(), "<");
    EXPECT_EQ(Grille.Cells(0, 1), "3");
    // Another column starts again at ">" even though the previous one was left at "<"; the
    // direction alternates only on repeated clicks in one column.
    cliquer(1);
    EXPECT_EQ(Grille.RecupererColonneTrier(), 1);
    EXPECT_EQ(Grille.RecupererSensTri(), ">");
    EXPECT_EQ(Grille.Cells(1, 1), "1");
}

TEST_F(StringGrid, GroupingFoldingAndUnfolding)
{
    const QStringList valeurs{"B", "A", "A"};
    for (int i = 0; i < 3; ++i) {
        Grille.SetCells(0, i + 1, valeurs[i]);
        Grille.SetCells(1, i + 1, QString("ligne %1").arg(i));
    }
    // The groups come out in order of their value, each under an added title row "value (count)"
    // written in column 1. The rows of a group keep their order, so B, A, A gives two titles and
    // three rows, six rows in all with the grid's own title.
    Grille.Regrouper(0);
    QStringList titres;
    for (int r = 1; r < Grille.RowCount(); ++r)
        titres << Grille.Cells(1, r);
    EXPECT_EQ(titres, (QStringList{"A (2)", "ligne 1", "ligne 2", "B (1)", "ligne 0"}));
    int index = -1;
    EXPECT_TRUE(Grille.EstNoeud(1, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Grille.EstNoeud(2, index));
    // Row 5, "ligne 0", is under node 1, "B": the result is the node's index and not its grid row,
    // which is 4. Row 3, "ligne 2", is the second row of node 0, positions being counted from 1.
    EXPECT_EQ(Grille.GetParentNoeud(5), 1);
    EXPECT_EQ(Grille.GetPositionNoeud(3), 2);

    // True folds and false unfolds. Folding "A" takes its two rows out of the grid, so RowCount
    // goes from 6 to 4 and "B (1)" moves up to row 2.
    Grille.DeroulerReduireNoeud(0, true);
    EXPECT_EQ(Grille.RowCount(), 4);
    EXPECT_EQ(Grille.Cells(1, 2), "B (1)");
    Grille.DeroulerReduireNoeud(0, false);
    titres.clear();
    for (int r = 1; r < Grille.RowCount(); ++r)
        titres << Grille.Cells(1, r);
    EXPECT_EQ(titres, (QStringList{"A (2)", "ligne 1", "ligne 2", "B (1)", "ligne 0"}));

    Grille.Degrouper();
    EXPECT_EQ(Grille.RowCount(), 4);
    EXPECT_FALSE(Grille.isColumnHidden(0));
}

TEST_F(StringGrid, SearchWordsAreLiteral)
{
    const QStringList villes{"PARIS 75", "LYON 69", "a.b", "axb", "f(x)"};
    Grille.SetRowCount(1 + villes.size());
    for (int i = 0; i < villes.size(); ++i) {
        Grille.SetCells(0, i + 1, villes[i]);
        Grille.SetCells(1, i + 1, QString::number(i));
    }
    struct Cas
    {
        const char* Nom;
        QStringList Textes;
        QList<int> Colonnes;
        QStringList Restent;
    };
    // Words match inside a cell whatever their case, and each text must be found in the column of
    // the same position, -2 standing for any column. For {"a", "2"}, three towns contain an "a"
    // but only "a.b" has a 2 in its row, its rank. When nothing matches, one blank row remains,
    // hence the expected {""}.
    const Cas cas[] = {
        {"two words in order", {"ris 75"}, {0}, {"PARIS 75"}},
        {"point is a point", {"a.b"}, {0}, {"a.b"}},
        {"bracket is a bracket", {"("}, {0}, {"f(x)"}},
        {"words over two columns", {"lyon", "1"}, {0, 1}, {"LYON 69"}},
        {"then any column", {"a", "2"}, {0, -2}, {"a.b"}},
        {"nothing", {"zzz"}, {0}, {""}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The filter is not cleared between cases: each search covers the full list again,
        // otherwise "a.b" could not be found after "PARIS 75" had been kept alone.
        Grille.RechercherLigne(c.Textes, c.Colonnes);
        QStringList restent;
        for (int r = 1; r < Grille.RowCount(); ++r)
            restent << Grille.Cells(0, r);
        EXPECT_EQ(restent, c.Restent);
    }
    Grille.EffacerFiltre();
    QStringList toutes;
    for (int r = 1; r < Grille.RowCount(); ++r)
        toutes << Grille.Cells(0, r);
    EXPECT_EQ(toutes, villes);
}

// A small list model that refuses the value "refus" and raises on "erreur".
class ModeleTest : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(Lignes.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override
    {
        // Only the first column answers with an alignment. An invalid QVariant, the default, means
        // that the model expresses no preference.
        if (Role == Qt::TextAlignmentRole)
            return Index.column() == 0 ? Alignement : QVariant();
        if (Role != Qt::DisplayRole && Role != Qt::EditRole)
            return QVariant();
        const auto& l = Lignes[static_cast<size_t>(Index.row())];
        return Index.column() == 0 ? QVariant(l.first) : QVariant(l.second);
    }
    QVariant headerData(int Section, Qt::Orientation, int Role = Qt::DisplayRole) const override
    {
        return Role == Qt::DisplayRole ? QVariant(Section == 0 ? "Nom" : "Actif") : QVariant();
    }
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role = Qt::EditRole) override
    {
        // Both refusals come before the counter and the write, so Ecritures counts accepted values
        // only and a refused one leaves the list untouched.
        if (Valeur.toString() == QLatin1String("erreur"))
            throw Exception(QStringLiteral("Mise à jour refusée par la liste"));
        if (Valeur.toString() == QLatin1String("refus"))
            return false;
        Ecritures++;
        Changer(Index.row(), Index.column(), Valeur);
        return Role == Qt::EditRole;
    }
    // A change made by the list itself.
    void Changer(int Ligne, int Colonne, const QVariant& Valeur)
    {
        auto& l = Lignes[static_cast<size_t>(Ligne)];
        if (Colonne == 0)
            l.first = Valeur.toString();
        else
            l.second = Valeur.toBool();
        // This signal is how an attached view learns of the change; edits coming through setData
        // pass here too.
        emit dataChanged(index(Ligne, Colonne), index(Ligne, Colonne));
    }
    std::vector<std::pair<QString, bool>> Lignes{{"Martin", false}, {"Durand", true}};
    int Ecritures = 0;
    // The first column's alignment.
    QVariant Alignement;
};

TEST_F(StringGrid, LiveGridPushesEachEdit)
{
    qeltest::MessagesCaptures messages(mrOk);
    // The model is declared before the grid, so it is destroyed after it and outlives the view
    // bound to it.
    ModeleTest modele;
    TQELLiveGrid grille;
    grille.AjouterColonne(1, ncCoche);
    grille.Lier(&modele);
    grille.resize(300, 150);
    grille.show();
    QApplication::setActiveWindow(&grille);
    grille.setFocus();
    EXPECT_EQ(grille.Cells(0, 0), "Nom");
    EXPECT_EQ(grille.Cells(0, 2), "Durand");
    EXPECT_EQ(grille.Cells(1, 2), "-1");
    // Counts from here on, so that the single write expected below can only come from the click.
    modele.Ecritures = 0;

    // A toggled check box reaches the model without leaving the cell.
    grille.SetCelluleCourante(1, 1);
    QTest::mouseClick(grille.viewport(), Qt::LeftButton, {}, grille.visualRect(grille.currentIndex()).center());
    EXPECT_TRUE(modele.data(modele.index(0, 1)).toBool());
    EXPECT_EQ(modele.Ecritures, 1);
    // Unlike Space in the plain grid, which moves down a row, the click leaves the current cell in
    // place.
    EXPECT_EQ(grille.Col(), 1);
    EXPECT_EQ(grille.Row(), 1);

    // An update that raises: the cell goes back, the grid keeps the focus,
    // the message is shown.
    grille.EcrireTexteEdition(0, 1, "erreur");
    EXPECT_EQ(grille.Cells(0, 1), "Martin");
    EXPECT_TRUE(grille.hasFocus());
    EXPECT_EQ(messages.Messages, QStringList{"Mise à jour refusée par la liste"});
    // Here setData returns false instead of raising. The outcome for the user is the same: the old
    // text comes back and one more message appears, two in all.
    grille.EcrireTexteEdition(0, 1, "refus");
    EXPECT_EQ(grille.Cells(0, 1), "Martin");
    EXPECT_EQ(messages.Messages.size(), 2);
    // The model's own changes come back into the grid.
    modele.Changer(1, 0, "Petit");
    EXPECT_EQ(grille.Cells(0, 2), "Petit");
    // Tab on the last cell of the last row leaves the cell where it is.
    grille.SetCelluleCourante(1, 2);
    QTest::keyClick(&grille, Qt::Key_Tab);
    EXPECT_EQ(grille.Col(), 1);
    EXPECT_EQ(grille.Row(), 2);
}

// A cell's text is drawn where its model aligns it, whatever form the
// model gives the alignment in.
TEST_F(StringGrid, LiveGridDrawsTheTextWhereTheModelAlignsIt)
{
    enum TPosition
    {
        Gauche,
        Centre,
        Droite
    };
    struct Cas
    {
        const char* Nom;
        QVariant Alignement;
        TPosition Attendue;
    };
    // Right alignment is given as combined flags, as a single flag and as a number, which are
    // three different types inside a QVariant. A grid that read only one of them would draw the
    // others on the left.
    const Cas cas[] = {
        {"none", QVariant(), Gauche},
        {"left flags", QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)), Gauche},
        {"right flags", QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)), Droite},
        {"right flag alone", QVariant::fromValue(Qt::AlignRight), Droite},
        {"right as a number", QVariant(int(Qt::AlignRight | Qt::AlignVCenter)), Droite},
        {"centred", QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter)), Centre},
    };
    ModeleTest modele;
    TQELLiveGrid grille;
    grille.Lier(&modele);
    grille.setColumnWidth(0, 300);
    grille.resize(500, 150);
    grille.show();
    // Keeps the current cell away from the measured one, whose background has to be uniform for
    // the pixel scan.
    grille.SetCelluleCourante(1, 2);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A plain assignment that emits no dataChanged; grab() paints the viewport anew, and the
        // new alignment is read then.
        modele.Alignement = c.Alignement;
        const QImage image = grille.viewport()->grab().toImage();
        // Two pixels are taken off each side so that grid lines and cell borders are not mistaken
        // for text. The corner pixel then gives the background colour.
        const QRect cellule = grille.visualRect(grille.model()->index(0, 0)).adjusted(2, 2, -2, -2);
        const QColor fond = image.pixelColor(cellule.topLeft());
        // The bounds start crossed, at the opposite ends of the cell. If no pixel differs from the
        // background they stay that way, and the ASSERT_LT below stops the test instead of judging
        // an empty cell.
        int premiere = cellule.right();
        int derniere = cellule.left();
        for (int x = cellule.left(); x <= cellule.right(); ++x)
            for (int y = cellule.top(); y <= cellule.bottom(); ++y)
                if (image.pixelColor(x, y) != fond) {
                    premiere = std::min(premiere, x);
                    derniere = std::max(derniere, x);
                }
        ASSERT_LT(premiere, derniere) << "no text drawn";
        const int marge = 12;
        // Text on one side must start within 12 pixels of it and leave more than half of the cell
        // free on the other, so a text that filled the cell could not pass as aligned. Centred
        // text may be 4 pixels off the middle.
        switch (c.Attendue) {
        case Gauche:
            EXPECT_LT(premiere - cellule.left(), marge);
            EXPECT_GT(cellule.right() - derniere, cellule.width() / 2);
            break;
        case Droite:
            EXPECT_LT(cellule.right() - derniere, marge);
            EXPECT_GT(premiere - cellule.left(), cellule.width() / 2);
            break;
        case Centre: EXPECT_NEAR((premiere + derniere) / 2, cellule.center().x(), 4); break;
        }
    }
}

TEST_F(StringGrid, ChoiceList)
{
    TFormChoixListe forme;
    forme.Remplir({"75=PARIS", "69=LYON", "13=MARSEILLE"}, true);
    EXPECT_TRUE(forme.Grille()->isColumnHidden(0));
    struct Cas
    {
        const char* Recherche;
        int Lignes;
        bool Ok;
    };
    // The words may come in any order and be spread over code and label: "ris 75" finds 75=PARIS.
    // Surrounding blanks and case are ignored, an empty search brings the three lines back, and OK
    // is enabled only while a line remains.
    const Cas cas[] = {
        {"ris 75", 1, true}, {"  LY  ", 1, true}, {"69 lyon", 1, true}, {"zzz", 0, false}, {"", 3, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Recherche);
        forme.EditRecherche()->setText(c.Recherche);
        EXPECT_EQ(forme.Grille()->model()->rowCount(), c.Lignes);
        EXPECT_EQ(forme.ButtonOk()->isEnabled(), c.Ok);
    }
    forme.EditRecherche()->setText("ris 75");
    // No row is selected here: the one line left by the search provides the value, and it is the
    // code, even though the code's column is hidden.
    EXPECT_EQ(forme.Valeur(), "75");
    forme.EditRecherche()->clear();

    // A list without "=": one column, the whole line.
    TFormChoixListe simple;
    simple.Remplir({"Alpha", "Beta"}, false);
    EXPECT_EQ(simple.Grille()->model()->columnCount(), 1);
    simple.Grille()->selectRow(1);
    EXPECT_EQ(simple.Valeur(), "Beta");

    // An empty list is refused with a warning.
    qeltest::MessagesCaptures messages(mrOk);
    // The capture is set up before this call so that the warning is recorded. The form returns 0
    // for an empty list.
    EXPECT_EQ(TFormChoixListe().AfficherFeuille({}, false), 0);
    EXPECT_EQ(messages.Messages, QStringList{"La liste est vide !"});
}

TEST_F(StringGrid, ChoiceEdit)
{
    TQELEditChoixListe edit;
    edit.SetListe({"75=PARIS", "69=LYON"});
    int changements = 0;
    edit.OnCodeChanged = [&](TQELEditChoixListe&) { ++changements; };
    edit.SetCode("75");
    edit.SetCode("75");
    // Setting the code it already has does not notify, so two identical calls count once.
    EXPECT_EQ(changements, 1);
    EXPECT_EQ(edit.Text(), "75 - PARIS");
    EXPECT_EQ(edit.Libelle(), "PARIS");
    // A code missing from the list is kept and notified like another; only its label is replaced
    // by a notice.
    edit.SetCode("13");
    EXPECT_EQ(edit.Text(), "13 - Valeur absente de la liste");
    EXPECT_EQ(changements, 2);
    edit.SetAfficherCode(false);
    edit.SetCode("69");
    EXPECT_EQ(edit.Text(), "LYON");
    EXPECT_EQ(edit.Libelle(), "LYON");
    edit.SetAfficherBouttonEffacer(true);
    // Delete empties the code here, with the clear button switched on just before.
    QTest::keyClick(edit.Edit(), Qt::Key_Delete);
    EXPECT_EQ(edit.Code(), "");
    // The four changes are 75, 13, 69 and the cleared code; switching the display of the code off
    // did not count as one.
    EXPECT_EQ(changements, 4);
    edit.SetReadOnly(true);
    EXPECT_TRUE(edit.ReadOnly());
}

} // namespace
