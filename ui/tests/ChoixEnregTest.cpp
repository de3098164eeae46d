/*
 * Drives two modal record pickers, one for a single record and one for ticked records, over small
 * tables in memory. Executer blocks while its window is up, so a test first hands QuandOuverte the
 * actions to play and then calls Executer, whose event loop runs them. The actions collect what
 * they see in locals, compared once Executer has returned. The caller's data set, its filter and
 * the words kept in the registry are then checked, because a picker may share or change all three.
 * Registry values outlive a window, and several tests rely on this between two openings.
 */
#include "ui/fiches/ChoixEnreg.h"
#include "ui/fiches/SelectionMultiEnreg.h"

#include "data/datasets/Field.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/tests/OutilsUI.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Runs Action on the picker window once it is up; Action closes it.
template <class TFenetre>
void QuandOuverte(const std::function<void(TFenetre&)>& Action)
{
    auto agir = std::make_shared<std::function<void()>>();
    *agir = [Action, agir] {
        auto* f = qobject_cast<TFenetre*>(QApplication::activeModalWidget());
        if (f == nullptr) {
            QTimer::singleShot(5, *agir);
            return;
        }
        Action(*f);
        // A window that Action left up is cancelled here, or Executer would not return. One that
        // Action closed keeps its own result.
        if (f->isVisible())
            f->reject();
    };
    QTimer::singleShot(0, *agir);
}

class ChoixEnreg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process's own registry, whatever a test before left set.
        QELRegistre::DefinirRepertoire(QDir(DossierProcessus()).filePath(QStringLiteral("registre")));
        Villes.AjouterChamp(ftString, "CODE", 10);
        Villes.AjouterChamp(ftString, "VILLE", 40);
        Villes.AjouterChamp(ftFloat, "TAUX");
        Villes.AjouterChamp(ftBoolean, "ACTIF");
        Villes.Open();
        // The order is neither that of CODE nor that of VILLE, so a sorted copy differs visibly
        // from the caller's table, which starts on D4. "ELEVE" without accents and "ÉLÈVE" with
        // capital accents serve the tests of the word search.
        Villes.AppendRecord({"D4", "Paris Nord", 1.0, true});
        Villes.AppendRecord({"A1", "Paris - ELEVE", 12.5, true});
        Villes.AppendRecord({"B2", "Lyon", 3.25, false});
        Villes.AppendRecord({"C3", "ÉLÈVE Nice", 12.75, true});
        Source.SetDataSet(&Villes);
        Choix.SetDataSource(&Source);
        Choix.ChampRech = QStringLiteral("CODE");
    }
    // Key of the record the caller's own data set stands on, which is how the tests tell whether a
    // picker moved it.
    QString Code() const { return Villes.FieldByName(QStringLiteral("CODE"))->AsString(); }

    // Declared before the objects that are given its address, so it is destroyed after them; the
    // same goes for Source and Choix.
    TQELMemTable Villes;
    TDataSource Source;
    TChoixEnreg Choix;
};

TEST_F(ChoixEnreg, SortedCopyIndexesAndOkPositionsTheCaller)
{
    Villes.First(); // on D4
    QStringList vu;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        EXPECT_EQ(f.DataSetGrille(), f.kbmMemTable);
        // One index per column but the Boolean one.
        QStringList index;
        for (int i = 0; i < f.kbmMemTable->IndexDefs().Count(); ++i)
            index << f.kbmMemTable->IndexDefs()[i].Name;
        vu << index.join(u',');
        // Sorted on the key column, whose title is marked.
        vu << f.kbmMemTable->FieldByName(QStringLiteral("CODE"))->AsString();
        vu << f.DBGrid->model()->headerData(0, Qt::Horizontal).toString();
        // The box shows the current key; what is typed replaces it.
        vu << f.EditIdent->text();
        // Without the selection the letter would be added to "A1". Alone, the small "c" reaches
        // C3, as the search ignores case.
        f.EditIdent->selectAll();
        QTest::keyClicks(f.EditIdent, QStringLiteral("c"));
        vu << f.kbmMemTable->FieldByName(QStringLiteral("CODE"))->AsString();
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(Choix.Executer());
    EXPECT_EQ(vu,
              (QStringList{QStringLiteral("IDX_0,IDX_1,IDX_2"), QStringLiteral("A1"), QStringLiteral("CODE>"),
                           QStringLiteral("A1"), QStringLiteral("C3")}));
    EXPECT_EQ(Code(), QStringLiteral("C3"));
    // The caller's own data set was only read: still four records, no filter.
    EXPECT_EQ(Villes.RecordCount(), 4);
}

