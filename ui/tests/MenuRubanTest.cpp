#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/tests/OutilsUI.h"
#include "ui/tests/ThemeFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class MenuRuban : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    }

    // A window with a ribbon of one page on top of an edit.
    void Construire(int NombreGroupes = 1)
    {
        Fenetre = std::make_unique<QWidget>();
        auto* couche = new QVBoxLayout(Fenetre.get());
        couche->setContentsMargins(0, 0, 0, 0);
        couche->setSpacing(0);
        Ruban = new TQELMenuRuban(Fenetre.get());
        couche->addWidget(Ruban);
        Contenu = new QPlainTextEdit(Fenetre.get());
        couche->addWidget(Contenu, 1);
        Page = Ruban->AjouterPage("    Accueil    ");
        for (int g = 0; g < NombreGroupes; ++g) {
            TQELMenuConteneurHorizontal* groupe = Page->AjouterGroupeHorizontal();
            for (const char* nom : {"ActionQELBoutonImprimer", "ActionQELBoutonQuitter"}) {
                auto* action = new TActionQELBouton(QString::fromLatin1(nom).mid(15), Fenetre.get());
                action->setObjectName(nom);
                Boutons << groupe->AjouterBouton(action);
            }
        }
        Fenetre->resize(600, 400);
        Fenetre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
    }
    static void EcrireMode(const char* Valeur)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMenuRuban::RegistreCle, TQELMenuRuban::RegistreValeur,
                            QString::fromLatin1(Valeur));
    }
    static QString LireMode()
    {
        return QELRegistre::Lire(HKEY_CURRENT_USER, TQELMenuRuban::RegistreCle, TQELMenuRuban::RegistreValeur);
    }
    void CliquerOnglet() const
    {
        QTest::mouseClick(Ruban->Onglets(), Qt::LeftButton, {}, Ruban->Onglets()->tabRect(0).center());
    }

    std::unique_ptr<QWidget> Fenetre;
    TQELMenuRuban* Ruban = nullptr;
    QPlainTextEdit* Contenu = nullptr;
    TQELMenuConteneurHorizontal* Page = nullptr;
    QList<TQELMenuBouton*> Boutons;
};

TEST_F(MenuRuban, AFloatingRibbonDropsOverTheContentAndClosesOnAPressElsewhere)
{
    EcrireMode("1");
    Construire();
    ASSERT_EQ(Ruban->EtatRuban(), terFlottant);
    // Only the tab strip, and the content right under it.
    EXPECT_EQ(Ruban->height(), 25);
    EXPECT_FALSE(Ruban->ZonePages()->isVisible());
    EXPECT_EQ(Contenu->y(), 25);

    CliquerOnglet();
    ASSERT_TRUE(Ruban->FlottantOuvert());
    QWidget* zone = Ruban->ZonePages();
    EXPECT_TRUE(zone->isVisible());
    // Over the content, which did not move.
    EXPECT_EQ(Contenu->y(), 25);
    EXPECT_EQ(zone->parentWidget(), Fenetre.get());
    EXPECT_EQ(zone->geometry(), QRect(0, 25, 600, 100));
    EXPECT_TRUE(Boutons[0]->isVisible());
    QWidget* dessus = Fenetre->childAt(300, 60);
    EXPECT_TRUE(dessus == zone || zone->isAncestorOf(dessus));

    // A button of the ribbon runs its action and leaves it open.
    QSignalSpy declenchee(Boutons[1]->Action(), &QAction::triggered);
    QTest::mouseClick(Boutons[1], Qt::LeftButton);
    EXPECT_EQ(declenchee.count(), 1);
    EXPECT_TRUE(Ruban->FlottantOuvert());
    // So does a press on the band between the buttons.
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(590, 90));
    EXPECT_TRUE(Ruban->FlottantOuvert());

    QTest::mouseClick(Contenu, Qt::LeftButton, {}, QPoint(10, 200));
    EXPECT_FALSE(Ruban->FlottantOuvert());
    EXPECT_FALSE(zone->isVisible());
    EXPECT_EQ(Ruban->EtatRuban(), terFlottant);
    EXPECT_EQ(Ruban->height(), 25);
    EXPECT_EQ(LireMode(), "1");

    // It drops again, and the window can go with it open.
    CliquerOnglet();
    EXPECT_TRUE(Ruban->FlottantOuvert());
    Fenetre.reset();
}

