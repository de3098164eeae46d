// The designer's keys, typing into labels, clipboard and one-step undo,
// colours.
#include "reports/designer/ClassesComposants.h"
#include "reports/designer/OptionsEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CShape.h"
#include "reports/tests/EssaiConcepteur.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using qeltest::EssaiConcepteur;

// Drives the designer form F through simulated keys, mouse moves and menu commands, then reads the
// result back from the band and component tree. Ouvrir lays out labels on the detail band, which
// is band 2 and starts at page y 100, so a label given at y 10 is found at page y 110. C(band, n)
// counts both from 1, and Page converts a component to page coordinates. Wizards are replaced by
// openers registered by name, and message boxes and colour dialogs by recorders that supply
// prepared answers. The undo list is reached through the form's class, not through F.
class ConcepteurEdition : public EssaiConcepteur
{ };

TEST_F(ConcepteurEdition, Touches)
{
    // One key press with its starting layout and its check; the check receives the fixture so that
    // a captureless lambda can still reach F, C and Page.
    struct TCas
    {
        const char* Nom;
        QList<QRect> Labels;  // on the detail band
        int Selection;        // label selected first (0: none)
        int Cle;
        Qt::KeyboardModifiers Modificateurs;
        std::function<void(ConcepteurEdition&)> Verifier;
    };
    // The modifier selects the operation: Ctrl moves by one pixel, Shift resizes by one pixel, Alt
    // moves by a grid step of 8 and snaps, and a bare arrow moves the selection. Snapping rounds
    // down, in page coordinates and along the moved axis alone: 13 + 8 = 21 gives x 16, and page y
    // 113 - 8 = 105 gives 104 while x stays at 13. The limits are a width of 5 pixels, the page's
    // left edge and the first band.
    const TCas cas[] = {
        {"Ctrl+PageUp sur la bande 1 la garde", {}, 0, Qt::Key_PageUp, Qt::ControlModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.F->BandeActive(), T.F->FondDePage().LComposant(1)); }},
        {"Ctrl+PageDown passe à la bande 2", {}, 0, Qt::Key_PageDown, Qt::ControlModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.F->BandeActive(), T.F->FondDePage().LComposant(2)); }},
        {"Maj+Gauche à 5 pixels reste à 5", {QRect(10, 10, 5, 20)}, 1, Qt::Key_Left, Qt::ShiftModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).size(), QSize(5, 20)); }},
        {"Maj+Bas grandit d'un pixel", {QRect(10, 10, 30, 20)}, 1, Qt::Key_Down, Qt::ShiftModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).size(), QSize(30, 21)); }},
        {"Ctrl+Droite d'un pixel", {QRect(13, 10, 30, 20)}, 1, Qt::Key_Right, Qt::ControlModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).topLeft(), QPoint(14, 110)); }},
        {"Ctrl+Gauche s'arrête au coin de la page", {QRect(0, 10, 30, 20)}, 1, Qt::Key_Left, Qt::ControlModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).topLeft(), QPoint(0, 110)); }},
        {"Alt+Droite d'un pas de grille, accroché", {QRect(13, 10, 30, 20)}, 1, Qt::Key_Right, Qt::AltModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).topLeft(), QPoint(16, 110)); }},
        {"Alt+Haut accroche la seule ordonnée", {QRect(13, 13, 30, 20)}, 1, Qt::Key_Up, Qt::AltModifier,
         [](ConcepteurEdition& T) { EXPECT_EQ(T.Page(T.C(2, 1)).topLeft(), QPoint(13, 104)); }},
        {"une flèche sélectionne le voisin", {QRect(10, 10, 30, 20), QRect(200, 10, 30, 20)}, 1, Qt::Key_Right, {},
         [](ConcepteurEdition& T) {
             // A fatal assertion leaves the lambda, not the whole test; here it keeps the next
             // line from reading a selection that does not exist.
             ASSERT_EQ(T.F->Selecteurs().Count(), 1);
             EXPECT_EQ(T.F->Selecteurs().Selecteur()->Contenu(), T.C(2, 2));
         }},
        {"Echap vide la sélection", {QRect(10, 10, 30, 20)}, 1, Qt::Key_Escape, {},
         [](ConcepteurEdition& T) { EXPECT_EQ(T.F->Selecteurs().Count(), 0); }},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one form, so the flag is set again before Ouvrir replaces what the
        // previous case edited.
        F->SetEnregistre(true);
        Ouvrir(c.Labels);
        // Components are numbered from 1, which leaves 0 free to mean that nothing is selected, as
        // in the two band cases.
        if (c.Selection)
            F->ChangerSelection(C(2, c.Selection), false);
        Touche(c.Cle, c.Modificateurs);
        c.Verifier(*this);
    }
}

