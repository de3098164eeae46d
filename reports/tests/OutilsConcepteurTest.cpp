// The designer's tools and small dialogs: the options in the registry
// (defaults, written only by "&OK"), the orientation of a new template,
// the toolbox, the alignment tool, search and replace, selection by type,
// the style anchor and the list routine.

#include "reports/designer/AssistantsSelection.h"
#include "reports/designer/ClassesComposants.h"
#include "reports/designer/DeplacerElementListe.h"
#include "reports/designer/OutilsFlottants.h"
#include "reports/tests/EssaiAssistants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Adds to the wizard fixture a byte-for-byte picture of the registry, a way to drive the options
// dialog and access to the buttons of the floating tools.
class OutilsConcepteur : public EssaiAssistants
{
public:
    // The registry's files under the test's folder, concatenated.
    QByteArray Registre() const
    {
        QByteArray r;
        QDirIterator it(Chemin(QStringLiteral("registre")), QDir::Files, QDirIterator::Subdirectories);
        QStringList f;
        while (it.hasNext())
            f << it.next();
        // The directory iterator promises no order, so the names are sorted; otherwise two
        // pictures of an unchanged registry could differ. The names go into the result as well, so
        // a file that appears empty still counts as a change.
        f.sort();
        for (const QString& n : f)
            r += n.toUtf8() + '\n' + Lire(n);
        return r;
    }
    void Options(const std::function<void(QWidget&)>& Faire)
    {
        // The handler is set before the command, because it has to be waiting when the dialog
        // appears. The DialogueVu check then keeps a dialog that never opened from passing with
        // its checks unrun.
        Pendant(Faire);
        Commande("&Options");
        ASSERT_TRUE(DialogueVu());
    }
    QToolButton* Bouton(const char* Fenetre, const char* Nom)
    {
        QWidget* w = AssistantsConcepteur::Fiche(QLatin1String(Fenetre));
        EXPECT_NE(w, nullptr) << Fenetre;
        // EXPECT_NE records the failure without leaving the function, so the null case still has
        // to be handled before the search for the button.
        return w ? Enfant<QToolButton>(*w, Nom) : nullptr;
    }
};

} // namespace

TEST_F(OutilsConcepteur, LesOptionsParDefautEtAnnulerNEcritRien)
{
    // The window wrote the seven defaults when it was made.
    const QByteArray avant = Registre();
    // The delay's stored 7 is not a number of minutes: the dialog shows it as "30", and choosing
    // the first entry below gives 1 minute.
    const struct
    {
        const char* Nom;
        int Valeur;
    } defauts[] = {{"Grille centimétrique", 0}, {"Grille magnétique", 0}, {"Enregistrement automatique", 0},
                   {"Délai d'enregistrement", 7}, {"Ancrage composant style", 1}, {"Compression", 0},
                   {"Index", 0}};
    for (const auto& d : defauts) {
        const QVariant v = QELRegistre::LireValeur(HKEY_CURRENT_USER, QStringLiteral("Software\\YRNEditeur"),
                                                   QString::fromUtf8(d.Nom));
        // An absent value would also convert to 0, which is the default of five of these entries,
        // so presence is checked apart from the value.
        EXPECT_FALSE(v.isNull()) << d.Nom;
        EXPECT_EQ(v.toInt(), d.Valeur) << d.Nom;
    }
    Options([&](QWidget& W) {
        EXPECT_EQ(Enfant<QComboBox>(W, "ComboDelai")->currentText(), QStringLiteral("30"));
        EXPECT_TRUE(Enfant<QCheckBox>(W, "CheckAncrage")->isChecked());
        EXPECT_FALSE(Enfant<QCheckBox>(W, "CheckCompression")->isChecked());
        Enfant<QCheckBox>(W, "CheckCompression")->setChecked(true);
        // The box is ticked before cancelling, so there is a change to throw away: the registry
        // must keep its bytes, and the dialog must show the box unticked when it opens again.
        Annuler(W);
    });
    EXPECT_EQ(Registre(), avant);
    Options([&](QWidget& W) {
        EXPECT_FALSE(Enfant<QCheckBox>(W, "CheckCompression")->isChecked());
        Enfant<QCheckBox>(W, "CheckCompression")->setChecked(true);
        Enfant<QCheckBox>(W, "CheckEnregistrementAutomatique")->setChecked(true);
        Enfant<QComboBox>(W, "ComboDelai")->setCurrentIndex(0);
        Ok(W);
    });
    EXPECT_NE(Registre(), avant);
    // The window reads them back.
    EXPECT_TRUE(F->Options().Compression);
    // The choice is checked in the running window and, last, through a new reading by
    // TOptionsEdition::Lire, so neither can lag behind the other unnoticed.
    EXPECT_TRUE(F->CompresserVEQ());
    EXPECT_EQ(F->Options().MinutesEnregistrement(), 1);
    EXPECT_TRUE(TOptionsEdition::Lire().Compression);
}

