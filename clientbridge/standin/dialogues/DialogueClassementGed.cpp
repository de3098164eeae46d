/*
 * Shows a modal tree built from a node list that the caller's function returns for a code, and
 * keeps the node picked for the caller to read. The constructor builds the widgets, connects them
 * and ends with a first Remplir; each later change in the list of files runs Remplir again.
 * Remplir passes Dossier() to the function, and Noeud() decides when "OK" is enabled. After the
 * window closes, Noeud() and Dossier() give the result.
 */
#include "clientbridge/standin/dialogues/DialogueClassementGed.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TDialogueClassementGed::TDialogueClassementGed(const QString& NomDocument,
                                               const QList<std::pair<QString, QString>>& Dossiers,
                                               const QString& Dossier, TChargement Charger, qint64 NoeudPropose,
                                               QWidget* Parent)
    : QDialog(Parent), FCharger(std::move(Charger))
{
    setWindowTitle(Titre);
    setModal(true);
    resize(420, 460);
    FDossiers = new QComboBox(this);
    FDossiers->setObjectName(QStringLiteral("ComboDossiers"));
    // The code travels as item data beside the label, so Dossier() never has to parse the text:
    // ("C01", "Alpha") shows "C01 - Alpha" and yields "C01".
    for (const auto& [code, nom] : Dossiers)
        FDossiers->addItem(nom.isEmpty() ? code : code + QStringLiteral(" - ") + nom, code);
    // findData gives -1 for a code that is not offered; qMax turns that into 0, the first entry.
    FDossiers->setCurrentIndex(qMax(0, FDossiers->findData(Dossier)));
    FArbre = new QTreeWidget(this);
    FArbre->setObjectName(QStringLiteral("ArbreNoeuds"));
    FArbre->setHeaderHidden(true);
    FArbre->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* formulaire = new QFormLayout;
    formulaire->addRow(QStringLiteral("Document"), new QLabel(NomDocument, this));
    formulaire->addRow(QStringLiteral("Dossier"), FDossiers);
    formulaire->setRowVisible(FDossiers, Dossiers.size() > 1);

    auto* boutons = new QDialogButtonBox(this);
    FOk = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    FOk->setObjectName(QStringLiteral("BoutonOK"));
    FOk->setDefault(true);
    QPushButton* annuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    annuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // Id 0 stands for "no node" throughout, so a node with that id could not be chosen.
    connect(FArbre, &QTreeWidget::itemSelectionChanged, this, [this] { FOk->setEnabled(Noeud() != 0); });
    connect(FArbre, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Noeud() != 0)
            accept();
    });
    // Connected after the initial setCurrentIndex, so that opening the window loads the plan once,
    // through the Remplir below. Another file has another plan, hence 0: no node is proposed
    // there.
    connect(FDossiers, &QComboBox::currentIndexChanged, this, [this] { Remplir(0); });

    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(formulaire);
    disposition->addWidget(new QLabel(QStringLiteral("Plan de classement"), this));
    disposition->addWidget(FArbre);
    disposition->addWidget(boutons);
    Remplir(NoeudPropose);
}

// Works in two passes: all items exist before any is attached, so a child may come before its
// parent in the list. With (Id 5, Parent 2) then (Id 2, Parent 0), item 5 goes under item 2, and
// item 2 becomes a root since no node has id 0.
void TDialogueClassementGed::Remplir(qint64 NoeudPropose)
{
    FArbre->clear();
    const QList<TNoeudClassement> noeuds = FCharger ? FCharger(Dossier()) : QList<TNoeudClassement>();
    QHash<qint64, QTreeWidgetItem*> elements;
    for (const TNoeudClassement& n : noeuds) {
        auto* element = new QTreeWidgetItem(QStringList{n.Libelle});
        element->setData(0, Qt::UserRole, n.Id);
        elements.insert(n.Id, element);
    }
    // A node whose parent is not in the plan is a root.
    for (const TNoeudClassement& n : noeuds) {
        // A node naming itself as parent becomes a root, as an item cannot be its own child.
        QTreeWidgetItem* parent = n.Parent != n.Id ? elements.value(n.Parent) : nullptr;
        if (parent)
            parent->addChild(elements.value(n.Id));
        else
            FArbre->addTopLevelItem(elements.value(n.Id));
    }
    FArbre->expandAll();
    // In single selection mode this also selects the item, so Noeud() returns it at once.
    if (QTreeWidgetItem* propose = elements.value(NoeudPropose))
        FArbre->setCurrentItem(propose);
    // Set directly because a plan opened without a proposed node changes no selection, and the
    // button would keep its default enabled state.
    FOk->setEnabled(Noeud() != 0);
}

qint64 TDialogueClassementGed::Noeud() const
{
    const QList<QTreeWidgetItem*> choix = FArbre->selectedItems();
    return choix.isEmpty() ? 0 : choix.first()->data(0, Qt::UserRole).toLongLong();
}

QString TDialogueClassementGed::Dossier() const
{
    return FDossiers->currentData().toString();
}
