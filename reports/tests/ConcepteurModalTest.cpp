// The designer as the console opens it from the document model settings:
// application-modal, its own loop running until it closes. Driven through
// the window system (QTest on the windows, so that modality applies as it
// does to the user's mouse): the toolbox arms the label tool and a drag on
// a band makes the label; the "Insérer" tab's split button runs its first
// command from its body and opens its menu from its arrow; the template
// saved holds the labels ("veqtool dump").

#include "reports/designer/ClassesComposants.h"
#include "reports/modeles/FormOutilPersonnalisationDocuments.h"
#include "reports/tests/EssaiAssistants.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"

#include <QJsonArray>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

class ConcepteurModal : public EssaiAssistants
{
public:
    // A click at a point of a widget, through its window.
    static void Clic(QWidget* W, const QPoint& P)
    {
        QWidget* fenetre = W->window();
        QTest::mouseClick(fenetre->windowHandle(), Qt::LeftButton, {}, W->mapTo(fenetre, P));
    }
    // A drag on the designer's page, from De to A (page points).
    static void Tracer(TFormEdition& M, const QPoint& De, const QPoint& A)
    {
        QWindow* w = M.windowHandle();
        const auto ecran = [&](const QPoint& P) {
            return M.Canevas()->mapTo(&M, P + QPoint(TCFenetre::Decalage, TCFenetre::Decalage));
        };
        QTest::mousePress(w, Qt::LeftButton, {}, ecran(De));
        QTest::mouseMove(w, ecran((De + A) / 2));
        QTest::mouseMove(w, ecran(A));
        QTest::mouseRelease(w, Qt::LeftButton, {}, ecran(A));
    }
    static int NbComposants(TFormEdition& M)
    {
        return M.FondDePage().LComposant(2)->ComposantsEnfants().NbComposants();
    }

    // What the user does in the designer.
    static void Dessiner(TFormEdition& M)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&M));
        EXPECT_EQ(M.windowModality(), Qt::ApplicationModal);

        // The toolbox: the "A" tool, then a label drawn on the detail band.
        M.Action(QStringLiteral("Afficher &boîte à outils"))->trigger();
        QWidget* boite = AssistantsConcepteur::Fiche(QStringLiteral("TFormBoiteOutils"));
        ASSERT_NE(boite, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(boite));
        auto* a = boite->findChild<QToolButton*>(QStringLiteral("SpeedButtonLabel"));
        ASSERT_NE(a, nullptr);
        Clic(a, a->rect().center());
        EXPECT_TRUE(a->isChecked());
        EXPECT_EQ(M.TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCLabel")));
        Tracer(M, {40, 130}, {200, 160});
        EXPECT_EQ(NbComposants(M), 1);

        // "Insérer": the split button's body arms its menu's first command.
        QTabBar* onglets = M.findChild<TQELMenuRuban*>()->Onglets();
        for (int i = 0; i < onglets->count(); ++i)
            if (onglets->tabText(i).trimmed() == QStringLiteral("Insérer"))
                Clic(onglets, onglets->tabRect(i).center());
        TQELMenuBouton* libelles = nullptr;
        for (TQELMenuBouton* b : M.findChildren<TQELMenuBouton*>())
            if (b->text() == QStringLiteral("Libellés") && b->isVisible())
                libelles = b;
        ASSERT_NE(libelles, nullptr);
        Clic(libelles, {libelles->width() / 2, 6});
        EXPECT_EQ(M.TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCLabelCourt")));
        Tracer(M, {260, 130}, {400, 160});
        EXPECT_EQ(NbComposants(M), 2);

        // Its arrow opens the menu, whose items act.
        QMenu* menu = M.Menu(QStringLiteral("Libellés"));
        ASSERT_NE(menu, nullptr);
        Clic(libelles, {libelles->width() / 2, libelles->height() - 3});
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* inverse = nullptr;
        for (QAction* x : menu->actions())
            if (x->text() == QStringLiteral("Libellé inve&rsé"))
                inverse = x;
        ASSERT_NE(inverse, nullptr);
        Clic(menu, menu->actionGeometry(inverse).center());
        EXPECT_EQ(M.TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCLabelReverse")));
        Tracer(M, {40, 200}, {200, 230});
        EXPECT_EQ(NbComposants(M), 3);

        M.Action(QStringLiteral("Enregistrer"))->trigger();
    }
};

TEST_F(ConcepteurModal, LaBoiteAOutilsEtInsererAjoutentDesLibellesEnregistres)
{
    const QString chemin = EcrireModele(QStringLiteral("modal.veq"));
    F->hide();
    bool dessine = false;
    QTimer::singleShot(0, [&] {
        auto* m = dynamic_cast<TFormEdition*>(QApplication::activeModalWidget());
        if (!m) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = dynamic_cast<TFormEdition*>(w); e && e != F.get() && e->isVisible())
                    m = e;
            ADD_FAILURE() << "le concepteur n'est pas modal";
        }
        ASSERT_NE(m, nullptr);
        // Closed whatever happens: the designer's loop ends with it.
        const auto fermer = qScopeGuard([m] {
            m->SetEnregistre(true);
            m->close();
        });
        Dessiner(*m);
        dessine = true;
    });
    EXPECT_TRUE(TFormOutilPersonnalisationDocuments::DemarrageEditeurVEQ(chemin));
    EXPECT_TRUE(dessine);
    // The tools went back to the process with the designer.
    EXPECT_EQ(AssistantsConcepteur::Fiche(QStringLiteral("TFormBoiteOutils"))->parentWidget(), nullptr);

    QStringList types;
    for (const QJsonValue& r : Dump(chemin).value(QStringLiteral("records")).toArray())
        if (r.toObject().value(QStringLiteral("type")).toString().startsWith(QStringLiteral("teLabel")))
            types << r.toObject().value(QStringLiteral("type")).toString();
    types.sort();
    EXPECT_EQ(types,
              (QStringList{QStringLiteral("teLabel"), QStringLiteral("teLabel"), QStringLiteral("teLabelCourt")}));
}

} // namespace
