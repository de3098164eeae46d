/*
 * Drives a user menu shown as a pop-up form, on its own and opened from a title area that carries
 * a user button. A test usually sets the menu's options, shows it, acts on the form's controls and
 * checks the theme, the zoom, the registry values or the actions run. FormQELMenuPopUp() gives the
 * current form and goes back to null some time after that form closes, so the tests wait for null
 * before they open the menu again. Theme and zoom outlast a form, so captions in the next one
 * depend on what was run before.
 */
#include "ui/forms/QELFormAbstraite.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuPopUp.h"
#include "ui/tests/OutilsUI.h"
#include "ui/tests/ThemeFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class MenuUtilisateur : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // The light theme is set for every test, so the theme row starts as "Thème sombre" and the
        // first click on it goes to dark.
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
        Fenetre = std::make_unique<TQELForm>();
        Fenetre->resize(500, 300);
        Menu = new TQELMenuPopUpUtilisateur(Fenetre.get());
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture's teardown runs, which keeps the reverse
        // order of SetUp.
        Fenetre.reset();
        ThemeFixture::TearDown();
    }
    // Sets the three sections, opens the menu at a fixed screen point and returns the form now
    // showing, which may be null; the pointer is good only until that form closes.
    TFormQELMenuPopUpUtilisateur* Afficher(bool Infos, bool Zoom, bool Theme)
    {
        Menu->SetAfficherInfosUtilisateur(Infos);
        Menu->SetAfficherZoom(Zoom);
        Menu->SetAfficherTheme(Theme);
        Menu->Afficher(QPoint(400, 50));
        return Menu->FormQELMenuPopUp();
    }
    static QString Lire(const QString& Cle, const QString& Valeur)
    {
        return QELRegistre::Lire(HKEY_CURRENT_USER, Cle, Valeur);
    }

    std::unique_ptr<TQELForm> Fenetre;
    TQELMenuPopUpUtilisateur* Menu = nullptr;
};

TEST_F(MenuUtilisateur, ASeparatorShowsOnlyWithAnotherSectionToSetApart)
{
    struct Cas
    {
        const char* Nom;
        bool Infos, Zoom, Theme;
        bool SeparateurInfos, SeparateurZoom, SeparateurTheme;
    };
    // A separator needs its own section and at least one other: with user details and theme, those
    // two separators show and the zoom one does not, while a section alone gets none.
    const Cas cas[] = {
        {"zoom and theme (the console)", false, true, true, false, true, true},
        {"theme alone", false, false, true, false, false, false},
        {"user details alone", true, false, false, false, false, false},
        {"zoom alone", false, true, false, false, false, false},
        {"everything", true, true, true, true, true, true},
        {"user details and theme", true, false, true, true, false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TFormQELMenuPopUpUtilisateur* form = Afficher(c.Infos, c.Zoom, c.Theme);
        ASSERT_NE(form, nullptr);
        // isVisibleTo asks whether a child would show once the form does, so the result does not
        // hang on the form being on screen.
        EXPECT_EQ(form->StackPanelInformationsUtilisateur->isVisibleTo(form), c.Infos);
        EXPECT_EQ(form->StackPanelZoom->isVisibleTo(form), c.Zoom);
        EXPECT_EQ(form->StackPanelTheme->isVisibleTo(form), c.Theme);
        EXPECT_EQ(form->QELMenuItemSeparateurInfosUtil->isVisibleTo(form), c.SeparateurInfos);
        EXPECT_EQ(form->QELMenuItemSeparateurZoom->isVisibleTo(form), c.SeparateurZoom);
        EXPECT_EQ(form->QELMenuItemSeparateurTheme->isVisibleTo(form), c.SeparateurTheme);
        EXPECT_EQ(form->width(), 280);
        form->close();
        // The form is released after close() returns; waiting for null keeps the next case from
        // meeting the old form.
        ASSERT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));
    }
}

