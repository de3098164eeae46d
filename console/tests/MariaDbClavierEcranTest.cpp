// The console at the keyboard: the way from the firm's list to a client
// file's ribbon, an edition and the user menu by keys only; a row's menu by
// Shift+F10 and its entries by their letters; the Alt letters of every
// ribbon page, control and menu.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/PanneauDSN.h"
#include "console/fenetres/PopupEtatServiceCalcul.h"
#include "console/fenetres/RubanDossier.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/LettresMenu.h"
#include "ui/menus/QELMenuPopUp.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// These tests drive the real console windows over a test database and check what a user without a
// mouse, or with a small screen, can reach. The fixture installs two client files, registers the
// view factory and resets the theme, so each test starts alike. Two tests send keys and poll for
// the outcome, and a third walks the widgets and menus for their Alt letters. The last two work as
// a pair: the second starts this same executable again, with a simulated screen described in its
// environment, to run the first there.
class MariaDbClavierEcran : public qeltest::FenetresConsoleMariaDb
{
protected:
    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this return
        // the set-up would go on with an installation that had failed.
        if (HasFatalFailure())
            return;
        Installer({"DOS001", "DOS002"});
        // The name is written in both lists, so DOS001 reads the same whichever one a window takes
        // it from.
        Cabinet->Autorises[0].Nom = u"Boulangerie du Port"_s;
        Cabinet->Portefeuille[0].Nom = Cabinet->Autorises[0].Nom;
        for (const char* p : {"202401", "202402"})
            Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 0, 0);
        Avancement(1002, u"202403"_s, true, 2, 2, 2, 2, 2, 2, 1, 1);
        // The sample payroll goes only into the base of DOS001, under the id 1001 that its
        // progress rows use; DOS002 gets progress rows alone.
        qeltest::RemplirPaieEssai([this](const QString& R) { Client(Nom(u"paie_dos001"_s), R); }, 1001);
        // The factory and the theme are reached through static calls and outlast the fixture.
        // TearDown therefore clears the first and puts the second back to light, or a test's
        // choice would carry over to the next.
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    }
    void TearDown() override
    {
        TFabriqueVueDossier::Enregistrer({});
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
        FenetresConsoleMariaDb::TearDown();
    }
    static TFrameZovivivazudDossier* VueDossier(const TFormZovivivazudCabinet& F)
    {
        // Null when the active view is not a client file, so callers use it both to wait for a
        // file to open and to check that it has closed.
        return qobject_cast<TFrameZovivivazudDossier*>(F.Vue(F.VueActive()));
    }
    // The window shown, active, at that size.
    static void Montrer(QWidget& F, const QSize& Taille)
    {
        // The order matters: the start-up check is waited for and the pop-up deleted before the
        // window is activated, so that nothing else holds the keyboard when the keys are sent.
        // Deleting a null pop-up does nothing.
        F.show();
        F.resize(Taille);
        qeltest::AttendreFinVerification();
        // The calculation service's pop-up (no service here) takes no part.
        delete TFormPopupEtatServiceCalcul::Courant();
        QApplication::setActiveWindow(&F);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
    }
};

// The focused control's chain of names, innermost first.
std::string Focus()
{
    // Used as the failure text of a key step: it shows where the keyboard really was, from the
    // focused widget up to its window.
    std::string r;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        r += w->objectName().toStdString() + '<' + w->metaObject()->className() + "> ";
    return r.empty() ? "(none)" : r;
}

bool DansGrille(const QTableView* Grille)
{
    // Focus may sit on a child of the table, such as a cell editor, and isAncestorOf is false for
    // the widget itself, hence both tests. Grille must not be null once something has the focus,
    // so the first key step checks the view before calling this.
    QWidget* f = QApplication::focusWidget();
    return f && (f == Grille || Grille->isAncestorOf(f));
}

