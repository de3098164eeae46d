/*
 * Lets the user set the period, output format and filters of an edition run, and writes the
 * answers into a parameters object supplied by the caller. The base class builds the format group
 * and the buttons and runs their handlers under one error handler; the derived dialog adds its
 * period group, then calls Terminer to lay out the rest. Preparer must come before the dialog is
 * shown: it stores the parameters, presets the two month pickers for the edition and ticks the
 * matching radio button. Period and format stay in the widgets until Valider has checked them.
 */
#include "reports/editions/FormParamsEdition.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/FormFiltreEdition.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Months counted from year 0: "3 derniers mois" across a year end.
int Mois(const QDate& Date)
{
    // January 2024 gives 2024 * 12 + 0 = 24288 and November 2023 gives 24286, so the difference is
    // 2 although the years differ.
    return Date.year() * 12 + Date.month() - 1;
}

QDate Premier(int Annee, int Mois)
{
    return QDate(Annee, Mois, 1);
}

QDate MemeMois(const QDate& Date)
{
    // Dates brought to the first of their month can be compared as whole months with == and <,
    // which ChoisirRadio and Valider rely on.
    return QDate(Date.year(), Date.month(), 1);
}

} // namespace

// ---- What both dialogs share -----------------------------------------------------------------

TFormParamsEditionBase::TFormParamsEditionBase(QWidget* Parent) : TQELForm(Parent)
{
    FDisposition = new QVBoxLayout(this);
    FFormat = new TGroupeRadio(QStringLiteral("Format"), this, 2);
    FFormat->setObjectName(QStringLiteral("RadioGroupFormat"));
    FFormat->SetItems(TParamsEditionGen::LibellesFormats());
    FFormat->SetItemIndex(0);
    FSalaries = new QGroupBox(QStringLiteral("Salariés"), this);
    FSalaries->setObjectName(QStringLiteral("GroupBoxSalaries"));
    auto* salaries = new QHBoxLayout(FSalaries);
    FTrisFiltres = new QPushButton(QStringLiteral("&Tris && filtres"), FSalaries);
    FTrisFiltres->setObjectName(QStringLiteral("ButtonTrisFiltres"));
    salaries->addWidget(FTrisFiltres);
    salaries->addStretch(1);
    FValider = new QPushButton(QStringLiteral("&Valider"), this);
    FValider->setObjectName(QStringLiteral("ButtonValider"));
    FValider->setDefault(true);
    FAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    FAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    // Valider and TrisFiltres are pure virtual in this class. The lambdas call them on a click,
    // once the derived constructor has run. The result of Valider can be ignored here because it
    // calls accept() itself when the input is good.
    connect(FValider, &QPushButton::clicked, this, [this] { Action([this] { Valider(); }); });
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(FTrisFiltres, &QPushButton::clicked, this, [this] { Action([this] { TrisFiltres(); }); });
}

void TFormParamsEditionBase::Terminer()
{
    // To be called once the derived constructor has added its period group, since these widgets
    // are appended below whatever the layout already holds.
    FDisposition->addWidget(FSalaries);
    FDisposition->addWidget(FFormat);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(FValider);
    boutons->addWidget(FAnnuler);
    FDisposition->addLayout(boutons);
}

