// The gallery's pages of menus: the side menu strip, the ribbon in each of
// its modes, the title area and the user menu.
#include "ui/demo/Galerie.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuSelecteur.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* PageMenuSelecteur()
{
    auto* page = new QWidget;
    page->setWindowTitle("Menu latéral");
    auto* couche = new QHBoxLayout(page);
    couche->setContentsMargins(0, 0, 0, 0);
    // Each pair is a caption and an icon name. The last caption is too long on purpose, and the
    // fifth entry is hidden below.
    const std::pair<const char*, const char*> boutons[] = {
        {"Dossiers", "Commun\\Informations_du_dossier"},
        {"Salariés", "Commun\\Utilisateur"},
        {"Paie", "Paie\\Salariee_presente"},
        {"Déclarations", "Paie\\DSN"},
        {"Cachée", "Commun\\Zoom"},
        {"Un libellé bien trop long", "Commun\\Theme_sombre"},
    };
    // The plain strip, and the same one with the acrylic look asked for.
    for (bool acrylic : {false, true}) {
        auto* selecteur = new TQELMenuSelecteur;
        for (const auto& [texte, image] : boutons) {
            auto* action = new QAction(QString::fromUtf8(texte), selecteur);
            // The icon is passed by name in a dynamic property of the action, set before the
            // action is handed to the strip. The same property is used for the ribbon and the user
            // menu.
            action->setProperty("NomImage", QString::fromUtf8(image));
            selecteur->AjouterBouton(action);
        }
        // Loaded is called once the strip has all its buttons. Index 4, counted from 0, is then
        // "Cachée", hidden through its action; index 1, chosen further down, is "Salariés".
        selecteur->Loaded();
        selecteur->Boutons()[4].Action->setVisible(false);
        selecteur->SetAcrylic(acrylic);
        selecteur->SetAutoSize(true);
        selecteur->SetItemIndex(1);
        // Aligned to the top, each strip keeps its own height instead of being stretched to that
        // of the page.
        couche->addWidget(selecteur, 0, Qt::AlignTop);
    }
    couche->addWidget(new QLabel("Contenu de la fenêtre"), 1, Qt::AlignCenter);
    page->setMinimumSize(420, 400);
    return page;
}

// Parent owns the action, so callers pass the group or ribbon that will show it and have nothing
// to delete.
QAction* Action(QObject* Parent, const char* Texte, const char* Image)
{
    auto* action = new TActionQELBouton(QString::fromUtf8(Texte), Parent);
    action->setProperty("NomImage", QString::fromUtf8(Image));
    return action;
}

// A button opening a menu from its lower part.
void AjouterBoutonMenu(TQELMenuConteneur* Groupe, const char* Texte, const char* Image, bool Zones)
{
    // The action belongs to the group and the menu to the button, so both go when the ribbon does.
    // Zones is passed to SetActionDeZone; one of the three buttons built this way sets it.
    TQELMenuBouton* bouton = Groupe->AjouterBouton(Action(Groupe, Texte, Image));
    auto* menu = new QMenu(bouton);
    menu->addAction("Premier choix");
    menu->addAction("Second choix");
    bouton->SetDropDownMenu(menu);
    bouton->SetStyleBouton(TQELMenuBouton::bsSplitButton);
    bouton->SetActionDeZone(Zones);
}

// A window with a ribbon in the given mode over some content.
QWidget* PageRuban(TEtatRuban Etat, bool Ouvert, int Largeur)
{
    // Etat is the mode wanted, Ouvert asks for the ribbon to be opened once shown, and Largeur
    // fixes the width of the page. The page owns everything through its layout and parents, so a
    // caller can add to it, as PageTitre does.
    auto* page = new QWidget;
    page->setWindowTitle("Ruban");
    auto* couche = new QVBoxLayout(page);
    couche->setContentsMargins(0, 0, 0, 0);
    couche->setSpacing(0);
    auto* ruban = new TQELMenuRuban(page);
    couche->addWidget(ruban);
    auto* contenu = new QPlainTextEdit(page);
    contenu->setPlainText("Contenu de la fenêtre.\nLe ruban flottant ouvert le recouvre sans le déplacer.");
    couche->addWidget(contenu, 1);

    TQELMenuConteneurHorizontal* accueil = ruban->AjouterPage("    Accueil    ");
    // groupe is reused for each horizontal group in turn; buttons go to the group it points at, so
    // the order of these lines is the order in the ribbon.
    TQELMenuConteneurHorizontal* groupe = accueil->AjouterGroupeHorizontal();
    AjouterBoutonMenu(groupe, "Paramètres", "Commun\\Parametres", false);
    AjouterBoutonMenu(groupe, "Actualisation auto", "Commun\\Rafraichir", true);
    AjouterBoutonMenu(groupe, "Importation", "Commun\\Importer", false);
    accueil->AjouterSeparateur();
    groupe = accueil->AjouterGroupeHorizontal();
    groupe->AjouterBouton(Action(groupe, "Imprimer", "Commun\\Imprimer"));
    groupe->AjouterBouton(Action(groupe, "Aperçu", "Commun\\Apercu"));
    QAction* inactive = Action(groupe, "Exporter", "Commun\\Exporter");
    // Disabling the action is enough: no call is made on the button itself.
    inactive->setEnabled(false);
    groupe->AjouterBouton(inactive);
    accueil->AjouterSeparateur();
    TQELMenuConteneurVertical* pile = accueil->AjouterGroupeVertical("Période");
    pile->AjouterBouton(Action(pile, "Précédente", "Commun\\Precedent"));
    pile->AjouterBouton(Action(pile, "Suivante", "Commun\\Suivant"));
    TQELMenuBouton* petit = pile->AjouterBouton(Action(pile, "Choisir", "Commun\\Detail"));
    petit->SetDropDownMenu(new QMenu(petit));
    petit->SetStyleBouton(TQELMenuBouton::bsSplitButton);
    petit->SetPositionFleche(tpfDroite);
    accueil->AjouterSeparateur();
    groupe = accueil->AjouterGroupeHorizontal();
    groupe->AjouterBouton(Action(groupe, "Quitter", "Commun\\Quitter"));
    ruban->AjouterPage("    Éditions    ")
        ->AjouterGroupeHorizontal()
        ->AjouterBouton(Action(ruban, "Journal de paie", "Document"));

    // The gallery writes the mode it shows, as a user's choice would.
    if (ruban->EtatRuban() != Etat)
        ruban->BasculerEtat(true);
    // Opening waits for the event loop, which the gallery runs after showing the page.
    // BasculerEtat gets false here and true above, where it switches the mode. The ribbon is the
    // timer's context, so the call is dropped if the ribbon is destroyed first.
    if (Ouvert)
        QTimer::singleShot(0, ruban, [ruban] { ruban->BasculerEtat(false); });
    // Minimum and maximum width are both Largeur because the gallery enlarges a page to its size
    // hint. Without the maximum, the 330 wide page could grow and no longer show a narrow ribbon.
    // The height has just a minimum and may grow.
    page->resize(Largeur, 300);
    page->setMinimumSize(Largeur, 300);
    page->setMaximumWidth(Largeur);
    return page;
}