TEST_F(ConcepteurEdition, EchapPendantUnGlissementLacheLeComposant)
{
    Ouvrir({QRect(100, 20, 60, 20)});
    // The click selects the label first; the press that follows at the same point then begins the
    // drag.
    Cliquer(QPoint(110, 125));
    Presser(QPoint(110, 125));
    Bouger(QPoint(150, 165));
    Touche(Qt::Key_Escape);
    // The pointer went from (110, 125) to (150, 165), so the label moved by 40 both ways, from
    // (100, 120) to (140, 160). Escape keeps that position instead of going back to the start, and
    // empties the selection.
    EXPECT_EQ(Page(C(2, 1)).topLeft(), QPoint(140, 160));
    EXPECT_EQ(F->Selecteurs().Count(), 0);
    // The button is still down after Escape; its release must not move the label again.
    Relacher(QPoint(150, 165));
    EXPECT_EQ(Page(C(2, 1)).topLeft(), QPoint(140, 160));
}

TEST_F(ConcepteurEdition, LaFrappeRemplaceVideEtAjouteTout)
{
    // Counts wizard openings: each of the four characters typed below opens the label's wizard
    // once, hence the 4 expected later.
    int assistants = 0;
    AssistantsEdition::Enregistrer(QStringLiteral("TFormAssistantLabel"), [&](TFormEdition&, TCComposant*) {
        ++assistants;
        return true;
    });
    Ouvrir({QRect(10, 10, 60, 20)});
    auto* l = static_cast<TCLabel*>(C(2, 1));
    // This caption stands for an empty label: the first character replaces it whole, and later
    // ones are appended.
    l->SetCaption(QStringLiteral("#VIDE"));
    F->ChangerSelection(l, false);
    QTest::keyClick(F.get(), 'A');
    EXPECT_EQ(l->Caption(), QStringLiteral("A"));
    Caractere(QStringLiteral("B"));
    EXPECT_EQ(l->Caption(), QStringLiteral("AB"));
    // Beyond the 231 of the old code page's table.
    Caractere(QStringLiteral("é"));
    Caractere(QStringLiteral("€"));
    EXPECT_EQ(l->Caption(), QStringLiteral("ABé€"));
    EXPECT_EQ(assistants, 4);
    // Each key's undo copy holds the text before it.
    ASSERT_EQ(TFormEdition::ListeAnnuler().Count(), 1);
    // One undo takes back the last character alone, from "ABé€" to "ABé", because the single
    // stored copy was renewed at each key.
    Commande("&Annuler");
    // The label is fetched again rather than read through l, so the check does not depend on the
    // undo keeping the same object.
    EXPECT_EQ(static_cast<TCLabel*>(C(2, 1))->Caption(), QStringLiteral("ABé"));
}

TEST_F(ConcepteurEdition, TroisCollagesAUnDeuxEtTroisPasDeGrille)
{
    Ouvrir({QRect(100, 20, 60, 20)});
    F->ChangerSelection(C(2, 1), false);
    Commande("Co&pier");
    // The offset builds up because each paste starts from the previous copy: from (100, 120) the
    // copies land at (108, 128), (116, 136) and (124, 144).
    for (int i = 0; i < 3; ++i)
        Commande("Co&ller");
    // The original plus three copies; asserted fatally because the loop below reads components 2
    // to 4.
    ASSERT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 4);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Page(C(2, i + 1)), QRect(100 + 8 * i, 120 + 8 * i, 60, 20));
        EXPECT_EQ(static_cast<TCLabel*>(C(2, i + 1))->Caption(), QStringLiteral("L1"));
    }
    // The last copy is the selection and the clipboard.
    EXPECT_EQ(F->Selecteurs().Selecteur()->Contenu(), C(2, 4));
}