void TFormParamsEditionBase::Action(const std::function<void()>& Corps)
{
    // An EAbort ends the action without a message. Other standard exceptions are shown to the user
    // here, because an exception must not leave a slot and cross Qt's event loop.
    try {
        Corps();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

QDate TFormParamsEditionBase::VersQDate(double Date)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(Date, a, m, j);
    return QDate(a, m, j);
}

double TFormParamsEditionBase::VersDate(const QDate& Date)
{
    return EncodeDate(Date.year(), Date.month(), Date.day());
}

QDate TFormParamsEditionBase::FinDeMois(const QDate& Date)
{
    // February 2024 gives the 29th, February 2023 the 28th.
    return QDate(Date.year(), Date.month(), Date.daysInMonth());
}

QString TFormParamsEditionBase::ChoisirDossierExport()
{
    QFileDialog dialogue(this, QStringLiteral("Dossier de l'export"));
    dialogue.setFileMode(QFileDialog::Directory);
    dialogue.setOption(QFileDialog::ShowDirsOnly);
    dialogue.setLabelText(QFileDialog::Accept, QStringLiteral("Sélectionner"));
    // A cancelled dialog and an empty selection both give an empty path, which ValiderFormat takes
    // as a refusal.
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return QString();
    return dialogue.selectedFiles().first();
}

bool TFormParamsEditionBase::ValiderFormat(TParamsEditionGen& Params)
{
    // A negative index, no button selected, counts as format 0.
    const auto format = TParamsEditionGen::TFormat(std::max(FFormat->ItemIndex(), 0));
    QString dossier;
    if (format == TParamsEditionGen::fExportCSV) {
        dossier = ChoisirDossierExport();
        if (dossier.isEmpty())
            return false;
    }
    // Both values are written only once the folder is known, so cancelling the folder choice
    // leaves Params as it was. A format other than CSV stores an empty folder, which clears one
    // set by an earlier export.
    Params.SetFormat(format);
    Params.SetCheminExport(dossier);
    return true;
}

// ---- "Paramétrage des éditions" ----------------------------------------------------------------

TFormParamsEdition::TFormParamsEdition(QWidget* Parent) : TFormParamsEditionBase(Parent)
{
    setObjectName(QStringLiteral("FormParamsEdition"));
    setWindowTitle(QStringLiteral("Paramétrage des éditions"));
    Disposition()->addWidget(ConstruirePeriode());
    Terminer();
}

QGroupBox* TFormParamsEdition::ConstruirePeriode()
{
    FPeriode = new QGroupBox(QStringLiteral("Période"), this);
    FPeriode->setObjectName(QStringLiteral("GroupBoxPeriode"));
    auto* grille = new QGridLayout(FPeriode);
    // Captions, object names and FRadios share the order of TChoixPeriode, because the loop index
    // is cast to that enum. A new choice needs the same position in all of them, and the count of
    // 5 changed here, in ChoixPeriode and in the array.
    static const char* const textes[] = {"Période en cours", "Depuis le début de l'année",
                                         "Sélection manuelle de la période", "3 derniers mois", "Comme la DSN"};
    static const char* const noms[] = {"RadioButtonPeriodeEnCours", "RadioButtonDebutAnnee", "RadioButtonManuelle",
                                       "RadioButtonTroisDerniersMois", "RadioButtonCommeDSN"};
    for (int i = 0; i < 5; ++i) {
        FRadios[i] = new QRadioButton(QString::fromUtf8(textes[i]), FPeriode);
        FRadios[i]->setObjectName(QLatin1String(noms[i]));
        grille->addWidget(FRadios[i], i, 0, 1, 4);
        connect(FRadios[i], &QRadioButton::clicked, this,
                [this, i] { Action([this, i] { ChoisirPeriode(TChoixPeriode(i)); }); });
    }
    FRadios[cpPeriodeEnCours]->setChecked(true);
    FRadios[cpCommeDSN]->setEnabled(false);
    const auto picker = [this](const QString& Nom) {
        auto* d = new QDateEdit(FPeriode);
        d->setObjectName(Nom);
        // The day is hidden but still part of the date, and the calendar popup can pick any day;
        // Valider therefore brings both dates back to the first of the month.
        d->setDisplayFormat(QStringLiteral("MMMM yyyy"));
        d->setLocale(QLocale(QLocale::French, QLocale::France));
        d->setCalendarPopup(true);
        return d;
    };
    FPerDeb = picker(QStringLiteral("DateTimePickerPerDeb"));
    FPerFin = picker(QStringLiteral("DateTimePickerPerFin"));
    grille->addWidget(new QLabel(QStringLiteral("De"), FPeriode), 5, 0);
    grille->addWidget(FPerDeb, 5, 1);
    grille->addWidget(new QLabel(QStringLiteral("à"), FPeriode), 5, 2);
    grille->addWidget(FPerFin, 5, 3);
    return FPeriode;
}

bool TFormParamsEdition::AfficherFeuille(TParamsEdition* Params, const TMoteurEditions::TEditions& Editions)
{
    Preparer(Params, Editions);
    return exec() == QDialog::Accepted;
}

void TFormParamsEdition::Preparer(TParamsEdition* Params, const TMoteurEditions::TEditions& Editions)
{
    if (!Params)
        throw EQELException(QStringLiteral("TFormParamsEdition.AfficherFeuille()"),
                            QStringLiteral("Le paramétrage de l'édition est absent"));
    // The pointer is kept, not a copy, so the parameters must live as long as the dialog uses
    // them.
    FParams = Params;
    FEditions = Editions;
    setWindowTitle(TMoteurEditions::EditionToString(Editions));
    // The order matters: ChoisirRadio reads the dates that PresetPeriode puts in the pickers.
    PresetPeriode();
    ChoisirRadio();
}

void TFormParamsEdition::PresetPeriode()
{
    using E = TMoteurEditions::TEdition;
    using TE = TMoteurEditions::TEditions;
    const QDate deb = VersQDate(FParams->PeriodeDeb());
    const QDate fin = VersQDate(FParams->PeriodeFin());
    // Enabled again first, so that a dialog prepared a second time does not keep the restrictions
    // of the edition before.
    FPeriode->setEnabled(true);
    ButtonTrisFiltres()->setEnabled(true);
    RadioGroupFormat()->Bouton(0)->setEnabled(true);
    // Each test matches a set holding just that one edition; a set of several takes the last
    // branch and keeps the months of the parameters. Here March to May 2024 is widened to January
    // to December 2024.
    if (FEditions == TE{E::eReducGeneraleDetaillee} || FEditions == TE{E::eFicheIndiv}) {
        FPerDeb->setDate(Premier(deb.year(), 1));
        FPerFin->setDate(Premier(fin.year(), 12));
    } else if (FEditions == TE{E::eRegistrePersonnel}) {
        // The staff register is only exported.
        FPerFin->setDate(Premier(fin.year(), 12));
        // A start in 2024 goes back to January 2019.
        FPerDeb->setDate(Premier(deb.year() - 5, 1));
        ButtonTrisFiltres()->setEnabled(false);
        RadioGroupFormat()->Bouton(0)->setEnabled(false);
        RadioGroupFormat()->SetItemIndex(TParamsEditionGen::fExportCSV);
    } else if (FEditions == TE{E::eCoutMoyenMainOeuvre} || FEditions == TE{E::eFicheFiscale}) {
        FPerDeb->setDate(Premier(deb.year(), 1));
        FPerFin->setDate(Premier(fin.year(), 12));
        // Disabling the group also disables the buttons and pickers inside it, so the user cannot
        // move away from the whole years.
        FPeriode->setEnabled(false);
    } else {
        FPerDeb->setDate(MemeMois(deb));
        FPerFin->setDate(MemeMois(fin));
    }
}

void TFormParamsEdition::ChoisirRadio()
{
    const QDate deb = FPerDeb->date();
    const QDate fin = FPerFin->date();
    const QDate paramsDeb = MemeMois(VersQDate(FParams->PeriodeDeb()));
    const QDate paramsFin = MemeMois(VersQDate(FParams->PeriodeFin()));
    const bool commeParams = deb == paramsDeb && fin == paramsFin;
    // The order of the tests settles the overlaps. January to January, as in the parameters, is
    // the current period although it starts the year; January to March is "since the start of the
    // year" although it spans three months. April to September, as in the parameters, falls to the
    // last test. With no match the choice stays manual, which keeps the preset dates.
    TChoixPeriode choix = cpManuelle;
    if (commeParams && deb == fin)
        choix = cpPeriodeEnCours;
    else if (deb.year() == fin.year() && deb.month() == 1 && fin == paramsFin)
        choix = cpDebutAnnee;
    else if (Mois(fin) - Mois(deb) == 2 && fin == paramsFin)
        choix = cpTroisDerniersMois;
    else if (commeParams)
        choix = cpPeriodeEnCours;
    // setChecked does not emit clicked, so the pickers are not touched here; showEvent applies the
    // choice.
    FRadios[choix]->setChecked(true);
}

TFormParamsEdition::TChoixPeriode TFormParamsEdition::ChoixPeriode() const
{
    for (int i = 0; i < 5; ++i)
        if (FRadios[i]->isChecked())
            return TChoixPeriode(i);
    return cpManuelle;
}

void TFormParamsEdition::showEvent(QShowEvent* Event)
{
    TFormParamsEditionBase::showEvent(Event);
    // Without this the pickers would stay editable under a choice that fixes the dates.
    // ChoisirPeriode reads FParams, hence the test.
    if (FParams)
        Action([this] { ChoisirPeriode(ChoixPeriode()); });
}

void TFormParamsEdition::ChoisirPeriode(TChoixPeriode Choix)
{
    FRadios[Choix]->setChecked(true);
    FPerDeb->setEnabled(Choix == cpManuelle);
    FPerFin->setEnabled(Choix == cpManuelle);
    const QDate deb = MemeMois(VersQDate(FParams->PeriodeDeb()));
    const QDate fin = MemeMois(VersQDate(FParams->PeriodeFin()));
    // Dates are worked out from the parameters, not from the pickers, so going from one choice to
    // another never accumulates shifts. An end of January 2024 gives a three-month start of
    // November 2023. The manual choice returns early and leaves the dates on display.
    switch (Choix) {
    case cpPeriodeEnCours: FPerDeb->setDate(deb); break;
    case cpDebutAnnee: FPerDeb->setDate(Premier(deb.year(), 1)); break;
    case cpTroisDerniersMois: FPerDeb->setDate(fin.addMonths(-2)); break;
    case cpManuelle:
    case cpCommeDSN: return;
    }
    FPerFin->setDate(fin);
}

void TFormParamsEdition::TrisFiltres()
{
    TFormFiltreEdition filtre(this);
    // The filter dialog works on the same parameters object, so there is nothing to copy back.
    filtre.AfficherFeuille(FParams, FEditions);
}

bool TFormParamsEdition::Valider()
{
    const QDate deb = MemeMois(FPerDeb->date());
    const QDate fin = MemeMois(FPerFin->date());
    // Both dates are firsts of a month, so a period of a single month passes.
    if (fin < deb) {
        QelMessageDlg::Afficher(QStringLiteral("La date de début ne peut être supérieure à la date de fin.\n"
                                               "Veuillez corriger la période saisie"),
                                mtError, mbOK);
        return false;
    }
    // Asked after the period check, so that a refused period opens no folder dialog, and before
    // the dates are written, so that a cancelled one leaves the period of the parameters alone.
    if (!ValiderFormat(*FParams))
        return false;
    FParams->SetPeriodeDeb(VersDate(deb));
    FParams->SetPeriodeFin(VersDate(FinDeMois(fin)));
    accept();
    return true;
}
