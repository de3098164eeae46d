/*
 * Offers a sort criterion and an order in two radio groups whose item positions stand for the
 * values of the parameters' enums. Preparer comes before Valider: it keeps the borrowed
 * parameters, fits the criteria to the editions and selects the stored choices, which Valider
 * later replaces with the positions picked.
 */
#include "reports/editions/FormTriEdition.h"

#include "reports/editions/GroupeRadio.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One charges table is enough, even among other editions.
bool AvecTableauxCharges(const TMoteurEditions::TEditions& Editions)
{
    using E = TMoteurEditions::TEdition;
    for (E e : {E::eTabChargesDetaille, E::eTabChargesGlobal, E::eTabchargesBordereau})
        if (Editions.count(e))
            return true;
    return false;
}

} // namespace

TFormTriEdition::TFormTriEdition(QWidget* Parent) : TFormTrisFiltresBase(Parent)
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
    // Adding the row gives it a parent, so the base destructor no longer has to delete it.
    principal->addLayout(LigneBoutons());
}

void TFormTriEdition::Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions)
{
    // Raises before FParams changes, so a refused call keeps the earlier parameters.
    ExigerParams(Params, QStringLiteral("TFormTriEdition"));
    FParams = Params;
    // The full list comes back on each call, since an earlier one may have shortened it.
    FCritere->SetItems(TParamsEditionGen::LibellesCriteresTri());
    if (AvecTableauxCharges(Editions)) {
        // Reset before Selectionner, which would otherwise select a position the shortened list
        // lacks.
        if (Params->CritereTri() == TParamsEditionGen::ctCategorie
            || Params->CritereTri() == TParamsEditionGen::ctService)
            Params->SetCritereTri(TParamsEditionGen::ctAucun);
        // Cutting only the tail keeps positions equal to enum values: with ctCategorie at 2, items
        // 0 and 1 remain.
        FCritere->SetItems(TParamsEditionGen::LibellesCriteresTri().mid(0, TParamsEditionGen::ctCategorie));
    }
    Selectionner();
}

void TFormTriEdition::Selectionner()
{
    FCritere->SetItemIndex(FParams->CritereTri());
    FOrdre->SetItemIndex(FParams->OrdreTri());
}

void TFormTriEdition::Valider()
{
    // A negative index means nothing is selected, and the stored criterion is then kept.
    if (FCritere->ItemIndex() >= 0)
        FParams->SetCritereTri(TParamsEditionGen::TCritereTri(FCritere->ItemIndex()));
    if (FOrdre->ItemIndex() >= 0)
        FParams->SetOrdreTri(TParamsEditionGen::TOrdreTri(FOrdre->ItemIndex()));
}
