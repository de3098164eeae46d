#pragma once
// The rows of outputs that the output choice dialog and the preview's
// document generation dialog share: print (the printers, "Configuration"
// and the badge that says why printing is off), e-mail with its recipient,
// filing in document management (automatic or manual), sealing, and the
// PDF file (path and name, "...", open afterwards). Each dialog shows the
// rows in its own order; the panel keeps what they do the same in both: the
// PDF group follows its box, the document name and the PDF path follow
// each other, the checks of "Générer", and the boxes remembered in the
// registry.

#include "ui/report/ChoixUtilImpression.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;
class TContexte;
class TRegistre;

enum class TRangeeSortie
{
    Imprimante,
    Mail,
    Ged,
    Sceau,
    Pdf
};

// When the PDF path follows the document name: at every change of the
// name, or only when the user types it.
enum class TSuiviNom
{
    Changement,
    Frappe
};

class TPanneauSortie : public QWidget
{
    Q_OBJECT
public:
    // Lays out Rangees in that order, one under the other; the rows not
    // listed are the owner's to place (Rangee).
    TPanneauSortie(std::initializer_list<TRangeeSortie> Rangees, QWidget* Parent);
    ~TPanneauSortie() override;

    QWidget* Rangee(TRangeeSortie R) const { return FRangees.at(R); }

    QCheckBox* CheckBoxImprimer() const { return FCheckBoxImprimer; }
    // "Configuration": the owner's print dialog.
    QPushButton* BoutonImprimantes() const { return FBoutonImprimantes; }
    QCheckBox* CheckBoxMail() const { return FCheckBoxMail; }
    QCheckBox* CheckBoxGed() const { return FCheckBoxGed; }
    QCheckBox* CheckBoxPdf() const { return FCheckBoxPdf; }
    QCheckBox* CheckBoxOuvrirPDF() const { return FCheckBoxOuvrirPDF; }
    QLineEdit* EditCheminNomPDF() const { return FEditCheminNomPDF; }

    // The printer the list shows and "Configuration" sets up.
    std::function<QPrinter&()> Imprimante;

    // The output boxes and the seal unticked, "Automatique" ticked, the PDF
    // group following its box; the seal offered when the signing client is.
    void Reinitialiser();
    // The printer list (see QELChoixSortie::RemplirImprimantes); without
    // printers printing is disabled and unticked, "Configuration" hidden
    // and the badge shown. False then.
    bool RemplirImprimantes(const QStringList& Imprimantes);
    // Selects the printer's name in the list (after "Configuration").
    void SelectionnerImprimante();
    // Filing is offered only when the owner can file; a box not offered is
    // unticked.
    void SetGEDDisponible(bool Valeur);
    // The filing box and each way of filing offered on its own; a box not
    // offered is unticked, and so is a way not offered while the other one
    // is (which then takes the tick).
    void SetChoixGedPermis(bool Ged, bool Automatique, bool Manuel);
    void SetEmailDossier(const QString& Valeur);
    bool Certifier() const;
    QString CheminNomDuPDF() const;
    bool OuvrirPDF() const;

    // The PDF path takes the folder it holds, the cleaned name and ".pdf"
    // when Nom changes, and Nom takes the path's file name without its
    // extension when the path changes.
    void LierNomDocument(QLineEdit* Nom, TSuiviNom Suivi);
    // "...": the save dialog for the PDF path.
    void Parcourir();

    // The checks of "Générer" before the set is built, each refusal a
    // warning (or a "no" to the confirmation): no output ticked; printing
    // alone with the seal; printing with another output.
    bool VerifierChoix() const;
    // Adds filing (Ged and "Automatique" or "Manuel"), e-mail and the PDF
    // file as ticked; the PDF path is checked unless a macro plays (whose
    // line names the file): false after the refusal's warning.
    bool AjouterChoix(TChoixUtilImpressions& Choix, TChoixUtilImpressions AvecGed = {}) const;

    // The boxes remembered under Cle, the PDF path made of the remembered
    // folder (the desktop when none), the cleaned NomDocument and ".pdf";
    // Autres reads the owner's own values. An unreadable key is logged.
    void RestaurerChoix(const QString& Cle, const QString& NomDocument,
                        const std::function<void(TRegistre&)>& Autres = {});
    // The boxes and the PDF folder written under Cle with the owner's own
    // values; a failure is logged (the documents are still made).
    void EnregistrerChoix(const QString& Cle, const std::function<void(TRegistre&)>& Autres = {});

private:
    QWidget* ConstruireImprimante();
    QWidget* ConstruireMail();
    QWidget* ConstruireGed();
    QWidget* ConstruireSceau();
    QWidget* ConstruirePdf();
    void SuivreCasePDF();
    void NomDocumentModifie();
    void CheminPDFModifie();

    std::map<TRangeeSortie, QWidget*> FRangees;
    std::unique_ptr<TRegistre> FRegistre;
    QLineEdit* FEditNomDoc = nullptr;

    QCheckBox* FCheckBoxImprimer = nullptr;
    QComboBox* FComboBoxListPrinters = nullptr;
    QPushButton* FBoutonImprimantes = nullptr;
    TContexte* FBadge = nullptr;
    QCheckBox* FCheckBoxMail = nullptr;
    QLabel* FLabelMail = nullptr;
    QCheckBox* FCheckBoxGed = nullptr;
    QRadioButton* FRadioButtonGedAuto = nullptr;
    QRadioButton* FRadioButtonGedManuel = nullptr;
    QCheckBox* FCheckBoxCertifier = nullptr;
    QCheckBox* FCheckBoxPdf = nullptr;
    QLabel* FLabelCheminPDF = nullptr;
    QLineEdit* FEditCheminNomPDF = nullptr;
    QToolButton* FBoutonCheminPDF = nullptr;
    QCheckBox* FCheckBoxOuvrirPDF = nullptr;
};
