/*
 * Checks a vertical strip of buttons that stands for a list of actions, by what a user would
 * notice: captions, height, clicks, painted colours and keys. The fixture fills the strip with
 * three actions and calls Loaded() before the test body runs. Tests then change the actions or
 * send input and read the outcome back from the strip. Coordinates rest on a button height of 72
 * pixels, which the size test asserts.
 */
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/tests/OutilsUI.h"
#include "ui/tests/ThemeFixture.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

class MenuSelecteur : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        for (const char* nom : {"Dossiers", "Salariés", "Paie"}) {
            // The strip is the QObject parent of the actions, so they are freed with it; Actions
            // holds plain pointers in creation order for the tests to index.
            auto* action = new QAction(QString::fromUtf8(nom), &Selecteur);
            Actions << action;
            Selecteur.AjouterBouton(action);
        }
        Selecteur.Loaded();
    }
    QStringList Legendes() const
    {
        QStringList l;
        for (const TBoutonGroupe& b : Selecteur.Boutons())
            l << b.Caption;
        return l;
    }

    TQELMenuSelecteur Selecteur;
    QList<QAction*> Actions;
};

TEST_F(MenuSelecteur, AButtonLeavesWithItsActionAndComesBackAtItsPlace)
{
    Actions[1]->setVisible(false);
    EXPECT_EQ(Legendes(), (QStringList{"Dossiers", "Paie"}));
    Actions[0]->setVisible(false);
    // Place comes from the order of the actions, not from when they are shown: "Salariés" returns
    // ahead of "Paie", which never left the strip.
    Actions[1]->setVisible(true);
    EXPECT_EQ(Legendes(), (QStringList{"Salariés", "Paie"}));
    Actions[0]->setVisible(true);
    EXPECT_EQ(Legendes(), (QStringList{"Dossiers", "Salariés", "Paie"}));
    // The buttons stay bound to their own actions.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Selecteur.Boutons()[static_cast<size_t>(i)].Action, Actions[i]);
}

TEST_F(MenuSelecteur, AutoSizeFitsTheButtons)
{
    ASSERT_EQ(Selecteur.ButtonHeight(), 72);
    Selecteur.SetAutoSize(true);
    // Three buttons of 72 give 216 and the strip adds 2, hence 218; with one action hidden it is 2
    // * 72 + 2 = 146, without a new call to SetAutoSize.
    EXPECT_EQ(Selecteur.height(), 218);
    Actions[2]->setVisible(false);
    EXPECT_EQ(Selecteur.height(), 146);
}

TEST_F(MenuSelecteur, AClickRunsTheButtonsActionAndSelectsIt)
{
    Selecteur.SetAutoSize(true);
    Selecteur.show();
    QSignalSpy declenchee(Actions[2], &QAction::triggered);
    Actions[1]->setVisible(false);
    // The third action now has the second button.
    QTest::mouseClick(&Selecteur, Qt::LeftButton, {}, QPoint(36, 72 + 36));
    EXPECT_EQ(declenchee.count(), 1);
    // ItemIndex counts the buttons shown, not the actions: the third action answers at index 1
    // while the second is hidden.
    EXPECT_EQ(Selecteur.ItemIndex(), 1);
    // Below the last button nothing happens.
    QTest::mouseClick(&Selecteur, Qt::LeftButton, {}, QPoint(36, 2 * 72 + 1));
    // The click at y = 145 falls on the last row of a strip 146 high, so it reaches the widget but
    // no button, and the count stays at 1.
    EXPECT_EQ(declenchee.count(), 1);
}

TEST_F(MenuSelecteur, DrawsWithTheMenuVariantOfTheActiveStyle)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    Selecteur.Loaded();
    const TStyleTheme* menu = TStyleManager::Style(Selecteur.StyleName());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Menu);
    Selecteur.SetAutoSize(true);
    Selecteur.SetItemIndex(0);
    const QImage image = Selecteur.grab().toImage();
    // A corner pixel of the selected button and of a normal one.
    EXPECT_EQ(image.pixelColor(3, 3), VersQColor(menu->Element(tcbButtonSelected).Fond));
    EXPECT_EQ(image.pixelColor(3, 72 + 3), VersQColor(menu->Element(tcbButtonNormal).Fond));
}

// Without a mouse: Tab reaches the strip, the arrows walk its entries (read
// by screen readers by their action's text), Enter runs the entry under the
// keyboard, and an entry's shortcut runs it from anywhere in the window.
TEST_F(MenuSelecteur, EntriesAreReachedWithKeysOnly)
{
    QWidget fenetre;
    auto* couche = new QHBoxLayout(&fenetre);
    // The guard that follows also covers an ASSERT that returns early: it is destroyed before
    // fenetre, whose destructor would otherwise delete a strip that is a member.
    Selecteur.setParent(&fenetre);
    // The strip belongs to the fixture: the window must not free it.
    const auto rendre = qScopeGuard([&] { Selecteur.setParent(nullptr); });
    couche->addWidget(&Selecteur);
    auto* saisie = new QLineEdit(&fenetre);
    couche->addWidget(saisie);
    Actions[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    for (QAction* a : Actions)
        EXPECT_TRUE(Selecteur.actions().contains(a)) << a->text().toStdString();

    saisie->setFocus();
    ASSERT_TRUE(qeltest::Attendre([&] { return saisie->hasFocus(); }));
    QTest::keyClick(saisie, Qt::Key_Tab);
    ASSERT_TRUE(Selecteur.hasFocus());
    QStringList lus;
    lus << Selecteur.accessibleName();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&Selecteur, Qt::Key_Down);
        lus << Selecteur.accessibleName();
    }
    // Down stops on the last entry.
    EXPECT_EQ(lus, (QStringList{"Dossiers", "Salariés", "Paie", "Paie"}));

    struct Cas
    {
        const char* Nom;
        Qt::Key Touche;
        int Entree;
    };
    for (const Cas& c : {Cas{"Home, Enter", Qt::Key_Return, 0}, Cas{"Down, Space", Qt::Key_Space, 1}}) {
        SCOPED_TRACE(c.Nom);
        QSignalSpy lancee(Actions[c.Entree], &QAction::triggered);
        // Home brings the keyboard back to the first entry, since earlier steps left it elsewhere;
        // Entree presses of Down then lead to the wanted one.
        QTest::keyClick(&Selecteur, Qt::Key_Home);
        for (int i = 0; i < c.Entree; ++i)
            QTest::keyClick(&Selecteur, Qt::Key_Down);
        QTest::keyClick(&Selecteur, c.Touche);
        EXPECT_EQ(lancee.count(), 1);
        EXPECT_EQ(Selecteur.ItemIndex(), c.Entree);
    }

    QSignalSpy raccourci(Actions[2], &QAction::triggered);
    saisie->setFocus();
    ASSERT_TRUE(qeltest::Attendre([&] { return saisie->hasFocus(); }));
    QTest::keyClick(saisie, Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(qeltest::Attendre([&] { return raccourci.count() == 1; }));
    EXPECT_TRUE(saisie->text().isEmpty());
}

} // namespace
