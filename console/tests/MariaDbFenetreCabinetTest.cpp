// The firm window on the private server: the client-file grid and the
// period recap against the test's own queries, progress cells, the empty
// portfolio, search, sort and refresh settings, the tabs and the restore
// lock, the comment memos, and what the calculation-service check shows.

#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/FormParamQuenbyCabinet.h"
#include "console/fenetres/GrilleProgression.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "console/fenetres/PopupEtatServiceCalcul.h"
#include "console/fenetres/VueDossier.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/OutilsProcessus.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/IconesTheme.h"

#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using qeltest::FenetresConsoleMariaDb;

namespace {

using TFenetre = TFormZovivivazudCabinet;

// How much of a column lies inside a viewport of that width.
int LargeurVisible(const QHeaderView* Entete, int Colonne, int Largeur)
{
    // Both edges are clamped to the viewport before subtracting. At width 800, a column at 700
    // that is 300 wide gives 800 - 700 = 100, and one at -50 that is 200 wide, partly scrolled off
    // to the left, gives 150 - 0 = 150.
    const int debut = std::max(0, Entete->sectionViewportPosition(Colonne));
    const int fin = std::min(Largeur, Entete->sectionViewportPosition(Colonne) + Entete->sectionSize(Colonne));
    // A column wholly to the right makes the difference negative: at 900 in a viewport of 800 it
    // is -100, which the outer max turns into 0.
    return std::max(0, fin - debut);
}

// The fixture owns at most one window, through a pointer, so that a test can destroy it and build
// another on the same databases and registry values. That is how the tests on saved settings,
// titles and launch codes play several runs of the program.
class MariaDbFenetreCabinet : public FenetresConsoleMariaDb
{
protected:
    void TearDown() override
    {
        // The window goes first, so that it never outlives what the base fixture takes down.
        Fenetre.reset();
        FenetresConsoleMariaDb::TearDown();
    }
    // Opening builds the window without showing it; a test that needs what happens at showing
    // calls show() itself. The reference returned dies at the next Ouvrir or Fenetre.reset().
    TFenetre& Ouvrir(const QString& CodeLancement = {})
    {
        // The new window is built before the assignment destroys the previous one. Tests that
        // reopen therefore call Fenetre.reset() first, so that two windows never live at once.
        Fenetre = std::make_unique<TFenetre>(CodeLancement);
        return *Fenetre;
    }
    // The grid's rows, cells joined by "|": the columns given.
    static QStringList Lignes(const QAbstractItemModel& Modele, const QList<int>& Colonnes)
    {
        // Rows are read in the model's own order, so comparing two lists checks the sort as well
        // as the texts.
        QStringList r;
        for (int l = 0; l < Modele.rowCount(); ++l) {
            QStringList cellules;
            for (int c : Colonnes)
                cellules << Modele.index(l, c).data().toString();
            r << cellules.join(u'|');
        }
        return r;
    }
    static QStringList LignesDossiers(const TFenetre& F)
    {
        // The order of these nine columns must match the order in which the filter test joins its
        // expected cells.
        return Lignes(*F.ModeleDossiers(),
                      {TFenetre::ColPERIODE, TFenetre::ColCODE_DOS, TFenetre::ColDOSSIER, TFenetre::ColNB_SALARIE,
                       TFenetre::ColBUL_CALC, TFenetre::ColVALID_BUL, TFenetre::ColGENER_VIR, TFenetre::ColVALID_DSN,
                       TFenetre::ColINFOS});
    }
    // "n/total", or empty without a total: what a progress cell shows.
    static QString Progression(const QString& N, const QString& Total)
    {
        // An empty or non-numeric total reads as 0 through toLongLong and gives an empty text,
        // like a real zero. "3" and "8" give "3/8"; "0" and "0" give "".
        return Total.toLongLong() > 0 ? N + u'/' + Total : QString();
    }

    std::unique_ptr<TFenetre> Fenetre;
};

// The demo firm: six client files over three periods, some rows changed so
// that every state filter keeps some and drops some.
TEST_F(MariaDbFenetreCabinet, FileGridAndRecapMatchTheTestsOwnQueriesForEveryFilter)
{
    TOptionsDemo o = OptionsDemo(11, 6, 5, 3);
    o.NbDossiersPaie = 2;
    TGenerateurDemo g(o);
    g.Ajouter(std::make_unique<TPartiePaieDemo>());
    g.Executer(Cnx);
    // The check runs once the generator has filled the base; if it fails, the test stops here, as
    // no window could be compared with anything.
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    // DOS003 all calculated, DOS004 without payslips, DOS005 a month behind
    // with a comment, DOS006 closed everywhere.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_CALCULER = AD_NB_BUL_TOTAL WHERE ADR_ID = 1002");
    // With a total of 0 this file can match neither the "not finished" nor the "all calculated"
    // condition, which both ask for a total other than 0. It is left to the third state alone.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_CALCULER = 0, AD_NB_BUL_TOTAL = 0 WHERE ADR_ID = 1003");
    Sup("DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1004 AND AD_PERIODE = '202403'");
    // The comparison in parentheses yields 1 or 0 in MariaDB, so a single statement opens 202402
    // and closes the file's other periods. The quotes inside the comment check that the text
    // reaches the grid unchanged.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = (AD_PERIODE = '202402'), AD_COMMENTAIRE = 'Relancer \"le\" "
        "client' WHERE ADR_ID = 1004");
    // With no open period left, the MAX over open periods is NULL for this file and no row equals
    // it: the file leaves the grid. The recap, which ignores the open flag, still counts it.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = 0 WHERE ADR_ID = 1005");
    // The portfolio: four files in an order of its own; all six authorised.
    for (int i = 0; i < 6; ++i)
        Cabinet->Autorises.append({QStringLiteral("DOS00%1").arg(i + 1), QString::number(1000 + i),
                                   QStringLiteral("Société %1").arg(QChar(u'F' - i)), QStringLiteral("SARL")});
    // The portfolio is DOS005, DOS001, DOS004, DOS003. DOS002 and DOS006 are missing from it, so
    // the two sources give different lists. The names run from F down to A while the codes go up,
    // so neither a sort on the code nor one on the name could pass for the portfolio's order.
    Cabinet->Portefeuille = {Cabinet->Autorises[4], Cabinet->Autorises[0], Cabinet->Autorises[3],
                             Cabinet->Autorises[2]};

    TFenetre& f = Ouvrir();
    f.RemplirComboPeriodes();
    // Fatal, because the loops below select indexes 1 and 2 of this list.
    ASSERT_EQ(f.ComboPeriode()->count(), 3) << "Tout, 02/2024 (DOS005), 03/2024";
    EXPECT_EQ(f.ComboPeriode()->itemText(1), QStringLiteral("02/2024"));

