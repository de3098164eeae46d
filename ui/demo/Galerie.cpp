/*
 * Keeps one ordered list of page factories for the whole process and turns it into PNG files.
 * Ajouter appends a name and a factory; AjouterPagesDuKit fills the list with the pages built here
 * and with those registered by other functions. Rendre then walks the list once per theme,
 * building each page afresh, showing it, grabbing it and destroying it. Pages must be registered
 * before Rendre runs, since it sees just what the list holds at that moment. Factories read
 * colours and icons from the theme module while they build, so the theme is applied before they
 * are called.
 */
#include "ui/demo/Galerie.h"

#include "data/datasets/QELMemTable.h"
#include "ui/demo/PagesDialogues.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/drawing/QELDessiner.h"
#include "ui/grids/DBGrid.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/StyleHooks.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace {

// Nom is the stem of the file names. Fabrique runs once per theme and must return a new widget
// each time, because the caller destroys it.
struct TPage
{
    QString Nom;
    TGalerie::TFabrique Fabrique;
};

// A function-local static is built on the first call, so pages can be registered at any point of
// start-up. The list has no lock: registering and rendering belong on one thread.
std::vector<TPage>& Pages()
{
    static std::vector<TPage> pages;
    return pages;
}

// Cells drawn by the drawing helpers, as grids draw them.
class TCellules : public QWidget
{
public:
    // 420 is three columns of 140. The lowest drawing ends at 118 (the logo starts at 3 * 22 + 4 =
    // 70 and is 48 high), so 150 leaves a margin.
    TCellules() { setMinimumSize(420, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        const TColor fond = DepuisQColor(palette().color(QPalette::Base));
        // The brush holds the background of the cells about to be drawn: the base colour here, the
        // highlight colour before the selected cell further down.
        p.setBrush(VersQColor(fond));
        const int h = 22;
        QELDessiner::Texte(p, QRect(0, 0, 140, h), "Texte à gauche", false, taLeftJustify, clDefault, false, true);
        QELDessiner::Texte(p, QRect(140, 0, 140, h), "Centré gras", true, taCenter, clDefault, false, true);
        QELDessiner::Texte(p, QRect(280, 0, 140, h), "À droite", false, taRightJustify, clDefault, false, true);
        QELDessiner::Monnaie(p, QRect(0, h, 140, h), "1234,5", false, atcMonnetaire, 2);
        QELDessiner::Monnaie(p, QRect(140, h, 140, h), "-12,5", false, atcMonnetaire, 2);
        QELDessiner::Date(p, QRect(280, h, 140, h), 45366, false);
        QELDessiner::Taux(p, QRect(0, 2 * h, 140, h), 12.5, false, taRightJustify, 3);
        QELDessiner::Taux(p, QRect(140, 2 * h, 140, h), -0.5, false, taRightJustify, 2);
        p.setBrush(VersQColor(ColorToRGB(clHighlight)));
        QELDessiner::Texte(p, QRect(280, 2 * h, 140, h), "Ligne sélectionnée", false, taLeftJustify, clDefault, false,
                           true);
        // The icons drawn by number, then on a selected row.
        int x = 0;
        // Each icon is 20 wide and x moves by 28, leaving gaps of 8: the four land at 0, 28, 56
        // and 84.
        for (int index : {1, 6, 7, 203}) {
            QELDessiner::Image(p, QRect(x, 3 * h + 4, 20, 20), index, false);
            QELDessiner::Image(p, QRect(x, 4 * h + 8, 20, 20), index, clWhite);
            x += 28;
        }
        // The band has to be filled before the icons of the selected row go over it. It spans 4 *
        // 28 = 112 across and 94 to 118 down, around icons that sit from 96 to 116.
        p.fillRect(QRect(0, 4 * h + 6, 4 * 28, 24), VersQColor(ColorToRGB(clHighlight)));
        x = 0;
        for (int index : {1, 6, 7, 203}) {
            QELDessiner::Image(p, QRect(x, 4 * h + 8, 20, 20), index, true);
            x += 28;
        }
        ObtenirThemeDataModule()->DessinerLogoApp(p, QRect(200, 3 * h + 4, 48, 48), true, clDefault);
        TQELInfosUtilisateur u;
        u.Prenom = "Claire";
        u.Nom = "Vasseur";
        p.drawImage(QPoint(270, 3 * h + 4),
                    ObtenirThemeDataModule()->ObtenirImageUtilisateur(
                        u, 48, 48, 0xB86F1D, clWhite, DepuisQColor(palette().color(QPalette::Base)), 18));
    }
};

// Every icon of the table with its name.
QWidget* PageIcones()
{
    // An icon and its name take two neighbouring columns, four pairs to a row. Entry 5, for
    // example, goes to row 1, with its image in column 2 and its name in column 3.
    auto* page = new QWidget;
    page->setWindowTitle("Icônes du thème");
    auto* grille = new QGridLayout(page);
    const QStringList noms = TCollectionIcones::Noms();
    const TCollectionIcones& icones = ObtenirThemeDataModule()->SVGIconImageCollection();
    for (int i = 0; i < noms.size(); ++i) {
        auto* image = new QLabel;
        image->setPixmap(QPixmap::fromImage(icones.Image(noms[i], 20, 20)));
        auto* nom = new QLabel(noms[i]);
        grille->addWidget(image, i / 4, (i % 4) * 2);
        grille->addWidget(nom, i / 4, (i % 4) * 2 + 1);
    }
    return page;
}

// Shows the buttons, the edits and labels with their own colours, and the hand-drawn cells in
// three stacked groups. Widgets are created without a parent; adding them to a layout already set
// on a group or page gives them their owner.
QWidget* PageControles()
{
    auto* page = new QWidget;
    page->setWindowTitle("Contrôles du kit");
    auto* principal = new QVBoxLayout(page);

    auto* boutons = new QGroupBox("Boutons");
    auto* ligne = new QHBoxLayout(boutons);
    for (const char* libelle :
         {"&Imprimer...", "&Valider", "A&nnuler", "&Fermer", "Suppr. écr.", "&Ajouter", "&Copier"})
        ligne->addWidget(new TXPBitBtn(QString::fromUtf8(libelle)));
    auto* inactif = new TXPBitBtn("&Exporter");
    inactif->setEnabled(false);
    ligne->addWidget(inactif);
    // The fixed width shows the same caption and button type as the first one, but held to 100
    // pixels.
    auto* etroit = new TXPBitBtn("&Imprimer...");
    etroit->setFixedWidth(100);
    ligne->addWidget(etroit);
    auto* rapide = new TXPSpeedButton;
    rapide->setText("Filtre");
    rapide->SetGlyph(ObtenirThemeDataModule()->SVGIconImageCollection().Image("Commun\\Filtrer", 16, 16));
    rapide->setFixedSize(70, 25);
    ligne->addWidget(rapide);
    principal->addWidget(boutons);

    auto* saisies = new QGroupBox("Saisies et textes");
    auto* grille = new QGridLayout(saisies);
    grille->addWidget(new QLabel("Edit :"), 0, 0);
    grille->addWidget(new QLineEdit("Couleur de la fenêtre"), 0, 1);
    // This edit keeps its own background in both themes, so its text colour is fixed too: light
    // text from a dark theme would be hard to read on it. The three bytes of 0xF2F2F2 are equal,
    // so red and blue order makes no difference.
    auto* propre = new QLineEdit("Couleur propre $F2F2F2");
    TQELStyleHooks::DefinirCouleur(propre, 0xF2F2F2);
    TQELStyleHooks::DefinirCouleurPolice(propre, clBlack);
    grille->addWidget(propre, 0, 2);
    auto* inactive = new QLineEdit("Edit inactif");
    inactive->setEnabled(false);
    grille->addWidget(inactive, 1, 1);
    auto* memo = new QPlainTextEdit("Mémo sur deux lignes\nseconde ligne");
    memo->setMaximumHeight(52);
    grille->addWidget(memo, 1, 2);
    auto* positif = new QLabel("Montant positif 1 234,50");
    TQELStyleHooks::DefinirCouleurPolice(positif, clBlue);
    auto* negatif = new QLabel("Montant négatif -12,50");
    TQELStyleHooks::DefinirCouleurPolice(negatif, clRed);
    grille->addWidget(positif, 2, 1);
    grille->addWidget(negatif, 2, 2);
    auto* liste = new QListWidget;
    liste->addItems({"Premier élément", "Deuxième élément", "Troisième élément"});
    liste->setMaximumHeight(64);
    TQELStyleHooks::DefinirCouleurPolice(liste, clBlack);
    grille->addWidget(liste, 3, 1);
    auto* couleurs = new QLabel;
    // The swatches are rich text, one span per colour. Just the first entry of the list spells out
    // std::pair; the compiler takes the type of the others from it, so it must stay typed if
    // entries are moved.
    QString texte;
    for (auto [nom, couleur] : {std::pair{"JAUNE_RYX", JAUNE_RYX},
                                {"ROUGE_RYX", ROUGE_RYX},
                                {"VERT_RYX", VERT_RYX},
                                {"BLEU_RYX", BLEU_RYX},
                                {"ORANGE_RYX", ORANGE_RYX},
                                {"Grise_RYX", Grise_RYX}})
        texte += QString("<span style='background:%1;color:black'>&nbsp;%2&nbsp;</span> ")
                     .arg(VersQColor(couleur).name(), nom);
    couleurs->setText(texte);
    grille->addWidget(couleurs, 3, 2);
    principal->addWidget(saisies);

    auto* dessins = new QGroupBox("Cellules dessinées");
    auto* couche = new QVBoxLayout(dessins);
    couche->addWidget(new TCellules);
    principal->addWidget(dessins);
    return page;
}

QWidget* PageGrille()
{
    auto* page = new QWidget;
    page->setWindowTitle("Grille de données");
    auto* couche = new QVBoxLayout(page);
    // The table and the data source are children of the page, so they live as long as it does and
    // go with it.
    auto* table = new TQELMemTable(page);
    table->AjouterChamp(ftString, "NOM", 30);
    table->AjouterChamp(ftDate, "ENTREE");
    table->AjouterChamp(ftCurrency, "SALAIRE");
    table->AjouterChamp(ftBoolean, "CADRE");
    table->Open();
    const char* noms[] = {"Martin Claire", "Durand Paul", "Petit Anne", "Leroy Marc", "Moreau Julie", "Simon Luc"};
    // Values follow the order in which the fields were added. Row i = 2 gives 12 March 2022, 1800
    // + 431 = 2231 and true; the last row gives 15 June 2025, 2877.5 and false.
    for (int i = 0; i < 6; ++i)
        table->AppendRecord({noms[i], QDate(2020 + i, 1 + i, 10 + i), 1800.0 + 215.5 * i, i % 2 == 0});
    // First then Next leaves the second record current, so the current row in the image is not
    // simply the top one.
    table->First();
    table->Next();
    auto* source = new TDataSource(page);
    source->SetDataSet(table);
    auto* grille = new TDBGrid;
    grille->SetGestionIconeTrieAuto(true);
    TColumn nom;
    nom.FieldName = "NOM";
    nom.Title = "Nom>";
    nom.Width = 160;
    TColumn entree;
    entree.FieldName = "ENTREE";
    entree.Title = "Entrée<";
    entree.Width = 110;
    TColumn salaire;
    salaire.FieldName = "SALAIRE";
    salaire.Title = "Salaire";
    salaire.Alignment = taRightJustify;
    salaire.Width = 110;
    TColumn cadre;
    cadre.FieldName = "CADRE";
    cadre.Title = "Cadre";
    cadre.Color = JAUNE_RYX;
    cadre.FontColor = clBlack;
    grille->SetDataSource(source);
    grille->SetColumns({nom, entree, salaire, cadre});
    grille->setFocus();
    couche->addWidget(grille);
    page->setMinimumSize(620, 240);
    return page;
}

} // namespace