TEST_F(MariaDbClavierEcran, FromTheFirmListToAFilesRibbonAnEditionAndTheUserMenuByKeysOnly)
{
    qeltest::MessagesCaptures messages;
    TFormZovivivazudCabinet f;
    Montrer(f, QSize(1366, 720));
    f.GrilleDossiers()->setFocus();
    f.GrilleDossiers()->setCurrentIndex(f.ModeleDossiers()->index(0, TFormZovivivazudCabinet::ColCODE_DOS));
    // Checks the row before any key is sent: Enter opens whatever row is current, and the later
    // steps all work on that file.
    ASSERT_EQ(f.ModeleDossiers()->Texte(0, TFormZovivivazudCabinet::ColCODE_DOS), u"DOS001"_s);

    // These helpers look the widgets up at each call, because the file view does not exist until
    // the first step has pressed Enter.
    const auto vue = [&] { return VueDossier(f); };
    const auto grille = [&] { return vue() ? vue()->GrilleSalaries() : static_cast<QTableView*>(nullptr); };
    const auto menuOuvert = [](QMenu* M) { return M && M->isVisible(); };
    const auto menuUtilisateur = [&]() -> QWidget* { return f.MenuUtilisateur()->FormQELMenuPopUp(); };
    const auto premierBouton = [&]() -> QWidget* {
        TQELMenuRuban* r = vue()->Ruban();
        // First in the order findChildren gives, not by position on screen; the Tab step thus also
        // ties the focus order to that order.
        const QList<TQELMenuBouton*> b = r->ConteneurPage(r->PageActive())->findChildren<TQELMenuBouton*>();
        return b.isEmpty() ? nullptr : b.first();
    };
    // The steps form one path: each starts from the focus and menus the one before left, so moving
    // or removing one changes what the next tests.
    const struct
    {
        const char* Etape;
        QList<QKeySequence> Touches;
        std::function<bool()> Attendu;
    } etapes[] = {
        {"Enter opens the current row's file",
         {QKeySequence(Qt::Key_Return)},
         [&] { return vue() && vue()->Code() == u"DOS001"_s && DansGrille(grille()); }},
        {"Tab leaves the employees grid", {QKeySequence(Qt::Key_Tab)}, [&] { return !DansGrille(grille()); }},
        {"Shift+Tab comes back to it",
         {QKeySequence(Qt::SHIFT | Qt::Key_Backtab)},
         [&] { return DansGrille(grille()); }},
        {"Ctrl+Tab leaves it too", {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [&] { return !DansGrille(grille()); }},
        {"Shift+Tab comes back", {QKeySequence(Qt::SHIFT | Qt::Key_Backtab)}, [&] { return DansGrille(grille()); }},
        {"F6 gives the keyboard to the file's ribbon",
         {QKeySequence(Qt::Key_F6)},
         [&] { return QApplication::focusWidget() == vue()->Ruban()->Onglets(); }},
        {"Tab walks from the tabs to the page's first button",
         {QKeySequence(Qt::Key_Tab)},
         [&] { return QApplication::focusWidget() == premierBouton(); }},
        {"F6 gives the keyboard back to the grid", {QKeySequence(Qt::Key_F6)}, [&] { return DansGrille(grille()); }},
        {"Alt+I runs Editions",
         {QKeySequence(Qt::ALT | Qt::Key_I)},
         [&] { return menuOuvert(vue()->RubanDossier()->MenuEditions()); }},
        {"Escape closes its menu",
         {QKeySequence(Qt::Key_Escape)},
         [&] { return !menuOuvert(vue()->RubanDossier()->MenuEditions()); }},
        {"The user menu's shortcut opens it",
         {TQELMenu::RaccourciMenuUtilisateur()},
         [&] { return menuUtilisateur() && menuUtilisateur()->isVisible(); }},
    };
    for (const auto& e : etapes) {
        SCOPED_TRACE(e.Etape);
        for (const QKeySequence& s : e.Touches) {
            // Only the first chord of a sequence is sent, so a shortcut made of several chords
            // would need one entry for each in Touches.
            const QKeyCombination c = s[0];
            // The target is worked out again for each key, since the last one may have moved the
            // focus. QTest delivers to the widget it is given, whereas a real keyboard goes to the
            // open pop-up first; the pop-up is therefore chosen by hand, as when Escape must reach
            // the Editions menu.
            QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
            if (QWidget* popup = QApplication::activePopupWidget())
                cible = popup->focusWidget() ? popup->focusWidget() : popup;
            QTest::keyClick(cible, c.key(), c.keyboardModifiers());
        }
        // Polls for up to three seconds, as views and menus may appear after the key returns. A
        // failed step does not stop the walk.
        EXPECT_TRUE(QTest::qWaitFor(e.Attendu, 3000)) << Focus();
    }

    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
}

// Shift+F10 opens a row's menu where the row is; a letter runs its entry.
TEST_F(MariaDbClavierEcran, TheMenuKeysOpenTheCurrentRowsMenu)
{
    TFormZovivivazudCabinet f;
    Montrer(f, QSize(1366, 720));
    QTableView* g = f.GrilleDossiers();
    g->setFocus();
    // The second row is taken on purpose: a menu that acted on the first row would open DOS001 and
    // fail the last check.
    g->setCurrentIndex(f.ModeleDossiers()->index(1, TFormZovivivazudCabinet::ColCODE_DOS));
    QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.MenuContextuelDossier()->isVisible(); }, 3000));
    // The menu is under the current row.
    const QRect ligne(g->viewport()->mapToGlobal(g->visualRect(g->currentIndex()).topLeft()),
                      g->visualRect(g->currentIndex()).size());
    // A loose test in screen coordinates, leaving room for a menu moved to stay on screen. A row
    // at (100, 200) of 300 x 20 accepts x from -300 to 799 and y from -200 to 619.
    EXPECT_TRUE(ligne.adjusted(-400, -400, 400, 400).contains(f.MenuContextuelDossier()->pos()));
    // Its entries have their letters: O opens the file.
    QTest::keyClick(f.MenuContextuelDossier(), Qt::Key_O);
    ASSERT_TRUE(QTest::qWaitFor([&] { return VueDossier(f) != nullptr; }, 3000));
    EXPECT_EQ(VueDossier(f)->Code(), u"DOS002"_s);
}

