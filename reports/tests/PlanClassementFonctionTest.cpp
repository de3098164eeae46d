// The classification plans editor and its mask dialog over two scratch
// bases: the grid's filters, the node asked of the document program, the
// closing walk read back with the mariadb client, and the mask dialog's
// codes.
#include "data/datasets/QELMemTable.h"
#include "foundation/log/QelMessageDlg.h"
#include "reports/output/FormChoixMasqueDocument.h"
#include "reports/output/FormParamPlanClassementFonction.h"
#include "reports/tests/BasesPlanClassement.h"
#include "reports/tests/ServicesGedEssai.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/fiches/ChoixEnreg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Seeds a common base with reference lines and a supervisor base with overrides, then drives the
// editor that merges them by code. The tests act through the dialog's own widgets and actions, or
// change its lines in memory, and read the result from the grid. Closing the dialog writes the
// differences to the supervisor base, where one test reads the table back. The mask dialog is
// tried on its own, with timers acting as the user while it is open.
class MariaDbPlanClassementFonction : public qeltest::BasesPlanClassement
{
protected:
    void SetUp() override
    {
        BasesPlanClassement::SetUp();
        // A fatal failure in the base SetUp only leaves that function; without this return the
        // inserts below would still run.
        if (HasFatalFailure())
            return;
        Ligne(NomCommuns, u"BUL"_s, u"Bulletins de paie"_s, u"Bulletin [SAL_NOM]"_s);
        Ligne(NomCommuns, u"JNL"_s, u"Journal de paie"_s, u"Journal [DATE_DEB]"_s);
        Ligne(NomCommuns, u"RED"_s, u"Réduction générale"_s, u"Réduction [DATE_DEB]"_s);
        // The quote in this code checks that searches and lookups take it literally.
        Ligne(NomCommuns, u"Q\"1"_s, u"Code à guillemet"_s, u"Guillemet [DATE_FIN]"_s);
        // JNL overrides both mask and plan, with node 12. RED below overrides the mask only: its
        // node is -1, which counts as no plan.
        Ligne(NomSuperviseur, u"JNL"_s, u"ancien"_s, u"Journal du cabinet"_s, 12, u"Plan/Paie/Journaux"_s);
        Ligne(NomSuperviseur, u"RED"_s, u"ancien"_s, u"Masque ancien"_s, -1, QString());
        Services.Superviseur = Superviseur.get();
        Services.Communs = Communs.get();
        // Loading comes last because the rows and both base pointers must be in place first.
        Fiche.Charger();
    }

    // Codes come out in row order, so a comparison checks the sorting as well as the filter.
    QStringList Visibles() const
    {
        QStringList codes;
        for (int r = 0; r < Fiche.Grille->rowCount(); ++r)
            if (!Fiche.Grille->isRowHidden(r))
                codes << Fiche.Grille->item(r, TFormParamPlanClassementFonction::colFonction)->text();
        return codes;
    }
    void Choisir(const QString& Code)
    {
        // The assertion ends this helper only; the calling test goes on.
        const int r = Fiche.RangeeDe(Code);
        ASSERT_GE(r, 0) << Code.toStdString();
        Fiche.Grille->setCurrentCell(r, TFormParamPlanClassementFonction::colFonction);
    }
    // Code must be in the grid, as the item found is dereferenced at once.
    QString Cellule(const QString& Code, int Colonne) const
    {
        return Fiche.Grille->item(Fiche.RangeeDe(Code), Colonne)->text();
    }

    // Declared before the dialog, so it is built first and destroyed last.
    qeltest::ServicesGedEssai Services;
    TFormParamPlanClassementFonction Fiche;
};

} // namespace

TEST_F(MariaDbPlanClassementFonction, LaGrilleMontreLesOverridesDuCabinet)
{
    // JNL and RED exist in both bases but show once each.
    EXPECT_EQ(Visibles(), QStringList({u"BUL"_s, u"JNL"_s, u"Q\"1"_s, u"RED"_s}));
    EXPECT_EQ(Cellule(u"JNL"_s, TFormParamPlanClassementFonction::colMasque), u"Journal du cabinet"_s);
    EXPECT_EQ(Cellule(u"JNL"_s, TFormParamPlanClassementFonction::colPlanClassement), u"Plan/Paie/Journaux"_s);
    EXPECT_EQ(Cellule(u"JNL"_s, TFormParamPlanClassementFonction::colKemogedId), u"12"_s);
    EXPECT_EQ(Cellule(u"BUL"_s, TFormParamPlanClassementFonction::colKemogedId), u"-1"_s);
    // BUL has no supervisor row, so it keeps the common mask.
    EXPECT_EQ(Cellule(u"BUL"_s, TFormParamPlanClassementFonction::colMasque), u"Bulletin [SAL_NOM]"_s);
    // The id column is hidden but filled, which lets the tests read node ids from it.
    EXPECT_TRUE(Fiche.Grille->isColumnHidden(TFormParamPlanClassementFonction::colKemogedId));
}