TEST_F(MenuRuban, DoubleClickOnTheTabsAndThePinSwitchTheMode)
{
    EcrireMode("1");
    Construire();
    QTest::mouseDClick(Ruban->Onglets(), Qt::LeftButton, {}, Ruban->Onglets()->tabRect(0).center());
    EXPECT_EQ(Ruban->EtatRuban(), terFixe);
    EXPECT_FALSE(Ruban->FlottantOuvert());
    EXPECT_EQ(LireMode(), "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contenu->y() == 125; }));
    EXPECT_EQ(Ruban->ZonePages()->parentWidget(), Ruban);
    EXPECT_TRUE(Ruban->ZonePages()->isVisible());
    // A fixed ribbon stays open whatever is pressed.
    QTest::mouseClick(Contenu, Qt::LeftButton);
    EXPECT_TRUE(Ruban->ZonePages()->isVisible());

    QTest::mouseClick(Ruban->Epingle(), Qt::LeftButton);
    EXPECT_EQ(Ruban->EtatRuban(), terFlottant);
    EXPECT_FALSE(Ruban->FlottantOuvert());
    EXPECT_EQ(LireMode(), "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contenu->y() == 25; }));

    // Ctrl+F1 from anywhere in the window does what the pin does.
    QApplication::setActiveWindow(Fenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    Contenu->setFocus();
    QTest::keyClick(Contenu, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(Ruban->EtatRuban(), terFixe);
    EXPECT_EQ(LireMode(), "0");
    QTest::keyClick(Contenu, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(Ruban->EtatRuban(), terFlottant);
    EXPECT_EQ(LireMode(), "1");
}

// A window too short for the fixed ribbon compacts it to its tabs: it drops
// down and closes as a floating one, and neither that nor its undoing
// touches the user's saved mode; the user's own switch ends it.
TEST_F(MenuRuban, CompactingShowsTheTabsOnlyAndKeepsTheSavedMode)
{
    EcrireMode("0");
    Construire();
    ASSERT_EQ(Ruban->EtatRuban(), terFixe);

    Ruban->Compacter(true);
    EXPECT_TRUE(Ruban->Compacte());
    EXPECT_EQ(Ruban->EtatRuban(), terFlottant);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contenu->y() == 25; }));
    CliquerOnglet();
    EXPECT_TRUE(Ruban->FlottantOuvert());
    QTest::mouseClick(Contenu, Qt::LeftButton, {}, QPoint(10, 200));
    EXPECT_FALSE(Ruban->FlottantOuvert());
    EXPECT_EQ(LireMode(), "0");

    Ruban->Compacter(false);
    EXPECT_FALSE(Ruban->Compacte());
    EXPECT_EQ(Ruban->EtatRuban(), terFixe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Contenu->y() == 125; }));
    EXPECT_EQ(LireMode(), "0");

    // Compacted, then pinned by the user: the user's mode stays and is saved.
    Ruban->Compacter(true);
    QTest::mouseClick(Ruban->Epingle(), Qt::LeftButton);
    EXPECT_EQ(Ruban->EtatRuban(), terFixe);
    EXPECT_FALSE(Ruban->Compacte());
    Ruban->Compacter(false);
    EXPECT_EQ(Ruban->EtatRuban(), terFixe);
    EXPECT_EQ(LireMode(), "0");

    // A ribbon the user chose floating is not "given back" fixed.
    EcrireMode("1");
    Construire();
    Ruban->Compacter(true);
    EXPECT_FALSE(Ruban->Compacte());
    Ruban->Compacter(false);
    EXPECT_EQ(Ruban->EtatRuban(), terFlottant);
    EXPECT_EQ(LireMode(), "1");
}