// Every ribbon tab and button, every labelled control of a page and every
// menu entry has an Alt letter of its own: none shared in a page (with the
// window's Alt shortcuts and the employees grid's Alt+V / Alt+D), none
// shared in a menu. A new button without a letter fails here.
TEST_F(MariaDbClavierEcran, EveryPageAndMenuHasAltLettersOfItsOwn)
{
    TFormZovivivazudCabinet f;
    Montrer(f, QSize(1366, 720));

    const auto verifierPage = [&](const char* Page, QStringList Reservees) {
        SCOPED_TRACE(Page);
        // Made anew for each page, so two pages may use the same letter; within one page, window
        // shortcuts, tabs, buttons and labels all share this map.
        QHash<QChar, QString> prises;
        const auto prendre = [&](const QString& Qui, const QString& Texte) {
            const QChar l = LettresMenu::Lettre(Texte);
            // A text without a letter is reported and left out, or the second such text would also
            // be reported as a clash on the null letter.
            if (l.isNull()) {
                ADD_FAILURE() << "no Alt letter: " << Qui.toStdString() << " \"" << Texte.toStdString() << '"';
                return;
            }
            if (prises.contains(l))
                ADD_FAILURE() << "Alt+" << QString(l).toStdString() << " for " << Qui.toStdString() << " and "
                              << prises.value(l).toStdString();
            // After a clash the newcomer replaces the holder, so a third user of the letter is
            // reported against the second.
            prises.insert(l, Qui);
        };
        for (const QString& r : Reservees)
            prises.insert(r[0], u"reserved"_s);
        for (QAction* a : f.actions())
            if (const QKeyCombination c = a->shortcut()[0];
                c.keyboardModifiers() == Qt::AltModifier && c.key() >= Qt::Key_A && c.key() <= Qt::Key_Z)
                prendre(a->objectName(), u'&' + QChar(u'A' + (c.key() - Qt::Key_A)));
        int rubans = 0;
        for (TQELMenuRuban* r : f.findChildren<TQELMenuRuban*>()) {
            if (!r->isVisible())
                continue;
            ++rubans;
            // Every tab counts, while the buttons below count only when neither they nor a parent
            // under the ribbon is hidden.
            for (int i = 0; i < r->Onglets()->count(); ++i)
                prendre(u"tab "_s + r->Onglets()->tabText(i).trimmed(), r->Onglets()->tabText(i));
            for (TQELMenuBouton* b : r->findChildren<TQELMenuBouton*>())
                if (b->isVisibleTo(r))
                    prendre(b->objectName(), b->text());
        }
        EXPECT_EQ(rubans, 1) << "one ribbon in sight";
        for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
            if (!qobject_cast<TQELMenuBouton*>(b) && b->isVisible() && !b->text().isEmpty() && b->text().contains(u'&'))
                prendre(b->objectName(), b->text());
        // Labels name their control's letter; a text-only button with no
        // letter (the arrows are glyphs) cannot be reached by one.
        for (QPushButton* b : f.findChildren<QPushButton*>()) {
            if (!qobject_cast<TQELMenuBouton*>(b) && b->isVisible() && b->text().size() > 2) {
                EXPECT_FALSE(LettresMenu::Lettre(b->text()).isNull()) << b->objectName().toStdString();
            }
        }
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->isVisible() && l->buddy())
                prendre(u"label "_s + l->text(), l->text());
    };
    verifierPage("firm view", {});

    // Every drop-down menu and context menu, once open.
    const auto verifierMenu = [](QMenu* Menu) {
        SCOPED_TRACE(Menu->objectName().toStdString());
        // Opened first, so that entries a menu fills in or hides as it is about to show are in
        // their final state; popup() returns at once, unlike exec().
        Menu->popup(QPoint(0, 0));
        std::function<void(QMenu*)> parcourir = [&](QMenu* M) {
            // Each menu level has its own set: a submenu may reuse a letter of its parent, but not
            // one of its own entries.
            QSet<QChar> lettres;
            for (QAction* a : M->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar l = LettresMenu::Lettre(a->text());
                EXPECT_FALSE(l.isNull()) << a->text().toStdString();
                EXPECT_FALSE(lettres.contains(l)) << a->text().toStdString();
                lettres.insert(l);
                if (a->menu())
                    parcourir(a->menu());
            }
        };
        parcourir(Menu);
        Menu->hide();
    };
    for (TQELMenuBouton* b : f.Ruban()->findChildren<TQELMenuBouton*>())
        if (b->DropDownMenu())
            verifierMenu(b->DropDownMenu());
    verifierMenu(f.MenuContextuelDossier());

    f.OuvrirVueDossier(u"DOS001"_s);
    QCoreApplication::processEvents();
    TFrameZovivivazudDossier* v = VueDossier(f);
    ASSERT_NE(v, nullptr);
    // The grid's own Alt+V and Alt+D validate and devalidate payslips.
    verifierPage("client file view", {u"V"_s, u"D"_s});
    for (TQELMenuBouton* b : v->Ruban()->findChildren<TQELMenuBouton*>())
        if (b->DropDownMenu())
            verifierMenu(b->DropDownMenu());
}

