/*
 * Gives the wizards their common frame: a body above the Ok and Annuler buttons, and the link to
 * the designer window and component. Prendre stores that link and then calls Montrer; Ok leads to
 * Valider, Annuler to Abandonner.
 */
#include "reports/designer/FormAssistant.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/FormEdition.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QPushButton>

TFormAssistant::TFormAssistant(QWidget* Parent, const QString& Titre) : QDialog(Parent)
{
    setWindowTitle(Titre);
    auto* v = new QVBoxLayout(this);
    FCorps = new QVBoxLayout;
    v->addLayout(FCorps);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    FOk = new QPushButton(QStringLiteral("&Ok"), this);
    FOk->setObjectName(QStringLiteral("BoutonOk"));
    FOk->setDefault(true);
    FAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    FAnnuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    boutons->addWidget(FOk);
    boutons->addWidget(FAnnuler);
    v->addLayout(boutons);
    connect(FOk, &QPushButton::clicked, this, &TFormAssistant::CliquerOk);
    connect(FAnnuler, &QPushButton::clicked, this, [this] { Abandonner(); });
}

// Created on first use, so it takes its place in the body after whatever was added before.
QFormLayout* TFormAssistant::Formulaire()
{
    if (!FFormulaire) {
        FFormulaire = new QFormLayout;
        FCorps->addLayout(FFormulaire);
    }
    return FFormulaire;
}

// Montrer comes last because it reads the window and component, and may lead to changes of the
// saved flag noted just before.
void TFormAssistant::Prendre(TFormEdition& F, TCComposant* C)
{
    FFenetre = &F;
    FComposant = C;
    FEnregistreAvant = F.Enregistre();
    Montrer();
}

bool TFormAssistant::Executer(TFormEdition& F, TCComposant* C)
{
    Prendre(F, C);
    const bool ok = exec() == QDialog::Accepted;
    Fermer();
    return ok;
}

void TFormAssistant::Modifie()
{
    Fenetre().SetEnregistre(false);
    Fenetre().Canevas()->update();
    Fenetre().Calque()->update();
}

void TFormAssistant::RetablirEnregistre()
{
    Fenetre().SetEnregistre(FEnregistreAvant);
}

// An Exception from Valider is shown and the wizard stays open for correction; accept runs only
// when nothing was thrown.
void TFormAssistant::CliquerOk()
{
    try {
        Valider();
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK);
        return;
    }
    accept();
}