TEST_F(MenuUtilisateur, ShowsTheUsersDetailsAndOpensUnderItsAnchor)
{
    TQELInfosUtilisateur infos;
    infos.Prenom = "Claire";
    infos.Nom = "Martin";
    infos.Email = "claire.martin@exemple.fr";
    infos.Titre = "Gestionnaire de paie";
    infos.CodeCollaborateur = "CMA";
    infos.LibelleConfigEnCours = "Cabinet de démonstration";
    Menu->SetInfosUtilisateur(infos);
    // The zoom is written before the menu opens, since the label is expected to show the stored
    // value.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, "Software\\VORNE-SELKA\\Global", "ZoomAppli", "110");
    TFormQELMenuPopUpUtilisateur* form = Afficher(true, true, true);
    EXPECT_EQ(form->LabelNomPrenom->text(), "Claire Martin");
    EXPECT_EQ(form->LabelEmail->text(), infos.Email);
    EXPECT_EQ(form->LabelTitre->text(), infos.Titre);
    EXPECT_EQ(form->LabelCodeCollab->text(), "CMA");
    EXPECT_EQ(form->LabelEnvironnement->text(), infos.LibelleConfigEnCours);
    EXPECT_EQ(form->LabelValeurZoom->text(), "(110 %)");
    EXPECT_FALSE(form->ImageUtilisateur->pixmap().isNull());
    // Its right edge at the anchor's x, its top at the anchor's y.
    EXPECT_EQ(form->frameGeometry().right() + 1, 400);
    EXPECT_EQ(form->y(), 50);
}

TEST_F(MenuUtilisateur, TheMenusVisibleActionsBecomeRows)
{
    auto* aide = Menu->addAction("&Aide en ligne");
    aide->setProperty("NomImage", "Commun\\Aide_contextuelle");
    Menu->addAction("Cachée")->setVisible(false);
    Menu->addSeparator();
    auto* apropos = Menu->addAction("À propos de");
    QSignalSpy declenchee(apropos, &QAction::triggered);

    TFormQELMenuPopUpUtilisateur* form = Afficher(false, true, true);
    // Only direct children count as rows; a search in depth would also return the widgets inside
    // each row.
    const QList<QWidget*> lignes =
        form->StackPanelElements->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(lignes.size(), 3);
    auto* premiere = qobject_cast<TQELMenuItemPanel*>(lignes[0]);
    ASSERT_NE(premiere, nullptr);
    // The ampersand that marks the mnemonic is gone from the displayed text.
    EXPECT_EQ(premiere->Texte(), "Aide en ligne");
    EXPECT_EQ(premiere->height(), 25);
    ASSERT_NE(qobject_cast<TQELMenuItemSeparateur*>(lignes[1]), nullptr);
    EXPECT_EQ(lignes[1]->height(), 8);
    auto* derniere = qobject_cast<TQELMenuItemPanel*>(lignes[2]);
    ASSERT_NE(derniere, nullptr);
    EXPECT_EQ(derniere->Texte(), "À propos de");

    // A row runs its action and closes the menu.
    QTest::mouseClick(derniere, Qt::LeftButton);
    EXPECT_EQ(declenchee.count(), 1);
    EXPECT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));

    // The rows are made again at each showing.
    aide->setVisible(false);
    form = Afficher(false, true, true);
    EXPECT_EQ(form->StackPanelElements->findChildren<TQELMenuItemPanel*>().size(), 1);
}

TEST_F(MenuUtilisateur, TheThemeRowSwitchesAndSavesTheTheme)
{
    QStringList evenements;
    Menu->SurAvantChangerTheme = [&] { evenements << "avant"; };
    // The second callback records the theme at the time it runs, so "après 1" shows that the
    // switch to dark was done by then.
    Menu->SurApresChangerTheme = [&] {
        evenements << QString("après %1").arg(ObtenirThemeDataModule()->EstThemeSombre());
    };
    TFormQELMenuPopUpUtilisateur* form = Afficher(false, true, true);
    // The caption names the theme a click leads to, not the current one.
    EXPECT_EQ(form->QELMenuItemPanelTheme->Texte(), "Thème sombre");
    QTest::mouseClick(form->QELMenuItemPanelTheme, Qt::LeftButton);
    EXPECT_TRUE(ObtenirThemeDataModule()->EstThemeSombre());
    // The dark flag is stored as text: "-1" for dark, "0" for light.
    EXPECT_EQ(Lire(TDataModuleTheme::CleTheme, TDataModuleTheme::ValeurSombre), "-1");
    ASSERT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));

    form = Afficher(false, true, true);
    EXPECT_EQ(form->QELMenuItemPanelTheme->Texte(), "Thème clair");
    // This click lands on the label inside the row rather than on the row itself, and must still
    // run it.
    QTest::mouseClick(form->QELMenuItemPanelTheme->LabelTexte(), Qt::LeftButton);
    EXPECT_FALSE(ObtenirThemeDataModule()->EstThemeSombre());
    EXPECT_EQ(Lire(TDataModuleTheme::CleTheme, TDataModuleTheme::ValeurSombre), "0");
    EXPECT_EQ(evenements, (QStringList{"avant", "après 1", "avant", "après 0"}));
}

