#pragma once
// The document generation dialog ("Génération de document") of a preview
// window: which states take part, and any of print (printer and copies), a
// PDF file (path and name, opened afterwards), e-mail, filing in document
// management (automatic or manual), sealing, a watermark for the run, a PDF
// password, and page numbering restricted to the selection.
//
// "Générer" rebuilds the choice set from the boxes at each press and
// refuses an incomplete choice with a warning, the dialog left open. The
// boxes are remembered per user under "Software\VORNE-SELKA" (or
// CheminEtats): read when the dialog shows, written when it closes, never
// while a macro plays (whose own line then names the PDF file, so its path
// is not checked either).

#include "clientbridge/classement/UtilitaireGed.h"
#include "ui/forms/FicheMacro.h"
#include "ui/report/ChoixUtilImpression.h"

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class TPanneauSortie;

class TFormChoixEtats : public TFicheMacro, public INomDocumentEdition
{
    Q_OBJECT
public:
    static constexpr int HauteurAvecListe = 600;
    static constexpr int MaxCopies = 999;
    static inline const QString SansTampon = QStringLiteral("(aucun)");

    explicit TFormChoixEtats(QWidget* Parent = nullptr);
    ~TFormChoixEtats() override;

    // ---- The states' list ---------------------------------------------------------
    // Every string, unticked.
    void RemplirCheckListBox(const QStringList& SL);
    QStringList Lignes() const;
    bool Coche(int Ligne) const;
    void SetCoche(int Ligne, bool Valeur);
    void ToutCocher();
    int NbSelectionnes() const;

    // ---- A run ----------------------------------------------------------------------
    // Prepares the dialog for a run: the output boxes unticked, the panels
    // shown or hidden, the printers listed, no watermark, one copy. Alone
    // when the output is chosen without the dialog.
    void Initialisation(TChoixUtilImpressions Choix);
    // Checks the boxes and builds the choice set; false leaves the dialog
    // open (after its warning).
    bool Generer();
    void Annuler();
    // "Configuration": the print dialog (or the macro's line), then the
    // current printer selected in the list.
    void Configurer();
    // "...": the save dialog for the PDF path.
    void Parcourir();

    // ---- What the caller reads and sets ----------------------------------------------
    TChoixUtilImpressions ChoixUtilImpression() const { return FChoixUtilImpression; }
    // The document-name field; filing in document management titles the
    // document with it.
    QString NomDocument() const override;
    void SetNomDocument(const QString& Valeur);
    // The copies field as a number (0 when it is not one).
    int NbCopies() const;
    void SetNbCopies(int Valeur);
    // The watermark code shown; empty while the label reads "(aucun)".
    QString Tampon() const;
    void SetTampon(const QString& Code);
    void SetEmailDossier(const QString& Valeur);
    bool Certifier() const;
    void SetCheminEtats(const QString& Valeur) { FCheminEtats = Valeur; }
    // The registry key the boxes are kept under.
    QString CleRegistre() const;
    // Allows the box "Paginer en fonction de la sélection".
    void SetPaginer(bool Valeur) { FPaginer = Valeur; }
    bool PaginerSelection() const;
    void SetPaginerSelection(bool Valeur);
    QString CheminNomDuPDF() const;
    bool OuvrirPDF() const;
    // The password confirmed by the last "Générer".
    const QString& MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString& Valeur) { FMotDePasse = Valeur; }
    // The printer the dialog lists and configures: the program's printer
    // once it exists.
    QPrinter& Imprimante();
    // Filing is offered only when the owner can file.
    void SetGEDDisponible(bool Valeur);
    // Filing and each of its two ways offered on their own (what the
    // owner's callbacks allow); a choice not offered is unticked.
    void SetChoixGedPermis(bool Ged, bool Automatique, bool Manuel);
    // The watermark buttons (the owner allows watermarks).
    void SetFiligraneAutorise(bool Valeur);

    // Fired at the end of Initialisation.
    std::function<void()> SurAfficher;
    // "Filigrane...": the watermark chooser; true with the chosen code.
    std::function<bool(QString& Code)> SurChoisirTampon;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Resultat) override;
    // The printers of the system (tests give their own).
    virtual QStringList Imprimantes() const;

private:
    QWidget* ConstruireListe();
    QWidget* ConstruireImprimer();
    QWidget* ConstruireNomDoc();
    QWidget* ConstruireOptions();
    QWidget* ConstruireMotDePasse();
    QWidget* ConstruireBoutons();
    void RemplirImprimantes();
    void AjusterHauteur();
    void SuivreSelTout();
    void CliquerSelTout();
    void LigneCochee(QListWidgetItem* Ligne);
    void ChoisirTampon();
    void ChangerCopies(int Pas);

    TChoixUtilImpressions FChoixUtilImpression;
    QString FCheminEtats;
    QString FMotDePasse;
    bool FPaginer = false;
    bool FSelToutBranche = false;
    // Until the program's printer exists.
    std::unique_ptr<QPrinter> FImprimanteLocale;

    QWidget* FPanelListeEtats = nullptr;
    QWidget* FPanelImprimer = nullptr;
    TPanneauSortie* FPanelPrincipal = nullptr;
    QWidget* FPanelNomDoc = nullptr;
    QWidget* FPanelOptions = nullptr;
    QWidget* FPanelMotDePasse = nullptr;
    QWidget* FPanelBoutons = nullptr;
    QListWidget* FCheckListBoxEtats = nullptr;
    QLineEdit* FEditNbCopies = nullptr;
    QToolButton* FBoutonCopiePlus = nullptr;
    QToolButton* FBoutonCopieMoins = nullptr;
    QLineEdit* FEditNomDoc = nullptr;
    QLabel* FLabelTampon = nullptr;
    QPushButton* FBoutonTampon = nullptr;
    QToolButton* FBoutonRAZTampon = nullptr;
    QCheckBox* FCheckBoxPaginerSelection = nullptr;
    QCheckBox* FCheckBoxSelTout = nullptr;
    QLineEdit* FEditMDP = nullptr;
    QPushButton* FBoutonAnnuler = nullptr;
    QPushButton* FBoutonGenerer = nullptr;
};