    // The position in this array is the index in the payslip combo: 0 keeps everything, 1 files
    // not fully calculated, 2 files without payslips, 3 files fully calculated. Each text starts
    // with AND because it is appended to an existing WHERE clause.
    const char* conditionsEtat[] = {"", "AND AD_NB_BUL_CALCULER <> AD_NB_BUL_TOTAL AND AD_NB_BUL_TOTAL <> 0",
                                    "AND AD_NB_BUL_CALCULER = 0 AND AD_NB_BUL_TOTAL = 0",
                                    "AND AD_NB_BUL_CALCULER = AD_NB_BUL_TOTAL AND AD_NB_BUL_TOTAL <> 0"};
    // Two empty lists compare equal, so a filter that dropped everything could pass unnoticed.
    // This counts the passes, out of 2 x 3 x 4 = 24, that really list a file.
    int nonVides = 0;
    for (int source = 0; source < 2; ++source)
        for (int periode = 0; periode < 3; ++periode)
            for (int etat = 0; etat < 4; ++etat) {
                SCOPED_TRACE(
                    QStringLiteral("source %1, période %2, état %3").arg(source).arg(periode).arg(etat).toStdString());
                {
                    // Without the blockers each change would refresh on its own, with one filter
                    // new and the other still from the previous pass. They end with the inner
                    // block, so the combo changed next does signal.
                    const QSignalBlocker b1(f.ComboDossier()), b2(f.ComboPeriode());
                    f.ComboDossier()->setCurrentIndex(source);
                    f.ComboPeriode()->setCurrentIndex(periode);
                }
                // The last change refreshes, as the user's would.
                f.ComboBulCalc()->setCurrentIndex(etat == 0 ? 1 : 0);
                // A combo emits nothing when it is set to the index it already has. Moving to
                // another index first, 1 for state 0 and 0 for the others, makes this second call
                // a real change on each pass.
                f.ComboBulCalc()->setCurrentIndex(etat);
                const TListeDossiersCabinet liste = source == 0 ? Cabinet->Portefeuille : Cabinet->Autorises;
                // Index 0 is the entry for all periods and adds no condition; 1 stands for 202402
                // and 2 for 202403, in the combo's order.
                const QString filtrePeriode = periode == 0
                    ? QString()
                    : QStringLiteral("AND AD_PERIODE = '%1'").arg(periode == 1 ? "202402" : "202403");

                // Each file's latest open period, written apart from the window's join.
                QMap<QString, QStringList> parAdresse;
                // The period filter stands outside the MAX subquery: it drops a file whose latest
                // open period is another one, and never falls back on an older period of that
                // file. Choosing 02/2024 therefore lists DOS005 and not the files already open on
                // 202403. The map is keyed by the first cell, ADR_ID.
                for (const QString& l :
                     Sup(QStringLiteral("SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_CALCULER, "
                                        "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_BUL_TOTAL, "
                                        "AD_NB_BUL_A_VIRER, AD_NB_DSN_TOTAL, AD_COMMENTAIRE FROM AVANCEMENT_DOSSIER a "
                                        "WHERE AD_PERIODE = (SELECT MAX(b.AD_PERIODE) FROM AVANCEMENT_DOSSIER b WHERE "
                                        "b.ADR_ID = a.ADR_ID AND b.AD_B_EN_COURS = 1) %1 %2")
                             .arg(filtrePeriode, QLatin1String(conditionsEtat[etat]))))
                    parAdresse[l.section(u'|', 0, 0)] = l.split(u'|');
                QList<std::pair<QString, QString>> attendu; // (period key, row)
                // Walking the directory's list, and not the query's result, gives the expected
                // rows that list's order. A file without a row in the query is skipped.
                for (const TDossierCabinet& d : liste)
                    if (parAdresse.contains(d.AdrId)) {
                        // The cells follow the SELECT: 1 the period, 2 the employees, 3 to 6 the
                        // four counts done, 7 the payslip total, 8 the payslips to transfer, 9 the
                        // DSN total, 10 the comment.
                        const QStringList& v = parAdresse[d.AdrId];
                        // The period key stays in its raw form for sorting while the row shows it
                        // turned round: "202402" becomes "02/2024". Calculated and validated
                        // payslips share the total in cell 7, but transfers are measured against
                        // cell 8 and DSN against cell 9.
                        attendu.append({v[1],
                                        QStringList{v[1].mid(4) + u'/' + v[1].left(4), d.Code, d.Nom, v[2],
                                                    Progression(v[3], v[7]), Progression(v[4], v[7]),
                                                    Progression(v[5], v[8]), Progression(v[6], v[9]), v[10]}
                                            .join(u'|')});
                    }
                // The sort is stable so that files of the same period keep the list's order. The
                // raw key sorts by year, then month; the displayed form would sort by month first.
                // For the whole firm and all periods, DOS005 on 202402 thus comes ahead of DOS001
                // on 202403.
                std::stable_sort(attendu.begin(), attendu.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                QStringList lignesAttendues;
                for (const auto& [cle, ligne] : attendu)
                    lignesAttendues << ligne;
                EXPECT_EQ(LignesDossiers(f), lignesAttendues);
                // The boolean adds 1 when at least one row was expected.
                nonVides += !lignesAttendues.isEmpty();

                // The recap: each listed file's latest period, open or not.
                QStringList ids;
                // The recap is bounded by the source's file ids. Both lists hold files here, so
                // the IN clause below is never empty.
                for (const TDossierCabinet& d : liste)
                    ids << d.AdrId;
                QStringList recapAttendu;
                // The state condition applies to each file's row before the grouping, not to the
                // sums. A period with one finished and one unfinished file is therefore summed
                // over the finished one alone in state 3.
                for (const QString& l :
                     Sup(QStringLiteral("SELECT AD_PERIODE, COUNT(*), SUM(AD_I_NB_SAL), SUM(AD_NB_BUL_CALCULER), "
                                        "SUM(AD_NB_BUL_VALIDER), SUM(AD_NB_BUL_VIRER), SUM(AD_NB_DSN_ACCEPTER), "
                                        "SUM(AD_NB_BUL_TOTAL), SUM(AD_NB_BUL_A_VIRER), SUM(AD_NB_DSN_TOTAL) FROM "
                                        "AVANCEMENT_DOSSIER a WHERE AD_PERIODE = (SELECT MAX(b.AD_PERIODE) FROM "
                                        "AVANCEMENT_DOSSIER b WHERE b.ADR_ID = a.ADR_ID) AND ADR_ID IN (%1) %2 %3 "
                                        "GROUP BY AD_PERIODE ORDER BY AD_PERIODE")
                             .arg(ids.join(u','), filtrePeriode, QLatin1String(conditionsEtat[etat])))) {
                    const QStringList v = l.split(u'|');
                    // The progress comes from sums divided by sums, so a large file weighs more
                    // than a small one. The totals stand in cells 7 to 9, as in the grid's query,
                    // because the file count has taken the place of the id.
                    recapAttendu << QStringList{v[0].mid(4) + u'/' + v[0].left(4),
                                                v[1],
                                                v[2],
                                                Progression(v[3], v[7]),
                                                Progression(v[4], v[7]),
                                                Progression(v[5], v[8]),
                                                Progression(v[6], v[9])}
                                        .join(u'|');
                }
                EXPECT_EQ(Lignes(*f.ModelePeriodes(),
                                 {TFenetre::ColPerPERIODE, TFenetre::ColPerNB_DOSSIER, TFenetre::ColPerNB_SAL,
                                  TFenetre::ColPerNB_BUL_CALC, TFenetre::ColPerNB_BUL_VAL, TFenetre::ColPerNB_BUL_VIRER,
                                  TFenetre::ColPerNB_DSN_OK}),
                          recapAttendu);
            }
    // A floor on the passes that listed something, out of 24. Below it the comparisons would
    // mostly have been between empty lists.
    EXPECT_GE(nonVides, 10) << "the filters must keep rows often enough to mean something";
}

TEST_F(MariaDbFenetreCabinet, ProgressCellsRoundHalvesToEvenAndAZeroTotalLeavesThemEmpty)
{
    // Here DOS001 has the id 1001, unlike the filter test above, where the ids start at 1000.
    Installer({"DOS001", "DOS002"});
    // 1/8 = 12.5 %, 3/8 = 37.5 %, 5/8 = 62.5 %; no DSN expected.
    Avancement(1001, "202403", true, 8, 8, 1, 3, 8, 5, 0, 0, "Comptes à revoir");
    // This file is the reverse of the first: no payslip at all, but three DSN expected and three
    // accepted. Each of the two rows thus has both a filled and an empty progress cell.
    Avancement(1002, "202403", true, 2, 0, 0, 0, 0, 0, 3, 3);
    TFenetre& f = Ouvrir();
    const QAbstractItemModel& m = *f.ModeleDossiers();
    ASSERT_EQ(m.rowCount(), 2);
    // The three halves tell the rounding rules apart. 12.5 gives 12 and 62.5 gives 62, where
    // rounding halves up would give 13 and 63; 37.5 gives 38, where cutting off the decimals would
    // give 37. An empty text goes with an invalid QVariant.
    const struct
    {
        int Ligne, Colonne;
        const char* Texte;
        QVariant Pourcentage;
    } cas[] = {
        {0, TFenetre::ColBUL_CALC, "1/8", 12},      {0, TFenetre::ColVALID_BUL, "3/8", 38},
        {0, TFenetre::ColGENER_VIR, "5/8", 62},     {0, TFenetre::ColVALID_DSN, "", QVariant()},
        {1, TFenetre::ColBUL_CALC, "", QVariant()}, {1, TFenetre::ColVALID_DSN, "3/3", 100},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte);
        const QModelIndex i = m.index(c.Ligne, c.Colonne);
        EXPECT_EQ(i.data().toString(), QString::fromUtf8(c.Texte));
        // The percentage travels in a role of its own beside the text. Without a total it must be
        // an invalid value: a 0 would not compare equal and would mean "nothing done yet" instead
        // of "nothing to do".
        EXPECT_EQ(i.data(grilles::RoleProgression), c.Pourcentage);
    }
    EXPECT_EQ(m.index(0, TFenetre::ColINFOS).data().toString(), QStringLiteral("Comptes à revoir"));
    // The id column is hidden from the user but stays in the model, where its value can still be
    // read.
    EXPECT_TRUE(f.GrilleDossiers()->isColumnHidden(TFenetre::ColADR_ID));
    EXPECT_EQ(m.index(0, TFenetre::ColADR_ID).data().toString(), QStringLiteral("1001"));
    // The recap sums both files: 1 + 0 calculated over 8 + 0.
    ASSERT_EQ(f.ModelePeriodes()->rowCount(), 1);
    EXPECT_EQ(f.ModelePeriodes()->index(0, TFenetre::ColPerNB_BUL_CALC).data().toString(), QStringLiteral("1/8"));
    // 0 + 3 accepted over 0 + 3 expected. A file without DSN adds nothing and does not blank the
    // period's cell.
    EXPECT_EQ(f.ModelePeriodes()->index(0, TFenetre::ColPerNB_DSN_OK).data().toString(), QStringLiteral("3/3"));
}