// Rows of a grid in sight.
int LignesVisibles(const QTableView* Grille)
{
    // Whole rows only: with rows of 28 pixels, a viewport of 280 gives 10 and one of 279 gives 9.
    // The max keeps a zero row height from dividing by zero.
    return Grille->viewport()->height() / std::max(1, Grille->verticalHeader()->defaultSectionSize());
}

// What the screen test checks of a window: within the screen's free area,
// ten rows of its grids or more, every button of its ribbon in sight (a
// compacted ribbon dropped down first) or behind its scroll arrows.
void VerifierTientDansLEcran(QWidget& F, const std::vector<const QTableView*>& Grilles)
{
    // The free area leaves out what the desktop reserves, such as a task bar, and the frame
    // includes the window's borders and title bar.
    const QRect libre = F.screen()->availableGeometry();
    EXPECT_TRUE(libre.contains(F.frameGeometry()))
        << "frame " << F.frameGeometry().width() << 'x' << F.frameGeometry().height() << " on " << libre.width() << 'x'
        << libre.height();
    for (const QTableView* g : Grilles)
        EXPECT_GE(LignesVisibles(g), 10) << g->objectName().toStdString();
    for (TQELMenuRuban* r : F.findChildren<TQELMenuRuban*>()) {
        if (!r->isVisible())
            continue;
        SCOPED_TRACE(r->objectName().toStdString());
        // A compacted ribbon shows its page only once dropped down, so its active tab is clicked
        // before the page and its buttons are measured.
        if (r->EtatRuban() == terFlottant)
            QTest::mouseClick(r->Onglets(), Qt::LeftButton, {}, r->Onglets()->tabRect(r->PageActive()).center());
        EXPECT_TRUE(r->ZonePages()->isVisible());
        if (!r->DefilementVisible()) {
            // Each button's rectangle is moved into the page area's coordinates and must fit
            // whole: in an area 1280 wide, a button at x 1250 and 60 wide ends at 1309 and fails.
            for (TQELMenuBouton* b : r->ConteneurPage(r->PageActive())->findChildren<TQELMenuBouton*>()) {
                if (b->isVisibleTo(r->ConteneurPage(r->PageActive()))) {
                    EXPECT_TRUE(
                        r->ZonePages()->rect().contains(QRect(b->mapTo(r->ZonePages(), QPoint(0, 0)), b->size())))
                        << b->objectName().toStdString();
                }
            }
        }
        if (r->EtatRuban() == terFlottant)
            r->BasculerEtat(false);
    }
}

