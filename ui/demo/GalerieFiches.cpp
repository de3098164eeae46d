// The gallery's pages of the record-editing kit: a record form with its
// grid and edits, the new-key form beside the component's error window, the
// record picker in its advanced mode and the multi-record picker.
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/demo/Galerie.h"
#include "ui/fiches/ChoixEnreg.h"
#include "ui/fiches/FicheBDD.h"
#include "ui/fiches/FormAjoutEnreg.h"
#include "ui/fiches/FormMessageQELOrsaClientCom.h"
#include "ui/fiches/SelectionMultiEnreg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Establishments of a demo firm, owned by Parent.
TQELMemTable* Etablissements(QObject* Parent)
{
    // The table belongs to Parent, so each page passes its own window and gets a separate copy of
    // the data that disappears with it.
    auto* table = new TQELMemTable(Parent);
    table->AjouterChamp(ftString, "CODE", 10)->SetDisplayLabel(QStringLiteral("Code"));
    table->AjouterChamp(ftString, "NOM", 40)->SetDisplayLabel(QStringLiteral("Raison sociale"));
    table->AjouterChamp(ftString, "VILLE", 30)->SetDisplayLabel(QStringLiteral("Ville"));
    table->AjouterChamp(ftFloat, "TAUX_AT")->SetDisplayLabel(QStringLiteral("Taux AT"));
    table->Open();
    // Each row lists its values in the order of the fields above: three texts, then the rate as a
    // number. The codes and towns matter to the pages below, which search, filter and tick by
    // them.
    const QVariantList lignes[] = {
        {"ETB01", "Boulangerie Durand", "Paris - ELEVE", 1.52},
        {"ETB02", "Garage de l'Ouest", "Nantes", 3.1},
        {"ETB03", "Pharmacie Martin", "Paris 11e", 0.9},
        {"ETB04", "Transports Leroy & Fils", "L'Haÿ-les-Roses", 4.25},
        {"ETB05", "Cabinet Petit", "Lyon", 0.75},
        {"ETB06", "Hôtel du Lac", "Annecy", 2.05},
    };
    for (const QVariantList& l : lignes)
        table->AppendRecord(l);
    // Puts the cursor back on ETB01 after the appends; this is the record the form's edits start
    // on and the one its title names.
    table->First();
    return table;
}

// One data source feeds the three bound edits and the grid, so they share a single current record:
// moving in the grid changes what the edits show.
QWidget* PageFicheEnregistrement()
{
    auto* fiche = new TFicheBDD;
    // Plain widget flags replace the form's own window flags. They are set before the page is
    // shown, because setWindowFlags hides a widget that is already visible.
    fiche->setWindowFlags(Qt::Widget);
    fiche->setObjectName(QStringLiteral("FicheEtablissements"));
    fiche->setWindowTitle(QStringLiteral("Etablissements - ETB01"));
    TQELMemTable* table = Etablissements(fiche);
    auto* source = new TDataSource(fiche);
    source->SetDataSet(table);

    auto* pages = new QTabWidget;
    auto* general = new QWidget;
    auto* champs = new QFormLayout(general);
    auto* code = new TDBEdit;
    code->SetDataSource(source);
    code->SetDataField(QStringLiteral("CODE"));
    code->SetCharCase(ecUpperCase);
    auto* nom = new TDBEdit;
    nom->SetDataSource(source);
    nom->SetDataField(QStringLiteral("NOM"));
    auto* ville = new TDBEdit;
    ville->SetDataSource(source);
    ville->SetDataField(QStringLiteral("VILLE"));
    // Unlike the other three edits, this one has no data source: its amount is set directly and
    // does not follow the current record.
    auto* plafond = new TEditMonnaie;
    plafond->SetMontant(Currency::FromRaw(1234567500));
    champs->addRow(QStringLiteral("Code :"), code);
    champs->addRow(QStringLiteral("Raison sociale :"), nom);
    champs->addRow(QStringLiteral("Ville :"), ville);
    champs->addRow(QStringLiteral("Plafond :"), plafond);
    pages->addTab(general, QStringLiteral("Général"));
    pages->addTab(new QWidget, QStringLiteral("Cotisations"));

    auto* grille = new TDBGrid;
    grille->SetDataSource(source);
    // The new option is added to the existing ones with OR; assigning dgRowSelect alone would drop
    // the grid's other options.
    grille->SetOptions(grille->Options() | dgRowSelect);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (const char* texte : {"&Ajouter", "&Supprimer", "&Fermer"})
        boutons->addWidget(new TXPBitBtn(QString::fromUtf8(texte)));

    auto* couche = new QVBoxLayout(fiche);
    couche->addWidget(pages);
    // The stretch of 1 gives the grid the spare height, while the tabs and the buttons keep
    // theirs.
    couche->addWidget(grille, 1);
    couche->addLayout(boutons);
    fiche->resize(620, 460);
    return fiche;
}