TEST_F(MariaDbFenetreCabinet, AnEmptyPortfolioShowsOneEmptyRowAndNoRecap)
{
    Installer({"DOS001"});
    Avancement(1001, "202403", true, 4, 4, 2, 0, 4, 0, 1, 0);
    // The file and its progress stay in the base and among the authorised files; emptying the
    // portfolio alone causes the empty grid.
    Cabinet->Portefeuille.clear();
    TFenetre& f = Ouvrir();
    ASSERT_EQ(f.ModeleDossiers()->rowCount(), 1);
    // The loop goes through hidden columns too, so the placeholder row carries no id or other
    // value that code could take for a file.
    for (int c = 0; c < TFenetre::NbColonnesDossier; ++c)
        EXPECT_TRUE(f.ModeleDossiers()->index(0, c).data().toString().isEmpty()) << c;
    EXPECT_EQ(f.ModelePeriodes()->rowCount(), 0);
    // The whole firm, on demand.
    f.ComboDossier()->setCurrentIndex(1);
    // The placeholder also counted as one row, so the count proves nothing here; the code on the
    // next line tells the real file from it.
    EXPECT_EQ(f.ModeleDossiers()->rowCount(), 1);
    EXPECT_EQ(f.ModeleDossiers()->index(0, TFenetre::ColCODE_DOS).data().toString(), QStringLiteral("DOS001"));
    EXPECT_EQ(f.ModelePeriodes()->rowCount(), 1);
}

TEST_F(MariaDbFenetreCabinet, SearchGoesToTheCodeThenTheNameAndStepsBothWays)
{
    Installer({"DOS001", "DOS002", "DOS003", "ABC004"});
    // "abc" now occurs in the name of the second row and in the code of the fourth. A search going
    // row by row over both columns would stop on DOS002.
    Cabinet->Portefeuille[1].Nom = QStringLiteral("Boulangerie Abcde");
    for (int i = 0; i < 4; ++i)
        Avancement(1001 + i, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    TFenetre& f = Ouvrir();
    // Sorted on the period, ties in the portfolio's order.
    ASSERT_EQ(f.ModeleDossiers()->rowCount(), 4);
    // The code is read through the current row's number, whichever column holds the current cell.
    const auto codeCourant = [&] {
        return f.ModeleDossiers()
            ->index(f.GrilleDossiers()->currentIndex().row(), TFenetre::ColCODE_DOS)
            .data()
            .toString();
    };
    // The keys arrive one at a time, so the search runs on "a", "ab" and "abc" and has to end on
    // the right row after those partial texts.
    QTest::keyClicks(f.EditRecherche(), QStringLiteral("abc"));
    EXPECT_EQ(codeCourant(), QStringLiteral("ABC004")) << "a code match comes first";
    f.EditRecherche()->setText(QStringLiteral("boulan"));
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS002")) << "then the name";
    // The current row is DOS002 at this point, which matches too. Landing on DOS001 shows that a
    // new text is searched from the top and not from the current row.
    f.EditRecherche()->setText(QStringLiteral("dos"));
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS001"));
    QTest::keyClick(f.EditRecherche(), Qt::Key_Down);
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS002"));
    // Two steps from DOS002: the first reaches DOS003, the second finds no match in ABC004 and
    // wraps to DOS001.
    QTest::keyClick(f.EditRecherche(), Qt::Key_Down);
    QTest::keyClick(f.EditRecherche(), Qt::Key_Down);
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS001")) << "past the last match, from the top again";
    // Going up from the first row wraps to the last, ABC004, which does not match, and goes on to
    // DOS003.
    QTest::keyClick(f.EditRecherche(), Qt::Key_Up);
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS003")) << "backward from the first, from the last row";
    // Without a text, row by row, round the ends.
    f.EditRecherche()->clear();
    // The current row is still DOS003. With no text to match, ABC004 is no longer passed over.
    f.XPBitBtnSuivantClick();
    EXPECT_EQ(codeCourant(), QStringLiteral("ABC004"));
    f.XPBitBtnSuivantClick();
    EXPECT_EQ(codeCourant(), QStringLiteral("DOS001"));
    f.XPBitBtnPrecedentClick();
    EXPECT_EQ(codeCourant(), QStringLiteral("ABC004"));
    // Enter opens the current row's file.
    QTest::keyClick(f.EditRecherche(), Qt::Key_Return);
    // The firm view counts as view 0, so one open file makes two views and takes index 1.
    EXPECT_EQ(f.NbVues(), 2);
    EXPECT_EQ(f.Vue(1)->Code(), QStringLiteral("ABC004"));
}

TEST_F(MariaDbFenetreCabinet, SortAndRefreshAreRestoredAtShowingAndWrittenAtClosing)
{
    // The names are set against the codes: descending by name gives DOS003, DOS001, DOS002, an
    // order that no sort on the code produces.
    Installer({"DOS001", "DOS002", "DOS003"});
    Cabinet->Portefeuille[0].Nom = QStringLiteral("Beta");
    Cabinet->Portefeuille[1].Nom = QStringLiteral("Alpha");
    Cabinet->Portefeuille[2].Nom = QStringLiteral("Gamma");
    for (int i = 0; i < 3; ++i)
        Avancement(1001 + i, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1, i == 1 ? QStringLiteral("note") : QString());
    // The window reads and writes its settings under this key. The values go in before the window
    // is built, so that it finds them as if an earlier run had left them.
    const QString cle = TFenetre::RacineRegistre + u'\\' + TFenetre::Section;
    // 0 for the order (never written by the window) reads as descending.
    ASSERT_TRUE(QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle,
                                           {{QStringLiteral("AdvColumnGridDossierTri"), int(TFenetre::ColDOSSIER)},
                                            {QStringLiteral("AdvColumnGridDossierTriOrdre"), 0},
                                            {QStringLiteral("IntervalleRafraichir"), 60000}}));
    TFenetre& f = Ouvrir();
    // The settings are applied at showing, so the checks below need a shown window.
    f.show();
    EXPECT_EQ(Lignes(*f.ModeleDossiers(), {TFenetre::ColDOSSIER}), QStringList({"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(f.GrilleDossiers()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Collecting the checked items, rather than looking at one, also shows that no other interval
    // stays checked beside it.
    QStringList coches;
    for (QAction* a : f.MenuRafraichissement()->actions())
        if (a->isChecked())
            coches << qeltest::SansLettre(a->text());
    EXPECT_EQ(coches, QStringList{"1 minute"});
    EXPECT_TRUE(f.TimerRafraichir()->isActive());
    EXPECT_EQ(f.TimerRafraichir()->interval(), 60000);
    // The service watchdog has its own period, 180000 ms or three minutes, and is not affected by
    // the refresh interval of 60000 ms restored above.
    EXPECT_EQ(f.TimerChienDeGardeSvc()->interval(), 180000);
    EXPECT_TRUE(f.TimerChienDeGardeSvc()->isActive());

    // The comment column refuses to sort; the code column sorts ascending,
    // a second click descending.
    const auto cliquerEntete = [&](int Colonne) {
        // The click lands 5 pixels inside the column and halfway down. It goes to the header's
        // viewport, in whose coordinates sectionViewportPosition answers, so a scrolled grid would
        // still be hit at the right place.
        QHeaderView* h = f.GrilleDossiers()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(Colonne) + 5, h->height() / 2));
    };
    // The order of the names must stay as it was, with neither a new sort nor a reversal of the
    // current one.
    cliquerEntete(TFenetre::ColINFOS);
    EXPECT_EQ(Lignes(*f.ModeleDossiers(), {TFenetre::ColDOSSIER}), QStringList({"Gamma", "Beta", "Alpha"}));
    cliquerEntete(TFenetre::ColCODE_DOS);
    EXPECT_EQ(Lignes(*f.ModeleDossiers(), {TFenetre::ColCODE_DOS}), QStringList({"DOS001", "DOS002", "DOS003"}));
    cliquerEntete(TFenetre::ColCODE_DOS);
    EXPECT_EQ(Lignes(*f.ModeleDossiers(), {TFenetre::ColCODE_DOS}), QStringList({"DOS003", "DOS002", "DOS001"}));

    // A refresh keeps the sort and the current row.
    f.GrilleDossiers()->setCurrentIndex(f.ModeleDossiers()->index(1, TFenetre::ColCODE_DOS));
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_I_NB_SAL = 7 WHERE ADR_ID = 1002");
    f.activateWindow();
    // Qt ties window shortcuts to the active window, so F5 could be lost if it were sent before
    // the activation is confirmed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F5);
    // The 7 written straight to the base proves that F5 read the data again; the rows still in
    // descending order prove that the sort outlived the new data.
    EXPECT_EQ(Lignes(*f.ModeleDossiers(), {TFenetre::ColCODE_DOS, TFenetre::ColNB_SALARIE}),
              QStringList({"DOS003|1", "DOS002|7", "DOS001|1"}));
    // A refresh that reset the grid to its first row would give 0 here.
    EXPECT_EQ(f.GrilleDossiers()->currentIndex().row(), 1);

    for (QAction* a : f.MenuRafraichissement()->actions())
        if (qeltest::SansLettre(a->text()) == QStringLiteral("5 minutes"))
            a->trigger();
    f.close();
    // What is written is the state at closing and not what was restored: the code column clicked
    // last, and not the name column put in the registry.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "AdvColumnGridDossierTri").toInt(),
              int(TFenetre::ColCODE_DOS));
    // The window writes -1 for descending, the result of the second click on the header. The 0
    // used above also reads as descending, so finding -1 shows that the value was rewritten.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "AdvColumnGridDossierTriOrdre").toInt(), -1);
    // 5 minutes, chosen from the menu just before closing, is 300000 ms.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "IntervalleRafraichir").toInt(), 300000);
}