// Without a mouse: Tab reaches the tabs and every button; each button
// carries its action (its text, its shortcut), Alt and the underlined letter
// or the action's own shortcut press it, and so does Space on the button
// under the keyboard.
TEST_F(MenuRuban, ButtonsAreReachedWithKeysOnly)
{
    EcrireMode("0");
    Construire();
    auto* actualiser = new TActionQELBouton(QStringLiteral("&Actualiser"), Fenetre.get());
    auto* exporter = new TActionQELBouton(QStringLiteral("Exporter"), Fenetre.get());
    exporter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    TQELMenuConteneurHorizontal* groupe = Page->AjouterGroupeHorizontal();
    groupe->AjouterBouton(actualiser);
    groupe->AjouterBouton(exporter);
    // A group added to a shown ribbon shows at the next turn of the loop.
    ASSERT_TRUE(qeltest::Attendre([&] { return groupe->isVisible(); }));
    Fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fenetre.get()));
    // Tab leaves the text for the next control, as in a form.
    Contenu->setTabChangesFocus(true);
    Contenu->setFocus();
    ASSERT_TRUE(qeltest::Attendre([&] { return Contenu->hasFocus(); }));
    QList<QWidget*> atteints;
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        atteints << QApplication::focusWidget();
    }
    EXPECT_TRUE(atteints.contains(Ruban->Onglets()));

    const QList<TQELMenuBouton*> boutons = Fenetre->findChildren<TQELMenuBouton*>();
    ASSERT_EQ(boutons.size(), 4);
    // From the tabs, straight to the page's first button (not to the pin).
    EXPECT_EQ(atteints.value(atteints.indexOf(Ruban->Onglets()) + 1), boutons[0])
        << atteints.value(atteints.indexOf(Ruban->Onglets()) + 1)->objectName().toStdString() << " "
        << atteints.value(atteints.indexOf(Ruban->Onglets()) + 1)->metaObject()->className();
    for (TQELMenuBouton* b : boutons) {
        ASSERT_NE(b->Action(), nullptr);
        SCOPED_TRACE(b->Action()->text().toStdString());
        EXPECT_TRUE(b->actions().contains(b->Action()));
        EXPECT_EQ(b->text(), b->Action()->text());
        EXPECT_TRUE(atteints.contains(b));

        // Space on the button under the keyboard runs its action once.
        QSignalSpy lancee(b->Action(), &QAction::triggered);
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
        EXPECT_EQ(lancee.count(), 1);
    }

    struct Cas
    {
        const char* Nom;
        QAction* Action;
        Qt::Key Touche;
        Qt::KeyboardModifiers Modificateurs;
    };
    for (const Cas& c : {Cas{"Alt+A", actualiser, Qt::Key_A, Qt::AltModifier},
                         Cas{"Ctrl+E", exporter, Qt::Key_E, Qt::ControlModifier}}) {
        SCOPED_TRACE(c.Nom);
        QSignalSpy lancee(c.Action, &QAction::triggered);
        Contenu->setFocus();
        ASSERT_TRUE(qeltest::Attendre([&] { return Contenu->hasFocus(); }));
        QTest::keyClick(Contenu, c.Touche, c.Modificateurs);
        EXPECT_TRUE(qeltest::Attendre([&] { return lancee.count() == 1; }));
        // The key did not reach the text.
        EXPECT_TRUE(Contenu->toPlainText().isEmpty());
    }
}

TEST_F(MenuRuban, TheStoredModeIsReadAsABoolean)
{
    struct Cas
    {
        const char* Valeur;
        TEtatRuban Etat;
    };
    for (const Cas& c :
         {Cas{"1", terFlottant}, Cas{"0", terFixe}, Cas{"2", terFlottant}, Cas{"oui", terFixe}, Cas{"", terFixe}}) {
        SCOPED_TRACE(c.Valeur);
        EcrireMode(c.Valeur);
        TQELMenuRuban ruban;
        EXPECT_EQ(ruban.EtatRuban(), c.Etat);
    }
}

