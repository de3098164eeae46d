#include "ui/menus/QELMenuSelecteur.h"
#include "ui/tests/ThemeFixture.h"

#include <QAction>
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
    EXPECT_EQ(Selecteur.ItemIndex(), 1);
    // Below the last button nothing happens.
    QTest::mouseClick(&Selecteur, Qt::LeftButton, {}, QPoint(36, 2 * 72 + 1));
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

} // namespace