TEST_F(MenuUtilisateur, ZoomRowsRescaleTheWindowTheMenuBelongsTo)
{
    Fenetre->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
    // 96 is the base of the figures that follow: 110 % of it is 105.6, rounded to 106.
    ASSERT_EQ(Fenetre->PPIActuel(), 96);
    TFormQELMenuPopUpUtilisateur* form = Afficher(false, true, true);
    QTest::mouseClick(form->VirtualImageZoomPlus, Qt::LeftButton);
    EXPECT_EQ(Lire("Software\\VORNE-SELKA\\Global", "ZoomAppli"), "110");
    // The window is already rescaled when the click returns, without waiting for the pop-up to
    // close.
    EXPECT_EQ(Fenetre->PPIActuel(), 106);
    ASSERT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));

    form = Afficher(false, true, true);
    EXPECT_EQ(form->LabelValeurZoom->text(), "(110 %)");
    QTest::mouseClick(form->VirtualImageRAZZoom, Qt::LeftButton);
    EXPECT_EQ(Lire("Software\\VORNE-SELKA\\Global", "ZoomAppli"), "100");
    EXPECT_EQ(Fenetre->PPIActuel(), 96);
}

TEST_F(MenuUtilisateur, ThePopUpClosesWhenTheUserClicksElsewhere)
{
    Fenetre->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
    TFormQELMenuPopUpUtilisateur* form = Afficher(false, true, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Through the window system, as a real click outside comes.
    QTest::mouseClick(Fenetre->windowHandle(), Qt::LeftButton, {}, QPoint(10, 250));
    EXPECT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));
}

TEST_F(MenuUtilisateur, TheTitleAreaCarriesTheUserButtonThatOpensTheMenuUnderIt)
{
    // titre is local and so is destroyed at the end of the test, before TearDown destroys the
    // window it was built on.
    TQELMenu titre(Fenetre.get());
    ASSERT_EQ(titre.Form(), Fenetre.get());
    EXPECT_TRUE(Fenetre->windowFlags() & Qt::FramelessWindowHint);
    auto* contenu = new QLabel("Contenu", Fenetre.get());
    (new QVBoxLayout(Fenetre.get()))->addWidget(contenu);
    titre.SetMenuUtilisateur(Menu);
    Menu->SetAfficherZoom(true);
    Fenetre->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
    // The band across the top, the content under it.
    EXPECT_EQ(titre.BarreTitre()->geometry(), QRect(0, 0, 500, 40));
    EXPECT_GE(contenu->y(), 40);
    ASSERT_NE(titre.BoutonUtilisateur(), nullptr);

    // No last name: the generic icon; a name: the initials on a disc.
    EXPECT_EQ(titre.IndiceImageUtilisateur, 0);
    const QImage icone = titre.ImageUtilisateur();
    TQELInfosUtilisateur infos;
    infos.Prenom = "Claire";
    infos.Nom = "Martin";
    Menu->SetInfosUtilisateur(infos);
    EXPECT_NE(titre.ImageUtilisateur(), icone);
    EXPECT_EQ(titre.ImageUtilisateur().pixelColor(20, 2), Qt::white);
    EXPECT_NE(icone.pixelColor(3, 20), Qt::white);

    QTest::mouseClick(titre.BoutonUtilisateur(), Qt::LeftButton);
    TFormQELMenuPopUpUtilisateur* form = Menu->FormQELMenuPopUp();
    ASSERT_NE(form, nullptr);
    QToolButton* bouton = titre.BoutonUtilisateur();
    // mapToGlobal of the button's width gives the first column past the button, so minus 1 makes
    // the last columns of form and button agree.
    EXPECT_EQ(form->frameGeometry().right(), bouton->mapToGlobal(QPoint(bouton->width(), 0)).x() - 1);
    // Row 39 is the last one of the 40-pixel band, so the menu starts on it and overlaps the band
    // by one pixel.
    EXPECT_EQ(form->y(), titre.BarreTitre()->mapToGlobal(QPoint(0, 39)).y());
}