TEST_F(ChoixEnreg, DecimalPointSearchesTheCommaAndTitleClicksSort)
{
    QStringList vu;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        // A click on the Boolean column's title changes nothing; on another
        // it sorts on it and the box shows the same record's value.
        f.DBGridTitleClick(3);
        vu << f.kbmMemTable->IndexFieldNames();
        // The sort moves from CODE to TAUX: the ">" mark leaves the first title for the third, the
        // group box takes the column's name, and the box shows "12,5", the rate of A1, which was
        // current before the click.
        f.DBGridTitleClick(2);
        vu << f.kbmMemTable->IndexFieldNames() << f.DBGrid->model()->headerData(2, Qt::Horizontal).toString()
           << f.DBGrid->model()->headerData(0, Qt::Horizontal).toString() << f.GroupBoxNomChamp->title()
           << f.EditIdent->text();
        EXPECT_TRUE(f.DBGrid->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        f.EditIdent->clear();
        QTest::keyClicks(f.EditIdent, QStringLiteral("12.5"));
        vu << f.EditIdent->text() << f.kbmMemTable->FieldByName(QStringLiteral("CODE"))->AsString();
        // Neither key is taken: the text already has its separator, and a letter has no place in a
        // number. It stays "12,5".
        QTest::keyClicks(f.EditIdent, QStringLiteral(".x"));
        vu << f.EditIdent->text();
        f.EditIdent->clear();
        // A point becomes a comma even as the first character of an empty box.
        QTest::keyClicks(f.EditIdent, QStringLiteral("."));
        vu << f.EditIdent->text();
        f.BitBtnAnnuler->click();
    });
    EXPECT_FALSE(Choix.Executer());
    EXPECT_EQ(vu,
              (QStringList{QStringLiteral("CODE"), QStringLiteral("TAUX"), QStringLiteral("TAUX>"),
                           QStringLiteral("CODE"), QStringLiteral("TAUX"), QStringLiteral("12,5"),
                           QStringLiteral("12,5"), QStringLiteral("A1"), QStringLiteral("12,5"), QStringLiteral(",")}));
}

// A title click sorts the grid in place (the model is not reset) and what
// is typed then finds the first row of that column starting with it,
// whatever the case and accents' case.
TEST_F(ChoixEnreg, TitleClickSortsInPlaceAndTypingFindsWithoutCase)
{
    QStringList vu;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        // Must be listening before the click, or a reset caused by the sort would go uncounted.
        QSignalSpy remises(f.DBGrid->model(), &QAbstractItemModel::modelAboutToBeReset);
        f.DBGridTitleClick(1);
        EXPECT_EQ(remises.count(), 0);
        QStringList ordre;
        for (int r = 0; r < f.DBGrid->model()->rowCount(); ++r)
            ordre << f.DBGrid->model()->index(r, 1).data().toString();
        vu << ordre.join(u'|');
        // "paris" stops on A1 and not D4, because "Paris - ELEVE" sorts before "Paris Nord": the
        // hyphen has a lower code than N. "PARIS N" is long enough to pass over it to D4. "x"
        // comes after "lyon", so staying put means B2 again.
        for (const char* texte : {"élève", "PARIS N", "paris", "lyon", "x"}) {
            f.EditIdent->clear();
            f.EditIdent->insert(QString::fromUtf8(texte));
            vu << f.kbmMemTable->FieldByName(QStringLiteral("CODE"))->AsString();
            // RecNo counts from 1 and grid rows from 0; the grid's current row has to follow the
            // record.
            EXPECT_EQ(f.DBGrid->currentIndex().row(), f.kbmMemTable->RecNo() - 1) << texte;
        }
        f.BitBtnAnnuler->click();
    });
    EXPECT_FALSE(Choix.Executer());
    // Texts sort with case, by character code: É after the ASCII letters.
    // A text found nowhere leaves the record where it was.
    EXPECT_EQ(vu,
              (QStringList{QStringLiteral("Lyon|Paris - ELEVE|Paris Nord|ÉLÈVE Nice"), QStringLiteral("C3"),
                           QStringLiteral("D4"), QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("B2")}));
}

