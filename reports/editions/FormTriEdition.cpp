#include "reports/editions/FormTriEdition.h"

#include "foundation/runtime/QELException.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool AvecTableauxCharges(const TMoteurEditions::TEditions& Editions)
{
    using E = TMoteurEditions::TEdition;
    for (E e : {E::eTabChargesDetaille, E::eTabChargesGlobal, E::eTabchargesBordereau})
        if (Editions.count(e))
            return true;
    return false;
}

} // namespace

TFormTriEdition::TFormTriEdition(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormTriEdition"));
    setWindowTitle(QStringLiteral("Trier"));
    auto* principal = new QVBoxLayout(this);
    auto* groupes = new QHBoxLayout;
    FCritere = new TGroupeRadio(QStringLiteral("Critère"), this);
    FCritere->setObjectName(QStringLiteral("RadioGroupCritere"));
    FOrdre = new TGroupeRadio(QStringLiteral("Ordre"), this);
    FOrdre->setObjectName(QStringLiteral("RadioGroupOrdre"));
    FCritere->SetItems(TParamsEditionGen::LibellesCriteresTri());
    FOrdre->SetItems(TParamsEditionGen::LibellesOrdresTri());
    groupes->addWidget(FCritere);
    groupes->addWidget(FOrdre);
    principal->addLayout(groupes);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    FValider = new QPushButton(QStringLiteral("&Valider"), this);
    FValider->setObjectName(QStringLiteral("ButtonValider"));
    FValider->setDefault(true);
    FAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    FAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    boutons->addWidget(FValider);
    boutons->addWidget(FAnnuler);
    principal->addLayout(boutons);
    connect(FValider, &QPushButton::clicked, this, [this] {
        Valider();
        accept();
    });
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTriEdition::Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions)
{
    if (!Params)
        throw EQELException(QStringLiteral("TFormTriEdition.AfficherFeuille()"),
                            QStringLiteral("Le paramétrage de l'édition est absent"));
    FParams = Params;
    FCritere->SetItems(TParamsEditionGen::LibellesCriteresTri());
    if (AvecTableauxCharges(Editions)) {
        if (Params->CritereTri() == TParamsEditionGen::ctCategorie
            || Params->CritereTri() == TParamsEditionGen::ctService)
            Params->SetCritereTri(TParamsEditionGen::ctAucun);
        FCritere->SetItems(TParamsEditionGen::LibellesCriteresTri().mid(0, TParamsEditionGen::ctCategorie));
    }
    Selectionner();
}

void TFormTriEdition::PreparerCp(TParamsEditionCp* ParamsCp)
{
    Preparer(ParamsCp, {});
}

void TFormTriEdition::Selectionner()
{
    FCritere->SetItemIndex(FParams->CritereTri());
    FOrdre->SetItemIndex(FParams->OrdreTri());
}

bool TFormTriEdition::AfficherFeuille(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions)
{
    Preparer(Params, Editions);
    return exec() == QDialog::Accepted;
}

bool TFormTriEdition::AfficherFeuilleCp(TParamsEditionCp* ParamsCp)
{
    PreparerCp(ParamsCp);
    return exec() == QDialog::Accepted;
}

void TFormTriEdition::Valider()
{
    if (FCritere->ItemIndex() >= 0)
        FParams->SetCritereTri(TParamsEditionGen::TCritereTri(FCritere->ItemIndex()));
    if (FOrdre->ItemIndex() >= 0)
        FParams->SetOrdreTri(TParamsEditionGen::TOrdreTri(FOrdre->ItemIndex()));
}