TEST_F(MariaDbFenetreCabinet, TheRibbonCarriesTheHomeMenusAndThePlacementIsKeptFromOneRunToTheNext)
{
    Installer({"DOS001"});
    TFenetre& f = Ouvrir();
    ASSERT_EQ(f.Ruban()->NombrePages(), 1);
    // The spaces around the caption belong to the tab's text and are part of what is compared.
    EXPECT_EQ(qeltest::SansLettre(f.Ruban()->Onglets()->tabText(0)), QStringLiteral("    Accueil    "));
    QStringList boutons;
    TQELMenuBouton* quitter = nullptr;
    // The buttons are taken in the order findChildren gives, so the comparison below fixes their
    // sequence as well as their captions and items.
    for (TQELMenuBouton* b : f.Ruban()->ConteneurPage(0)->findChildren<TQELMenuBouton*>()) {
        QStringList items;
        // A button without a menu leaves the item list empty and ends up as its caption and a
        // colon, as in "Quitter:".
        if (b->DropDownMenu())
            for (QAction* a : b->DropDownMenu()->actions())
                items << qeltest::SansLettre(a->text());
        boutons << qeltest::SansLettre(b->text()) + u':' + items.join(u';');
        if (qeltest::SansLettre(b->text()) == QStringLiteral("Quitter"))
            quitter = b;
    }
    EXPECT_EQ(boutons,
              QStringList({"Paramètres:Plan de classement GED...;Paramétrage des documents...;Paramétrage "
                           "Quenby...",
                           "Actualisation auto:Rafraichir immédiatement;30 secondes;1 minute;5 minutes;Pas "
                           "de rafraichissement automatique",
                           "Importation:Restauration dossier", "Quitter:"}));
    // The token form is there from the start, hidden.
    ASSERT_NE(f.FormQuenby(), nullptr);
    EXPECT_FALSE(f.FormQuenby()->isVisible());

    f.show();
    // Moved after showing, since showing places the window itself and would override an earlier
    // move.
    f.move(30, 40);
    EXPECT_EQ(f.BarreTitre()->Titre(), QStringLiteral("QEL Paie"));
    ASSERT_NE(quitter, nullptr);
    // The images are the theme's own for each action, and the theme has them.
    const struct
    {
        QAction* Action;
        const char* Image;
    } images[] = {{quitter->Action(), "Commun\\Quitter"},
                  {f.Action(QStringLiteral("ActionAide")), "Commun\\Aide"},
                  {f.Action(QStringLiteral("ActionAProposDe")), "Infobulle"}};
    for (const auto& i : images) {
        SCOPED_TRACE(i.Image);
        ASSERT_NE(i.Action, nullptr);
        // The image name sits in a dynamic property of the action. Checking the name alone would
        // let a misspelt one through, so the next line also asks the theme to resolve it.
        EXPECT_EQ(i.Action->property("NomImage").toString(), QString::fromLatin1(i.Image));
        EXPECT_FALSE(TCollectionIcones::NomBreeze(QString::fromLatin1(i.Image)).isEmpty());
    }
    // Quitting through the ribbon closes the window, which writes its placement. The object itself
    // lives on in the fixture, so its size can still be read for the comparison.
    QTest::mouseClick(quitter, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    const QString cle = TFenetre::RacineRegistre + u'\\' + TFenetre::Section;
    // A value missing from the registry would read as 0, which the position 30, 40 and the
    // window's size would show up.
    const auto lire = [&](const char* Nom) { return QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, Nom).toInt(); };
    EXPECT_EQ(QRect(lire("Left"), lire("Top"), lire("Width"), lire("Height")), QRect(QPoint(30, 40), f.size()));

    // The test's screen is smaller than the window, which is then centred:
    // the maximised state shows that the placement is read back.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle, {{QStringLiteral("WindowState"), 2}});
    Fenetre.reset();
    TFenetre& suivante = Ouvrir();
    suivante.show();
    EXPECT_TRUE(suivante.isMaximized());
}