TEST_F(ChoixEnreg, WordsAreFoldedAndAllMustOccur)
{
    // Accents are dropped from small letters only, and case is ignored. So "élève" finds "ELEVE",
    // but "eleve" misses "ÉLÈVE", whose capitals keep their accents, and "çà" misses "Ça". A space
    // at the start or doubled makes an empty word, which counts as not found; one at the end does
    // not. A line break parts words as a space does.
    const struct
    {
        const char* Mots;
        const char* Valeur;
        bool Present;
    } cas[] = {
        {"élève paris", "Paris - ELEVE", true},
        {"ELEVE", "Paris - ELEVE", true},
        {"eleve  paris", "Paris - ELEVE", false},
        {" paris", "Paris Nord", false},
        {"paris ", "Paris Nord", true},
        {"eleve", "ÉLÈVE Nice", false},
        {"paris\r\nnord", "Paris Nord", true},
        {"çà où", "ca ou", true},
        {"çà", "Ça", false},
        {"nord sud", "Paris Nord", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFormChoixEnreg::MotsPresents(QString::fromUtf8(c.Mots), QString::fromUtf8(c.Valeur)), c.Present)
            << c.Mots << " / " << c.Valeur;
    EXPECT_EQ(TFormChoixEnreg::RetirerAccents(QStringLiteral("àâçéèêëïîùûôÉÀ")), QStringLiteral("aaceeeeiiuuoÉÀ"));

    // In the window: the advanced mode filters the searched column.
    Choix.ColonneAvancee = 1;
    QList<int> comptes;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        f.XPBitBtnAvance->click();
        EXPECT_EQ(f.Mode(), 0);
        EXPECT_EQ(f.kbmMemTable->IndexFieldNames(), QStringLiteral("VILLE"));
        f.MemoFiltre->setPlainText(QStringLiteral("élève paris"));
        comptes << f.kbmMemTable->RecordCount();
        f.MemoFiltre->setPlainText(QStringLiteral("eleve  paris"));
        // Two numbers are added here: no record left, then isEnabled as 0, since there is nothing
        // to choose.
        comptes << f.kbmMemTable->RecordCount() << f.BitBtnOK->isEnabled();
        f.MemoFiltre->setPlainText(QStringLiteral("paris"));
        // Changing the words filters from the whole copy again, not from the empty result before:
        // both Paris records are back.
        comptes << f.kbmMemTable->RecordCount();
        f.BitBtnAnnuler->click();
    });
    Choix.Executer();
    EXPECT_EQ(comptes, (QList<int>{1, 0, 0, 2}));
}

TEST_F(ChoixEnreg, ModeAndWordsAreKeptButCancelEmptiesTheWords)
{
    Choix.CleFenetre = QStringLiteral("TestChoixMots");
    const QString cle = QStringLiteral("Software\\VORNE-SELKA\\TestChoixMots");
    Villes.Locate(QStringLiteral("CODE"), QStringLiteral("B2"));
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        f.XPBitBtnAvance->click();
        f.MemoFiltre->setPlainText(QStringLiteral("paris"));
        // Moves the window off the record it started with, so the check of B2 after the cancel
        // means something.
        f.DBGrid->setCurrentIndex(f.DBGrid->model()->index(1, 0));
        f.BitBtnAnnuler->click();
    });
    EXPECT_FALSE(Choix.Executer());
    EXPECT_EQ(Code(), QStringLiteral("B2"));
    // The value is the mode, a comma, then the words. A cancel keeps the mode, 0, and writes the
    // words as empty.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance")), QStringLiteral("0,"));

    // Nothing is clicked this time: the window opens in mode 0 because the first one stored it,
    // even though it was cancelled.
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        EXPECT_EQ(f.Mode(), 0);
        f.MemoFiltre->setPlainText(QStringLiteral("paris nord"));
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(Choix.Executer());
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance")),
              QStringLiteral("0,paris nord"));
    QString memo;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        // Read before the cancel, which empties the kept words.
        memo = f.MemoFiltre->toPlainText();
        f.BitBtnAnnuler->click();
    });
    Choix.Executer();
    EXPECT_EQ(memo, QStringLiteral("paris nord"));
}

