// The designer under the mouse: creating with a tool, the handles' moves
// and resizes, rubber-band selection, a band's height dragged.
#include "reports/designer/ClassesComposants.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CLabel.h"
#include "reports/tests/EssaiConcepteur.h"

#include <gtest/gtest.h>

namespace {

using qeltest::EssaiConcepteur;

class ConcepteurSouris : public EssaiConcepteur
{ };

TEST_F(ConcepteurSouris, UnLibelleCreeSAccrocheALaGrilleEtOuvreSonAssistant)
{
    Ouvrir({});
    F->SetGrilleMagnetiqueActive(true);
    QList<TCComposant*> ouverts;
    AssistantsEdition::Enregistrer(QStringLiteral("TFormAssistantLabel"), [&](TFormEdition&, TCComposant* C) {
        ouverts << C;
        return true;
    });
    Commande("&Libellé simple");
    ASSERT_NE(F->TypeCreationComposant(), nullptr);
    // On the detail band (page y 100 to 300), off the grid.
    Cliquer(QPoint(37, 149));
    ASSERT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 1);
    TCComposant* l = C(2, 1);
    EXPECT_TRUE(ClassesComposants::EstDeClasse(*l, ClassesComposants::Classe(QStringLiteral("TCLabel"))));
    EXPECT_EQ(Page(l).topLeft(), QPoint(32, 144));
    ASSERT_EQ(ouverts.size(), 1);
    EXPECT_EQ(ouverts.at(0), l);
    // One click, one component: the tool is put down; the wizard's undo copy.
    EXPECT_EQ(F->TypeCreationComposant(), nullptr);
    EXPECT_EQ(F->Selecteurs().Count(), 1);
    EXPECT_EQ(TFormEdition::ListeAnnuler().Count(), 1);
    EXPECT_FALSE(F->Enregistre());
}

TEST_F(ConcepteurSouris, UneForme5PixelsNeSAmincitPasParLaPoignee7)
{
    Ouvrir({QRect(200, 50, 5, 40)});
    TCComposant* l = C(2, 1);
    Cliquer(QPoint(202, 160));
    ASSERT_EQ(F->Selecteurs().Count(), 1);
    // Grip 7: right edge, middle ((40 - 5) / 2 = 17 down).
    const QPoint grip(202, 150 + 17 + 2);
    Bouger(grip);
    EXPECT_EQ(F->Selecteurs().Selecteur()->BordEnCours(), 7);
    Presser(grip);
    Bouger(grip - QPoint(2, 0));
    Bouger(grip - QPoint(3, 0));
    Relacher(grip - QPoint(3, 0));
    EXPECT_EQ(Page(l), QRect(200, 150, 5, 40));
}

TEST_F(ConcepteurSouris, UnDesTroisSelectionnesDeplaceLesTroisChacunAccroche)
{
    Ouvrir({QRect(10, 10, 60, 20), QRect(100, 13, 60, 20), QRect(200, 21, 60, 20)});
    F->SetGrilleMagnetiqueActive(true);
    Cliquer(QPoint(20, 115));
    Cliquer(QPoint(110, 118), Qt::ShiftModifier);
    Cliquer(QPoint(210, 126), Qt::ShiftModifier);
    ASSERT_EQ(F->Selecteurs().Count(), 3);
    // The middle one dragged by (13, 9) in several moves.
    Presser(QPoint(130, 120));
    for (int i = 1; i <= 4; ++i)
        Bouger(QPoint(130 + 13 * i / 4, 120 + 9 * i / 4));
    Relacher(QPoint(143, 129));
    // (23, 119), (113, 122), (213, 130) snapped from the page's corner.
    EXPECT_EQ(Page(C(2, 1)).topLeft(), QPoint(16, 112));
    EXPECT_EQ(Page(C(2, 2)).topLeft(), QPoint(112, 120));
    EXPECT_EQ(Page(C(2, 3)).topLeft(), QPoint(208, 128));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Page(C(2, i)).size(), QSize(60, 20));
}

TEST_F(ConcepteurSouris, UnEnglobementPartielSelectionne)
{
    Ouvrir({QRect(100, 40, 100, 20), QRect(400, 40, 100, 20)});
    // From a free point of the detail band over part of the first label.
    Glisser(QPoint(50, 110), QPoint(120, 150));
    ASSERT_EQ(F->Selecteurs().Count(), 1);
    EXPECT_EQ(F->Selecteurs().Selecteur()->Contenu(), C(2, 1));
    EXPECT_TRUE(F->AncRect().isEmpty());
    EXPECT_EQ(F->Englobe(), teAucun);
    // With Shift the earlier selection stays.
    Glisser(QPoint(380, 110), QPoint(420, 145), Qt::ShiftModifier);
    EXPECT_EQ(F->Selecteurs().Count(), 2);
    // Without it, a band press starts afresh.
    Glisser(QPoint(380, 110), QPoint(420, 145));
    EXPECT_EQ(F->Selecteurs().Count(), 1);
    EXPECT_EQ(F->Selecteurs().Selecteur()->Contenu(), C(2, 2));
}

TEST_F(ConcepteurSouris, UnBasDeBandeTireAuDessusDuHautDonne5)
{
    Ouvrir({QRect(10, 150, 60, 20)});
    TCBande* detail = F->FondDePage().LComposant(2);
    TCBande* pied = F->FondDePage().LComposant(3);
    ASSERT_EQ(Page(detail), QRect(0, 100, 748, 200));
    // The bottom 5 pixels of the detail band, dragged above its top.
    Glisser(QPoint(400, 298), QPoint(400, 60));
    EXPECT_EQ(detail->Height(), 5);
    EXPECT_EQ(Page(pied).top(), 105);
    EXPECT_FALSE(F->Enregistre());
}

} // namespace
