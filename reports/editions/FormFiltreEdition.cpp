/*
 * Lets the user tick the establishments, categories and services an edition covers. Preparer or
 * PreparerCp must come first: it keeps the caller's parameter object and fills the three lists
 * from it. Valider writes the lists back to that same object, which must outlive the dialog's use,
 * and Trier opens the sort dialog on it.
 */
#include "reports/editions/FormFiltreEdition.h"

#include "reports/editions/FormTriEdition.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/editions/QELCheckBoxList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TQELCheckBoxList* Liste(QWidget* Parent, QHBoxLayout* Disposition, const QString& Titre, const QString& Nom)
{
    auto* groupe = new QGroupBox(Titre, Parent);
    auto* d = new QVBoxLayout(groupe);
    auto* liste = new TQELCheckBoxList(groupe);
    liste->setObjectName(Nom);
    liste->setFrameShape(QFrame::Box);
    d->addWidget(liste);
    Disposition->addWidget(groupe);
    return liste;
}

// The editions that read establishments only.
bool EtablissementsSeuls(const TMoteurEditions::TEditions& Editions)
{
    using E = TMoteurEditions::TEdition;
    // One such edition is enough: a set that mixes eFicheFiscale with others also returns true.
    for (E e : {E::eTabChargesDetaille, E::eTabChargesGlobal, E::eTabchargesBordereau, E::eCoutMoyenMainOeuvre,
                E::eFicheFiscale, E::eJournalSalaire})
        if (Editions.count(e))
            return true;
    return false;
}

} // namespace

TFormFiltreEdition::TFormFiltreEdition(QWidget* Parent) : TFormTrisFiltresBase(Parent)
{
    setObjectName(QStringLiteral("FormFiltreEdition"));
    setWindowTitle(QStringLiteral("Filtrer"));
    resize(760, 420);
    auto* principal = new QVBoxLayout(this);
    auto* listes = new QHBoxLayout;
    FEtabs = Liste(this, listes, QStringLiteral("Établissements"), QStringLiteral("CheckListBoxEtabs"));
    FCategories = Liste(this, listes, QStringLiteral("Catégories"), QStringLiteral("CheckListBoxCategories"));
    FServices = Liste(this, listes, QStringLiteral("Services"), QStringLiteral("CheckListBoxServices"));
    principal->addLayout(listes, 1);
    FTrier = new QPushButton(QStringLiteral("Trier..."), this);
    FTrier->setObjectName(QStringLiteral("ButtonTrier"));
    // Position 0 puts the button ahead of those already in the base's row.
    LigneBoutons()->insertWidget(0, FTrier);
    principal->addLayout(LigneBoutons());
    connect(FTrier, &QPushButton::clicked, this, [this] { Action([this] { Trier(); }); });
}

void TFormFiltreEdition::Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions)
{
    ExigerParams(Params, QStringLiteral("TFormFiltreEdition"));
    FParams = Params;
    // Clears what an earlier PreparerCp left, otherwise Trier would open the Cp sort on old
    // parameters.
    FParamsCp = nullptr;
    FEditions = Editions;
    Params->ChargerEtabs(*FEtabs);
    Params->ChargerCategories(*FCategories);
    Params->ChargerServices(*FServices);
    const bool seuls = EtablissementsSeuls(Editions);
    FCategories->setEnabled(!seuls);
    FServices->setEnabled(!seuls);
}

void TFormFiltreEdition::PreparerCp(TParamsEditionCp* ParamsCp)
{
    // The empty set leaves all three lists enabled. FParamsCp is set afterwards because Preparer
    // resets it to null.
    Preparer(ParamsCp, {});
    FParamsCp = ParamsCp;
}

void TFormFiltreEdition::Trier()
{
    TFormTriEdition tri(this);
    if (FParamsCp)
        tri.AfficherFeuilleCp(FParamsCp);
    else
        tri.AfficherFeuille(FParams, FEditions);
}

void TFormFiltreEdition::Valider()
{
    // All three lists are saved, the disabled ones too, so these keep the ticks they were loaded
    // with.
    FParams->SauverEtabs(*FEtabs);
    FParams->SauverCategories(*FCategories);
    FParams->SauverServices(*FServices);
}