// Escape, the close box and "Annuler" are one way out: the caller's record
// stays and the words are not kept.
TEST_F(ChoixEnreg, EveryCancelDoesWhatAnnulerDoes)
{
    enum TSortie
    {
        Bouton,
        EchapGrille,
        EchapRecherche,
        Fermeture
    };
    const struct
    {
        const char* Nom;
        // True gives the window a sorted copy to browse, false the caller's data set itself.
        bool Tri;
        TSortie Sortie;
    } cas[] = {
        {"sorted, Annuler", true, Bouton},
        {"sorted, Escape in the grid", true, EchapGrille},
        {"sorted, Escape in the box", true, EchapRecherche},
        {"sorted, close box", true, Fermeture},
        {"direct, Annuler", false, Bouton},
        {"direct, Escape in the grid", false, EchapGrille},
        {"direct, Escape in the box", false, EchapRecherche},
        {"direct, close box", false, Fermeture},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new picker for each case, so no property carries over; the registry key is the same
        // for all eight, and each cancel has to write its own "0,".
        TChoixEnreg choix;
        choix.SetDataSource(&Source);
        choix.ChampRech = QStringLiteral("CODE");
        choix.TitreGrille = c.Tri;
        choix.CleFenetre = QStringLiteral("TestChoixSortie");
        Villes.Locate(QStringLiteral("CODE"), QStringLiteral("B2"));
        QString parcouru;
        QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
            // The user goes to the advanced mode and browses to another
            // record.
            f.ChoisirMode(false);
            // In a direct case this moves Villes itself from B2 to D4, so the cancel has real work
            // to do to bring it back.
            f.DataSetGrille()->First();
            parcouru = f.DataSetGrille()->FieldByName(QStringLiteral("CODE"))->AsString();
            f.DBGrid->setFocus();
            switch (c.Sortie) {
            case Bouton: f.BitBtnAnnuler->click(); break;
            case EchapGrille: QTest::keyClick(f.DBGrid, Qt::Key_Escape); break;
            case EchapRecherche: QTest::keyClick(f.EditIdent, Qt::Key_Escape); break;
            case Fermeture: f.close(); break;
            }
            // Checked inside the action, because QuandOuverte would afterwards reject a window
            // still up and so hide an exit that did nothing.
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_FALSE(choix.Executer());
        // In the direct mode the browsing moved the caller's own data set.
        if (!c.Tri) {
            EXPECT_EQ(parcouru, QStringLiteral("D4"));
        }
        EXPECT_EQ(Code(), QStringLiteral("B2"));
        EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, QStringLiteral("Software\\VORNE-SELKA\\TestChoixSortie"),
                                    QStringLiteral("TagBoutonAvance")),
                  QStringLiteral("0,"));
    }
}

