// The gallery's pages of menus: the side menu strip.
#include "ui/demo/Galerie.h"
#include "ui/menus/QELMenuSelecteur.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QWidget* PageMenuSelecteur()
{
    auto* page = new QWidget;
    page->setWindowTitle("Menu latéral");
    auto* couche = new QHBoxLayout(page);
    couche->setContentsMargins(0, 0, 0, 0);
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
            action->setProperty("NomImage", QString::fromUtf8(image));
            selecteur->AjouterBouton(action);
        }
        selecteur->Loaded();
        selecteur->Boutons()[4].Action->setVisible(false);
        selecteur->SetAcrylic(acrylic);
        selecteur->SetAutoSize(true);
        selecteur->SetItemIndex(1);
        couche->addWidget(selecteur, 0, Qt::AlignTop);
    }
    couche->addWidget(new QLabel("Contenu de la fenêtre"), 1, Qt::AlignCenter);
    page->setMinimumSize(420, 400);
    return page;
}

} // namespace

void AjouterPagesMenus()
{
    TGalerie::Ajouter("menu-selecteur", PageMenuSelecteur);
}