TEST_F(MariaDbPlanClassementFonction, Filtres)
{
    struct TCas
    {
        const char* Nom;
        QString Recherche;
        QRadioButton* Radio;
        QStringList Attendus;
    };
    // Text and radio button add up: "PAIE" finds BUL and JNL by label, then "sans plan" removes
    // JNL because it has node 12.
    const TCas cas[] = {
        {"toutes", QString(), Fiche.RadioToutes, {u"BUL"_s, u"JNL"_s, u"Q\"1"_s, u"RED"_s}},
        {"avec plan", QString(), Fiche.RadioAvecPlan, {u"JNL"_s}},
        {"sans plan", QString(), Fiche.RadioSansPlan, {u"BUL"_s, u"Q\"1"_s, u"RED"_s}},
        {"code", u"BU"_s, Fiche.RadioToutes, {u"BUL"_s}},
        {"libellé, casse ignorée", u"PAIE"_s, Fiche.RadioToutes, {u"BUL"_s, u"JNL"_s}},
        {"libellé et sans plan", u"PAIE"_s, Fiche.RadioSansPlan, {u"BUL"_s}},
        {"blanc : n'importe quoi entre", u"RÉD GÉN"_s, Fiche.RadioToutes, {u"RED"_s}},
        {"caractère spécial littéral", u"\"1"_s, Fiche.RadioToutes, {u"Q\"1"_s}},
        {"rien", u"ZZ"_s, Fiche.RadioToutes, {}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case sets both the button and the text, so nothing carries over from the case
        // before. No filter call follows: the widgets must refresh the rows themselves.
        c.Radio->setChecked(true);
        Fiche.EditRecherche->setText(c.Recherche);
        EXPECT_EQ(Visibles(), c.Attendus);
    }
}

TEST_F(MariaDbPlanClassementFonction, LeMenuSuitLaLigne)
{
    Choisir(u"JNL"_s);
    ASSERT_TRUE(Fiche.PreparerMenu());
    EXPECT_EQ(Fiche.ActionAjouter->text(), u"Modifier..."_s);
    EXPECT_TRUE(Fiche.ActionSupprimer->isEnabled());
    Choisir(u"BUL"_s);
    // The menu reflects the line current at the time of the call, so it is prepared again after
    // each change of line.
    ASSERT_TRUE(Fiche.PreparerMenu());
    EXPECT_EQ(Fiche.ActionAjouter->text(), u"Ajouter..."_s);
    EXPECT_FALSE(Fiche.ActionSupprimer->isEnabled());
    // No line shown: no menu.
    Fiche.EditRecherche->setText(u"ZZ"_s);
    EXPECT_FALSE(Fiche.PreparerMenu());
}

TEST_F(MariaDbPlanClassementFonction, AjouterCopierCollerSupprimer)
{
    Choisir(u"BUL"_s);
    // The test services return this pair, node id then path, as the user's choice in the document
    // program.
    Services.Noeud = {u"1234"_s, u"Plan/Paie/Bulletins"_s};
    Fiche.ActionAjouter->trigger();
    EXPECT_EQ(Services.Appels, QStringList({u"plan|C9|mdp|orsa|annuaire:3306"_s}));
    EXPECT_EQ(Cellule(u"BUL"_s, TFormParamPlanClassementFonction::colKemogedId), u"1234"_s);
    EXPECT_EQ(Cellule(u"BUL"_s, TFormParamPlanClassementFonction::colPlanClassement), u"Plan/Paie/Bulletins"_s);

    Fiche.ActionCopier->trigger();
    // The copied plan outlives the change of line: BUL's node 1234 is pasted onto RED, which had
    // none.
    Choisir(u"RED"_s);
    Fiche.ActionColler->trigger();
    EXPECT_EQ(Cellule(u"RED"_s, TFormParamPlanClassementFonction::colKemogedId), u"1234"_s);

    // Nothing chosen in the program: the plan is cleared.
    Services.Noeud = {};
    Fiche.ActionAjouter->trigger();
    EXPECT_EQ(Cellule(u"RED"_s, TFormParamPlanClassementFonction::colKemogedId), u"-1"_s);
    EXPECT_EQ(Cellule(u"RED"_s, TFormParamPlanClassementFonction::colPlanClassement), QString());

    Choisir(u"JNL"_s);
    {
        // Answers No to the question while in scope; the block ends before the capture answering
        // Yes is created.
        qeltest::MessagesCaptures non(mrNo);
        Fiche.ActionSupprimer->trigger();
        EXPECT_EQ(non.Messages, QStringList({u"Voulez-vous supprimer le plan de classement de la fonction JNL ?"_s}));
        EXPECT_EQ(Cellule(u"JNL"_s, TFormParamPlanClassementFonction::colKemogedId), u"12"_s);
    }
    qeltest::MessagesCaptures oui(mrYes);
    Fiche.ActionSupprimer->trigger();
    EXPECT_EQ(Cellule(u"JNL"_s, TFormParamPlanClassementFonction::colKemogedId), u"-1"_s);
}

TEST_F(MariaDbPlanClassementFonction, ReinitialiserUnCodeAGuillemet)
{
    Choisir(u"Q\"1"_s);
    // Changed in memory only, to give the reset something to undo.
    Fiche.LigneCourante()->Masque = u"Autre"_s;
    qeltest::MessagesCaptures oui(mrYes);
    Fiche.ActionReinitialiserMasque->trigger();
    // The question quotes the common mask about to be restored, not the current "Autre".
    EXPECT_EQ(oui.Messages,
              QStringList({u"Voulez-vous utiliser \"Guillemet [DATE_FIN]\" comme masque de la fonction Q\"1 ?"_s}));
    EXPECT_EQ(Cellule(u"Q\"1"_s, TFormParamPlanClassementFonction::colMasque), u"Guillemet [DATE_FIN]"_s);
}

TEST_F(MariaDbPlanClassementFonction, LaFermetureEcritCeQuiDiffereDeLaReference)
{
    // JNL: back to the reference mask and no plan: its row goes. RED: the
    // reference mask, a node: its row stays, mask emptied. BUL: a mask of
    // its own. Q"1: untouched, no row made.
    Fiche.Plans().Lignes()[1].Masque = u"Journal [DATE_DEB]"_s;
    // Lines are indexed in code order: 0 is BUL, 1 JNL, 2 Q"1, 3 RED. JNL needs all three changes,
    // since a mask of its own or a plan would keep its row.
    Fiche.Plans().Lignes()[1].KemogedId = -1;
    Fiche.Plans().Lignes()[1].Plan.clear();
    Fiche.Plans().Lignes()[3].Masque = u"Réduction [DATE_DEB]"_s;
    Fiche.Plans().Lignes()[3].KemogedId = 55;
    Fiche.Plans().Lignes()[3].Plan = u"Plan/Réductions"_s;
    Fiche.Plans().Lignes()[0].Masque = u"Bulletin [SAL_MATRICULE]"_s;
    // Hidden lines are written too.
    Fiche.EditRecherche->setText(u"ZZ"_s);
    // Called directly, as the dialog is never shown here; closing also resets the search and the
    // radio button.
    Fiche.done(QDialog::Accepted);
    EXPECT_EQ(Fiche.EditRecherche->text(), QString());
    EXPECT_TRUE(Fiche.RadioToutes->isChecked());
    // BUL gets a row it did not have. RED's label, seeded as "ancien", comes back empty along with
    // its mask.
    EXPECT_EQ(Lignes(NomSuperviseur,
                     u"SELECT PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, KEMOGED_ID, KEMOGED_CH FROM "
                     "PLAN_CLASSEMENT ORDER BY PLANC_CODE"_s),
              QStringList({u"BUL||Bulletin [SAL_MATRICULE]|-1|"_s, u"RED|||55|Plan/Réductions"_s}));
}

TEST(FormChoixMasqueDocument, DixHuitCodesAChaqueAffichageEtInsertionAuCurseur)
{
    TFormChoixMasqueDocument dialogue;
    EXPECT_EQ(TFormChoixMasqueDocument::CodesMasque.size(), 18u);
    // The second display shows that the codes are not added twice to the table.
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        // Stays at -1 if the timer never runs, so the check after the call fails.
        int codes = -1;
        // Queued before the call that blocks, so it fires inside the dialog's own event loop.
        QTimer::singleShot(0, &dialogue, [&] {
            codes = dialogue.TableCodes()->RecordCount();
            EXPECT_EQ(dialogue.LabelFctCode->text(), u"JNL"_s);
            dialogue.BoutonOK->click();
        });
        EXPECT_EQ(dialogue.AfficherFeuille(u"JNL"_s, u"Journal  "_s), u"Journal  "_s);
        EXPECT_EQ(codes, 18);
    }
    // The returned mask kept its two trailing blanks; Masque() gives it without them.
    EXPECT_EQ(dialogue.Masque(), u"Journal"_s);

    // "...": the chosen code goes in at the caret.
    dialogue.SetMasque(u"Bulletin  du mois"_s);
    // "Bulletin " is nine characters, so the caret sits between the two blanks and the code ends
    // up with one on each side.
    dialogue.EditMasque->setCursorPosition(9);
    // The hooks reach the choice window as it is created; the timer then confirms it once its loop
    // runs.
    dialogue.SurChoixCode = [](TChoixEnreg& Choix) {
        Choix.SurCreationFenetre = [](TFormChoixEnreg& Fenetre) {
            QTimer::singleShot(0, &Fenetre, [&Fenetre] {
                // The start of a code is enough: confirming it yields [SAL_NOM].
                Fenetre.EditIdent->setText(u"[SAL_N"_s);
                Fenetre.BitBtnOKClick();
            });
        };
    };
    dialogue.ChoisirCode();
    EXPECT_EQ(dialogue.EditMasque->text(), u"Bulletin [SAL_NOM] du mois"_s);

    QTimer::singleShot(0, &dialogue, [&] { dialogue.BoutonAnnuler->click(); });
    // Cancelling returns an empty string, not the mask passed in.
    EXPECT_EQ(dialogue.AfficherFeuille(u"JNL"_s, u"Journal"_s), QString());
}