TEST_F(OutilsConcepteur, UnNouveauModelePrendLOrientationChoisie)
{
    // Landscape comes first and portrait last; the check after the loop, that portrait is still
    // chosen, relies on this order.
    for (const char* choix : {"RadioPaysage", "RadioPortrait"}) {
        SCOPED_TRACE(choix);
        bool etat = false;
        Pendant([&](QWidget& W) {
            Enfant<QRadioButton>(W, choix)->setChecked(true);
            // Then the description of the new template.
            Pendant([&](QWidget& E) {
                // The flag is set only inside the second handler, so it stays false if the
                // description dialog never appears or another one comes instead.
                etat = E.windowTitle() == QStringLiteral("Description du document");
                Annuler(E);
            });
            // The inner handler must be in place before this call, since accepting the orientation
            // is what brings up the description dialog.
            Ok(W);
        });
        // Cancelling the description does not cancel the template: creation still succeeds, with
        // the orientation already applied.
        ASSERT_TRUE(F->NouveauFDP());
        EXPECT_TRUE(etat);
        const bool paysage = QByteArray(choix) == "RadioPaysage";
        EXPECT_EQ(F->Orientation(), paysage ? 1 : 0);
        EXPECT_EQ(F->FondDePage().LComposant(1)->Width(), TFormEdition::LargeurPage(paysage ? 1 : 0));
        // Marked as saved, so that the next round does not start with pending changes.
        F->SetEnregistre(true);
    }
    // The dialog keeps the last choice.
    Pendant([&](QWidget& W) {
        EXPECT_TRUE(Enfant<QRadioButton>(W, "RadioPortrait")->isChecked());
        Annuler(W);
    });
    // NouvelEtatComplexe asks for the orientation too, and cancelling at that step makes it return
    // false.
    EXPECT_FALSE(F->NouvelEtatComplexe());
}

