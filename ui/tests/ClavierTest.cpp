// The kit at the keyboard: grids that let the focus go (Tab, Ctrl+Tab),
// open their row on Enter and their row's menu on Shift+F10; F6 from any
// control to the nearest ribbon and back; the Alt letters given to menu
// entries; the user menu on its shortcut and on Enter; a web page that no
// browser takes.
#include "testsupport/MessagesCaptures.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/dialogs/PageWeb.h"
#include "ui/grids/ClavierGrille.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/LettresMenu.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/stringgrids/QELStringGrid.h"
#include "ui/tests/ThemeFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;

// Fixture that applies the light Paie theme and can build a window where a grid sits between two
// edits, so that Tab has somewhere to go on both sides. Tests needing another layout fill Fenetre
// themselves and leave Avant and Apres null.
class Clavier : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    }
    // An edit, a grid of 4 x 3 cells, an edit; active.
    void Construire(QTableView* Grille)
    {
        Fenetre = std::make_unique<QWidget>();
        auto* couche = new QVBoxLayout(Fenetre.get());
        Avant = new QLineEdit(Fenetre.get());
        Avant->setObjectName(u"Avant"_s);
        couche->addWidget(Avant);
        // Qt's default tab order follows the order in which widgets join their window. Parenting
        // the grid after Avant and before Apres gives the order Avant, grid, Apres that the Tab
        // cases expect.
        Grille->setParent(Fenetre.get());
        couche->addWidget(Grille);
        Apres = new QLineEdit(Fenetre.get());
        Apres->setObjectName(u"Apres"_s);
        couche->addWidget(Apres);
        Fenetre->show();
        QApplication::setActiveWindow(Fenetre.get());
        // focusWidget() only reports a widget of the active window, so the wait comes before any
        // test touches the focus. ASSERT_TRUE needs a void function, hence widgets handed back
        // through members.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    }
    QTableView* GrilleSimple()
    {
        auto* modele = new QStandardItemModel(4, 3, Fenetre.get());
        auto* g = new QTableView;
        g->setModel(modele);
        // setModel does not take ownership. With the grid as its parent the model dies with the
        // grid, whichever window the grid ends up in.
        modele->setParent(g);
        return g;
    }
    // Owns the widget tree. The edits and the grids placed in it are children, so the raw pointers
    // are valid only while this window lives.
    std::unique_ptr<QWidget> Fenetre;
    QLineEdit* Avant = nullptr;
    QLineEdit* Apres = nullptr;
};

TEST_F(Clavier, TabAndCtrlTabLeaveAReadOnlyGridWhereTabAloneWouldWalkItsCells)
{
    QTableView* g = GrilleSimple();
    Construire(g);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A plain Qt table walks its cells on Tab and never lets the focus go.
    EXPECT_TRUE(g->tabKeyNavigation());
    ClavierGrille::Installer(g);
    // Each case sends one key to Depuis and names the widget that must hold the focus afterwards.
    // The last one enters the grid from outside, so the cell check also covers arrival by Tab.
    const struct
    {
        const char* Nom;
        Qt::Key Touche;
        Qt::KeyboardModifiers Mods;
        QWidget* Depuis;
        QWidget* Vers;
    } cas[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, g, Apres},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, g, Avant},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, g, Apres},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, g, Avant},
        {"Tab from the edit before", Qt::Key_Tab, Qt::NoModifier, Avant, g},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Depuis->setFocus();
        // Cell (1, 1) of 4 x 3 has a neighbour on each side: a grid still walking its cells would
        // go to (1, 2) on Tab or (1, 0) on Shift+Tab and fail the index check.
        g->setCurrentIndex(g->model()->index(1, 1));
        // Qt delivers Shift+Tab as Key_Backtab with ShiftModifier, which is why the table does not
        // pair Key_Tab with Shift.
        QTest::keyClick(c.Depuis, c.Touche, c.Mods);
        EXPECT_EQ(QApplication::focusWidget(), c.Vers);
        EXPECT_EQ(g->currentIndex(), g->model()->index(1, 1)) << "the current cell stays";
    }
}

TEST_F(Clavier, AStringGridWalksItsCellsOnTabButCtrlTabLeavesIt)
{
    auto* g = new TQELStringGrid;
    g->SetColCount(3);
    g->SetRowCount(3);
    Construire(g);
    g->setFocus();
    // The column comes first: from column 0, one Tab must give Col() == 1.
    g->SetCelluleCourante(0, 1);
    QTest::keyClick(g, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->Col(), 1);
    // Qt's own Tab handling skips keys held with Ctrl, so this move out of the grid has to come
    // from the kit.
    QTest::keyClick(g, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Apres);
}

