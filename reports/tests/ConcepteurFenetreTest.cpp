// The designer window: the ribbon's buttons with and without a template,
// the tools tab's selection group, the status bar's grid texts and their
// room, opening under the progress sheet, the test print's preview.
#include "reports/designer/ClassesComposants.h"
#include "reports/engine/CBande.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "reports/preview/Previsualisation.h"
#include "reports/tests/EssaiConcepteur.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/wait/FeuilleProgression.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qeltest::EssaiConcepteur;

// Drives a live designer window and checks what its user would see: ribbon buttons, status bar
// texts, the progress sheet and the print preview. Montre flattens a ribbon page into a list of
// captions, so that a whole tab is compared in one assertion, while Bouton and Panneaux fetch the
// widgets whose clicks, parents or widths are tested. The steps of a test share the one window, so
// their order matters: a template is opened, created or closed first, and the ribbon is read
// afterwards.
class ConcepteurFenetre : public EssaiConcepteur
{
protected:
    // What a tab shows, in order: each visible button's caption ("-" before
    // a disabled one), "|" for each visible separator.
    QStringList Montre(int Onglet) const
    {
        QStringList l;
        TQELMenuConteneurHorizontal* page = F->Ruban()->ConteneurPage(Onglet);
        // A std::function rather than auto, because the lambda has to call itself by name to go
        // down into nested containers.
        const std::function<void(const QObject*)> parcourir = [&](const QObject* O) {
            for (const QObject* o : O->children()) {
                const auto* w = qobject_cast<const QWidget*>(o);
                // Visibility is taken relative to the page, not to the screen, so a tab that is
                // not the current one can still be read. A hidden container is skipped with
                // everything inside it.
                if (!w || !w->isVisibleTo(page))
                    continue;
                if (qobject_cast<const TQELMenuSeparateur*>(w))
                    l << QStringLiteral("|");
                else if (const auto* b = qobject_cast<const TQELMenuBouton*>(w))
                    l << (b->isEnabled() ? QString() : QStringLiteral("-")) + b->text();
                else
                    parcourir(w);
            }
        };
        parcourir(page);
        return l;
    }
    TQELMenuBouton* Bouton(int Onglet, const QString& Legende) const
    {
        // The caption must match exactly, "&" included, and the search also returns hidden or
        // disabled buttons. Callers have to handle nullptr.
        for (TQELMenuBouton* b : F->Ruban()->ConteneurPage(Onglet)->findChildren<TQELMenuBouton*>())
            if (b->text() == Legende)
                return b;
        return nullptr;
    }
    QList<QLabel*> Panneaux() const
    {
        QStatusBar* s = F->findChild<QStatusBar*>();
        // Direct children only, so that a label nested inside another status bar widget does not
        // shift the panel indexes used by the tests.
        return s ? s->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel*>();
    }
};

