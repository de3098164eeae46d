// The console at the keyboard and on a laptop screen: the way from the
// firm's list to a client file's ribbon, an edition and the dark theme by
// keys only; the Alt letters of every ribbon page, control and menu; the
// firm window and the client-file view at 1366 x 768 and at 1920 x 1080
// shown at 150 %.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/PanneauDSN.h"
#include "console/fenetres/RubanDossier.h"
#include "console/tests/CapturesFenetres.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/LettresMenu.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class MariaDbClavierEcran : public qeltest::FenetresConsoleMariaDb
{
protected:
    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        Installer({"DOS001", "DOS002"});
        Cabinet->Autorises[0].Nom = u"Boulangerie du Port"_s;
        Cabinet->Portefeuille[0].Nom = Cabinet->Autorises[0].Nom;
        for (const char* p : {"202401", "202402"})
            Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 0, 0);
        Avancement(1002, u"202403"_s, true, 2, 2, 2, 2, 2, 2, 1, 1);
        qeltest::RemplirPaieEssai([this](const QString& R) { Client(Nom(u"paie_dos001"_s), R); }, 1001);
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
        return qobject_cast<TFrameZovivivazudDossier*>(F.Vue(F.VueActive()));
    }
    // The window shown, active, at that size.
    static void Montrer(QWidget& F, const QSize& Taille)
    {
        F.show();
        F.resize(Taille);
        QApplication::setActiveWindow(&F);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        qeltest::AttendreFinVerification();
    }
};

// The focused control's chain of names, innermost first.
std::string Focus()
{
    std::string r;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        r += w->objectName().toStdString() + '<' + w->metaObject()->className() + "> ";
    return r.empty() ? "(none)" : r;
}

bool DansGrille(const QTableView* Grille)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == Grille || Grille->isAncestorOf(f));
}

TEST_F(MariaDbClavierEcran, FromTheFirmListToAFilesRibbonAnEditionAndTheDarkThemeByKeysOnly)
{
    qeltest::MessagesCaptures messages;
    TFormZovivivazudCabinet f;
    Montrer(f, QSize(1366, 720));
    f.GrilleDossiers()->setFocus();
    f.GrilleDossiers()->setCurrentIndex(f.ModeleDossiers()->index(0, TFormZovivivazudCabinet::ColCODE_DOS));
    ASSERT_EQ(f.ModeleDossiers()->Texte(0, TFormZovivivazudCabinet::ColCODE_DOS), u"DOS001"_s);

    const auto vue = [&] { return VueDossier(f); };
    const auto grille = [&] { return vue() ? vue()->GrilleSalaries() : static_cast<QTableView*>(nullptr); };
    const auto menuOuvert = [](QMenu* M) { return M && M->isVisible(); };
    const auto menuUtilisateur = [&]() -> QWidget* { return f.MenuUtilisateur()->FormQELMenuPopUp(); };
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
        {"Ctrl+Shift+Tab comes back",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         [&] { return DansGrille(grille()); }},
        {"F6 gives the keyboard to the file's ribbon",
         {QKeySequence(Qt::Key_F6)},
         [&] { return QApplication::focusWidget() == vue()->Ruban()->Onglets(); }},
        {"F6 again goes back to the grid", {QKeySequence(Qt::Key_F6)}, [&] { return DansGrille(grille()); }},
        {"F10 reaches the ribbon as well",
         {QKeySequence(Qt::Key_F10)},
         [&] { return QApplication::focusWidget() == vue()->Ruban()->Onglets(); }},
        {"Tab walks on to the ribbon's first button",
         {QKeySequence(Qt::Key_Tab)},
         [&] { return qobject_cast<TQELMenuBouton*>(QApplication::focusWidget()) != nullptr; }},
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
            const QKeyCombination c = s[0];
            QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
            if (QWidget* popup = QApplication::activePopupWidget())
                cible = popup->focusWidget() ? popup->focusWidget() : popup;
            QTest::keyClick(cible, c.key(), c.keyboardModifiers());
        }
        EXPECT_TRUE(QTest::qWaitFor(e.Attendu, 3000)) << Focus();
    }

    // In the user menu the arrows walk the rows down to the theme's, which
    // Enter runs: the window turns dark and keeps its size.
    auto* menu = f.MenuUtilisateur()->FormQELMenuPopUp();
    ASSERT_NE(menu, nullptr);
    const QSize taille = f.size();
    for (int i = 0; i < 10 && QApplication::focusWidget() != menu->QELMenuItemPanelTheme; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), menu->QELMenuItemPanelTheme) << Focus();
    QTest::keyClick(menu->QELMenuItemPanelTheme, Qt::Key_Return);
    EXPECT_TRUE(TDataModuleTheme::ObtenirInstance()->EstThemeSombre());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), taille);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
}