// Without a mouse: Tab to the user button, Space opens the menu, the
// arrows walk its rows, Enter runs "Thème sombre".
TEST_F(MenuUtilisateur, TheDarkThemeIsReachedWithKeysOnly)
{
    TQELMenu titre(Fenetre.get());
    auto* contenu = new QLineEdit(Fenetre.get());
    (new QVBoxLayout(Fenetre.get()))->addWidget(contenu);
    titre.SetMenuUtilisateur(Menu);
    Menu->SetAfficherZoom(true);
    Menu->SetAfficherTheme(true);
    Fenetre->show();
    Fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    contenu->setFocus();
    ASSERT_TRUE(qeltest::Attendre([&] { return contenu->hasFocus(); }));
    // The limit of ten presses turns a broken tab order into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 10 && QApplication::focusWidget() != titre.BoutonUtilisateur(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), titre.BoutonUtilisateur());
    EXPECT_FALSE(titre.BoutonUtilisateur()->accessibleName().isEmpty());
    QTest::keyClick(titre.BoutonUtilisateur(), Qt::Key_Space);
    TFormQELMenuPopUpUtilisateur* form = Menu->FormQELMenuPopUp();
    ASSERT_NE(form, nullptr);
    // Focus may reach the pop-up after the key press has returned; keys are sent to whichever
    // widget has focus, so the walk must not start until that widget is in the form.
    ASSERT_TRUE(qeltest::Attendre(
        [&] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == form; }));
    QStringList parcourus;
    for (int i = 0; i < 10 && QApplication::focusWidget()->accessibleName() != QStringLiteral("Thème sombre"); ++i) {
        parcourus << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Thème sombre"));
    // The zoom buttons came first, each with its name for screen readers.
    EXPECT_EQ(parcourus, (QStringList{"Zoom arrière", "Zoom avant", "Zoom à 100 %"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(ObtenirThemeDataModule()->EstThemeSombre());
    EXPECT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));
}

// Each row of the menu is a command: reached with the arrows, read by its
// action's text, run by Enter; a row's shortcut runs it while the menu shows.
TEST_F(MenuUtilisateur, EveryRowIsACommandReachedAndRunWithKeys)
{
    auto* aide = Menu->addAction("&Aide en ligne");
    aide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    Menu->addSeparator();
    Menu->addAction("À propos de");
    Menu->SetAfficherZoom(true);
    Menu->SetAfficherTheme(true);
    Fenetre->show();
    Fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    // Opens the menu and waits for the focus to enter it. It gives null on failure because the
    // ASSERT macros need a function returning void, so the caller asserts.
    const auto ouvrir = [&]() -> TFormQELMenuPopUpUtilisateur* {
        Menu->Afficher(QPoint(400, 50));
        TFormQELMenuPopUpUtilisateur* form = Menu->FormQELMenuPopUp();
        if (form == nullptr || !qeltest::Attendre([&] {
                return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == form;
            }))
            return nullptr;
        return form;
    };

    QStringList lus;
    // Six passes, one per stop: three zoom buttons, the theme row and two actions; the separator
    // is passed over. Enter closes the menu, so each pass opens it again and presses Down ligne
    // times to reach its row.
    for (int ligne = 0; ligne < 6; ++ligne) {
        SCOPED_TRACE(ligne);
        ASSERT_NE(ouvrir(), nullptr);
        for (int i = 0; i < ligne; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QWidget* focus = QApplication::focusWidget();
        QAction* action = nullptr;
        // The zoom buttons are QToolButtons and expose their command as the default action; the
        // other rows hold theirs in the panel.
        if (auto* image = qobject_cast<QToolButton*>(focus))
            action = image->defaultAction();
        else if (auto* panneau = qobject_cast<TQELMenuItemPanel*>(focus))
            action = panneau->Action();
        ASSERT_NE(action, nullptr) << focus->metaObject()->className();
        EXPECT_EQ(focus->accessibleName(), QString(action->text()).remove(u'&'));
        // The name is read before Enter runs the row, as the theme row's caption changes once the
        // theme has switched.
        lus << focus->accessibleName();
        QSignalSpy lancee(action, &QAction::triggered);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(lancee.count(), 1);
        ASSERT_TRUE(qeltest::Attendre([&] { return Menu->FormQELMenuPopUp() == nullptr; }));
    }
    EXPECT_EQ(
        lus,
        (QStringList{"Zoom arrière", "Zoom avant", "Zoom à 100 %", "Thème sombre", "Aide en ligne", "À propos de"}));

    // aide comes from the menu and outlives each form, so its spy can be set before the form
    // opens.
    QSignalSpy raccourci(aide, &QAction::triggered);
    ASSERT_NE(ouvrir(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(qeltest::Attendre([&] { return raccourci.count() == 1; }));
}

TEST_F(MenuUtilisateur, ATitleAreaOnAControlThatIsNoWindowDoesNothing)
{
    QWidget fenetre;
    auto* controle = new QWidget(&fenetre);
    TQELMenu titre(controle);
    // A null form marks the refused control: no title bar is built and the frameless flag is not
    // set.
    EXPECT_EQ(titre.Form(), nullptr);
    EXPECT_EQ(titre.BarreTitre(), nullptr);
    EXPECT_FALSE(controle->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
