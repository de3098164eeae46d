/*
 * Runs a small modal dialog in which a mask is typed by hand or built up by inserting bracketed
 * codes. AfficherFeuille sets the label and the field, reloads the code table from CodesMasque,
 * clears FResultat and enters the modal loop; the OK button is what puts a text into FResultat.
 * The picker sees the codes through a memory table and its data source, so ChoisirCode reads the
 * chosen code from the table's current record.
 */
#include "reports/output/FormChoixMasqueDocument.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "ui/fiches/ChoixEnreg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The order here is the order of the picker's lines, since RemplirCodes appends them one after the
// other. The texts go through QString::fromUtf8, which the accents need. The size 18 is also fixed
// in the header: adding a code means raising it there too.
const std::array<TEnregCodeMasque, 18> TFormChoixMasqueDocument::CodesMasque = {{
    {"[CODE_DOSSIER]", "Code du dossier"},
    {"[DATE_DEB]", "Date de début"},
    {"[DATE_FIN]", "Date de fin"},
    {"[ETAB_DEB]", "Premier établissement du filtre (Vide si non filtré)"},
    {"[ETAB_FIN]", "Dernier établissement du filtre (Vide si non filtré)"},
    {"[CATEGORIE_DEB]", "Premiere catégorie du filtre (Vide si non filtré)"},
    {"[CATEGORIE_FIN]", "Derniere catégorie du filtre (Vide si non filtré)"},
    {"[SERVICE_EQUIPE_DEB]", "Premier service du filtre (Vide si non filtré)"},
    {"[SERVICE_EQUIPE_FIN]", "Dernier service du filtre (Vide si non filtré)"},
    {"[ETAB_FOURCHETTE]", "Fourchette des établissements du filtre (Vide si non filtré)"},
    {"[CATEGORIE_FOURCHETTE]", "Fourchette des catégories du filtre (Vide si non filtré)"},
    {"[SERVICE_FOURCHETTE]", "Fourchette des services du filtre (Vide si non filtré)"},
    {"[ETAB_MATRICULE]", "Matricule de l'établissement"},
    {"[SAL_MATRICULE]", "Matricule du salarié"},
    {"[SAL_NOM]", " Nom du salarié"},
    {"[SAL_PRENOM]", "Prénom du salarié"},
    {"[BUL_DATE_DEB]", "Date de début du bulletin"},
    {"[BUL_DATE_FIN]", "Date de fin du bulletin"},
}};

TFormChoixMasqueDocument::TFormChoixMasqueDocument(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormChoixMasqueDocument"));
    setWindowTitle(QStringLiteral("Masque"));
    auto* grille = new QGridLayout(this);
    grille->addWidget(new QLabel(QStringLiteral("Fonction"), this), 0, 0);
    LabelFctCode = new QLabel(this);
    LabelFctCode->setObjectName(QStringLiteral("LabelFctCode"));
    grille->addWidget(LabelFctCode, 0, 1, 1, 2);
    grille->addWidget(new QLabel(QStringLiteral("Masque"), this), 1, 0);
    EditMasque = new QLineEdit(this);
    EditMasque->setObjectName(QStringLiteral("EditMasque"));
    EditMasque->setMinimumWidth(420);
    grille->addWidget(EditMasque, 1, 1);
    BoutonCodes = new QPushButton(QStringLiteral("..."), this);
    BoutonCodes->setObjectName(QStringLiteral("BoutonCodes"));
    // QDialog makes its push buttons auto-default, so with the focus here Enter would open the
    // picker instead of pressing OK.
    BoutonCodes->setAutoDefault(false);
    grille->addWidget(BoutonCodes, 1, 2);
    auto* boutons = new QHBoxLayout();
    boutons->addStretch();
    BoutonOK = new QPushButton(QStringLiteral("&OK"), this);
    BoutonOK->setObjectName(QStringLiteral("BoutonOK"));
    BoutonOK->setDefault(true);
    BoutonAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    BoutonAnnuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    boutons->addWidget(BoutonOK);
    boutons->addWidget(BoutonAnnuler);
    grille->addLayout(boutons, 2, 0, 1, 3);

    FTableCodes = std::make_unique<TQELMemTable>();
    FTableCodes->AjouterChamp(ftString, QStringLiteral("CODE"), 50)->SetDisplayLabel(QStringLiteral("Code"));
    FTableCodes->AjouterChamp(ftString, QStringLiteral("LIBELLE"), 100)->SetDisplayLabel(QStringLiteral("Libellé"));
    FTableCodes->Open();
    FSourceCodes = std::make_unique<TDataSource>();
    // The source points at the table and the picker at the source without owning them. The members
    // are declared in that order, so they are destroyed in reverse and neither pointer outlives
    // its target.
    FSourceCodes->SetDataSet(FTableCodes.get());
    FChoixCode = std::make_unique<TChoixEnreg>();
    FChoixCode->Titre = QStringLiteral("Sélection");
    FChoixCode->NomChamp = QStringLiteral("Code");
    FChoixCode->ChampRech = QStringLiteral("CODE");
    FChoixCode->SetDataSource(FSourceCodes.get());

    connect(BoutonCodes, &QPushButton::clicked, this, &TFormChoixMasqueDocument::ChoisirCode);
    connect(BoutonOK, &QPushButton::clicked, this, [this] {
        // Taken untrimmed, unlike Masque(), and before accept() ends the modal loop, because
        // AfficherFeuille returns FResultat once exec() comes back.
        FResultat = EditMasque->text();
        accept();
    });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] {
        FResultat.clear();
        reject();
    });
}

TFormChoixMasqueDocument::~TFormChoixMasqueDocument() = default;

QString TFormChoixMasqueDocument::Masque() const
{
    return EditMasque->text().trimmed();
}

void TFormChoixMasqueDocument::SetMasque(const QString& Valeur)
{
    EditMasque->setText(Valeur);
}

void TFormChoixMasqueDocument::SetFctCode(const QString& Valeur)
{
    LabelFctCode->setText(Valeur);
}

void TFormChoixMasqueDocument::RemplirCodes()
{
    // Emptied first: the dialog is shown again for every mask.
    FTableCodes->EmptyTable();
    for (const TEnregCodeMasque& c : CodesMasque)
        FTableCodes->AppendRecord({QString::fromUtf8(c.Code), QString::fromUtf8(c.Libelle)});
    FTableCodes->First();
}

QString TFormChoixMasqueDocument::AfficherFeuille(const QString& CodeFonc, const QString& MasquePlan)
{
    SetFctCode(CodeFonc);
    SetMasque(MasquePlan);
    RemplirCodes();
    // Cleared before showing, so closing with Escape, which bypasses the Annuler handler, also
    // returns an empty text and not the previous mask. An emptied field confirmed with OK looks
    // the same to the caller as a cancel.
    FResultat.clear();
    exec();
    return FResultat;
}

void TFormChoixMasqueDocument::ChoisirCode()
{
    if (SurChoixCode)
        SurChoixCode(*FChoixCode);
    if (!FChoixCode->Executer())
        return;
    // insert() replaces any selected text, otherwise it adds at the caret: "Bulletin " with the
    // caret at its end and [SAL_NOM] chosen gives "Bulletin [SAL_NOM]".
    EditMasque->insert(FTableCodes->FieldByName(QStringLiteral("CODE"))->AsString());
    EditMasque->setFocus();
}
