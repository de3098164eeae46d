// The plan window driven with QTest: one branch per firm, nodes ordered by
// label, a firm cannot be chosen, a double click chooses, "Annuler" answers
// no node. Two firms' plans may use the same node identifiers.
#include "standins/zovozivu/DialoguePlanClassement.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Two firms whose plans both use 101, one firm without a name, and siblings given out of label
// order (103 "Social" before 102 "Paie"), so that the tests can tell sorting and firm separation
// from luck.
TPlansClassement Plans()
{
    return TPlansClassement({{u"CABX"_s, u"Cabinet X"_s}, {u"CABY"_s, QString()}},
                            {{101, u"CABX"_s, 0, u"Plan"_s},
                             {103, u"CABX"_s, 101, u"Social"_s},
                             {102, u"CABX"_s, 101, u"Paie"_s},
                             {104, u"CABX"_s, 102, u"Bulletins"_s},
                             {101, u"CABY"_s, 0, u"Plan Y"_s},
                             {5000000001, u"CABY"_s, 101, u"Paie Y"_s}});
}

// The match is on the whole text at any depth, so "Paie" does not find "Paie Y". Returns null when
// nothing matches.
QTreeWidgetItem* Trouver(QTreeWidget* Arbre, const QString& Texte)
{
    const auto items = Arbre->findItems(Texte, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Clicks Item's text in the tree, as the user does.
void Cliquer(QTreeWidget* Arbre, QTreeWidgetItem* Item, bool Double = false)
{
    // Scrolling comes first because visualItemRect is relative to the visible area, and a click
    // outside it would miss the item.
    Arbre->scrollToItem(Item);
    const QPoint centre = Arbre->visualItemRect(Item).center();
    // Item views receive their mouse events on the viewport, and the rectangle is in its
    // coordinates.
    QTest::mouseClick(Arbre->viewport(), Qt::LeftButton, {}, centre);
    // The single click above has already made the item current when the double click arrives.
    if (Double)
        QTest::mouseDClick(Arbre->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

TEST(DialoguePlanClassement, ArbreParCabinetEtChoix)
{
    const TPlansClassement plans = Plans();
    TDialoguePlanClassement dialogue(plans);
    dialogue.show();
    // The clicks below aim at item rectangles, so the window must be laid out and on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogue));
    QTreeWidget* arbre = dialogue.Arbre();
    ASSERT_EQ(arbre->topLevelItemCount(), 2);
    EXPECT_EQ(arbre->topLevelItem(0)->text(0), u"CABX - Cabinet X"_s);
    EXPECT_EQ(arbre->topLevelItem(1)->text(0), u"CABY"_s);
    QTreeWidgetItem* plan = arbre->topLevelItem(0)->child(0);
    ASSERT_EQ(plan->childCount(), 2);
    // Label order wins over the order in which the nodes were given.
    EXPECT_EQ(plan->child(0)->text(0), u"Paie"_s);
    EXPECT_EQ(plan->child(1)->text(0), u"Social"_s);
    // The firm code is matched whatever its case. The climb goes 104, 102, 101, then parent 0, and
    // the labels come out from the top down.
    EXPECT_EQ(plans.Chemin({u"cabx"_s, 104}), (QStringList{u"Plan"_s, u"Paie"_s, u"Bulletins"_s}));
    // 5000000001 is above 4294967295, so an identifier cut to 32 bits anywhere on the way would
    // fail here.
    EXPECT_EQ(plans.Chemin({u"CABY"_s, 5000000001}), (QStringList{u"Plan Y"_s, u"Paie Y"_s}));
    // Both firms hold 101; the first in display order wins.
    EXPECT_EQ(plans.Trouver(101).Cabinet, u"CABX"_s);
    EXPECT_EQ(plans.Trouver(5000000001).Cabinet, u"CABY"_s);
    EXPECT_EQ(plans.Trouver(999).Id, 0);

    QPushButton* choisir = dialogue.Boutons()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(choisir->text(), u"Choisir"_s);
    // Making a firm current must leave the button disabled, as its item carries no identifier.
    Cliquer(arbre, arbre->topLevelItem(0));
    EXPECT_FALSE(choisir->isEnabled());
    Cliquer(arbre, Trouver(arbre, u"Bulletins"_s));
    EXPECT_TRUE(choisir->isEnabled());
    QTest::mouseClick(choisir, Qt::LeftButton);
    EXPECT_EQ(dialogue.result(), QDialog::Accepted);
    EXPECT_EQ(dialogue.NoeudChoisi().Cabinet, u"CABX"_s);
    EXPECT_EQ(dialogue.NoeudChoisi().Id, 104);
}

TEST(DialoguePlanClassement, DoubleClicEtAnnuler)
{
    const TPlansClassement plans = Plans();
    {
        TDialoguePlanClassement dialogue(plans);
        dialogue.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogue));
        QTreeWidgetItem* planY = Trouver(dialogue.Arbre(), u"Plan Y"_s);
        ASSERT_NE(planY, nullptr);
        // "Plan Y" has the same identifier as the first firm's "Plan", so only the firm code read
        // from the item tells them apart.
        Cliquer(dialogue.Arbre(), planY, true);
        EXPECT_EQ(dialogue.result(), QDialog::Accepted);
        EXPECT_EQ(dialogue.NoeudChoisi().Cabinet, u"CABY"_s);
        EXPECT_EQ(dialogue.NoeudChoisi().Id, 101);
    }
    TDialoguePlanClassement dialogue(plans);
    // exec blocks in its own event loop, so the clicks are queued beforehand and run once that
    // loop turns.
    QTimer::singleShot(0, &dialogue, [&] {
        // A node is made current before the cancel, which shows that the answer depends on the
        // dialog's result and not just on the selection.
        Cliquer(dialogue.Arbre(), Trouver(dialogue.Arbre(), u"Social"_s));
        QPushButton* annuler = dialogue.Boutons()->button(QDialogButtonBox::Cancel);
        EXPECT_EQ(annuler->text(), u"Annuler"_s);
        QTest::mouseClick(annuler, Qt::LeftButton);
    });
    EXPECT_EQ(dialogue.exec(), QDialog::Rejected);
    EXPECT_EQ(dialogue.NoeudChoisi().Id, 0);
}
