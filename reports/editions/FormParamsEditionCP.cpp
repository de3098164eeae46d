/*
 * Sets the reference period, level of detail, format and filters of a paid-leave run. Preparer
 * fills the month and year lists and makes the first calculation; after that, a change of month or
 * year, or a confirmed filter, runs CalculerPeriodeCp again. That method writes the period into
 * the parameters at once and shows it as text, so Valider has only the establishments, the format
 * and the detail left to deal with.
 */
#include "reports/editions/FormParamsEditionCP.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/FormFiltreEdition.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/UtilsEditionsCP.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormParamsEditionCP::TFormParamsEditionCP(QWidget* Parent) : TFormParamsEditionBase(Parent)
{
    setObjectName(QStringLiteral("FormParamsEditionCP"));
    setWindowTitle(QStringLiteral("Paramétrage des éditions"));
    auto* periode = new QGroupBox(QStringLiteral("Période"), this);
    periode->setObjectName(QStringLiteral("GroupBoxPeriode"));
    auto* disposition = new QVBoxLayout(periode);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Période et millésime d'arrêt"), periode));
    FMois = new QComboBox(periode);
    FMois->setObjectName(QStringLiteral("ComboBoxMois"));
    // The month number is stored as item data, so the calculation does not depend on the names
    // shown.
    for (int m = 1; m <= 12; ++m)
        FMois->addItem(TUtilsEditionsCP::NomMois(m), m);
    FAnnee = new QComboBox(periode);
    FAnnee->setObjectName(QStringLiteral("ComboBoxAnnee"));
    ligne->addWidget(FMois);
    ligne->addWidget(FAnnee);
    ligne->addStretch(1);
    disposition->addLayout(ligne);
    FDetail = new TGroupeRadio(QString(), periode);
    FDetail->setObjectName(QStringLiteral("RadioGroupDetail"));
    FDetail->setFlat(true);
    FDetail->SetItems(TParamsEditionCp::LibellesPeriodesCp());
    FDetail->SetItemIndex(0);
    disposition->addWidget(FDetail);
    FTextePeriode = new QLabel(periode);
    FTextePeriode->setObjectName(QStringLiteral("StaticTextPeriode"));
    disposition->addWidget(FTextePeriode);
    Disposition()->addWidget(periode);
    Terminer();
    // Connected after the months are added, and idle while FParamsCp is null, so filling the lists
    // starts no calculation.
    const auto recalculer = [this] {
        if (FParamsCp)
            Action([this] { CalculerPeriodeCp(false); });
    };
    connect(FMois, &QComboBox::currentIndexChanged, this, recalculer);
    connect(FAnnee, &QComboBox::currentIndexChanged, this, recalculer);
}

bool TFormParamsEditionCP::AfficherFeuille(int AdresseDossier, TParamsEditionCp* Params,
                                           const TMoteurEditions::TEditionsCp& EditionsCp)
{
    Preparer(AdresseDossier, Params, EditionsCp);
    return exec() == QDialog::Accepted;
}

void TFormParamsEditionCP::Preparer(int AdresseDossier, TParamsEditionCp* Params,
                                    const TMoteurEditions::TEditionsCp& EditionsCp)
{
    if (!Params)
        throw EQELException(QStringLiteral("TFormParamsEditionCP.AfficherFeuille()"),
                            QStringLiteral("Le paramétrage de l'édition est absent"));
    // Cleared while the lists are rebuilt and set again at the end, so the period is calculated
    // once, from complete lists.
    FParamsCp = nullptr;
    FEditions = EditionsCp;
    setWindowTitle(TMoteurEditions::EditionToStringCp(EditionsCp));
    Params->SetPeriodeCp(FDetail->ItemIndex());
    {
        const QSignalBlocker m(FMois);
        const QSignalBlocker a(FAnnee);
        FMois->setCurrentIndex(0);
        FAnnee->clear();
        // Read before CalculerPeriodeCp overwrites the start date. The year before is offered only
        // when the parameters object finds that it exists for this dossier.
        const int annee = VersQDate(Params->PeriodeDeb()).year();
        FAnnee->addItem(QString::number(annee), annee);
        if (Params->VerifierSiAnneeMoins1Existe(quint16(annee), AdresseDossier))
            FAnnee->addItem(QString::number(annee - 1), annee - 1);
        FAnnee->setCurrentIndex(0);
    }
    FParamsCp = Params;
    CalculerPeriodeCp(false);
}

void TFormParamsEditionCP::CalculerPeriodeCp(bool Avertir)
{
    const int a = FAnnee->currentData().toInt();
    const int m = FMois->currentData().toInt();
    bool differents = false;
    const int cloture = FParamsCp->ObtenirMoisCloture(differents);
    if (Avertir && differents)
        QelMessageDlg::Afficher(MessagePeriodesDifferentes, mtWarning, mbOK);
    // The month after the closing one; after December comes January of the
    // chosen year (no month 13).
    const int debut = cloture % 12 + 1;
    // With a closing month of May the start month is June. An end of March 2024 comes before June,
    // so the period starts in June 2023; an end of June 2024 starts in June 2024. With a start in
    // January no month is smaller, so the year never goes back.
    const int anneeDebut = m < debut ? a - 1 : a;
    FParamsCp->SetPeriodeDeb(VersDate(QDate(anneeDebut, debut, 1)));
    FParamsCp->SetPeriodeFin(VersDate(QDate(a, m, 1)));
    FTextePeriode->setText(QStringLiteral("(%1 %2 / %3 %4)")
                               .arg(TUtilsEditionsCP::NomMois(debut), QString::number(anneeDebut), FMois->currentText(),
                                    FAnnee->currentText()));
}

void TFormParamsEditionCP::TrisFiltres()
{
    TFormFiltreEdition filtre(this);
    // The ticked establishments decide the closing month, so a confirmed filter may move the start
    // of the period. With none ticked the period is left alone, and Valider refuses to close.
    if (filtre.AfficherFeuilleCp(FParamsCp) && FParamsCp->Etabs().PossedeFiltre())
        CalculerPeriodeCp(true);
}

bool TFormParamsEditionCP::Valider()
{
    if (!FParamsCp->Etabs().PossedeFiltre()) {
        QelMessageDlg::Afficher(MessageAucunEtab, mtWarning, mbOK);
        return false;
    }
    if (!ValiderFormat(*FParamsCp))
        return false;
    // Written last, after the checks that can still keep the dialog open.
    FParamsCp->SetPeriodeCp(FDetail->ItemIndex());
    accept();
    return true;
}