TEST_F(OutilsConcepteur, LAlignementGardeLeDernierEnPlace)
{
    // Page places; the detail band: left 0, top 100, 748 × 200.
    const QRect l1(30, 120, 50, 20), l2(200, 160, 80, 30), l3(400, 150, 100, 40);
    // The "AuPlus" buttons align on the last selected component. Its right edge is 400 + 100 =
    // 500, so widths 50 and 80 land at 450 and 420; its bottom is 190, giving tops of 170 and 160.
    // The others use the band: 748 - 50 = 698 at the right, 300 - 20 = 280 at the bottom. The last
    // two rows change only the height or the width and keep the top left corner.
    const struct
    {
        const char* Bouton;
        QRect L1;
        QRect L2;
    } cas[] = {
        {"SpeedButtonAuPlusADroite", {450, 120, 50, 20}, {420, 160, 80, 30}},
        {"SpeedButtonAuPlusAGauche", {400, 120, 50, 20}, {400, 160, 80, 30}},
        {"SpeedButtonAuPlusHaut", {30, 150, 50, 20}, {200, 150, 80, 30}},
        {"SpeedButtonAuPlusBas", {30, 170, 50, 20}, {200, 160, 80, 30}},
        {"SpeedButtonGauche", {0, 120, 50, 20}, {0, 160, 80, 30}},
        {"SpeedButtonDroite", {698, 120, 50, 20}, {668, 160, 80, 30}},
        {"SpeedButtonHaut", {30, 100, 50, 20}, {200, 100, 80, 30}},
        {"SpeedButtonBas", {30, 280, 50, 20}, {200, 270, 80, 30}},
        {"SpeedButtonHauteurBande", {30, 120, 50, 200}, {200, 160, 80, 200}},
        {"SpeedButtonLargeurBande", {30, 120, 748, 20}, {200, 160, 748, 30}},
    };
    Commande("Afficher assistant &alignement");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Bouton);
        // Places are given to Ouvrir relative to the band, whose top is at 100, while the expected
        // rectangles are in page coordinates; hence the shift by -100.
        Ouvrir({l1.translated(0, -100), l2.translated(0, -100), l3.translated(0, -100)});
        // The detail band active.
        Activer();
        // The point lies inside the detail band, which spans 100 to 300, and clear of the three
        // components, so the click activates the band without selecting any of them.
        Cliquer(QPoint(700, 290));
        ASSERT_EQ(F->BandeActive(), F->FondDePage().LComposant(2));
        Selectionner(C(2, 1));
        Selectionner(C(2, 2), Qt::ShiftModifier);
        // The third component must be added last, because the last one selected is the reference
        // of the "AuPlus" buttons.
        Selectionner(C(2, 3), Qt::ShiftModifier);
        ASSERT_EQ(F->Selecteurs().Count(), 3);
        QToolButton* b = Bouton("TFormAlignement", c.Bouton);
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_EQ(Page(C(2, 1)), c.L1);
        EXPECT_EQ(Page(C(2, 2)), c.L2);
        // The reference, selected last, stays put.
        if (QByteArray(c.Bouton).contains("AuPlus")) {
            EXPECT_EQ(Page(C(2, 3)), l3);
        }
        F->SetEnregistre(true);
    }
    // One component: the reference buttons do nothing.
    Ouvrir({l1.translated(0, -100), l2.translated(0, -100)});
    Selectionner(C(2, 1));
    Bouton("TFormAlignement", "SpeedButtonAuPlusADroite")->click();
    // With a single component selected it would be its own reference, and the second, unselected
    // one is not used in its place.
    EXPECT_EQ(Page(C(2, 1)), l1);
}

// The replacement goes in two steps: the searched text becomes the mark "£¤", then each mark
// becomes the new text. A mark already in the text is therefore replaced as well: "a£¤b" becomes
// "£¤£¤b", then "xxb". Case counts, and an empty search leaves the text as it was.
TEST_F(OutilsConcepteur, RemplacerPasseParLaMarque)
{
    const struct
    {
        const char* Nom;
        const char* Texte;
        const char* Avant;
        const char* Apres;
        const char* Attendu;
    } cas[] = {
        {"simple", "un deux un", "un", "trois", "trois deux trois"},
        {"marque déjà là", "a£¤b", "a", "x", "xxb"},
        {"casse comptée", "Abc", "a", "z", "Abc"},
        {"vide", "abc", "", "z", "abc"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TFormAssistantRemplacer::Remplacer(QString::fromUtf8(c.Texte), QString::fromUtf8(c.Avant),
                                                     QString::fromUtf8(c.Apres)),
                  QString::fromUtf8(c.Attendu));
    }
    // A calculation whose code holds a '\': split at the first one.
    TCCalcul calcul;
    calcul.SetCode(QStringLiteral("X\\Y"));
    calcul.SetRegle(QStringLiteral("[A]"));
    // Code and rule are handled as one text joined by a backslash: "X\Y\[A]" becomes "X\Z\[A]".
    // Cutting at the first backslash leaves "X" as the code and moves the rest, "Z\[A]", into the
    // rule.
    EXPECT_TRUE(TFormAssistantRemplacer::RemplacerDans(calcul, QStringLiteral("Y"), QStringLiteral("Z"), false));
    EXPECT_EQ(calcul.Code(), QStringLiteral("X"));
    EXPECT_EQ(calcul.Regle(), QStringLiteral("Z\\[A]"));
    // The custom format too when asked.
    TCRubrique r;
    r.SetCode(QStringLiteral("MONTANT"));
    r.SetFormatPerso(QStringLiteral("montant x"));
    EXPECT_TRUE(TFormAssistantRemplacer::RemplacerDans(r, QStringLiteral("MONT"), QStringLiteral("PRIX"), false));
    EXPECT_EQ(r.Code(), QStringLiteral("PRIXANT"));
    EXPECT_EQ(r.FormatPerso(), QStringLiteral("montant x"));
    // "mont" does not occur in "PRIXANT", as case counts, so the true result comes from the custom
    // format alone. The call before could not have matched the lower-case format in any event.
    EXPECT_TRUE(TFormAssistantRemplacer::RemplacerDans(r, QStringLiteral("mont"), QStringLiteral("m"), true));
    EXPECT_EQ(r.FormatPerso(), QStringLiteral("mant x"));

    // Through the dialog, on the selection only.
    OuvrirComplet();
    Selectionner(Trouver(QStringLiteral("Bonjour")));
    // "TOTAL" is selected too, but its capital O does not match the lower-case "o", so it is found
    // unchanged afterwards. "Oblique" is outside the selection.
    Selectionner(Trouver(QStringLiteral("TOTAL")), Qt::ShiftModifier);
    Pendant([&](QWidget& W) {
        Enfant<QLineEdit>(W, "EditAvant")->setText(QStringLiteral("o"));
        Enfant<QLineEdit>(W, "EditApres")->setText(QStringLiteral("0"));
        Ok(W);
    });
    Commande("&Rechercher et remplacer");
    ASSERT_TRUE(DialogueVu());
    EXPECT_NE(Trouver(QStringLiteral("B0nj0ur")), nullptr);
    EXPECT_NE(Trouver(QStringLiteral("TOTAL")), nullptr);
    EXPECT_NE(Trouver(QStringLiteral("Oblique")), nullptr);
}