// Run by the test below in a process of its own, on the screen it is given.
TEST_F(MariaDbClavierEcran, TheWindowsFitThisProcesssScreen)
{
    // Without the variable this is an ordinary run on whatever screen the process has, so the test
    // skips.
    if (qEnvironmentVariableIsEmpty("QEL_ESSAI_ECRAN"))
        GTEST_SKIP() << "run by WindowsFitALaptopScreenAndA150PercentScreen";
    TFormZovivivazudCabinet f;
    // No resize here, unlike Montrer: the size the window chooses for itself on this screen is
    // what is being tested.
    f.show();
    qeltest::AttendreFinVerification();
    delete TFormPopupEtatServiceCalcul::Courant();
    QCoreApplication::processEvents();
    // The window opens light; the dark theme is the user menu's choice.
    const bool sombre = qEnvironmentVariable("QEL_ESSAI_THEME") == u"sombre"_s;
    if (sombre) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, true, false);
        // The theme was applied directly, not from the user menu, so the window's handler for a
        // theme change is called by hand.
        f.QELMenuPopUpUtilisateurSurApresChangerTheme();
        QCoreApplication::processEvents();
    }
    // QEL_CAPTURES_ECRAN=<folder>: the pictures of each window, to look at.
    const auto capturer = [&](const QString& Nom) {
        const QString dossier = qEnvironmentVariable("QEL_CAPTURES_ECRAN");
        if (dossier.isEmpty())
            return;
        // The size is in the program's own pixels, so the 150 % screen gives names such as
        // dossier-1280x720-sombre.png. The folder must already exist, as save() does not create
        // it.
        const QSize ecran = f.screen()->size();
        f.grab().save(QDir(dossier).filePath(u"%1-%2x%3-%4.png"_s.arg(Nom)
                                                 .arg(ecran.width())
                                                 .arg(ecran.height())
                                                 .arg(sombre ? u"sombre"_s : u"clair"_s)));
    };
    {
        SCOPED_TRACE("firm window");
        VerifierTientDansLEcran(f, {f.GrilleDossiers()});
        capturer(u"cabinet"_s);
    }
    f.OuvrirVueDossier(u"DOS001"_s);
    QCoreApplication::processEvents();
    ASSERT_NE(VueDossier(f), nullptr);
    {
        SCOPED_TRACE("client file view");
        VerifierTientDansLEcran(f, {VueDossier(f)->GrilleSalaries()});
        capturer(u"dossier"_s);
    }
    // Back to the firm's list: the file view's compaction leaves with it.
    VueDossier(f)->ActionFermerVue()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(VueDossier(f), nullptr);
    SCOPED_TRACE("firm window after the view");
    VerifierTientDansLEcran(f, {f.GrilleDossiers()});
    // The ribbon must be fixed again even if the file view, now closed, had compacted it to fit.
    EXPECT_EQ(f.Ruban()->EtatRuban(), terFixe);
}

// A laptop's 1366 x 768 at 100 %, and 1920 x 1080 at 150 % (1280 x 720 to
// the program), each in the light and the dark theme: the screen is the
// process's, so each row runs the test above in a process of its own.
TEST_F(MariaDbClavierEcran, WindowsFitALaptopScreenAndA150PercentScreen)
{
    const struct
    {
        const char* Nom;
        int Largeur, Hauteur;
        const char* Echelle;
    } ecrans[] = {{"1366 x 768 at 100 %", 1366, 768, "1"}, {"1920 x 1080 at 150 %", 1920, 1080, "1.5"}};
    for (const auto& e : ecrans)
        for (const QString& theme : {u"clair"_s, u"sombre"_s}) {
            SCOPED_TRACE(e.Nom);
            SCOPED_TRACE(theme.toStdString());
            const QString config = QDir(Registre.path()).filePath(u"ecran.json"_s);
            QFile fichier(config);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The logical and base DPI are equal, so the description itself adds no scaling and
            // QT_SCALE_FACTOR alone decides: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720.
            fichier.write(QStringLiteral(R"({"screens": [{"name": "Essai", "x": 0, "y": 0, "width": %1, "height": %2,
                                         "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                              .arg(e.Largeur)
                              .arg(e.Hauteur)
                              .toUtf8());
            // Closed before the child starts, so that the buffered text is on disk when the
            // child's platform plug-in reads it.
            fichier.close();
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Platform, screen and scale are read when the application object is created, so they
            // must be in the environment before the process starts.
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
            env.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(e.Echelle));
            env.insert(u"QEL_ESSAI_ECRAN"_s, u"1"_s);
            env.insert(u"QEL_ESSAI_THEME"_s, theme);
            p.setProcessEnvironment(env);
            // Both outputs are merged so that the child's own failure messages appear in this
            // test's report.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=MariaDbClavierEcran.TheWindowsFitThisProcesssScreen"_s});
            ASSERT_TRUE(p.waitForFinished(120000));
            const QByteArray sortie = p.readAll();
            EXPECT_EQ(p.exitCode(), 0) << sortie.toStdString();
            // The exit code is also 0 when the child's test is skipped or the filter matches
            // nothing; this line of output shows that it really ran and passed.
            EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.toStdString();
        }
}

} // namespace