// Names should be unique and fit for a file name: nothing here rejects a duplicate, and a second
// page of the same name would write over the first one's images.
void TGalerie::Ajouter(const QString& Nom, TFabrique Fabrique)
{
    Pages().push_back({Nom, std::move(Fabrique)});
}

// This order is also the order of rendering and of the returned list. The call appends, so it is
// meant to run once; a second call would render the kit's pages twice.
void TGalerie::AjouterPagesDuKit()
{
    Ajouter("controles", PageControles);
    Ajouter("grille", PageGrille);
    Ajouter("icones", PageIcones);
    AjouterPagesGrillesTexte();
    AjouterPagesMenus();
    Ajouter("attente", PageAttente);
    Ajouter("erreurs", PageErreurs);
    Ajouter("information-montants", PageInformationEtMontants);
    AjouterPagesFiches();
}

// Needs a running QApplication. A page whose image can't be saved is left out of the result, so
// full success means two names per registered page. The dark theme, applied last, is still in
// force on return.
QStringList TGalerie::Rendre(const QString& Dossier)
{
    QDir().mkpath(Dossier);
    QStringList fichiers;
    for (bool sombre : {false, true}) {
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, sombre, false);
        for (const TPage& page : Pages()) {
            // The page is destroyed at the end of each turn, so a factory must hand over a heap
            // widget with no other owner, and anything the page needs must be owned by it.
            std::unique_ptr<QWidget> fenetre(page.Fabrique());
            fenetre->show();
            fenetre->activateWindow();
            // expandedTo takes the larger value in each direction: a page of 620 by 240 whose hint
            // is 500 by 300 becomes 620 by 300. A page is never shrunk here.
            fenetre->resize(fenetre->size().expandedTo(fenetre->sizeHint()));
            // Lets pending layout and paint events run, along with the zero-delay timers some
            // pages start to change their state once shown. Without it those changes would be
            // absent from the image.
            QApplication::processEvents();
            const QString fichier = QDir(Dossier).filePath(
                page.Nom + (sombre ? QStringLiteral("-sombre.png") : QStringLiteral("-clair.png")));
            if (fenetre->grab().save(fichier))
                fichiers << fichier;
        }
    }
    return fichiers;
}