TEST_F(MenuRuban, ANarrowRibbonScrollsItsGroupsBetweenBothEnds)
{
    EcrireMode("0");
    Construire(6);
    // Buttons take the first free name of the window.
    EXPECT_EQ(Boutons[0]->objectName(), "QELMenuBoutonImprimer");
    EXPECT_EQ(Boutons[2]->objectName(), "QELMenuBoutonImprimer1");
    EXPECT_EQ(Boutons[3]->objectName(), "QELMenuBoutonQuitter1");
    Fenetre->resize(300, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ruban->width() == 300; }));
    ASSERT_TRUE(Ruban->DefilementVisible());
    const int largeur = Ruban->WidthBtn();
    ASSERT_GT(largeur, 300);
    EXPECT_EQ(Page->x(), 0);
    // The groups keep the page's height while they scroll.
    EXPECT_EQ(Page->height(), Page->parentWidget()->height());
    EXPECT_GE(Page->height(), 73);

    // Right: steps of 95 until no more than 180 pixels of groups are left.
    int x = 0;
    for (int i = 0; i < 30; ++i) {
        QTest::mouseClick(Ruban->DecalDroite(), Qt::LeftButton);
        if (x > 180 - largeur)
            x -= 95;
        ASSERT_EQ(Page->x(), x) << i;
    }
    EXPECT_LE(Page->x(), 180 - largeur);
    EXPECT_GT(Page->x(), 180 - largeur - 95);
    // Left: back to the first group at the left edge, and no further.
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(Ruban->DecalGauche(), Qt::LeftButton);
    EXPECT_EQ(Page->x(), 0);

    Fenetre->resize(1600, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Ruban->DefilementVisible(); }));
    EXPECT_EQ(Page->geometry(), Page->parentWidget()->rect());
}

// A caption of two lines keeps both while the groups scroll: the button
// is as tall as it asks, as in a wide ribbon.
TEST_F(MenuRuban, ANarrowRibbonKeepsTwoLineCaptionsWhole)
{
    EcrireMode("0");
    Construire(6);
    auto* action = new TActionQELBouton(QStringLiteral("Actualisation auto"), Fenetre.get());
    TQELMenuBouton* bouton = Page->AjouterGroupeHorizontal()->AjouterBouton(action);
    auto* menu = new QMenu(bouton);
    menu->addAction(QStringLiteral("30 secondes"));
    bouton->SetDropDownMenu(menu);
    bouton->SetStyleBouton(TQELMenuBouton::bsSplitButton);
    bouton->SetActionDeZone(true);
    Fenetre->resize(1600, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ruban->width() == 1600 && !Ruban->DefilementVisible(); }));
    QCoreApplication::processEvents();
    const int large = bouton->height();
    EXPECT_GE(large, bouton->sizeHint().height());

    Fenetre->resize(300, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ruban->width() == 300 && Ruban->DefilementVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_GE(bouton->height(), bouton->sizeHint().height());
    EXPECT_EQ(bouton->height(), large);
}

// A large button is wide enough for its caption on two lines, whatever
// its number of words: its height holds two lines only.
TEST_F(MenuRuban, LargeButtonsFitTheirCaptionOnTwoLines)
{
    EcrireMode("0");
    Construire(6);
    TQELMenuConteneurHorizontal* groupe = Page->AjouterGroupeHorizontal();
    for (const char* legende : {"Extraction des données de paie", "Actualisation auto", "Activité partielle...",
                                "Fermer", "Un deux trois quatre cinq six sept"}) {
        SCOPED_TRACE(legende);
        TQELMenuBouton* bouton =
            groupe->AjouterBouton(new TActionQELBouton(QString::fromUtf8(legende), Fenetre.get()));
        const QFontMetrics fm(bouton->font());
        // The caption's rectangle as the button draws it: 2 px each side.
        const QRect texte = fm.boundingRect(QRect(0, 0, bouton->sizeHint().width() - 4, 1000),
                                            Qt::AlignHCenter | Qt::TextWordWrap, QString::fromUtf8(legende));
        const int uneLigne =
            fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("X")).height();
        EXPECT_LE(texte.height(), 2 * uneLigne);
    }
}