TEST_F(MariaDbFenetreCabinet, WithoutASavedPlacementTheWindowTakesTheFreeScreenAndTheColumnsFitTheirHeaders)
{
    Installer({"DOS001", "DOS002"});
    Avancement(1001, "202403", true, 8, 8, 1, 3, 8, 5, 1, 0, "Attestation employeur à envoyer");
    Avancement(1002, "202403", true, 2, 2, 2, 2, 2, 2, 1, 1);
    TFenetre& f = Ouvrir();
    f.show();
    ASSERT_NE(f.screen(), nullptr);
    // The whole free screen, or the window's minimum where the screen is
    // smaller (the test's screen is 800 pixels wide).
    const QRect libre = f.screen()->availableGeometry();
    // expandedTo takes the larger value for width and height separately. For instance, a free
    // screen of 800 x 600 with a minimum of 1000 x 500 gives 1000 x 600, placed at the free area's
    // top left corner.
    const QRect ajustee(libre.topLeft(), libre.size().expandedTo(f.minimumSize()));
    EXPECT_EQ(f.geometry(), ajustee);

    // At a common laptop width every header is whole and the comments
    // column is in view.
    f.resize(1280, 800);
    // Resizing leaves layout work in the event queue; it has to run before the columns are
    // measured.
    QCoreApplication::processEvents();
    for (QTableView* g : {f.GrilleDossiers(), f.GrillePeriodes()}) {
        SCOPED_TRACE(g->objectName().toStdString());
        const QHeaderView* h = g->horizontalHeader();
        for (int c = 1; c < g->model()->columnCount(); ++c) {
            // A hidden section has a size of 0 and would fail the width check for no good reason.
            if (g->isColumnHidden(c))
                continue;
            const QString texte = g->model()->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(texte.toStdString());
            // Two separate conditions: the column is at least as wide as its header's text, and
            // that text ends inside the viewport. The column itself may run on past the right
            // edge.
            EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(texte));
            EXPECT_LE(h->sectionViewportPosition(c) + h->fontMetrics().horizontalAdvance(texte),
                      g->viewport()->width());
        }
    }
    const QHeaderView* h = f.GrilleDossiers()->horizontalHeader();
    // The comments column may be cut by the right edge, as long as 150 pixels of it can be seen.
    EXPECT_GE(LargeurVisible(h, TFenetre::ColINFOS, f.GrilleDossiers()->viewport()->width()), 150);

    // A placement of the user's goes to the kit instead, which keeps it
    // (or, on the test's screen, narrower than the window, centres the
    // window): the window is no longer fitted to the free screen.
    f.move(10, 20);
    f.resize(600, 500);
    // Closing stores the placement, and the next window has to find it. Destroying the first
    // window before opening the second keeps the two runs apart.
    f.close();
    Fenetre.reset();
    TFenetre& suivante = Ouvrir();
    suivante.show();
    EXPECT_NE(suivante.geometry(), ajustee);
    EXPECT_NE(suivante.geometry().topLeft(), libre.topLeft());
}