TQELInfosUtilisateur Utilisateur()
{
    TQELInfosUtilisateur infos;
    infos.Prenom = "Claire";
    infos.Nom = "Martin";
    infos.Email = "claire.martin@cabinet-exemple.fr";
    infos.Titre = "Gestionnaire de paie";
    infos.CodeCollaborateur = "CMA";
    infos.LibelleConfigEnCours = "Cabinet de démonstration, portefeuille Nord";
    return infos;
}

// A main window with its title area over a fixed ribbon.
QWidget* PageTitre()
{
    // Reuses the fixed ribbon page and adds a title area to it. TQELMenu gets the page as its
    // parent and nothing here puts it in the layout.
    QWidget* page = PageRuban(terFixe, false, 760);
    page->setWindowTitle("Cabinet de démonstration - Supervision de la paie");
    auto* titre = new TQELMenu(page);
    auto* menu = new TQELMenuPopUpUtilisateur(page);
    menu->SetInfosUtilisateur(Utilisateur());
    titre->SetMenuUtilisateur(menu);
    // Raises the 300 set by PageRuban by 40, leaving height for the title area above the ribbon
    // and its content.
    page->setMinimumHeight(340);
    return page;
}

// The user menu as it opens, with the window's own rows under it.
QWidget* PageMenuUtilisateur(bool AvecInfos)
{
    auto* menu = new TQELMenuPopUpUtilisateur;
    menu->SetInfosUtilisateur(Utilisateur());
    menu->SetAfficherInfosUtilisateur(AvecInfos);
    menu->SetAfficherZoom(true);
    menu->SetAfficherTheme(true);
    // The window's own rows are added before Afficher, so they are there when the menu builds its
    // display; the invisible one shows how a hidden action is treated.
    menu->addAction("Aide en ligne")->setProperty("NomImage", "Commun\\Aide");
    menu->addAction("Ligne cachée")->setVisible(false);
    menu->addSeparator();
    menu->addAction("À propos de")->setProperty("NomImage", "Commun\\A_propos");
    menu->Afficher(QPoint(400, 100));
    // The form is fetched after Afficher and returned as the page. The gallery deletes just that
    // form, so the menu, created without a parent, is made its child to be deleted with it. Its
    // window flags are passed again because setParent without them would turn the menu into an
    // embedded widget.
    TFormQELMenuPopUpUtilisateur* form = menu->FormQELMenuPopUp();
    // The page goes with its menu.
    menu->setParent(form, menu->windowFlags());
    return form;
}

} // namespace

// A factory takes no arguments, so lambdas bind the parameters: one function gives four ribbon
// pages and another gives the user menu with and without its details. The narrow ribbon differs
// from the fixed one by its width alone, 330 against 760.
void AjouterPagesMenus()
{
    TGalerie::Ajouter("menu-selecteur", PageMenuSelecteur);
    TGalerie::Ajouter("menu-ruban-fixe", [] { return PageRuban(terFixe, false, 760); });
    TGalerie::Ajouter("menu-ruban-flottant-ferme", [] { return PageRuban(terFlottant, false, 760); });
    TGalerie::Ajouter("menu-ruban-flottant-ouvert", [] { return PageRuban(terFlottant, true, 760); });
    TGalerie::Ajouter("menu-ruban-etroit", [] { return PageRuban(terFixe, false, 330); });
    TGalerie::Ajouter("menu-titre", PageTitre);
    TGalerie::Ajouter("menu-utilisateur", [] { return PageMenuUtilisateur(false); });
    TGalerie::Ajouter("menu-utilisateur-infos", [] { return PageMenuUtilisateur(true); });
}