TEST_F(ConcepteurEdition, UnCollageAuDelaDuBordDroitTombeUnPixelDedans)
{
    // The usual 8-pixel offset would put the copy at x 753, past the band's right edge.
    Ouvrir({QRect(745, 20, 60, 20)});
    F->ChangerSelection(C(2, 1), false);
    Commande("Co&pier");
    Commande("Co&ller");
    // Band right edge: 748; one pixel inside.
    EXPECT_EQ(Page(C(2, 2)).left(), 747);
    // Only the abscissa is corrected; the ordinate still gets its normal step, 120 + 8.
    EXPECT_EQ(Page(C(2, 2)).top(), 128);
}

TEST_F(ConcepteurEdition, UnCollageSansPressePapiersNeFaitRien)
{
    // No copy is made before the paste, so the band must keep its single label.
    Ouvrir({QRect(100, 20, 60, 20)});
    Commande("Co&ller");
    EXPECT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 1);
}

TEST_F(ConcepteurEdition, AnnulerApresUnAssistantRestaureUneSeuleFois)
{
    // This opener edits the component directly, changing both text and bounds, so the undo has two
    // kinds of change to take back.
    AssistantsEdition::Enregistrer(QStringLiteral("TFormAssistantLabel"), [](TFormEdition&, TCComposant* C) {
        auto* l = static_cast<TCLabel*>(C);
        l->SetCaption(QStringLiteral("Changé"));
        l->SetBounds(300, 300, 90, 30);
        return true;
    });
    Ouvrir({QRect(100, 20, 60, 20)});
    F->ChangerSelection(C(2, 1), false);
    // Selecting a component does not in itself offer an undo; the command becomes available once
    // the wizard has run.
    EXPECT_FALSE(F->Action(QStringLiteral("&Annuler"))->isEnabled());
    Commande("&Assistant");
    EXPECT_EQ(static_cast<TCLabel*>(C(2, 1))->Caption(), QStringLiteral("Changé"));
    EXPECT_TRUE(F->Action(QStringLiteral("&Annuler"))->isEnabled());
    Commande("&Annuler");
    // The restored label must take the place of the modified one, not be added beside it.
    ASSERT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 1);
    EXPECT_EQ(static_cast<TCLabel*>(C(2, 1))->Caption(), QStringLiteral("L1"));
    EXPECT_EQ(Page(C(2, 1)), QRect(100, 120, 60, 20));
    // One step only.
    EXPECT_FALSE(F->Action(QStringLiteral("&Annuler"))->isEnabled());
    // Asking for a second undo must leave the restored label as it is, neither removing it nor
    // bringing back "Changé".
    Commande("&Annuler");
    ASSERT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 1);
    EXPECT_EQ(static_cast<TCLabel*>(C(2, 1))->Caption(), QStringLiteral("L1"));
}

TEST_F(ConcepteurEdition, UnChangementDeSelectionVideLAnnulation)
{
    Ouvrir({QRect(100, 20, 60, 20), QRect(300, 20, 60, 20)});
    F->ChangerSelection(C(2, 1), false);
    // Running the wizard stores one undo copy of the selected label.
    F->SelectionAssistant(true);
    EXPECT_EQ(TFormEdition::ListeAnnuler().Count(), 1);
    // The point falls inside the second label, which covers page x 300 to 360 and y 120 to 140.
    // Selecting it drops the copy, so an undo cannot act on a component that is no longer
    // selected.
    Cliquer(QPoint(310, 125));
    EXPECT_EQ(TFormEdition::ListeAnnuler().Count(), 0);
}