// In the direct mode the caller's own data set is filtered by the words:
// words kept from the last time may hide the caller's record. A cancel
// still brings it back there, with the caller's filter alone.
TEST_F(ChoixEnreg, ACancelInTheDirectModeFindsTheRecordTheWordsHid)
{
    const QString cle = QStringLiteral("Software\\VORNE-SELKA\\TestChoixMots");
    // Written before the window opens, as if an earlier choice had kept mode 0 and the word C3.
    // B2, the caller's record, does not match it.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance"), QStringLiteral("0,C3"));
    Choix.TitreGrille = false;
    Choix.CleFenetre = QStringLiteral("TestChoixMots");
    Villes.Locate(QStringLiteral("CODE"), QStringLiteral("B2"));
    QStringList vus;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        // Walks the caller's data set while the window is up. Seeing C3 alone proves that the kept
        // words already filter it, with nothing typed.
        for (Villes.First(); !Villes.Eof(); Villes.Next())
            vus << Code();
        f.BitBtnAnnuler->click();
    });
    EXPECT_FALSE(Choix.Executer());
    EXPECT_EQ(vus, QStringList{"C3"});
    EXPECT_EQ(Code(), QStringLiteral("B2"));
    // All four records count again, so the words' filter did not outlive the window.
    EXPECT_EQ(Villes.RecordCount(), 4);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance")), QStringLiteral("0,"));
}

TEST_F(ChoixEnreg, WithoutTitlesTheCallersDataSetIsFilteredDirectly)
{
    Choix.TitreGrille = false;
    bool filtreAppelant = false;
    // The caller's own filter refuses D4. "paris" fits D4 and A1, so a single record is left only
    // if both filters apply at once; with the words in place of the caller's filter there would be
    // two.
    Villes.OnFilterRecord = [&](TDataSet& D, bool& Accept) {
        filtreAppelant = true;
        Accept = D.FieldByName(QStringLiteral("CODE"))->AsString() != u"D4";
    };
    Choix.ChampRech = QStringLiteral("VILLE");
    int vus = -1;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        EXPECT_EQ(f.DataSetGrille(), &Villes);
        EXPECT_FALSE(f.DBGrid->horizontalHeader()->isVisible());
        f.XPBitBtnAvance->click();
        f.MemoFiltre->setPlainText(QStringLiteral("paris"));
        vus = Villes.RecordCount();
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(Choix.Executer());
    EXPECT_EQ(vus, 1); // Paris Nord is refused by the caller's own filter
    EXPECT_TRUE(filtreAppelant);
    EXPECT_EQ(Code(), QStringLiteral("A1"));
    // The caller's filter is back, alone.
    EXPECT_EQ(Villes.RecordCount(), 3);
}

TEST_F(ChoixEnreg, EmptyDataSetExtraSettingsAndColumnStretch)
{
    TQELMemTable vide;
    vide.AjouterChamp(ftString, "CODE", 10);
    vide.Open();
    TDataSource sourceVide;
    sourceVide.SetDataSet(&vide);
    Choix.SetDataSource(&sourceVide);
    // Each setting is a name and a value for the window. The name that matches nothing is passed
    // over, and the next one still takes effect.
    const QStringList reglages = {QStringLiteral("ColonneAvancee=2"), QStringLiteral("Inconnue=3"),
                                  QStringLiteral("windowTitle=Autre titre")};
    // The picker gets the address of the list, so reglages has to live until Executer has
    // returned.
    Choix.AffecterFormClass([] { return std::make_unique<TFormChoixEnreg>(); }, &reglages);
    bool ok = true;
    int colonne = 0;
    QString titre;
    QuandOuverte<TFormChoixEnreg>([&](TFormChoixEnreg& f) {
        ok = f.BitBtnOK->isEnabled();
        colonne = f.ColonneAvancee();
        titre = f.windowTitle();
        f.BitBtnAnnuler->click();
    });
    Choix.Executer();
    EXPECT_FALSE(ok);
    // The value is taken as given, although this data set has a single column.
    EXPECT_EQ(colonne, 2);
    EXPECT_EQ(titre, QStringLiteral("Autre titre"));

    // Widths of the columns, the column to size, the room, and the width it should get. With three
    // columns of 100, -1 and 0 give the same result at 400. The result does not shrink steadily
    // with the room: 250 gives 20, but 150 gives 30. Keep both cases when changing the
    // calculation.
    const struct
    {
        QList<int> Largeurs;
        int C, W, Attendue;
    } cas[] = {
        {{100, 100, 100}, -1, 400, 180}, {{100, 100, 100}, 0, 400, 180}, {{100, 100, 100}, -1, 250, 20},
        {{100, 100, 100}, -1, 150, 30},  {{50, 60, 300}, 2, 200, 70},    {{300, 60, 100}, 2, 200, 120},
        {{300, 300}, 1, 200, 180},       {{300, 300, 300}, 1, 200, 180}, {{300, 300, 300}, 2, 500, 180},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFormChoixEnreg::LargeurColonneDimensionnee(c.Largeurs, c.C, c.W), c.Attendue) << c.C << " " << c.W;
}