TEST_F(ConcepteurFenetre, SansModeleLeFichierOffreNouveauOuvrirEtQuitter)
{
    EXPECT_EQ(Montre(TFormEdition::OngletFichier),
              QStringList({QStringLiteral("Nouveau"), QStringLiteral("&Ouvrir"), QStringLiteral("|"),
                           QStringLiteral("&Quitter")}));
    // The drop-down's two kinds of template, and the open key.
    TQELMenuBouton* nouveau = Bouton(TFormEdition::OngletFichier, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    ASSERT_NE(nouveau->DropDownMenu(), nullptr);
    QStringList items;
    // Entries hidden or greyed are dropped, so the comparison below fails if either kind of
    // template cannot be chosen.
    for (QAction* a : nouveau->DropDownMenu()->actions())
        if (a->isVisible() && a->isEnabled())
            items << a->text();
    EXPECT_EQ(items, QStringList({QStringLiteral("&Fond de page"), QStringLiteral("&Etat de détail")}));
    // A click on the button's arrow opens them.
    ASSERT_TRUE(nouveau->isVisible());
    // Three pixels above the bottom edge falls on the arrow part of the split button; a click near
    // its top would run the button's own command instead.
    QTest::mouseClick(nouveau, Qt::LeftButton, {}, QPoint(nouveau->width() / 2, nouveau->height() - 3));
    EXPECT_TRUE(nouveau->DropDownMenu()->isVisible());
    nouveau->DropDownMenu()->hide();
    // The index counts the menu's whole action list, not the filtered captions above. The second
    // entry creates a detail report, hence the three bands expected below.
    nouveau->DropDownMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(F->ModelePresent());
    EXPECT_EQ(F->FondDePage().NbComposants(), 3);
    ASSERT_TRUE(F->Fermer());

    const QString modele = EcrireModele(QStringLiteral("modele.veq"));
    // The file name has to be in place before the key is sent, since the open command asks for it
    // while the key is being handled.
    D.Fichiers = {modele};
    Touche(Qt::Key_F3);
    EXPECT_TRUE(F->ModelePresent());
    EXPECT_EQ(F->Chemin(), modele);
}

TEST_F(ConcepteurFenetre, AvecUnModeleChaqueOngletMontreSesGroupesSansSeparateurVide)
{
    ASSERT_TRUE(F->OuvrirFichier(EcrireModele(QStringLiteral("modele.veq"), {QRect(10, 10, 40, 16)})));
    const auto liste = [](std::initializer_list<const char*> L) {
        QStringList l;
        for (const char* s : L)
            l << QString::fromUtf8(s);
        return l;
    };
    // Nothing selected, nothing to undo.
    EXPECT_EQ(Montre(TFormEdition::OngletAccueil),
              liste({"Enregistrer", "|", "Insérer", "Supprimer", "|", "Calc&ulatrice", "&Table de caractères", "|",
                     "Afficher &boîte à outils", "Afficher assistant &alignement", "|", "Grille &centimétrique",
                     "&Grille magnétique", "|", "-&Couleurs", "-&Fontes"}));
    EXPECT_EQ(Montre(TFormEdition::OngletFichier),
              liste({"Nouveau", "&Ouvrir", "&Fermer", "|", "Enregistrer", "|", "&Exportation des textes",
                     "Exporter les rubriques sélectionnées", "|", "&Aperçu avant impression", "&Imprimer", "|",
                     "&Quitter"}));
    EXPECT_EQ(Montre(TFormEdition::OngletEdition),
              liste({"-&Annuler", "|", "&Rechercher et remplacer", "|", "-Co&pier", "-&Couper", "Co&ller", "|",
                     "-&Supprimer", "|", "Sélection par &type de composants", "&Chercher les composants perdus",
                     "Chercher les composants de style", "|", "&Grille magnétique"}));
    EXPECT_EQ(Montre(TFormEdition::OngletOutils),
              liste({"-&Assistant", "-&Assistant dimensions", "-Bandes de ruptures", "|", "-&Mise en forme", "|",
                     "-&Type de données", "|", "-&Couleurs", "-&Fontes", "Fonte par défaut", "&Couleur de bande", "|",
                     "-Mettre en a&vant plan", "-Mettre en a&rrière plan", "-Style (ancrage)", "|", "Calc&ulatrice",
                     "&Table de caractères", "|", "&Options"}));

    // Closed: back to the file commands alone.
    ASSERT_TRUE(F->Fermer());
    // The same list as in a window where nothing was ever opened: closing must leave no template
    // command behind.
    EXPECT_EQ(Montre(TFormEdition::OngletFichier),
              liste({"Nouveau", "&Ouvrir", "|", "&Quitter"}));
}

TEST_F(ConcepteurFenetre, LesTextesDeLaGrilleTiennentDansLeurPanneau)
{
    // The millimetres below assume the offscreen screen's 96 pixels an inch.
    ASSERT_EQ(ResolutionEcranX(), 96);
    const struct
    {
        int Taille;
        bool Active;
        const char* Texte;
    } cas[] = {
        {5, false, "1/20 de pouce (désactivée)"}, {6, true, "1/16 de pouce (activée)"},
        {8, false, "1/12 de pouce (désactivée)"}, {10, true, "1/10 de pouce (activée)"},
        {12, false, "1/8 de pouce (désactivée)"}, {16, true, "1/6 de pouce (activée)"},
        {4, false, "1 mms (désactivée)"},         {38, true, "10 mms (activée)"},
        // Under half a millimetre: one decimal, never "0 mms".
        {1, false, "0,3 mms (désactivée)"},
    };
    const QList<QLabel*> panneaux = Panneaux();
    // Fatal, because the panels are reached by index below: 0 and 1 for the position and the size,
    // 2 for the grid.
    ASSERT_EQ(panneaux.size(), 4);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Taille);
        F->SetGrilleMagnetiqueActive(c.Active);
        F->SetTailleGrille(c.Taille);
        EXPECT_EQ(F->TexteStatut(2), QString::fromUtf8(c.Texte));
        // The text is measured in the panel's own font against the room inside its frame, so a
        // longer wording or a narrower panel fails here rather than being cut off on screen.
        EXPECT_LE(panneaux.at(2)->fontMetrics().horizontalAdvance(F->TexteStatut(2)),
                  panneaux.at(2)->contentsRect().width());
    }
    // A template's own grid shows once it is opened.
    qeltest::GabaritVEQ g;
    g.Bande(tbDetail, 200);
    g.Header.SetTailleGrille(1);
    g.Ecrire(Chemin(QStringLiteral("grille1.veq")));
    F->SetGrilleMagnetiqueActive(false);
    ASSERT_TRUE(F->OuvrirFichier(Chemin(QStringLiteral("grille1.veq"))));
    EXPECT_EQ(F->TexteStatut(2), QStringLiteral("0,3 mms (désactivée)"));

    // The mouse's position and the selection's size fit too.
    const QString plusLongs[2] = {QStringLiteral("(-0,53; 28,52)"), QStringLiteral("(28,52; 28,52)")};
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_LE(panneaux.at(i)->fontMetrics().horizontalAdvance(plusLongs[i]), panneaux.at(i)->contentsRect().width());
    }
}