TEST_F(ConcepteurEdition, LAssistantSuitLaClasseDuComposantPrincipal)
{
    // The wizard expected for a component class depends on the kind of document, page background
    // or report, and on whether the plug-in's wizards are present.
    struct TCas
    {
        const char* Classe;
        bool FondDePage;
        bool Greffon; // the plug-in's wizards registered
        const char* Attendu;
    };
    // A plug-in wizard wins when registered, otherwise the built-in TForm one is used:
    // TCCalculDyna appears both ways. TCCalcul keeps its built-in wizard even with the plug-in,
    // and TCRubrique gets a different plug-in wizard on a page background than in a report.
    const TCas cas[] = {
        {"TCCalculDyna", false, false, "TFormAssistantCalculDyna"},
        {"TCCalculDyna", false, true, "AssistantCalculDyna"},
        {"TCCalcul", false, true, "TFormAssistantCalcul"},
        {"TCRubrique", true, true, "AssistantRubrique"},
        {"TCRubrique", false, true, "AssistantChamp"},
        {"TCRubrique", false, false, "TFormAssistantChamps"},
        {"TCCercle", false, false, "TFormAssistantShape"},
        {"TCXLabel", false, false, "TFormAssistantXLabel"},
    };
    QStringList ouverts;
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Classe);
        for (const char* n : Assistants) {
            const QString nom = QLatin1String(n);
            // The prefix separates the two families: names starting with TForm are built in, the
            // others belong to the plug-in.
            const bool greffon = !nom.startsWith(QStringLiteral("TForm"));
            // An empty opener makes the plug-in wizard count as absent. It has to be registered
            // explicitly, since it overwrites the one left by an earlier case, for example when
            // TCRubrique goes from plug-in to no plug-in.
            AssistantsEdition::Enregistrer(nom, greffon && !c.Greffon ? TOuvreurAssistant()
                                                                      : [&ouverts, nom](TFormEdition&, TCComposant*) {
                                                                            ouverts << nom;
                                                                            return true;
                                                                        });
        }
        F->SetEnregistre(true);
        ASSERT_TRUE(c.FondDePage ? F->NouveauFDP(0) : F->NouvelEtatComplexe(0));
        F->CreerComposantSurFeuille(60, 60, ClassesComposants::Classe(QLatin1String(c.Classe)));
        // Emptied after the component is created, so that the list holds just what
        // SelectionAssistant opens.
        ouverts.clear();
        F->SelectionAssistant(true);
        // Comparing whole lists also proves that a single wizard opened, and opened once.
        EXPECT_EQ(ouverts, QStringList({QLatin1String(c.Attendu)}));
        // Nothing without a selection.
        F->ViderSelection();
        ouverts.clear();
        F->SelectionAssistant(true);
        EXPECT_TRUE(ouverts.isEmpty());
    }
}

TEST_F(ConcepteurEdition, LesComposantsPerdusReviennentSurLaBande1)
{
    // Both below the footer (page y 400).
    Ouvrir({QRect(10, 350, 60, 20), QRect(200, 380, 60, 20), QRect(10, 10, 60, 20)});
    // The first two labels sit at page y 450 and 480 and count as lost; the third, at page y 110,
    // does not and must stay where it is.
    Commande("&Chercher les composants perdus");
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("2 composant(s) perdu(s) ont (a) été localisé(s) !"));
    int ramenes = 0;
    // Both recovered labels are put at the same point, (20, 20), so they overlap; the untouched
    // one at (10, 110) is not counted.
    F->PourChaqueComposant([&](TCComposant* C) { ramenes += Page(C).topLeft() == QPoint(20, 20) ? 1 : 0; });
    EXPECT_EQ(ramenes, 2);
    // A second search finds nothing, which shows that the recovered labels really belong to a band
    // again.
    Commande("&Chercher les composants perdus");
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("Aucun composant perdu n'a été localisé !"));
}

