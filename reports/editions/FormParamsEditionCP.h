#pragma once
// The parameter dialog of the paid-leave editions: the month and year the
// paid-leave period ends ("Période et millésime d'arrêt"), the detail asked
// (balance, detail, previous year only), the format and the filters. The
// period starts the month after the closing month of the selected
// establishments, a year back when the end month comes before it; a
// closing month of December starts in January of the chosen year. At
// least one establishment must be selected.

#include "reports/editions/FormParamsEdition.h"

class QComboBox;
class QLabel;
class TParamsEditionCp;

class TFormParamsEditionCP : public TFormParamsEditionBase
{
    Q_OBJECT
public:
    static inline const QString MessagePeriodesDifferentes =
        QStringLiteral("Au moins deux établissements du dossier ont une période de référence différente. Nous "
                       "vous conseillons donc de réaliser des éditions distinctes.");
    static inline const QString MessageAucunEtab = QStringLiteral("Veuillez selectionner au moins 1 établissement !");

    explicit TFormParamsEditionCP(QWidget* Parent = nullptr);

    bool AfficherFeuille(int AdresseDossier, TParamsEditionCp* Params, const TMoteurEditions::TEditionsCp& EditionsCp);
    // The same without showing (tests, and AfficherFeuille).
    void Preparer(int AdresseDossier, TParamsEditionCp* Params, const TMoteurEditions::TEditionsCp& EditionsCp);
    // The period of the chosen month and year into the parameters; with
    // Avertir, a warning when the establishments close in different months.
    void CalculerPeriodeCp(bool Avertir);
    bool Valider() override;
    void TrisFiltres() override;

    QComboBox* ComboBoxMois() const { return FMois; }
    QComboBox* ComboBoxAnnee() const { return FAnnee; }
    TGroupeRadio* RadioGroupDetail() const { return FDetail; }
    QLabel* StaticTextPeriode() const { return FTextePeriode; }

private:
    TParamsEditionCp* FParamsCp = nullptr;
    TMoteurEditions::TEditionsCp FEditions;
    QComboBox* FMois = nullptr;
    QComboBox* FAnnee = nullptr;
    TGroupeRadio* FDetail = nullptr;
    QLabel* FTextePeriode = nullptr;
};