// ---- Multi-record picker ----------------------------------------------------------------

class SelectionMultiEnreg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DossierProcessus();
        Donnees.AjouterChamp(ftString, "CLE", 10);
        Donnees.AjouterChamp(ftString, "NOM", 30);
        Donnees.Open();
        Source.SetDataSet(&Donnees);
        Selection.SetDataSource(&Source);
    }
    TQELMemTable Donnees;
    TDataSource Source;
    TSelectionMultiEnreg Selection;
};

TEST_F(SelectionMultiEnreg, LeftOutValuesTicksSearchAndFilteredTicks)
{
    for (int i = 1; i <= 9; ++i)
        Donnees.AppendRecord({QString::number(i), i % 2 ? QStringLiteral("Dupont %1").arg(i) : QStringLiteral("b")});
    // Values to leave out: 3 and 7 go, so 7 of the 9 rows remain. The empty item between the two
    // semicolons counts for nothing, here as in the list of ticks below.
    Selection.ValeurFiltre = QStringLiteral("3;;7");
    Selection.SetCoche(QStringLiteral("2;;8;"));
    QStringList vu;
    QuandOuverte<TFormSelectionMultiEnreg>([&](TFormSelectionMultiEnreg& f) {
        TQELStringGrid* g = f.QELStringGrid;
        // Row 0 holds the titles, so records start at row 1; column 0 is the tick box and column 1
        // the key.
        vu << QString::number(g->RowCount() - 1);
        QStringList coches;
        for (int l = 1; l < g->RowCount(); ++l)
            if (g->GetBooleans(0, l))
                coches << g->Cells(1, l);
        vu << coches.join(u',');
        // Quick search on the first column.
        f.EditRecherche->setText(QStringLiteral("5"));
        vu << g->Cells(1, g->Row());
        // No key starts with "x", so the current row stays on 5.
        f.EditRecherche->setText(QStringLiteral("x"));
        vu << g->Cells(1, g->Row());
        // Ticked rows hidden by the filter still come back.
        g->SetBooleans(0, 1, true); // "1"
        f.XPBitBtnAvance->click();
        // One row remains, the one with key 5, which is not ticked. The three ticks that come back
        // therefore all belong to hidden rows.
        f.MemoFiltre->setPlainText(QStringLiteral("5"));
        vu << QString::number(g->RowCount() - 1);
        f.XPBitBtnOk->click();
    });
    EXPECT_TRUE(Selection.Executer());
    EXPECT_EQ(vu,
              (QStringList{QStringLiteral("7"), QStringLiteral("2,8"), QStringLiteral("5"), QStringLiteral("5"),
                           QStringLiteral("1")}));
    // Sorted as the rows are, not in the order of ticking, and with a semicolon after the last key
    // too.
    EXPECT_EQ(Selection.Coche(), QStringLiteral("1;2;8;"));

    // Cancel keeps the list.
    QuandOuverte<TFormSelectionMultiEnreg>([&](TFormSelectionMultiEnreg& f) {
        // Whatever this button changes in the ticks must be thrown away by the cancel.
        f.XPBitBtnSelect->click();
        f.XPBitBtnAnnuler->click();
    });
    EXPECT_FALSE(Selection.Executer());
    EXPECT_EQ(Selection.Coche(), QStringLiteral("1;2;8;"));
}