TEST_F(ConcepteurEdition, UnChampDeDonneeDevientUnCalculDynamiqueEtRevient)
{
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    auto* r = static_cast<TCRubrique*>(
        F->CreerComposantSurFeuille(60, 60, ClassesComposants::Classe(QStringLiteral("TCRubrique"))));
    r->SetCode(QStringLiteral("SALAIRE"));
    r->SetTypeChamp(tcMonnetaire);
    // Copied before the conversion, because the field is replaced by another object and r must not
    // be read afterwards.
    const QRect place = r->BoundsRect();
    Messages->Repondre(mrYes);
    F->TransformerChamp();
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("Etes vous sûr ?"));
    // The cast checks the class of the new component, which the conversion leaves selected.
    auto* c = dynamic_cast<TCCalculDyna*>(F->Selecteurs().Selecteur()->Contenu());
    ASSERT_NE(c, nullptr);
    // The field's code moves to the response field, and the merge field takes the fixed name
    // FORMULE. Converting back relies on this: SALAIRE is read from the response field and becomes
    // the merge field again.
    EXPECT_EQ(c->ChampDeFusion(), QStringLiteral("FORMULE"));
    EXPECT_EQ(c->ChampDeReponse(), QStringLiteral("SALAIRE"));
    EXPECT_EQ(c->TypeChamp(), tcMonnetaire);
    EXPECT_EQ(c->BoundsRect(), place);
    // A count of 1 shows that the calculation replaced the field instead of joining it.
    EXPECT_EQ(F->FondDePage().LComposant(1)->ComposantsEnfants().NbComposants(), 1);
    F->TransformerChamp();
    auto* retour = dynamic_cast<TCRubrique*>(F->Selecteurs().Selecteur()->Contenu());
    ASSERT_NE(retour, nullptr);
    EXPECT_EQ(retour->ChampDeFusion(), QStringLiteral("SALAIRE"));
    EXPECT_EQ(F->FondDePage().LComposant(1)->ComposantsEnfants().NbComposants(), 1);
}

TEST_F(ConcepteurEdition, BandesDeRupturesEtBandeEnfant)
{
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    // Reads the band types afresh at each call, in page order, so one comparison checks number,
    // kind and position.
    const auto types = [this] {
        QList<int> t;
        for (int i = 1; i <= F->FondDePage().NbComposants(); ++i)
            t << F->FondDePage().LComposant(i)->TypeBande();
        return t;
    };
    Commande("Insérer");
    // A break is a pair of bands placed around the detail, which moves the detail from position 2
    // to position 3.
    EXPECT_EQ(types(), QList<int>({tbHautDePage, tbDebutRupture, tbDetail, tbFinRupture, tbBasDePage}));
    for (int i : {2, 4}) {
        EXPECT_EQ(F->FondDePage().LComposant(i)->Height(), 96);
        EXPECT_EQ(F->FondDePage().LComposant(i)->Width(), 748);
    }
    // Band 4 is the end of the break. Deletion is refused from there, with a message, and the five
    // bands remain.
    F->SetBandeActive(F->FondDePage().LComposant(4));
    Commande("Supprimer");
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("Sélectionner la bande de début de la rupture à supprimer."));
    EXPECT_EQ(F->FondDePage().NbComposants(), 5);
    // From the opening band, the deletion removes both halves of the pair together.
    F->SetBandeActive(F->FondDePage().LComposant(2));
    Commande("Supprimer");
    EXPECT_EQ(types(), QList<int>({tbHautDePage, tbDetail, tbBasDePage}));

    // With the break gone, position 3 is the page footer, which refuses a child band.
    F->SetBandeActive(F->FondDePage().LComposant(3));
    Commande("Bande enfant");
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("Impossible d'insérer une bande enfant sur un bas de page !"));
    F->SetBandeActive(F->FondDePage().LComposant(1));
    Commande("Bande enfant");
    EXPECT_EQ(types(), QList<int>({tbHautDePage, tbEnfant, tbDetail, tbBasDePage}));
    EXPECT_EQ(F->FondDePage().LComposant(2)->Height(), 64);
    // The child goes directly after its parent, here the header, and becomes the active band.
    EXPECT_EQ(F->BandeActive(), F->FondDePage().LComposant(2));
}

