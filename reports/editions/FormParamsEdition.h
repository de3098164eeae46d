#pragma once
// The parameter dialogs of an edition run: what both share (the output
// format, "&Tris && filtres", "&Valider" and "&Annuler", the folder asked
// for a CSV export), "Paramétrage des éditions" for the ordinary editions
// with its period choices, and (FormParamsEditionCP.h) the paid-leave one.
// They only write into the parameters object; nothing is remembered.
//
// Periods are whole months: the start is the first day of the start
// month, the end the last day of the end month. "3 derniers mois" is the
// end month and the two before it, counted in months so that it holds
// across a year end, and it is recognised again when the dialog is opened
// on such a period.

#include "reports/editions/MoteurEditions.h"
#include "ui/forms/QELFormAbstraite.h"

#include <QDate>

#include <functional>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TGroupeRadio;
class TParamsEdition;
class TParamsEditionGen;

class TFormParamsEditionBase : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormParamsEditionBase(QWidget* Parent = nullptr);

    TGroupeRadio* RadioGroupFormat() const { return FFormat; }
    QPushButton* ButtonTrisFiltres() const { return FTrisFiltres; }
    QPushButton* ButtonValider() const { return FValider; }
    QPushButton* ButtonAnnuler() const { return FAnnuler; }

    // "&Valider": true when the dialog may close with OK (it then has).
    virtual bool Valider() = 0;
    // "&Tris && filtres".
    virtual void TrisFiltres() = 0;

    static QDate VersQDate(double Date);
    static double VersDate(const QDate& Date);
    // The last day of the month of Date.
    static QDate FinDeMois(const QDate& Date);

protected:
    // The folder of the CSV files; empty when the user cancelled.
    virtual QString ChoisirDossierExport();
    // With the CSV format, the folder (false when cancelled); then the
    // format and the folder written into Params.
    bool ValiderFormat(TParamsEditionGen& Params);
    // The period group and the "Salariés" group go first, then the format
    // and the buttons.
    QVBoxLayout* Disposition() const { return FDisposition; }
    void Terminer();
    void Action(const std::function<void()>& Corps);

private:
    QVBoxLayout* FDisposition = nullptr;
    TGroupeRadio* FFormat = nullptr;
    QGroupBox* FSalaries = nullptr;
    QPushButton* FTrisFiltres = nullptr;
    QPushButton* FValider = nullptr;
    QPushButton* FAnnuler = nullptr;
};

class TFormParamsEdition : public TFormParamsEditionBase
{
    Q_OBJECT
public:
    enum TChoixPeriode
    {
        cpPeriodeEnCours,
        cpDebutAnnee,
        cpManuelle,
        cpTroisDerniersMois,
        cpCommeDSN
    };

    explicit TFormParamsEdition(QWidget* Parent = nullptr);

    // Preparer, then shown modally; true when closed with OK.
    bool AfficherFeuille(TParamsEdition* Params, const TMoteurEditions::TEditions& Editions);
    // The caption, the preset period of the set and its choice; nil
    // parameters raise "Le paramétrage de l'édition est absent".
    void Preparer(TParamsEdition* Params, const TMoteurEditions::TEditions& Editions);
    // A period button clicked (and the one chosen, when shown).
    void ChoisirPeriode(TChoixPeriode Choix);
    TChoixPeriode ChoixPeriode() const;
    bool Valider() override;
    void TrisFiltres() override;

    QDateEdit* DateTimePickerPerDeb() const { return FPerDeb; }
    QDateEdit* DateTimePickerPerFin() const { return FPerFin; }
    QRadioButton* RadioPeriode(TChoixPeriode Choix) const { return FRadios[Choix]; }
    QGroupBox* GroupBoxPeriode() const { return FPeriode; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QGroupBox* ConstruirePeriode();
    void PresetPeriode();
    void ChoisirRadio();

    TParamsEdition* FParams = nullptr;
    TMoteurEditions::TEditions FEditions;
    QGroupBox* FPeriode = nullptr;
    QRadioButton* FRadios[5] = {};
    QDateEdit* FPerDeb = nullptr;
    QDateEdit* FPerFin = nullptr;
};