// After a tick with the mouse the tick-box column keeps the focus, and the
// keys that are not its own go on: Escape closes, Enter chooses, Ctrl+End
// goes to the last row.
TEST_F(SelectionMultiEnreg, TickBoxColumnPassesOtherKeysOn)
{
    for (const char* cle : {"A", "B", "C", "D"})
        Donnees.AppendRecord({cle, QStringLiteral("Nom %1").arg(QLatin1String(cle))});
    const struct
    {
        const char* Nom;
        Qt::Key Touche;
        Qt::KeyboardModifiers Modificateurs;
        bool Resultat;
        QString Coche;
        int Ligne; // the current row after the key, -1: closed
    } cas[] = {
        {"Escape closes without choosing", Qt::Key_Escape, Qt::NoModifier, false, QString(), -1},
        {"Enter chooses", Qt::Key_Return, Qt::NoModifier, true, QStringLiteral("B;"), -1},
        {"Ctrl+End goes to the last row", Qt::Key_End, Qt::ControlModifier, false, QString(), 4},
        {"Space ticks and moves down", Qt::Key_Space, Qt::NoModifier, false, QString(), 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one picker, and "Enter chooses" leaves "B;" in it: without this the next
        // click would start from a ticked row.
        Selection.SetCoche(QString());
        // Neither a row nor the -1 of a closed window, so an action that never ran cannot pass for
        // a result.
        int ligne = -2;
        bool coche = false;
        QuandOuverte<TFormSelectionMultiEnreg>([&](TFormSelectionMultiEnreg& f) {
            TQELStringGrid* g = f.QELStringGrid;
            // The model has no title row: its row 1 is grid row 2, the record B, whose tick is
            // read below with row 2.
            const QModelIndex b = g->model()->index(1, 0);
            g->setFocus();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(b).center());
            coche = g->GetBooleans(0, 2);
            QTest::keyClick(g, c.Touche, c.Modificateurs);
            // When the key leaves the window up, as Ctrl+End and Space do, QuandOuverte rejects it
            // afterwards, which is why those cases expect false.
            ligne = f.isVisible() ? g->Row() : -1;
        });
        EXPECT_EQ(Selection.Executer(), c.Resultat);
        EXPECT_TRUE(coche);
        EXPECT_EQ(ligne, c.Ligne);
        if (c.Resultat) {
            EXPECT_EQ(Selection.Coche(), c.Coche);
        }
    }
}

TEST_F(SelectionMultiEnreg, KeysAreComparedWithoutCaseAndNoRowsShowTheLabel)
{
    Donnees.AppendRecord({"A", "Alpha"});
    Donnees.AppendRecord({"B", "Beta"});
    // The small "b" ticks the record B, and what comes back is the key as the record has it, "B;".
    Selection.SetCoche(QStringLiteral("b"));
    QStringList coches;
    QuandOuverte<TFormSelectionMultiEnreg>([&](TFormSelectionMultiEnreg& f) {
        for (int l = 1; l < f.QELStringGrid->RowCount(); ++l)
            if (f.QELStringGrid->GetBooleans(0, l))
                coches << f.QELStringGrid->Cells(1, l);
        f.XPBitBtnAvance->click();
        f.MemoFiltre->setPlainText(QStringLiteral("zzz"));
        EXPECT_TRUE(f.LabelAucunResultat->isVisible());
        // Unlike the single-record picker, this one can be confirmed with no row in view: the tick
        // on B is kept.
        f.XPBitBtnOk->click();
    });
    EXPECT_TRUE(Selection.Executer());
    EXPECT_EQ(coches, QStringList{QStringLiteral("B")});
    EXPECT_EQ(Selection.ListeCoche(), QStringList{QStringLiteral("B")});

    EXPECT_EQ(Selection.Coche(), QStringLiteral("B;"));
    // The list drops the empty item, and the last key needs no semicolon after it.
    Selection.SetCoche(QStringLiteral("A;;B"));
    EXPECT_EQ(Selection.ListeCoche(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    TSelectionMultiEnreg sansSource;
    // In place before Executer, so the message about the missing source is collected and can be
    // compared.
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_FALSE(sansSource.Executer());
    // ASSERT ends the test here on a wrong count, before the first message is read from a list
    // that may be empty.
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Aucun DataSource sélectionné ! "));
}

} // namespace