// Prepares a mixed selection, to show that one colour choice acts on every selected component
// while the main one supplies the dialog's starting colour.
class ConcepteurCouleurs : public EssaiConcepteur
{
protected:
    // A label, then a shape, both selected (the label main).
    void Preparer()
    {
        Ouvrir({QRect(100, 20, 60, 20)});
        // Decalage is added because creation takes window coordinates; the shape thus lands at
        // page (300, 120), on the detail band beside the label.
        Forme = F->CreerComposantSurFeuille(TCFenetre::Decalage + 300, TCFenetre::Decalage + 120,
                                            ClassesComposants::Classe(QStringLiteral("TCShape")));
        Label = static_cast<TCLabel*>(C(2, 1));
        Label->SetColor(Qt::yellow);
        Label->SetFontColor(Qt::black);
        // Order matters: the first call replaces the selection with the shape, the second extends
        // it, and the component added last becomes the main one.
        F->ChangerSelection(Forme, false);
        F->ChangerSelection(Label, true);
    }
    TCComposant* Forme = nullptr;
    TCLabel* Label = nullptr;
};

TEST_F(ConcepteurCouleurs, OKColoreChaqueGenre)
{
    Preparer();
    // The answers are used in order: red for the first dialog, green for the second.
    D.Couleurs = {QColor(Qt::red), QColor(Qt::green)};
    D.PersoChoisies = {QColor(0x12, 0x34, 0x56)};
    F->Couleurs(false);
    // The dialog opens on the main component's colour, here the label's yellow background; with
    // the font flag it opens on its black text instead.
    EXPECT_EQ(D.Questions.last(), QStringLiteral("couleur #ffff00"));
    EXPECT_EQ(static_cast<TCShape*>(Forme)->Color(), QColor(Qt::red));
    EXPECT_EQ(Label->Color(), QColor(Qt::red));
    EXPECT_EQ(Label->FontColor(), QColor(Qt::black));
    // With the font flag, the label's text; the shape still its fill.
    F->Couleurs(true);
    EXPECT_EQ(D.Questions.last(), QStringLiteral("couleur #000000"));
    EXPECT_EQ(Label->FontColor(), QColor(Qt::green));
    EXPECT_EQ(Label->Color(), QColor(Qt::red));
    EXPECT_EQ(static_cast<TCShape*>(Forme)->Color(), QColor(Qt::green));
    // The custom colours were kept, and shown again.
    EXPECT_EQ(TOptionsEdition::LireCouleursPerso(), QList<QColor>({QColor(0x12, 0x34, 0x56)}));
    EXPECT_EQ(D.PersoMontrees.last(), QList<QColor>({QColor(0x12, 0x34, 0x56)}));
}

TEST_F(ConcepteurCouleurs, AnnulerNeChangeRienNiLesCouleursPerso)
{
    Preparer();
    const QColor forme = Forme->Color();
    // An empty optional plays the part of a cancelled dialog.
    D.Couleurs = {std::nullopt};
    // Custom colours are defined although the dialog is cancelled, to check that they are dropped
    // along with the main choice.
    D.PersoChoisies = {QColor(0x12, 0x34, 0x56)};
    F->Couleurs(false);
    EXPECT_EQ(Forme->Color(), forme);
    EXPECT_EQ(Label->Color(), QColor(Qt::yellow));
    EXPECT_TRUE(TOptionsEdition::LireCouleursPerso().isEmpty());
}

TEST(OptionsEdition, CouleursPersoEnTexte)
{
    const QList<QColor> c = {QColor(0x12, 0x34, 0x56), QColor(Qt::white)};
    // Each entry is named by a letter following its rank, A then B, and holds six uppercase
    // hexadecimal digits, red first, without a leading #.
    EXPECT_EQ(TOptionsEdition::CouleursEnTexte(c), QStringLiteral("ColorA=123456,ColorB=FFFFFF"));
    EXPECT_EQ(TOptionsEdition::TexteEnCouleurs(QStringLiteral("ColorA=123456,ColorB=FFFFFF")), c);
    // Text that does not have this form gives an empty list, not an error or a default colour.
    EXPECT_TRUE(TOptionsEdition::TexteEnCouleurs(QStringLiteral("n'importe quoi")).isEmpty());
}

} // namespace