TEST_F(Clavier, EnterDoesWhatADoubleClickDoesAndShiftF10AsksForTheRowsMenu)
{
    QTableView* g = GrilleSimple();
    Construire(g);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    ClavierGrille::Installer(g, {.EntreeOuvre = true});
    QSignalSpy doubles(g, &QAbstractItemView::doubleClicked);
    QSignalSpy menus(g, &QWidget::customContextMenuRequested);
    g->setFocus();

    // Without a current row, nothing (the focus gave it one).
    g->selectionModel()->clearCurrentIndex();
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(doubles.count(), 0);
    EXPECT_EQ(menus.count(), 0);

    g->setCurrentIndex(g->model()->index(2, 1));
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
        // The keypad's Enter arrives as Key_Enter with KeypadModifier; a handler that insisted on
        // no modifier at all would miss it.
        QTest::keyClick(g, k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(doubles.count(), 1);
        // takeFirst empties the spy, so the count is 1 again for the next key and 0 for the checks
        // after the loop. The ASSERT above keeps it from running on an empty list.
        EXPECT_EQ(doubles.takeFirst().at(0).toModelIndex(), g->model()->index(2, 1));
    }
    // Ctrl+Enter and F10 alone are someone else's.
    QTest::keyClick(g, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_F10);
    EXPECT_EQ(doubles.count(), 0);
    EXPECT_EQ(menus.count(), 0);

    QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menus.count(), 1);
    // Where a right click on the row would ask: viewport coordinates.
    EXPECT_EQ(g->indexAt(menus.takeFirst().at(0).toPoint()), g->model()->index(2, 1));

    // A grid that was not asked to open rows leaves Enter alone.
    QTableView* autre = GrilleSimple();
    autre->setParent(Fenetre.get());
    ClavierGrille::Installer(autre);
    QSignalSpy autres(autre, &QAbstractItemView::doubleClicked);
    // A child added to a window already on screen stays hidden until show(), and a hidden widget
    // cannot take the focus.
    autre->show();
    autre->setFocus();
    // A current row is set so that the zero below comes from the option left out, not from the
    // lack of a row to open.
    autre->setCurrentIndex(autre->model()->index(0, 0));
    QTest::keyClick(autre, Qt::Key_Return);
    EXPECT_EQ(autres.count(), 0);
}

// A window whose ribbon sits over an edit and a panel that holds a ribbon
// of its own over a grid (a client file's view in its tab).
TEST_F(Clavier, F6GoesToTheNearestRibbonAndBackToWhereTheKeyboardWas)
{
    Fenetre = std::make_unique<QWidget>();
    auto* couche = new QVBoxLayout(Fenetre.get());
    auto* rubanFenetre = new TQELMenuRuban(Fenetre.get());
    rubanFenetre->AjouterPage(u"A&ccueil"_s)
        ->AjouterGroupeHorizontal()
        ->AjouterBouton(new TActionQELBouton(u"&Quitter"_s, Fenetre.get()));
    couche->addWidget(rubanFenetre);
    auto* edit = new QLineEdit(Fenetre.get());
    couche->addWidget(edit);
    auto* vue = new QWidget(Fenetre.get());
    auto* coucheVue = new QVBoxLayout(vue);
    // This ribbon and the grid share vue as parent, while edit and the other ribbon hang directly
    // from the window. That nesting is what makes one ribbon nearer than the other.
    auto* rubanVue = new TQELMenuRuban(vue);
    TQELMenuBouton* editions = rubanVue->AjouterPage(u"Acc&ueil"_s)
                                   ->AjouterGroupeHorizontal()
                                   ->AjouterBouton(new TActionQELBouton(u"É&ditions"_s, vue));
    coucheVue->addWidget(rubanVue);
    QTableView* g = GrilleSimple();
    g->setParent(vue);
    coucheVue->addWidget(g);
    couche->addWidget(vue);
    Fenetre->resize(700, 600);
    Fenetre->show();
    QApplication::setActiveWindow(Fenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));

    // The cases run in order and lean on one another: the second must return to edit because the
    // first left from there, and the fourth to g because the third did. The third presses F10
    // alone, which must act as F6 does.
    const struct
    {
        const char* Nom;
        QWidget* Depuis;
        Qt::Key Touche;
        QWidget* Vers;
    } cas[] = {
        {"from the edit: the window's ribbon", edit, Qt::Key_F6, rubanFenetre->Onglets()},
        {"and back", rubanFenetre->Onglets(), Qt::Key_F6, edit},
        {"from the view's grid: the view's ribbon", g, Qt::Key_F10, rubanVue->Onglets()},
        {"from one of its buttons, back", editions, Qt::Key_F6, g},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // In the fourth case the focus moves from the view's tab bar to its button, and the way
        // back to g must survive that move inside the ribbon.
        if (QApplication::focusWidget() != c.Depuis)
            c.Depuis->setFocus();
        QTest::keyClick(c.Depuis, c.Touche);
        EXPECT_EQ(QApplication::focusWidget(), c.Vers);
    }

    // Hidden, the view's ribbon leaves F6 to the window's.
    rubanVue->hide();
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), rubanFenetre->Onglets());

    // A tab's Alt letter is a shortcut, underlined rather than drawn.
    EXPECT_FALSE(LettresMenu::Lettre(rubanFenetre->Onglets()->tabText(0)).isNull());
    // horizontalAdvance counts the ampersand as a drawn character, so the bound is the width of
    // the raw caption plus 40 pixels for what surrounds the text in a tab.
    EXPECT_LT(rubanFenetre->Onglets()->tabRect(0).width(),
              rubanFenetre->Onglets()->fontMetrics().horizontalAdvance(u"A&ccueil"_s) + 40);
}

