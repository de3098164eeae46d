#pragma once
// The output choice dialog ("Génération de document"): the user picks what
// becomes of a document (printer, PDF file, e-mail, filing in document
// management, sealing) and an optional PDF password. "Générer" refuses an
// incomplete choice and keeps the dialog open with a warning. The choices
// are remembered per kind of document under the registry key CheminEtats
// (and only there), never while a macro plays; the PDF path checks are
// skipped during a macro too, whose own line names the file.

#include "ui/forms/FicheMacro.h"
#include "ui/report/ChoixUtilImpression.h"

#include <QPrinter>
#include <QString>

class QLineEdit;
class QPushButton;
class TPanneauSortie;

// What the owner sets before the print dialog runs and reads after it: the
// printer and the pages it may choose.
struct TDialogueImpression
{
    TDialogueImpression() : Imprimante(QPrinter::ScreenResolution) { }
    QPrinter Imprimante;
    // The page range offered (when PlageAutorisee), preset to De..A.
    bool PlageAutorisee = false;
    int MinPage = 0;
    int MaxPage = 0;
    int De = 0;
    int A = 0;
    // The user chose a range in the dialog.
    bool PlageChoisie = false;
    bool AvertirEcrasement = true;
    bool Assembler = true;
    int Copies = 1;
};

class TFormChoixImpression : public TFicheMacro
{
    Q_OBJECT
public:
    explicit TFormChoixImpression(QWidget* Parent = nullptr);
    ~TFormChoixImpression() override;

    const QString& MotDePasse() const { return FMotDePasse; }
    TChoixUtilImpressions ChoixUtilImpression() const { return FChoixUtilImpression; }
    void SetChoixUtilImpression(TChoixUtilImpressions Valeur) { FChoixUtilImpression = Valeur; }
    QString NomDocument() const;
    void SetNomDocument(const QString& Valeur);
    void SetEmailDossier(const QString& Valeur);
    bool Certifier() const;
    const QString& CheminEtats() const { return FCheminEtats; }
    void SetCheminEtats(const QString& Valeur) { FCheminEtats = Valeur; }
    QString CheminNomDuPDF() const;
    bool OuvrirPDF() const;
    TDialogueImpression& PrintDialog() { return FPrintDialog; }
    // Filing is offered only when the owner can file (a filing handler).
    void SetGEDDisponible(bool Valeur);

    // The choices as the dialog stands, checked; false keeps it open.
    bool Generer();
    void Annuler();
    // "Configuration": the platform's print dialog (or the macro's line).
    void Configurer();

    // The cleaned file name of a document name.
    static QString NomFichierPDF(const QString& NomDocument);

protected:
    void showEvent(QShowEvent* Event) override;
    // The printers of the system (tests give their own).
    virtual QStringList Imprimantes() const;

private:
    void Construire();
    void Preparer();

    QString FMotDePasse;
    TChoixUtilImpressions FChoixUtilImpression{cuiAucun};
    QString FCheminEtats;
    TDialogueImpression FPrintDialog;

    TPanneauSortie* FPanneau = nullptr;
    QLineEdit* FEditNomDocument = nullptr;
    QLineEdit* FEditMotDePasse = nullptr;
    QPushButton* FBoutonAnnuler = nullptr;
    QPushButton* FBoutonGenerer = nullptr;
};