// Places two forms that normally stand alone side by side in one page, so a single image shows
// both. The layout makes them children of the page, which destroys them with it.
QWidget* PageAjoutEtErreur()
{
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Nouveau code et erreur du composant"));
    auto* couche = new QHBoxLayout(page);
    auto* ajout = new TFormAjoutEnreg;
    ajout->setWindowFlags(Qt::Widget);
    ajout->LabelClePrimaire->setText(QStringLiteral("Code établissement"));
    ajout->SetCode(QStringLiteral("ETB_07"));
    couche->addWidget(ajout, 0, Qt::AlignTop);
    auto* erreur = new TFormMessageQELOrsaClientCom;
    erreur->setWindowFlags(Qt::Widget);
    erreur->StaticTextMessage->setText(
        QStringLiteral("Impossible de mettre à jour la base de paie du dossier DOS001 (L'Haÿ-les-Roses)."));
    // The error form takes the spare width; the new-key form keeps its own and stays at the top.
    couche->addWidget(erreur, 1);
    page->resize(760, 200);
    return page;
}

QWidget* PageChoixEnregistrement()
{
    auto* fenetre = new TFormChoixEnreg;
    fenetre->setWindowFlags(Qt::Widget);
    fenetre->setWindowTitle(QStringLiteral("Choix de l'établissement"));
    fenetre->GroupBoxNomChamp->setTitle(QStringLiteral("Code"));
    fenetre->SetChampRech(QStringLiteral("CODE"));
    // Columns count from 0, so 2 is VILLE, after CODE and NOM.
    fenetre->SetColonneAvancee(2);
    auto* source = new TDataSource(fenetre);
    source->SetDataSet(Etablissements(fenetre));
    fenetre->DBGrid->SetDataSource(source);
    // Once shown: the advanced mode, filtering the towns.
    QTimer::singleShot(0, fenetre, [fenetre] {
        // Runs when the gallery processes events, between showing the page and grabbing it. With
        // fenetre as the timer's context, the call is dropped if the window is destroyed first.
        // The mode is chosen before the filter is typed in.
        fenetre->ChoisirMode(false);
        // The words differ from the town of ETB01, "Paris - ELEVE", in order, case and accents.
        // The town of ETB03, "Paris 11e", has just one of them, which makes the pair a useful test
        // of the filter.
        fenetre->MemoFiltre->setPlainText(QStringLiteral("élève paris"));
    });
    return fenetre;
}

QWidget* PageSelectionMulti()
{
    auto* fenetre = new TFormSelectionMultiEnreg;
    fenetre->setWindowFlags(Qt::Widget);
    // The titles, the filter value and the ticked codes are plain members, filled before the data
    // source is attached so that they are in place when the form first gets its records.
    fenetre->TitreFenetre = QStringLiteral("Etablissements à traiter");
    fenetre->TitreRecherche = QStringLiteral("Code");
    fenetre->ValeurFiltre = QStringLiteral("ETB06");
    // "etb02" differs in case from the table's ETB02, while "ETB04" is written exactly as stored.
    fenetre->ListeCoche = QStringList{QStringLiteral("etb02"), QStringLiteral("ETB04")};
    auto* source = new TDataSource(fenetre);
    source->SetDataSet(Etablissements(fenetre));
    fenetre->SetDataSource(source);
    return fenetre;
}

} // namespace

// Registers the factories without running them: no form or table exists until the gallery renders
// the page.
void AjouterPagesFiches()
{
    TGalerie::Ajouter(QStringLiteral("fiche-enregistrement"), PageFicheEnregistrement);
    TGalerie::Ajouter(QStringLiteral("ajout-erreur-composant"), PageAjoutEtErreur);
    TGalerie::Ajouter(QStringLiteral("choix-enregistrement"), PageChoixEnregistrement);
    TGalerie::Ajouter(QStringLiteral("selection-multiple"), PageSelectionMulti);
}
