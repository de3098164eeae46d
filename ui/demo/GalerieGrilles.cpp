// The gallery's pages of text grids: typed columns, a grouped list, and the
// code/label choice list with its picker edit.
#include "ui/demo/Galerie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELStringGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QWidget* PageGrilleTypee()
{
    auto* page = new QWidget;
    page->setWindowTitle("Grille typée");
    auto* couche = new QVBoxLayout(page);
    auto* grille = new TQELStringGrid;
    grille->SetColCount(8);
    // Row 0 holds the titles, so six records need seven rows.
    grille->SetRowCount(7);
    const QStringList titres{"Salarié", "Montant", "Taux", "Entrée", "Mois", "Pays", "Cadre", "Avancement"};
    for (int c = 0; c < titres.size(); ++c)
        grille->SetCells(c, 0, titres[c]);
    // AjouterColonne returns the column it sets up, which lets an option be set in the same
    // statement. Column 0 gets no type and stays as it is by default.
    grille->AjouterColonne(1, ncMontant).ZeroVide = true;
    grille->AjouterColonne(2, ncTaux3);
    grille->AjouterColonne(3, ncDate);
    grille->AjouterColonne(4, ncDateSansJour).CelluleVideAutorisee = false;
    // Entries are written code=label, and the cells below hold the code: "BE" stands for Belgique.
    grille->AjouterColonne(5, ncChoix).ListeValeurs = QStringList{"FR=France", "BE=Belgique", "CH=Suisse"};
    grille->AjouterColonne(6, ncCoche);
    grille->AjouterColonne(7, ncBarreProgress);
    // The rows mix ordinary values with edge cases: a zero amount for the ZeroVide column, an
    // empty rate, 30/12/1899 in both date columns, and a country that is empty or, with "XX", not
    // in the list.
    const QStringList lignes[] = {
        {"Martin Claire", "1234,5", "12,5", "15/03/2021", "01/03/2024", "FR", "-1", "3"},
        {"Durand Paul", "-12,5", "0,75", "01/09/2019", "30/12/1899", "BE", "0", "7"},
        {"Petit Anne", "0", "5", "30/12/1899", "01/11/2023", "XX", "-1", "10"},
        {"Leroy Marc", "980", "", "02/01/2024", "01/01/2024", "CH", "0", "0"},
        {"Moreau Julie", "2500", "20", "20/06/2018", "01/06/2024", "", "-1", "5"},
        {"Simon Luc", "75,25", "1,125", "11/11/2022", "01/02/2024", "FR", "0", "9"},
    };
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c)
            grille->SetCells(c, r + 1, lignes[r][c]);
        // The last column needs a maximum for each row as well as a value: the first record's 3 is
        // measured against 10. Rows are shifted by one to skip the titles.
        grille->Colonnes()[7].SetValeursMax(r + 1, 10);
    }
    grille->SetColorierLignePaire(true);
    grille->SetTriActif(true);
    // Sorting comes after the cells are filled, so it has records to order. The row maximums are
    // all 10, so they fit whatever order results.
    grille->TrierGrille(0, ">");
    grille->setColumnWidth(0, 130);
    grille->setColumnWidth(5, 130);
    grille->setColumnWidth(7, 110);
    grille->SetCelluleCourante(1, 2);
    couche->addWidget(grille);
    page->setMinimumSize(960, 260);
    return page;
}

QWidget* PageGrilleGroupee()
{
    auto* page = new QWidget;
    page->setWindowTitle("Grille regroupée");
    auto* couche = new QHBoxLayout(page);
    auto* grille = new TQELStringGrid;
    grille->SetColCount(3);
    grille->SetRowCount(8);
    const QStringList titres{"Salarié", "Établissement", "Salaire"};
    for (int c = 0; c < 3; ++c)
        grille->SetCells(c, 0, titres[c]);
    grille->AjouterColonne(2, ncMontant);
    const QStringList lignes[] = {
        {"Martin Claire", "Paris", "2100"}, {"Durand Paul", "Lyon", "1850,5"}, {"Petit Anne", "Paris", "2300"},
        {"Leroy Marc", "Nantes", "1990"},   {"Moreau Julie", "Lyon", "2450"},  {"Simon Luc", "Paris", "1720"},
        {"Roux Emma", "Nantes", "2010"},
    };
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            grille->SetCells(c, r + 1, lignes[r][c]);
    // Grouping on column 1, the establishment, also waits for the data: seven records fall into
    // Paris with three, Lyon with two and Nantes with two. The node is unfolded afterwards, since
    // it comes from the grouping.
    grille->Regrouper(1);
    grille->DeroulerReduireNoeud(1, true);
    grille->setColumnWidth(0, 170);
    grille->SetCelluleCourante(0, 3);
    couche->addWidget(grille, 1);

    auto* choix = new QGroupBox("Choix dans une liste");
    auto* coucheChoix = new QVBoxLayout(choix);
    const QStringList pays{"FR=France", "BE=Belgique", "CH=Suisse", "LU=Luxembourg", "DE=Allemagne"};
    auto* edit = new TQELEditChoixListe;
    edit->SetListe(pays);
    edit->SetCode("BE");
    edit->SetAfficherBouttonEffacer(true);
    edit->setFixedWidth(220);
    coucheChoix->addWidget(new QLabel("Pays :"));
    coucheChoix->addWidget(edit);
    auto* absent = new TQELEditChoixListe;
    absent->SetListe(pays);
    // "ZZ" is not in the list, so this second edit shows how an unknown code is presented, beside
    // the known "BE" above.
    absent->SetCode("ZZ");
    absent->setFixedWidth(220);
    coucheChoix->addWidget(absent);
    auto* forme = new TFormChoixListe;
    // Plain widget flags let the choice form sit inside the group box instead of opening as a
    // window.
    forme->setWindowFlags(Qt::Widget);
    forme->Remplir(pays, false);
    // Typed after the list is filled. Among the labels, just "France" contains "an", and no code
    // or label begins with it.
    forme->EditRecherche()->setText("an");
    coucheChoix->addWidget(forme);
    couche->addWidget(choix);
    page->setMinimumSize(900, 380);
    return page;
}

} // namespace

// The names given here become the stems of the image files, in this order.
void AjouterPagesGrillesTexte()
{
    TGalerie::Ajouter("grille-typee", PageGrilleTypee);
    TGalerie::Ajouter("grille-groupee", PageGrilleGroupee);
}