TEST_F(Clavier, MenuEntriesGetAFreeLetterOfTheirOwnAndKeepOnesChosenByHand)
{
    // With F taken, Fiche contrat moves on to the initial of its second word. Fiche, with F, I, C,
    // H and E all taken, stays without a letter. Éditions passes over its accented capital and
    // takes d. With G and M taken, Garage Martin && Fils takes F and keeps its doubled ampersand.
    // A digit may serve, as in 30 secondes.
    const struct
    {
        const char* Texte;
        const char* Prises;
        const char* Attendu;
    } cas[] = {
        {"Fiche salarié", "", "&Fiche salarié"},
        {"Fiche contrat", "F", "Fiche &contrat"},
        {"Fiche", "FICHE", "Fiche"},
        {"É&ditions", "", "É&ditions"},
        {"Éditions", "", "É&ditions"},
        {"Garage Martin && Fils", "GM", "Garage Martin && &Fils"},
        {"30 secondes", "", "&30 secondes"},
        {"", "", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte);
        QSet<QChar> prises;
        for (const QChar l : QString::fromLatin1(c.Prises))
            prises.insert(l);
        EXPECT_EQ(LettresMenu::AvecLettre(QString::fromUtf8(c.Texte), prises), QString::fromUtf8(c.Attendu));
    }
    // A doubled ampersand is a literal one and gives no letter. In the second string it must be
    // skipped as a pair, or the answer would be F; the letter comes back as a capital.
    EXPECT_EQ(LettresMenu::Lettre(u"Garage && Fils"_s), QChar());
    EXPECT_EQ(LettresMenu::Lettre(u"&&Fils &x"_s), QChar(u'X'));

    // In a menu, letters by hand first, then the others in order; a sub-menu
    // has letters of its own; a hidden entry takes none.
    QMenu menu;
    // Although it comes first, this entry cannot have its own initial: V is reserved by the next
    // one, so it falls to the b of its second word.
    QAction* valider = menu.addAction(u"Valider bulletin"_s);
    QAction* voir = menu.addAction(u"&Visualiser bulletin"_s);
    QAction* cache = menu.addAction(u"Virement"_s);
    cache->setVisible(false);
    menu.addSeparator();
    QMenu* sous = menu.addMenu(u"Contrats de travail"_s);
    QAction* cdi = sous->addAction(u"CDI temps plein"_s);
    QAction* cdi2 = sous->addAction(u"CDI temps partiel"_s);
    LettresMenu::AttribuerAChaqueOuverture(&menu);
    EXPECT_EQ(valider->text(), u"Valider bulletin"_s) << "nothing before it opens";
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(voir->text(), u"&Visualiser bulletin"_s);
    EXPECT_EQ(valider->text(), u"Valider &bulletin"_s);
    EXPECT_EQ(cache->text(), u"Virement"_s);
    EXPECT_EQ(sous->menuAction()->text(), u"&Contrats de travail"_s);
    // The sub-menu was not popped up, yet opening its parent has lettered its entries. C is free
    // here although Contrats de travail uses it one level up; the second CDI entry then finds C
    // taken and gets t.
    EXPECT_EQ(cdi->text(), u"&CDI temps plein"_s);
    EXPECT_EQ(cdi2->text(), u"CDI &temps partiel"_s);
    // A caption changed for the next row gets its letter at the next opening.
    menu.hide();
    // setText replaces the whole caption, ampersand included, so the letter has to be worked out
    // again. V is still held by the entry lettered by hand, hence b once more.
    valider->setText(u"Valider bulletins"_s);
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(valider->text(), u"Valider &bulletins"_s);
    // The letter runs the entry.
    QSignalSpy declenche(cdi2, &QAction::triggered);
    sous->popup(QPoint(0, 0));
    QTest::keyClick(sous, Qt::Key_T);
    EXPECT_EQ(declenche.count(), 1);
    menu.hide();
}