TEST_F(OutilsConcepteur, SelectionParType)
{
    OuvrirComplet();
    Pendant([&](QWidget& W) {
        auto* l = Enfant<QListWidget>(W, "ListeTypes");
        // The two rows are picked by position, so the length of the list is settled first; a new
        // type inserted before them would shift what is selected.
        ASSERT_EQ(l->count(), 12);
        l->item(8)->setSelected(true); // "Rubriques"
        l->item(1)->setSelected(true); // "Champs systèmes"
        Ok(W);
    });
    Commande("Sélection par &type de composants");
    ASSERT_TRUE(DialogueVu());
    // The chosen types add up: the four components are those of both types together, and the
    // message gives the same number.
    EXPECT_EQ(F->Selecteurs().Count(), 4);
    EXPECT_EQ(Messages->Messages, QStringList{QStringLiteral("4 eléments sélectionné(s) !")});
}

TEST_F(OutilsConcepteur, StyleEtBoiteAOutils)
{
    OuvrirComplet();
    TCComposant* l = Trouver(QStringLiteral("Bonjour"));
    Selectionner(l);
    Pendant([&](QWidget& W) {
        // The component starts with the first choice. Accepting the other button must change the
        // component itself, which is why the same pointer is read again after the dialog.
        EXPECT_TRUE(Enfant<QRadioButton>(W, "RadioStyle0")->isChecked());
        Enfant<QRadioButton>(W, "RadioStyle23")->setChecked(true);
        Ok(W);
    });
    Touche(Qt::Key_F7);
    ASSERT_TRUE(DialogueVu());
    EXPECT_EQ(l->AncreStyle(), esCommentaire);

    Commande("Afficher &boîte à outils");
    // A data tool keeps the selection; a text tool clears it.
    Bouton("TFormBoiteOutils", "SpeedButtonRubrique")->click();
    EXPECT_EQ(F->TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCRubrique")));
    EXPECT_EQ(F->Selecteurs().Count(), 1);
    Bouton("TFormBoiteOutils", "SpeedButtonArcBD")->click();
    EXPECT_EQ(F->TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCBDArc")));
    EXPECT_EQ(F->Selecteurs().Count(), 1);
    Bouton("TFormBoiteOutils", "SpeedButtonLabel")->click();
    EXPECT_EQ(F->TypeCreationComposant(), ClassesComposants::Classe(QStringLiteral("TCLabel")));
    EXPECT_EQ(F->Selecteurs().Count(), 0);
    // Choosing a creation tool releases the selection button, so the two modes are not shown as
    // active together.
    EXPECT_FALSE(Bouton("TFormBoiteOutils", "SpeedButtonSelection")->isChecked());
    // Closing the template hides the toolbox.
    F->SetEnregistre(true);
    ASSERT_TRUE(F->Fermer());
    EXPECT_FALSE(AssistantsConcepteur::Fiche(QStringLiteral("TFormBoiteOutils"))->isVisible());
}

// The options dialog, the alignment tool and the toolbox are made with the
// designer window, hidden, and their commands show those very windows.
TEST_F(OutilsConcepteur, LesOutilsSontFaitsAvecLaFenetreEtMontresParLeursCommandes)
{
    // The test's window came before the wizards were registered: another.
    F->SetEnregistre(true);
    // The new window is built before the old one is destroyed, so both exist for a moment. The
    // dialogs object belongs to the test and has to be given to the new window again.
    F = std::make_unique<TFormEdition>();
    F->SetDialogues(&D);
    F->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F.get()));
    const char* const noms[] = {"TFormOptions", "TFormBoiteOutils", "TFormAlignement"};
    QWidget* fenetres[3] = {};
    for (int i = 0; i < 3; ++i) {
        fenetres[i] = AssistantsConcepteur::Fiche(QLatin1String(noms[i]));
        ASSERT_NE(fenetres[i], nullptr) << noms[i];
        EXPECT_FALSE(fenetres[i]->isVisible()) << noms[i];
    }
    Ouvrir({});
    Commande("Afficher &boîte à outils");
    Commande("Afficher assistant &alignement");
    // Only the toolbox and the alignment tool are checked here, as they stay open after their
    // commands. The options dialog has to be answered, so its address is noted from within the
    // handler.
    for (int i : {1, 2}) {
        EXPECT_EQ(AssistantsConcepteur::Fiche(QLatin1String(noms[i])), fenetres[i]);
        EXPECT_TRUE(fenetres[i]->isVisible()) << noms[i];
    }
    QWidget* vue = nullptr;
    Options([&](QWidget& W) {
        vue = &W;
        Annuler(W);
    });
    EXPECT_EQ(vue, fenetres[0]);
    // A second window makes none again.
    TFormEdition autre;
    // The tools are shared between designer windows: looked up after a second window was made,
    // each name still gives the first one's object.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AssistantsConcepteur::Fiche(QLatin1String(noms[i])), fenetres[i]);
}

