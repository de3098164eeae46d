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

    auto* Champs = new QFormLayout;
    Champs->addRow(QStringLiteral("Date d'entrée :"), EditDate);
    Champs->addRow(QStringLiteral("Commentaire :"), EditTexte);
    Champs->addRow(QString(), CaseActif);
    Champs->addRow(QStringLiteral("Périodicité :"), ComboChoix);
    Champs->addRow(QString(), LabelChoix);
    auto* Boutons = new QHBoxLayout;
    Boutons->addWidget(BoutonQuestion);
    Boutons->addStretch();
    Boutons->addWidget(BoutonFermer);
    auto* Tout = new QVBoxLayout(this);
    Tout->addLayout(Champs);
    Tout->addLayout(Boutons);

    connect(ComboChoix, &QComboBox::activated, this,
            [this](int) { LabelChoix->setText(QStringLiteral("Choix : ") + ComboChoix->currentText()); });
    connect(BoutonQuestion, &QPushButton::clicked, this, [this] {
        const int Reponse = QelMessageDlg::Afficher(QStringLiteral("Enregistrer la saisie ?"), mtConfirmation, mbYesNo);
        EditTexte->setText(Reponse == mrYes ? QStringLiteral("Oui") : QStringLiteral("Non"));
    });
    connect(BoutonFermer, &QPushButton::clicked, this, [this] { done(mrOk); });
}