TEST_F(MariaDbFenetreCabinet, TheFilterPanelsIconFollowsTheTheme)
{
    Installer({"DOS001"});
    TFenetre& f = Ouvrir();
    // The button has no accessor used here, so it is found by its object name; renaming it in the
    // window breaks this test at the assertion below.
    auto* bouton = f.findChild<QToolButton*>(QStringLiteral("QELMenuBoutonRaffraichirRechercheDossier"));
    ASSERT_NE(bouton, nullptr);
    TDataModuleTheme* theme = TDataModuleTheme::ObtenirInstance();
    // The expected drawing is rendered from an icon set directly, at the 16 x 16 size read from
    // the button. Both sides are converted to the same pixel format, so that the comparison is
    // about the drawing and not its storage.
    const auto dessin = [&](const TCollectionIcones& Jeu) {
        return Jeu.Image(QStringLiteral("MiseAJour"), 16, 16).convertToFormat(QImage::Format_ARGB32);
    };
    const auto affiche = [&] { return bouton->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    // If the light and dark sets drew this icon alike, the checks below would pass whatever the
    // button showed.
    ASSERT_NE(dessin(theme->SVGIconImageCollectionClair()), dessin(theme->SVGIconImageCollectionSombre()));
    EXPECT_EQ(affiche(), dessin(theme->SVGIconImageCollectionClair()));
    // Dark before the window shows, as the start-up may leave it.
    theme->AppliquerTheme(tasPaie, true, false);
    f.show();
    // No notification was sent after the change of theme, so showing the window must itself pick
    // up the theme in force.
    EXPECT_EQ(affiche(), dessin(theme->SVGIconImageCollectionSombre()));
    // Back to light from the user menu.
    theme->AppliquerTheme(tasPaie, false, false);
    // The window is already visible, so showing cannot update the icon a second time. The test
    // calls the hook of the user menu by hand, and the icon has to follow from that call. The
    // theme object is shared, and the test leaves it light as it found it.
    f.MenuUtilisateur()->SurApresChangerTheme();
    EXPECT_EQ(affiche(), dessin(theme->SVGIconImageCollectionClair()));
}

TEST_F(MariaDbFenetreCabinet, ReopeningAFileActivatesAndRefreshesItsTabAndTheTitleFollows)
{
    Installer({"DOS001", "DOS002"});
    // Two periods for the same file, with the later one open. Later in the test the open flag
    // moves from one to the other, which changes the title's month without adding or removing a
    // row.
    Avancement(1001, "202402", false, 1, 1, 1, 1, 1, 1, 1, 1);
    Avancement(1001, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    Avancement(1002, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    TFenetre& f = Ouvrir();
    f.show();
    EXPECT_EQ(f.Titre(), QStringLiteral("QEL Paie"));
    // A double click on the row opens the file.
    QTableView* g = f.GrilleDossiers();
    const QRect cellule = g->visualRect(f.ModeleDossiers()->index(0, TFenetre::ColCODE_DOS));
    // The rectangle is in viewport coordinates, so the events go to the grid's viewport. A plain
    // click comes before the double click, as it would with a real mouse.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellule.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellule.center());
    ASSERT_EQ(f.NbVues(), 2);
    EXPECT_EQ(f.VueActive(), 1);
    // The cast checks the kind of view the file got: one that shows a waiting text, which must
    // still name the file.
    auto* vue = qobject_cast<TVueDossierAttente*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    EXPECT_TRUE(vue->Texte().contains(QStringLiteral("pas encore disponible")));
    EXPECT_TRUE(vue->Texte().contains(QStringLiteral("DOS001 - Nom DOS001")));
    EXPECT_EQ(f.Titre(), QStringLiteral("DOS001 - SARL Nom DOS001\nPériode en cours mars 2024"));
    // The window's own title has to fit on one line, so the line break becomes " - ".
    EXPECT_EQ(f.windowTitle(), QStringLiteral("DOS001 - SARL Nom DOS001 - Période en cours mars 2024"));
    // The band keeps the line break.
    EXPECT_EQ(f.BarreTitre()->Titre(), f.Titre());

    // An empty code stands for the firm view: it is activated and the file's tab stays open behind
    // it.
    f.OuvrirVueDossier(QString());
    EXPECT_EQ(f.VueActive(), 0);
    EXPECT_EQ(f.Titre(), QStringLiteral("QEL Paie"));
    // The open period moves back; opening again refreshes the same tab.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = (AD_PERIODE = '202402') WHERE ADR_ID = 1001");
    f.OuvrirVueDossier(QStringLiteral("DOS001"));
    EXPECT_EQ(f.NbVues(), 2);
    // The same object, and not merely the same count: the tab was refreshed in place and not
    // closed and made again.
    EXPECT_EQ(f.Vue(1), vue);
    EXPECT_TRUE(vue->Texte().contains(QStringLiteral("février 2024"))) << vue->Texte().toStdString();
    EXPECT_EQ(f.Titre(), QStringLiteral("DOS001 - SARL Nom DOS001\nPériode en cours février 2024"));

    // Closing the last tab activates the new last page.
    f.OuvrirVueDossier(QStringLiteral("DOS002"));
    ASSERT_EQ(f.NbVues(), 3);
    // The view is destroyed or on its way out after this click, so the checks that follow go
    // through the window and not through that view.
    QTest::mouseClick(f.Vue(2)->findChild<QWidget*>(QStringLiteral("BoutonFermerDossier")), Qt::LeftButton);
    EXPECT_EQ(f.NbVues(), 2);
    EXPECT_EQ(f.VueActive(), 1);
    EXPECT_TRUE(f.Titre().startsWith(QStringLiteral("DOS001 - ")));
}

TEST_F(MariaDbFenetreCabinet, OneTabPerFileWhateverTheCaseOfItsCode)
{
    Installer({"DOS001", "DOS002"});
    Avancement(1001, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    // Typed in lower case at launch: the tab takes the directory's code.
    TFenetre& f = Ouvrir(QStringLiteral("dos001"));
    f.show();
    ASSERT_EQ(f.NbVues(), 2);
    // The directory's spelling replaces the typed one, so later comparisons, titles and captions
    // start from a single form of the code.
    EXPECT_EQ(f.Vue(1)->Code(), QStringLiteral("DOS001"));
    EXPECT_TRUE(f.Titre().startsWith(QStringLiteral("DOS001 - "))) << f.Titre().toStdString();

    f.OuvrirVueDossier(QString());
    // The grid's row, then other spellings, all reach the same tab.
    QTableView* g = f.GrilleDossiers();
    const QRect cellule = g->visualRect(f.ModeleDossiers()->index(0, TFenetre::ColCODE_DOS));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellule.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellule.center());
    EXPECT_EQ(f.NbVues(), 2);
    EXPECT_EQ(f.VueActive(), 1);
    for (const char* code : {"DOS001", "dos001", "Dos001"}) {
        SCOPED_TRACE(code);
        // Back to the firm view before each spelling; otherwise view 1 would already be active and
        // the check on VueActive would prove nothing.
        f.OuvrirVueDossier(QString());
        f.OuvrirVueDossier(QLatin1String(code));
        EXPECT_EQ(f.NbVues(), 2);
        EXPECT_EQ(f.VueActive(), 1);
    }
    f.OuvrirVueDossier(QStringLiteral("dos002"));
    EXPECT_EQ(f.NbVues(), 3);
    QStringList boutons;
    for (const TBoutonGroupe& b : f.Selecteur()->Boutons())
        boutons << b.Caption;
    // The home button has no caption, hence the empty first entry. "DOS002" was typed in lower
    // case and shows here in the directory's form.
    EXPECT_EQ(boutons, QStringList({"", "DOS001", "DOS002"}));
}

TEST_F(MariaDbFenetreCabinet, AnEmptyTitleLabelOrNameIsLeftOutOfTheTitle)
{
    Installer({"DOS001"});
    Avancement(1001, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    // Nom labels the case in a failure message; the other fields are the two parts put in the
    // directory and the title they must give.
    struct Cas
    {
        const char* Nom;
        const char* LibTitre;
        const char* NomDossier;
        const char* Attendu;
    };
    const Cas cas[] = {
        {"both", "SARL", "Boulangerie", "DOS001 - SARL Boulangerie\nPériode en cours mars 2024"},
        {"no title label", "", "Boulangerie", "DOS001 - Boulangerie\nPériode en cours mars 2024"},
        {"blank title label", "  ", "Boulangerie", "DOS001 - Boulangerie\nPériode en cours mars 2024"},
        {"no name", "SARL", "", "DOS001 - SARL\nPériode en cours mars 2024"},
        {"neither", "", "", "DOS001\nPériode en cours mars 2024"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The directory entry changes before the window is built. Each case gets a window of its
        // own, opened straight on the file, so no tab from the case before can keep an old title.
        Cabinet->Autorises[0].LibTitre = QString::fromUtf8(c.LibTitre);
        Cabinet->Autorises[0].Nom = QString::fromUtf8(c.NomDossier);
        Fenetre.reset();
        TFenetre& f = Ouvrir(QStringLiteral("DOS001"));
        EXPECT_EQ(f.Titre(), QString::fromUtf8(c.Attendu));
        // A part left out must take its separator with it. A title built as label, space, name
        // would show two spaces when the label is empty or blank.
        EXPECT_FALSE(f.windowTitle().contains(QStringLiteral("  "))) << f.windowTitle().toStdString();
    }
}

TEST_F(MariaDbFenetreCabinet, AThreeButtonSelectorWithFiveFilesShowsHomeOneFileAndTheOverflow)
{
    const QStringList codes{"DOS001", "DOS002", "DOS003", "DOS004", "DOS005"};
    Installer(codes);
    TFenetre& f = Ouvrir();
    // 3 x 72 + 20 = 236 pixels hold three buttons of 72. Setting the height fixes the capacity
    // without depending on the screen or on the window's layout.
    f.ZoneSelecteur()->setFixedHeight(3 * 72 + 20);
    EXPECT_EQ(f.CapaciteSelecteur(), 3);
    for (const QString& c : codes)
        f.OuvrirVueDossier(c);
    ASSERT_EQ(f.NbVues(), 6);
    // The home and overflow buttons have no caption, so their tooltip stands in for it to tell
    // them apart.
    const auto legendes = [&] {
        QStringList l;
        for (const TBoutonGroupe& b : f.Selecteur()->Boutons())
            l << (b.Caption.isEmpty() ? b.Action->toolTip() : b.Caption);
        return l;
    };
    // An item with an icon gets a star: the icon is how the menu marks the active file.
    const auto items = [&] {
        QStringList l;
        for (QAction* a : f.MenuVuesDossiers()->actions())
            l << qeltest::SansLettre(a->text()) + (a->icon().isNull() ? "" : "*");
        return l;
    };
    // Of the three places, home takes the first and the overflow button the last, which leaves one
    // for a file. The other four go to the menu, DOS005 among them although it is active.
    EXPECT_EQ(legendes(), QStringList({"Accueil", "DOS001", "Autres dossiers ouverts..."}));
    EXPECT_EQ(items(), QStringList({"DOS002", "DOS003", "DOS004", "DOS005*"})) << "the active file is marked";
    // The active file has no button of its own while it sits in the overflow, so no button is
    // selected.
    EXPECT_EQ(f.Selecteur()->ItemIndex(), -1);

    // An overflow item opens its view; the file button opens its own.
    f.MenuVuesDossiers()->actions()[1]->trigger();
    // Item 1 is DOS003. Opening it moves the mark but does not bring the file up among the
    // buttons: the places follow the order of opening.
    EXPECT_EQ(f.Vue(f.VueActive())->Code(), QStringLiteral("DOS003"));
    EXPECT_EQ(items(), QStringList({"DOS002", "DOS003*", "DOS004", "DOS005"}));
    f.QELMenuSelecteurPrincipalButtonClicked(1);
    EXPECT_EQ(f.Vue(f.VueActive())->Code(), QStringLiteral("DOS001"));
    EXPECT_EQ(f.Selecteur()->ItemIndex(), 1);
    f.QELMenuSelecteurPrincipalButtonClicked(0);
    EXPECT_EQ(f.VueActive(), 0);

    // Room for every view: one button each, no overflow.
    f.ZoneSelecteur()->setFixedHeight(6 * 72 + 20);
    // No file is opened after this change of height, so the selector is rebuilt explicitly to take
    // the new capacity of six into account.
    f.ReconstruireSelecteurVues();
    EXPECT_EQ(legendes(), QStringList({"Accueil", "DOS001", "DOS002", "DOS003", "DOS004", "DOS005"}));
    EXPECT_TRUE(f.MenuVuesDossiers()->isEmpty());
}

TEST_F(MariaDbFenetreCabinet, AFileUnderRestoreIsNotOpenedNeitherByHandNorAtLaunch)
{
    Installer({"DOS001", "DOS002"});
    // The lock is a parameter in the file's own database. The second file has the same row with
    // '0', so it is the value that blocks and not the presence of the row.
    Client(Nom("paie_dos002"), "INSERT INTO PARAM_DOSSIER VALUES ('BLOQUE_ACCES_RESTAU', '1')");
    Client(Nom("paie_dos001"), "INSERT INTO PARAM_DOSSIER VALUES ('BLOQUE_ACCES_RESTAU', '0')");
    // Created before the window, because the refusal at launch is already reported while the
    // window is being built.
    qeltest::MessagesCaptures messages(mrOk);
    {
        TFenetre& f = Ouvrir(QStringLiteral("DOS002"));
        // One view: the firm's own remains although the requested file was refused.
        EXPECT_EQ(f.NbVues(), 1);
        EXPECT_EQ(messages.Messages, QStringList{"Ouverture du dossier impossible, une restauration est en cours !"});
        // The firm view's title, not a blank band.
        EXPECT_EQ(f.BarreTitre()->Titre(), QStringLiteral("QEL Paie"));
        EXPECT_EQ(messages.Details.value(0).Type, mtInformation);
        f.OuvrirVueDossier(QStringLiteral("DOS002"));
        EXPECT_EQ(f.NbVues(), 1);
        // Each refused attempt gives its own message; the second does not stay silent because the
        // first was shown.
        EXPECT_EQ(messages.Messages.size(), 2);
        f.OuvrirVueDossier(QStringLiteral("DOS001"));
        EXPECT_EQ(f.NbVues(), 2);
    }
    // A launch key of a file the directory does not know: the firm view.
    Fenetre.reset();
    TFenetre& autre = Ouvrir(QStringLiteral("INCONNU"));
    EXPECT_EQ(autre.NbVues(), 1);
    // Still the two messages from before: an unknown code is ignored without a word, unlike a
    // locked file.
    EXPECT_EQ(messages.Messages.size(), 2);
    // The launch key of a file that can be opened: its tab.
    Fenetre.reset();
    EXPECT_EQ(Ouvrir(QStringLiteral("DOS001")).NbVues(), 2);
}

TEST_F(MariaDbFenetreCabinet, ACommentButtonShowsOneMemoPerFile)
{
    Installer({"DOS001", "DOS002"});
    // The line break and the tags check that the memo treats the comment as plain text; rendered
    // as markup, the tags would vanish from the text read back.
    Avancement(1001, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1, "Ligne 1\n<b>pas du balisage</b>");
    Avancement(1002, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1, "Autre note");
    TFenetre& f = Ouvrir();
    f.show();
    QTableView* g = f.GrilleDossiers();
    // The button's rectangle comes from the delegate that places it, so the click still hits if
    // the button's size or side changes.
    const auto cliquerBouton = [&](int Ligne) {
        const QRect cellule = g->visualRect(f.ModeleDossiers()->index(Ligne, TFenetre::ColINFOS));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, TDelegueCommentaire::RectangleBouton(cellule).center());
    };
    cliquerBouton(0);
    // Memos are looked up by file code, which is what keeps them to one for each file.
    auto* memo = qobject_cast<TFormMemoZovivivazud*>(f.ListeMemo().Fiche(QStringLiteral("DOS001")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->windowTitle(), QStringLiteral("DOS001 - Nom DOS001"));
    EXPECT_EQ(memo->RichEditContenu()->toPlainText(), QStringLiteral("Ligne 1\n<b>pas du balisage</b>"));
    EXPECT_TRUE(memo->RichEditContenu()->isReadOnly());
    cliquerBouton(0);
    EXPECT_EQ(f.ListeMemo().Nombre(), 1) << "the same file's memo comes forward";
    cliquerBouton(1);
    EXPECT_EQ(f.ListeMemo().Nombre(), 2);
    // A click elsewhere in the cell shows nothing.
    const QRect cellule = g->visualRect(f.ModeleDossiers()->index(0, TFenetre::ColINFOS));
    memo->close();
    // Closing only schedules the deletion. Deferred deletions are sent explicitly because no event
    // loop returns here to run them; after this line the memo pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.ListeMemo().Nombre(), 1);
    // Three pixels from the cell's corner lies inside the comment cell but outside the button.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellule.topLeft() + QPoint(3, 3));
    EXPECT_EQ(f.ListeMemo().Nombre(), 1);
    cliquerBouton(0);
    // The memo of DOS002 is still open, and the one just made again for DOS001 is the second.
    EXPECT_EQ(f.ListeMemo().Nombre(), 2) << "a closed memo is made again";
}

TEST_F(MariaDbFenetreCabinet, TheFilesMenuOpensTheFileOrItsWebPageWhenItHasAPeriod)
{
    Installer({"DOS001"});
    Avancement(1001, "202403", true, 1, 1, 1, 1, 1, 1, 1, 1);
    Cabinet->UrlDossier = QStringLiteral("https://suite.example/dossier?UUID=1");
    TFenetre& f = Ouvrir();
    // The menu is opened for a row by number and not by a mouse event, so the position given only
    // says where it appears.
    f.OuvrirMenuDossier(0, QPoint(10, 10));
    QAction* veronde = f.MenuContextuelDossier()->findChild<QAction*>(QStringLiteral("MenuItemVeronde"));
    ASSERT_NE(veronde, nullptr);
    EXPECT_TRUE(veronde->isEnabled());
    f.MenuContextuelDossier()->close();
    // The empty row of an empty portfolio has no period.
    Cabinet->Portefeuille.clear();
    // The refresh replaces the file's row with the placeholder; until then the grid would still
    // hold the old one.
    f.ActionRafraichir();
    f.OuvrirMenuDossier(0, QPoint(10, 10));
    // The same action object is read again: its state is set each time the menu opens, from the
    // row it opens on.
    EXPECT_FALSE(veronde->isEnabled());
    f.MenuContextuelDossier()->close();
}

// What the calculation-service check shows -----------------------------------

TEST_F(MariaDbFenetreCabinet, ThePanelFollowsEveryAnswerAndThePopUpOnlyEntersFailure)
{
    Installer({"DOS001"});
    TFenetre& f = Ouvrir();
    f.resize(1000, 700);
    f.show();
    // Showing starts a check. Its answer must be in before the test applies its own, or it could
    // arrive later and overwrite the state under test.
    qeltest::AttendreFinVerification();
    // Whatever the first check said, start from a service in order.
    f.AppliquerEtatServiceCalcul({{1, {}}, {}, {1, {}}, {1, {}}});
    // That first check may have left a pop-up, which would spoil the later checks that none is
    // open. Deleting is harmless when there is none.
    delete TFormPopupEtatServiceCalcul::Courant();
    ASSERT_EQ(f.EtatServiceCalcul(), TEtatService::esOK);
    EXPECT_EQ(f.PanneauServiceCalcul()->Texte(), QStringLiteral("Service de calcul actif"));
    EXPECT_EQ(f.PanneauServiceCalcul()->Couleur(), QColor(0, 128, 0));

    f.AppliquerEtatServiceCalcul({{1, {}}, {}, {1, {}}, {0, {}}});
    // The third state, between order and failure: one part fails although communication works. An
    // error without a message gets a default text, the panel turns orange and no pop-up appears.
    EXPECT_EQ(f.EtatServiceCalcul(), TEtatService::esKOK);
    EXPECT_EQ(f.InfosServiceCalcul(), QStringLiteral("- Paramétrage : Erreur indéterminée"));
    EXPECT_EQ(f.PanneauServiceCalcul()->Couleur(), QColor(255, 165, 0));
    EXPECT_EQ(TFormPopupEtatServiceCalcul::Courant(), nullptr);

    // Here the communication itself fails, which counts as a full failure, red panel and pop-up
    // included.
    const TResultatMaj panne{{0, TServiceCalculQELPaie::MessageEchecCommunication}, {}, {1, {}}, {1, {}}};
    f.AppliquerEtatServiceCalcul(panne);
    EXPECT_EQ(f.PanneauServiceCalcul()->Texte(), QStringLiteral("Service de calcul en erreur"));
    EXPECT_EQ(f.PanneauServiceCalcul()->Couleur(), QColor(255, 0, 0));
    TFormPopupEtatServiceCalcul* popup = TFormPopupEtatServiceCalcul::Courant();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Etat du service de calcul"));
    EXPECT_EQ(popup->Message(), QStringLiteral("- Communication : Echec de communication avec Tovela"));
    EXPECT_EQ(popup->DureeMs(), 10000);
    EXPECT_EQ(popup->parentWidget(), &f);
    const QRect fen = f.frameGeometry();
    // The pop-up sits 10 pixels from the window's right edge and 30 from its bottom, frame
    // included. For a frame starting at 0 and 1000 wide, a pop-up 300 wide would be at x = 690.
    EXPECT_EQ(popup->x(), fen.left() + fen.width() - popup->width() - 10);
    EXPECT_EQ(popup->y(), fen.top() + fen.height() - popup->height() - 30);
    // Removed by hand so that the next check can tell a pop-up shown again from one that had
    // simply stayed.
    delete popup;

    // The failure lasting: no second pop-up; a click on the panel shows it.
    f.AppliquerEtatServiceCalcul(panne);
    EXPECT_EQ(TFormPopupEtatServiceCalcul::Courant(), nullptr);
    QTest::mouseClick(f.PanneauServiceCalcul(), Qt::LeftButton);
    ASSERT_NE(TFormPopupEtatServiceCalcul::Courant(), nullptr);
    delete TFormPopupEtatServiceCalcul::Courant();

    // Recovery, then failure again: the pop-up again, unless minimised.
    f.AppliquerEtatServiceCalcul({{1, {}}, {}, {1, {}}, {1, {}}});
    EXPECT_EQ(f.PanneauServiceCalcul()->Couleur(), QColor(0, 128, 0));
    f.showMinimized();
    f.AppliquerEtatServiceCalcul(panne);
    EXPECT_EQ(f.EtatServiceCalcul(), TEtatService::esKO);
    // The state is still recorded while the window is minimised; just the pop-up is held back.
    EXPECT_EQ(TFormPopupEtatServiceCalcul::Courant(), nullptr);
    f.showNormal();
    // The window is in failure since the minimised step, so it has to recover first: the same
    // failure applied directly would change nothing and show no pop-up.
    f.AppliquerEtatServiceCalcul({{1, {}}, {}, {1, {}}, {1, {}}});
    f.AppliquerEtatServiceCalcul(panne);
    EXPECT_NE(TFormPopupEtatServiceCalcul::Courant(), nullptr);
}

TEST_F(MariaDbFenetreCabinet, TheCheckAtShowingReachesTheStandInAndAClosedWindowNeverHearsBack)
{
    Installer({"DOS001"});
    qeltest::ProcessusServeur standIn(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/../standins/calcservice/ServiceCalculPaie"),
                                      {}, QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
    const QString port = standIn.Capture();
    const auto controler = [&](const QByteArray& Ordre) {
        QStringList arguments{QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:") + port + "/controle"};
        if (!Ordre.isEmpty())
            arguments << QStringLiteral("--data-binary") << QString::fromUtf8(Ordre);
        return QJsonDocument::fromJson(qeltest::ExecuterCommande(QStringLiteral("curl"), arguments)).object();
    };
    QStringList identifications;
    TServiceCalculQELPaie::EnregistrerSourceSession([&, port](const TIdentificationSuite& I) -> QString {
        identifications << QStringList{I.CodeCollab, I.MdpCollab, I.Hote, I.Base}.join(u'|');
        return QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/suite?UUID=ab-12");
    });
    // Given before the window is shown, since showing sends the request and the answer must
    // already be prepared.
    controler(R"({"etat":{"ProgrammeEtat":0,"ProgrammeMsgMaj":"Version 9 à installer"}})");
    TFenetre& f = Ouvrir();
    f.show();
    QDeadlineTimer limite(30000);
    // The window starts in order, so leaving that state is the sign that the answer has arrived.
    // Events are processed in slices of up to 50 ms, with 30 seconds as the limit if nothing
    // comes.
    while (f.EtatServiceCalcul() == TEtatService::esOK && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(f.EtatServiceCalcul(), TEtatService::esKOK);
    EXPECT_EQ(f.InfosServiceCalcul(), QStringLiteral("- Programme : Version 9 à installer"));
    // A single entry: one check asks for one session, with the four identification values.
    EXPECT_EQ(identifications, QStringList{"DEMO|secret|srv-annuaire|orsa_demo"});
    const QJsonObject vue = controler({}).value(QStringLiteral("derniere")).toObject();
    EXPECT_EQ(vue.value(QStringLiteral("codeCabinet")).toString(), QStringLiteral("CAB01"));
    // The identifier comes from the UUID in the address returned by the source above, which shows
    // that it went all the way to the service.
    EXPECT_EQ(vue.value(QStringLiteral("uuid")).toString(), QStringLiteral("ab-12"));
    qeltest::AttendreFinVerification();

    // A slow answer: the window closes and goes at once; the answer that
    // comes afterwards finds no window.
    controler(R"({"panne":"lent","delaiMs":1500})");
    f.VerifierEtatServiceCalcul();
    // If the check were not running at this point, closing quickly would prove nothing.
    ASSERT_TRUE(TServiceCalculQELPaie::VerificationEnCours());
    QElapsedTimer duree;
    duree.start();
    f.close();
    Fenetre.reset();
    // The answer takes 1500 ms, so a window that waited for it could not be gone in under 1000.
    EXPECT_LT(duree.elapsed(), 1000) << "closing never waits for the check";
    // Waiting here lets the late answer arrive while no window exists, which is the case under
    // test; it also keeps the check from running on into the next test.
    qeltest::AttendreFinVerification();
    EXPECT_FALSE(TServiceCalculQELPaie::VerificationEnCours());
    EXPECT_EQ(TFormPopupEtatServiceCalcul::Courant(), nullptr);
}

TEST_F(MariaDbFenetreCabinet, TheTokenFormShowsTheStoredTokenMaskedAndWritesNothingOnARefusal)
{
    Installer({"DOS001"});
    // The base holds the token encrypted. The result is kept in a variable because the last check
    // compares the stored text with this very string.
    const QString stocke = ReglagesComposantClient::CrypterTokenQuenby(QStringLiteral("jeton-actuel"));
    Sup(QStringLiteral("INSERT INTO PARAM_CABINET VALUES ('TOKEN_QUENBY', '%1')").arg(stocke));
    Cabinet->TokensAcceptes = {QStringLiteral("jeton-neuf")};
    TFenetre& f = Ouvrir();
    qeltest::MessagesCaptures messages(mrOk);
    QString affiche;
    // The starting values are the opposite of what is expected, so the checks at the end fail if
    // the timer's function never ran.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    bool resteOuverte = false;
    // Triggering the action runs the form modally and returns only when it closes. The timer is
    // set beforehand so that these steps run inside the form's own event loop. The locals captured
    // by reference are still alive then, as the trigger below has not returned.
    QTimer::singleShot(0, [&] {
        TFormParamQuenbyCabinet* forme = f.FormQuenby();
        ASSERT_NE(forme, nullptr);
        affiche = forme->EditToken()->text();
        mode = forme->EditToken()->echoMode();
        forme->EditToken()->setText(QStringLiteral("jeton-faux"));
        QTest::mouseClick(forme->findChild<QPushButton*>(QStringLiteral("BoutonValider")), Qt::LeftButton);
        // Read right after the refused token: the form must stay open so that the user can correct
        // it.
        resteOuverte = forme->isVisible();
        forme->EditToken()->setText(QStringLiteral("jeton-neuf"));
        // The accepted token closes the form, which lets the trigger return.
        QTest::mouseClick(forme->findChild<QPushButton*>(QStringLiteral("BoutonValider")), Qt::LeftButton);
    });
    f.findChild<QAction*>(QStringLiteral("TokenQuenby"))->trigger();
    EXPECT_EQ(affiche, QStringLiteral("jeton-actuel"));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_TRUE(resteOuverte);
    // One message for two attempts: the refusal is reported and the acceptance is not.
    EXPECT_EQ(messages.Messages, QStringList{"Erreur lors de la validation du token."});
    // Both tokens were submitted for validation, in that order, so the form does not decide by
    // itself what is acceptable.
    EXPECT_EQ(Cabinet->TokensProposes, QStringList({"jeton-faux", "jeton-neuf"}));
    EXPECT_EQ(f.FormQuenby()->result(), QDialog::Accepted);
    EXPECT_FALSE(f.FormQuenby()->isVisible());
    // The form wrote nothing: the stored value is the one the test put.
    EXPECT_EQ(Sup("SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = 'TOKEN_QUENBY'"), QStringList{stocke});
}

} // namespace