// At either end the line changes places with the one at the other end, and the rest do not shift:
// moving the first of "abc" up gives "cba", not "bca".
TEST(DeplacerElementListe, TourneAuxDeuxBouts)
{
    const struct
    {
        const char* Nom;
        int Courant;
        bool Haut;
        const char* Attendu;
        int Cible;
        bool Multiple;
    } cas[] = {
        {"premier vers le haut", 0, true, "cba", 2, false}, {"dernier vers le bas", 2, false, "cba", 0, false},
        {"milieu vers le haut", 1, true, "bac", 0, false},  {"multiple", 1, false, "acb", 2, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QListWidget l;
        l.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The line to move comes from the selection in multiple mode and from the current row
        // otherwise, so each mode is set up and read back in its own way.
        if (c.Multiple) {
            l.setSelectionMode(QAbstractItemView::MultiSelection);
            l.item(c.Courant)->setSelected(true);
        } else {
            l.setCurrentRow(c.Courant);
        }
        DeplacerElementListe(l, c.Haut);
        QString t;
        for (int i = 0; i < l.count(); ++i)
            t += l.item(i)->text();
        EXPECT_EQ(t, QString::fromUtf8(c.Attendu));
        // The moved line must stay selected or current at its new place, so that repeated moves
        // carry the same line along.
        EXPECT_EQ(c.Multiple ? l.row(l.selectedItems().value(0)) : l.currentRow(), c.Cible);
    }
    // Two lines selected: nothing moves.
    QListWidget l;
    l.setSelectionMode(QAbstractItemView::MultiSelection);
    l.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    l.item(0)->setSelected(true);
    l.item(1)->setSelected(true);
    DeplacerElementListe(l, true);
    EXPECT_EQ(l.item(0)->text(), QStringLiteral("a"));
}