// The same at 150 %, in a process of its own (the scale is read once, at
// the application's start).
TEST_F(MenuRuban, ANarrowRibbonKeepsTwoLineCaptionsWholeAtOneAndAHalf)
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "this process is already scaled";
    QString sortie;
    EXPECT_TRUE(qeltest::RelancerAEchelle(QStringLiteral("MenuRuban.ANarrowRibbonKeepsTwoLineCaptionsWhole"),
                                          QStringLiteral("1.5"), sortie))
        << sortie.toStdString();
}

class MenuBoutonSplit : public MenuRuban
{
protected:
    void SetUp() override
    {
        MenuRuban::SetUp();
        EcrireMode("0");
        Construire();
        Bouton = Boutons[0];
        Menu = new QMenu(Fenetre.get());
        Menu->addAction("Aperçu");
        Bouton->SetDropDownMenu(Menu);
        Bouton->SetStyleBouton(TQELMenuBouton::bsSplitButton);
        Declenchee = std::make_unique<QSignalSpy>(Bouton->Action(), &QAction::triggered);
    }
    void TearDown() override
    {
        Menu->hide();
        MenuRuban::TearDown();
    }

    TQELMenuBouton* Bouton = nullptr;
    QMenu* Menu = nullptr;
    std::unique_ptr<QSignalSpy> Declenchee;
};

TEST_F(MenuBoutonSplit, WithZonesTheUpperPartRunsTheActionAndTheLowerOneOpensTheMenu)
{
    Bouton->SetActionDeZone(true);
    const int h = Bouton->height();
    ASSERT_GT(h, 30);
    QTest::mouseMove(Bouton, QPoint(10, h - 16));
    EXPECT_TRUE(Bouton->SurBoutonHaut());
    EXPECT_FALSE(Bouton->SurBoutonBas());
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, QPoint(10, h - 16));
    EXPECT_EQ(Declenchee->count(), 1);
    EXPECT_FALSE(Menu->isVisible());

    QTest::mouseMove(Bouton, QPoint(10, h - 15));
    EXPECT_TRUE(Bouton->SurBoutonBas());
    EXPECT_FALSE(Bouton->SurBoutonHaut());
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, QPoint(10, h - 15));
    EXPECT_EQ(Declenchee->count(), 1);
    ASSERT_TRUE(Menu->isVisible());
    // Under the button, its left edge aligned.
    EXPECT_EQ(Menu->pos(), Bouton->mapToGlobal(QPoint(0, h)));
}

TEST_F(MenuBoutonSplit, WithoutZonesAClickRunsTheActionThenOpensTheMenu)
{
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Declenchee->count(), 1);
    EXPECT_TRUE(Menu->isVisible());
}

TEST_F(MenuBoutonSplit, ThePressThatClosesTheMenuDoesNotPressTheButton)
{
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(Menu->isVisible());
    QElapsedTimer chrono;
    chrono.start();
    Menu->hide();
    QTest::mousePress(Bouton, Qt::LeftButton, {}, QPoint(10, 10));
    const bool enfonce = Bouton->isDown();
    QTest::mouseRelease(Bouton, Qt::LeftButton, {}, QPoint(10, 10));
    if (chrono.elapsed() >= 100)
        GTEST_SKIP() << "the machine took more than 100 ms between closing and pressing";
    EXPECT_FALSE(enfonce);
    EXPECT_EQ(Declenchee->count(), 1);
    EXPECT_FALSE(Menu->isVisible());
}

TEST_F(MenuBoutonSplit, AButtonWithZonesButNoMenuStillRunsItsAction)
{
    Bouton->SetActionDeZone(true);
    Bouton->SetDropDownMenu(nullptr);
    QTest::mouseClick(Bouton, Qt::LeftButton, {}, QPoint(10, Bouton->height() - 2));
    EXPECT_EQ(Declenchee->count(), 1);
}

} // namespace