TEST_F(Clavier, TheUserMenuOpensOnItsShortcutAndOnEnterOnItsButton)
{
    Fenetre = std::make_unique<QWidget>(nullptr, Qt::Window);
    auto* titre = new TQELMenu(Fenetre.get());
    auto* menu = new TQELMenuPopUpUtilisateur(Fenetre.get());
    menu->SetAfficherTheme(true);
    titre->SetMenuUtilisateur(menu);
    auto* edit = new QLineEdit(Fenetre.get());
    (new QVBoxLayout(Fenetre.get()))->addWidget(edit);
    Fenetre->resize(500, 300);
    Fenetre->show();
    QApplication::setActiveWindow(Fenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    const auto ouvert = [&] { return menu->FormQELMenuPopUp() && menu->FormQELMenuPopUp()->isVisible(); };

    edit->setFocus();
    const QKeyCombination raccourci = TQELMenu::RaccourciMenuUtilisateur()[0];
    QTest::keyClick(edit, raccourci.key(), raccourci.keyboardModifiers());
    ASSERT_TRUE(QTest::qWaitFor(ouvert, 2000));
    menu->FormQELMenuPopUp()->close();
    // The form must be off the screen before Enter is tried, otherwise ouvert would already be
    // true and the last wait would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ouvert(); }, 2000));

    titre->BoutonUtilisateur()->setFocus();
    QTest::keyClick(titre->BoutonUtilisateur(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(ouvert, 2000));
    EXPECT_TRUE(titre->BoutonUtilisateur()->toolTip().contains(
        TQELMenu::RaccourciMenuUtilisateur().toString(QKeySequence::NativeText)));
    if (menu->FormQELMenuPopUp())
        menu->FormQELMenuPopUp()->close();
}

TEST_F(Clavier, WithoutABrowserThePageIsGivenAsASelectableAddress)
{
    // No browser, no desktop handler on the path.
    QTemporaryDir vide;
    const QByteArray chemin = qgetenv("PATH");
    const QByteArray navigateur = qgetenv("BROWSER");
    // PATH now lists a single empty directory, so a search for executables finds nothing until a
    // script is written there further down. The old values were read beforehand because these
    // calls change the environment of the whole process.
    qputenv("PATH", vide.path().toLocal8Bit());
    qunsetenv("BROWSER");
    const auto remettre = qScopeGuard([&] {
        qputenv("PATH", chemin);
        if (!navigateur.isNull())
            qputenv("BROWSER", navigateur);
    });
    const QUrl page(u"https://paie.exemple.fr/salarie?DOSSIER=DOS001&ID=3"_s);
    EXPECT_FALSE(PageWeb::NavigateurDisponible(page));
    qeltest::MessagesCaptures messages;
    EXPECT_FALSE(PageWeb::Ouvrir(page));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(page.toString())) << messages.Messages[0].toStdString();
    EXPECT_TRUE(messages.Messages[0].startsWith(u"Aucun navigateur"_s));
    // Nothing for an empty address.
    EXPECT_FALSE(PageWeb::Ouvrir(u"   "_s));
    // Still the one message from before: an address made of blanks returns false without showing
    // anything.
    EXPECT_EQ(messages.Messages.size(), 1);

    // A browser named by $BROWSER counts; the box lets the address be taken.
    QFile script(vide.path() + u"/monnavigateur"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // A bare name, to be found through PATH, which still points to the temporary directory. The
    // execute bit set above matters because a search on PATH accepts only executable files.
    qputenv("BROWSER", "monnavigateur");
    EXPECT_TRUE(PageWeb::NavigateurDisponible(page));
    std::unique_ptr<QMessageBox> boite =
        TMessageDlgFenetre::CreerBoite(PageWeb::MessageSansNavigateur(page), mtInformation, TMsgDlgButtons(mbOK));
    EXPECT_TRUE(boite->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(boite->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

} // namespace