TEST_F(ConcepteurFenetre, LeGroupeDeSelectionDesOutilsSuitLaSelectionEtLaBande)
{
    const auto groupeActif = [&] {
        TQELMenuBouton* b = Bouton(TFormEdition::OngletOutils, QStringLiteral("&Assistant"));
        // Looks at the container holding the button, not at the button, which may be disabled for
        // reasons of its own. A missing button counts as an inactive group.
        return b && b->parentWidget()->isEnabled();
    };
    // A page background without a selection: nothing to act on.
    ASSERT_TRUE(F->NouveauFDP(0));
    F->ViderSelection();
    // The ribbon is refreshed explicitly after the selection is emptied; after ChangerSelection
    // below there is no such call, so that method has to refresh it by itself.
    F->MAJRuban();
    EXPECT_FALSE(groupeActif());
    TCComposant* c = F->CreerComposantSurFeuille(60, 60, ClassesComposants::Classe(QStringLiteral("TCLabel")));
    F->ChangerSelection(c, false);
    EXPECT_TRUE(groupeActif());
    // Marked as saved so that replacing this sheet has no pending change to ask about.
    F->SetEnregistre(true);
    // A band template: the group stays, its commands follow their own rules.
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    F->ViderSelection();
    F->MAJRuban();
    EXPECT_TRUE(groupeActif());
    // A widget also reads as disabled when its parent is. The group having just been found
    // enabled, the "-" here comes from the buttons' own state.
    EXPECT_EQ(Montre(TFormEdition::OngletOutils).mid(0, 3),
              QStringList({QStringLiteral("-&Assistant"), QStringLiteral("-&Assistant dimensions"),
                           QStringLiteral("-Bandes de ruptures")}));
}

TEST_F(ConcepteurFenetre, OuvrirPasseParLaFeuilleDeProgression)
{
    QStringList textes;
    // The hook runs in the middle of the opening, the one moment when the sheet can be observed;
    // once the command returns it is too late. The visibility test matters because topLevelWidgets
    // also lists hidden windows.
    CrochetsEdition().ApresChargement = [&](TFormEdition&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TFormProgression*>(w); p && p->isVisible())
                textes << p->LabelInfos->text();
    };
    const QString modele = EcrireModele(QStringLiteral("modele.veq"));
    D.Fichiers = {modele};
    Commande("&Ouvrir");
    // Exactly one entry: the hook ran once, with a single progress sheet on screen.
    EXPECT_EQ(textes, QStringList({QStringLiteral("Ouverture des fichiers...")}));
    EXPECT_EQ(F->Chemin(), modele);
    EXPECT_TRUE(F->Ruban()->Onglets()->isTabVisible(TFormEdition::OngletAccueil));

    // A file that is no template: its error is shown, the sheet is left
    // blank with the file commands alone.
    const QString faux = Chemin(QStringLiteral("faux.veq"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the designer
        // reads the file.
        QFile f(faux);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas un modèle");
    }
    // Drops earlier messages so that the count of one concerns this opening alone.
    Messages->Effacer();
    D.Fichiers = {faux};
    Commande("&Ouvrir");
    ASSERT_EQ(Messages->Details.size(), 1);
    EXPECT_EQ(Messages->Details.first().Type, mtError) << Messages->Messages.first().toStdString();
    // The template opened just before is gone as well: a failed opening does not fall back on the
    // previous one.
    EXPECT_FALSE(F->ModelePresent());
    EXPECT_FALSE(F->Ruban()->Onglets()->isTabVisible(TFormEdition::OngletAccueil));
    EXPECT_EQ(F->Ruban()->PageActive(), TFormEdition::OngletFichier);
}

TEST_F(ConcepteurFenetre, LApercuMontreLEssaiDansLaPrevisualisationSansCommandes)
{
    Ouvrir({QRect(10, 10, 60, 16)});
    // The preview window does not exist until the first preview command asks for it.
    EXPECT_EQ(F->Previsualisation(), nullptr);
    Commande("&Aperçu avant impression");
    TPrevisualisationGenerique* p = F->Previsualisation();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Moniteur().isVisible());
    EXPECT_FALSE(p->Moniteur().PanneauCommandesVisible());
    EXPECT_TRUE(p->WindowState() & Qt::WindowMaximized);
    EXPECT_EQ(TPrinterPrevu::Visible().PageCount(), 1);
    // Fitted to the page's width, not the component's default 150 %.
    EXPECT_NE(p->Zoom(), 150);
    // A second preview reuses the window and prints the sheet again.
    Commande("&Aperçu avant impression");
    EXPECT_EQ(F->Previsualisation(), p);
    // Still one page, not two: the second run replaces the pages of the first instead of adding to
    // them.
    EXPECT_EQ(TPrinterPrevu::Visible().PageCount(), 1);
    p->Moniteur().close();
}

} // namespace
