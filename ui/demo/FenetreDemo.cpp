/*
 * Builds the whole window in its constructor and leaves the rest to three connections. The widgets
 * are created first, then the nested layouts that place them, then the lambdas, which reach the
 * widgets through the members filled above. From then on the combo box writes to the label, the
 * question writes to the text edit and the last button ends the dialog.
 */
#include "ui/demo/FenetreDemo.h"

#include "foundation/log/QelMessageDlg.h"
#include "ui/controls/EditDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFenetreDemo::TFenetreDemo(QWidget* Parent) : TFicheMacro(Parent)
{
    // The window and its widgets each get an object name, equal to the member's name for the
    // widgets, so findChild can reach them by name.
    setObjectName(QStringLiteral("FenetreDemo"));
    setWindowTitle(QStringLiteral("Démonstration du kit"));

    EditDate = new TEditDate(this);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditTexte = new QLineEdit(this);
    EditTexte->setObjectName(QStringLiteral("EditTexte"));
    CaseActif = new QCheckBox(QStringLiteral("Salarié actif"), this);
    CaseActif->setObjectName(QStringLiteral("CaseActif"));
    ComboChoix = new QComboBox(this);
    ComboChoix->setObjectName(QStringLiteral("ComboChoix"));
    ComboChoix->addItems({QStringLiteral("Mensuel"), QStringLiteral("Trimestriel"), QStringLiteral("Annuel")});
    LabelChoix = new QLabel(this);
    LabelChoix->setObjectName(QStringLiteral("LabelChoix"));
    BoutonQuestion = new QPushButton(QStringLiteral("&Question"), this);
    BoutonQuestion->setObjectName(QStringLiteral("BoutonQuestion"));
    BoutonFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));

    auto* champs = new QFormLayout;
    champs->addRow(QStringLiteral("Date d'entrée :"), EditDate);
    champs->addRow(QStringLiteral("Commentaire :"), EditTexte);
    // The empty label keeps the check box in the field column, lined up with the edits.
    champs->addRow(QString(), CaseActif);
    champs->addRow(QStringLiteral("Périodicité :"), ComboChoix);
    champs->addRow(QString(), LabelChoix);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(BoutonQuestion);
    boutons->addStretch();
    boutons->addWidget(BoutonFermer);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(champs);
    tout->addLayout(boutons);

    // activated fires on a user's choice, even of the item already current, but not on
    // setCurrentIndex, so the label stays empty until someone picks an item.
    connect(ComboChoix, &QComboBox::activated, this,
            [this](int) { LabelChoix->setText(QStringLiteral("Choix : ") + ComboChoix->currentText()); });
    connect(BoutonQuestion, &QPushButton::clicked, this, [this] {
        const int reponse = QelMessageDlg::Afficher(QStringLiteral("Enregistrer la saisie ?"), mtConfirmation, mbYesNo);
        // A result other than mrYes writes "Non", whatever way the question ended.
        EditTexte->setText(reponse == mrYes ? QStringLiteral("Oui") : QStringLiteral("Non"));
    });
    connect(BoutonFermer, &QPushButton::clicked, this, [this] { done(mrOk); });
}