// Shift+F10 opens a row's menu where the row is; Enter on a DSN row does
// what its double click does.
TEST_F(MariaDbClavierEcran, TheMenuKeysOpenTheCurrentRowsMenu)
{
    TFormZovivivazudCabinet f;
    Montrer(f, QSize(1366, 720));
    QTableView* g = f.GrilleDossiers();
    g->setFocus();
    g->setCurrentIndex(f.ModeleDossiers()->index(1, TFormZovivivazudCabinet::ColCODE_DOS));
    QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.MenuContextuelDossier()->isVisible(); }, 3000));
    // The menu is under the current row.
    const QRect ligne(g->viewport()->mapToGlobal(g->visualRect(g->currentIndex()).topLeft()),
                      g->visualRect(g->currentIndex()).size());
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
        QHash<QChar, QString> prises;
        const auto prendre = [&](const QString& Qui, const QString& Texte) {
            const QChar l = LettresMenu::Lettre(Texte);
            if (l.isNull()) {
                ADD_FAILURE() << "no Alt letter: " << Qui.toStdString() << " \"" << Texte.toStdString() << '"';
                return;
            }
            if (prises.contains(l))
                ADD_FAILURE() << "Alt+" << QString(l).toStdString() << " for " << Qui.toStdString() << " and "
                              << prises.value(l).toStdString();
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
        for (QPushButton* b : f.findChildren<QPushButton*>())
            if (!qobject_cast<TQELMenuBouton*>(b) && b->isVisible() && b->text().size() > 2)
                EXPECT_FALSE(LettresMenu::Lettre(b->text()).isNull()) << b->objectName().toStdString();
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->isVisible() && l->buddy())
                prendre(u"label "_s + l->text(), l->text());
    };
    verifierPage("firm view", {});

    // Every drop-down menu and context menu, once open.
    const auto verifierMenu = [](QMenu* Menu) {
        SCOPED_TRACE(Menu->objectName().toStdString());
        Menu->popup(QPoint(0, 0));
        std::function<void(QMenu*)> parcourir = [&](QMenu* M) {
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

// The firm window and DOS001's view on a laptop screen (1366 x 768 less a
// 48-pixel panel) and on a 1920 x 1080 screen shown at 150 % (in the
// widgets' own pixels, 1280 x 720 less the panel): the window fits, every
// ribbon button is in sight or behind the ribbon's arrows, the main grids
// show ten rows or more, the header's buttons are whole; the first layout is
// the one after a round trip home and back, and a theme switch keeps the
// window's size.
TEST_F(MariaDbClavierEcran, BothWindowsFitALaptopScreenAndA150PercentOne)
{
    // The pictures of each size, light and dark (scripts/screenshots sets
    // QEL_CAPTURES; run under QT_SCALE_FACTOR=1.5 they show the 150 % screen).
    QTemporaryDir images;
    const struct
    {
        const char* Ecran;
        QSize Libre;
        const char* Image;
    } ecrans[] = {{"1366x768 at 100 %", QSize(1366, 768 - 48), "console-ecran-1366"},
                  {"1920x1080 at 150 %", QSize(1280, 720 - 32), "console-ecran-1920-150"}};
    for (const auto& e : ecrans) {
        SCOPED_TRACE(e.Ecran);
        TFormZovivivazudCabinet f(u"DOS001"_s);
        Montrer(f, e.Libre);
        TFrameZovivivazudDossier* v = VueDossier(f);
        ASSERT_NE(v, nullptr);
        const QSize minimum = f.minimumSizeHint().expandedTo(f.minimumSize());
        EXPECT_LE(minimum.width(), e.Libre.width());
        EXPECT_LE(minimum.height(), e.Libre.height());
        EXPECT_EQ(f.size(), e.Libre);

        const auto dixLignes = [](QTableView* G) {
            SCOPED_TRACE(G->objectName().toStdString());
            EXPECT_GE(G->viewport()->height(), 10 * G->verticalHeader()->defaultSectionSize());
        };
        const auto entier = [&](QWidget* W) {
            SCOPED_TRACE(W->objectName().toStdString());
            EXPECT_TRUE(W->isVisible());
            const QRect r(W->mapTo(&f, QPoint(0, 0)), W->size());
            EXPECT_TRUE(f.rect().contains(r)) << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
            EXPECT_GE(W->width(), W->minimumSizeHint().width());
        };
        const auto ruban = [&](TQELMenuRuban* R) {
            for (TQELMenuBouton* b : R->findChildren<TQELMenuBouton*>()) {
                if (!b->isVisibleTo(R))
                    continue;
                SCOPED_TRACE(b->objectName().toStdString());
                const QRect r(b->mapTo(R, QPoint(0, 0)), b->size());
                EXPECT_TRUE(R->rect().contains(r) || R->DefilementVisible());
                EXPECT_GE(b->width(), b->sizeHint().width());
            }
        };
        const auto verifier = [&] {
            QCoreApplication::processEvents();
            ruban(v->Ruban());
            dixLignes(v->GrilleSalaries());
            entier(v->BoutonOuverturePeriode());
            entier(v->PanneauDSN()->Grille());
            EXPECT_GE(v->PanneauDSN()->Grille()->viewport()->height(),
                      2 * v->PanneauDSN()->Grille()->verticalHeader()->defaultSectionSize());
        };
        verifier();
        qeltest::CapturerFenetre(f, images.path(), QLatin1String(e.Image) + u"-dossier-clair"_s);
        const QRect premiere(v->GrilleSalaries()->mapTo(&f, QPoint(0, 0)), v->GrilleSalaries()->size());

        f.ActiverVue(0, true);
        QCoreApplication::processEvents();
        ruban(f.Ruban());
        dixLignes(f.GrilleDossiers());
        EXPECT_EQ(f.size(), e.Libre);
        qeltest::CapturerFenetre(f, images.path(), QLatin1String(e.Image) + u"-cabinet-clair"_s);

        f.ActiverVue(1, true);
        verifier();
        EXPECT_EQ(QRect(v->GrilleSalaries()->mapTo(&f, QPoint(0, 0)), v->GrilleSalaries()->size()), premiere);

        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, true, false);
        f.QELMenuPopUpUtilisateurSurApresChangerTheme();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.size(), e.Libre);
        verifier();
        qeltest::CapturerFenetre(f, images.path(), QLatin1String(e.Image) + u"-dossier-sombre"_s);
        f.ActiverVue(0, true);
        qeltest::CapturerFenetre(f, images.path(), QLatin1String(e.Image) + u"-cabinet-sombre"_s);
        f.ActiverVue(1, true);
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
        f.QELMenuPopUpUtilisateurSurApresChangerTheme();
        f.close();
    }
}

} // namespace
