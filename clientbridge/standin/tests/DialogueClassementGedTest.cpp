// The filing window driven with QTest: the plan shown as a tree, the
// proposed node selected, a node chosen by a click, "Annuler", and the
// plan following the client file chosen.
#include "clientbridge/standin/dialogues/DialogueClassementGed.h"
#include "clientbridge/standin/tests/ArbreEssai.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Above 4294967296, so it does not fit in 32 bits: cut to that size it would become 705032705 and
// the comparisons would fail.
const qint64 Grand = 5000000001LL;

// Each node is its id, its parent's id and its label, with parent 0 for the root. "Bulletins"
// exists only in the first plan and "Courrier" only in the second, which lets a test tell which
// one is shown.
QList<TNoeudClassement> PlanDe(const QString& Dossier)
{
    if (Dossier == u"DOSB")
        return {{7, 0, u"Plan B"_s}, {8, 7, u"Courrier"_s}};
    return {{1, 0, u"Plan"_s}, {2, 1, u"Paie"_s}, {3, 2, u"Bulletins"_s}, {Grand, 1, u"Archives"_s}};
}

struct TFenetre
{
    explicit TFenetre(qint64 Propose, const QList<std::pair<QString, QString>>& Dossiers = {{u"DOSA"_s, u"A"_s}})
        : Dialogue(
            u"mars.pdf"_s, Dossiers, u"DOSA"_s,
            [this](const QString& D) {
                // Records each request for a plan, so a test can check which files were loaded and
                // in what order.
                Charges << D;
                return PlanDe(D);
            },
            Propose)
    {
        Arbre = Dialogue.findChild<QTreeWidget*>(u"ArbreNoeuds"_s);
        Ok = Dialogue.findChild<QPushButton*>(u"BoutonOK"_s);
        Dossiers_ = Dialogue.findChild<QComboBox*>(u"ComboDossiers"_s);
        // Shown at once because a child of a hidden window never counts as visible, and the clicks
        // need the tree laid out.
        Dialogue.show();
    }
    QTreeWidgetItem* Element(const QString& Libelle) const
    {
        const QList<QTreeWidgetItem*> trouves = Arbre->findItems(Libelle, Qt::MatchExactly | Qt::MatchRecursive);
        return trouves.isEmpty() ? nullptr : trouves.first();
    }
    void Cliquer(const QString& Libelle) { CliquerNoeud(Arbre, Libelle); }

    // Must stay declared before Dialogue: members are built in this order, and the loader given to
    // the dialogue appends to this list, possibly during the dialogue's construction.
    QStringList Charges;
    TDialogueClassementGed Dialogue;
    QTreeWidget* Arbre = nullptr;
    QPushButton* Ok = nullptr;
    QComboBox* Dossiers_ = nullptr;
};

} // namespace

TEST(DialogueClassementGed, ChoixDansLArbre)
{
    TFenetre f(0);
    // findChild gives null when no child has the name, so the pointers are checked before use.
    ASSERT_TRUE(f.Arbre && f.Ok && f.Dossiers_);
    EXPECT_EQ(f.Dialogue.windowTitle(), u"Classement dans la GED"_s);
    // With a single client file there is nothing to choose, so the list stays hidden.
    EXPECT_FALSE(f.Dossiers_->isVisible());
    // The tree follows the parents.
    ASSERT_EQ(f.Arbre->topLevelItemCount(), 1);
    EXPECT_EQ(f.Element(u"Bulletins"_s)->parent(), f.Element(u"Paie"_s));
    EXPECT_EQ(f.Element(u"Archives"_s)->parent(), f.Arbre->topLevelItem(0));
    // Nothing proposed: OK waits for a choice.
    EXPECT_FALSE(f.Ok->isEnabled());
    f.Cliquer(u"Archives"_s);
    EXPECT_TRUE(f.Ok->isEnabled());
    // The second click replaces the first choice: the result below is 3, not the id of "Archives".
    f.Cliquer(u"Bulletins"_s);
    QTest::mouseClick(f.Ok, Qt::LeftButton);
    EXPECT_EQ(f.Dialogue.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.Dialogue.Noeud(), 3);
    EXPECT_EQ(f.Dialogue.Dossier(), u"DOSA"_s);
}

TEST(DialogueClassementGed, NoeudProposeEtAnnuler)
{
    TFenetre f(Grand);
    // A 64-bit node is proposed and kept whole.
    EXPECT_TRUE(f.Ok->isEnabled());
    EXPECT_EQ(f.Dialogue.Noeud(), Grand);
    QTest::mouseClick(f.Dialogue.findChild<QPushButton*>(u"BoutonAnnuler"_s), Qt::LeftButton);
    EXPECT_EQ(f.Dialogue.result(), int(QDialog::Rejected));
}

TEST(DialogueClassementGed, AutreDossier)
{
    TFenetre f(2, {{u"DOSA"_s, u"A"_s}, {u"DOSB"_s, u"B"_s}});
    EXPECT_TRUE(f.Dossiers_->isVisible());
    EXPECT_EQ(f.Dialogue.Noeud(), 2);
    f.Dossiers_->setFocus();
    // Moves the list from DOSA to DOSB, which must be enough to load the other plan.
    QTest::keyClick(f.Dossiers_, Qt::Key_Down);
    EXPECT_EQ(f.Dialogue.Dossier(), u"DOSB"_s);
    // Exactly two loads: the first plan is requested once, and changing file does not request it
    // again.
    EXPECT_EQ(f.Charges, (QStringList{u"DOSA"_s, u"DOSB"_s}));
    // The other file's plan, nothing chosen in it yet.
    EXPECT_FALSE(f.Ok->isEnabled());
    // The old plan's nodes must be gone, not merely joined by the new ones.
    EXPECT_FALSE(f.Element(u"Bulletins"_s));
    f.Cliquer(u"Courrier"_s);
    QTest::mouseClick(f.Ok, Qt::LeftButton);
    EXPECT_EQ(f.Dialogue.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.Dialogue.Noeud(), 8);
}
