#pragma once
// The preview window of fixed-layout reports ("Prévisualisation"): one
// report, or a list of reports walked through as documents, shown page by
// page with their navigation and zoom, and turned into documents through
// the output choice dialog: printed (several reports each under its title
// and number), written as one PDF (with a password, sealed, opened), mailed
// or handed to the caller's filing. The page text can be copied or
// exported, the page picture copied. Temporary files go to the user's
// private folder.
//
// It is also the UI kit's preview window (IFormPrevisuGen): the kit's forms
// hand it their text report, and the kit's text printer shows its reports
// in it. Enregistrer installs both at start-up.

#include "reports/output/FormChoixImpression.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/forms/FicheMacro.h"
#include "ui/report/ChoixUtilImpression.h"
#include "ui/report/QRTexte.h"

#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TDocumentPDF;
class TQRPreview;

namespace reports {

class TFormPrevisuGen;

using TSurGEDClickEvnt = std::function<void(TFormPrevisuGen& Sender, const QString& Fichier,
                                            TChoixUtilImpressions ChoixUtilImpression, bool FichierCertifie)>;
using TSurMailClickEvnt = std::function<void(TFormPrevisuGen& Sender, const QString& EMail, const QString& Fichier)>;
using TSurAvantImprimerEtat = std::function<void(int Numero, TQuickRep& QuickRep)>;

class TFormPrevisuGen : public TFicheMacro, public IFormPrevisuGen
{
    Q_OBJECT
public:
    static constexpr int ZoomMin = 30;
    static constexpr int ZoomMax = 200;
    static constexpr int PasZoom = 10;

    explicit TFormPrevisuGen(QWidget* Parent = nullptr);
    ~TFormPrevisuGen() override;

    // The kit's window and the kit's text reports shown here (start-up),
    // and back to their headless defaults (shutdown).
    static void Enregistrer();
    static void Desenregistrer();

    // ---- Properties -------------------------------------------------------
    bool Boutons(int Index) const { return LBoutons(Index); }
    bool LBoutons(int Index) const;
    void EBoutons(int Index, bool Valeur);
    const TSurGEDClickEvnt& SurGEDClick() const { return FSurGEDClick; }
    void SetSurGEDClickEvnt(TSurGEDClickEvnt Valeur);
    const TSurMailClickEvnt& SurMailClick() const { return FSurMailClick; }
    void SetSurMailClickEvnt(TSurMailClickEvnt Valeur) { FSurMailClick = std::move(Valeur); }
    TSurAvantImprimerEtat SurAvantImprimerEtat;
    int NumeroEtat() const { return FNumeroEtat; }
    void SetNumeroEtat(int Valeur);
    // The reports of multi-report mode (not owned); empty: one report.
    QList<TQuickRep*>& ListeQuickReports() { return FListeQuickReports; }
    const QString& AdresseEMailDest() const { return FAdresseEMailDest; }
    void SetAdresseEMailDest(const QString& Valeur) { FAdresseEMailDest = Valeur; }
    TQuickRep* QuickRepActif() const { return FQuickRepActif; }
    void SetQuickRepActif(TQuickRep* Rapport);
    TFormChoixImpression* FormChoixImpression() const { return FFormChoixImpression.get(); }
    TQRPreview* QRPreview() const { return FQRPreview; }
    int NbPages() const { return FNbPages; }
    // The caller buttons' bar.
    QWidget* ToolBarUtil() const { return FToolBarUtil; }
    QToolButton* ToolButtonUtil(int Index) const;
    // The window keeps these reports alive (a report handed over by the kit).
    void Posseder(std::unique_ptr<TQuickRep> Rapport);

    // ---- Navigation ---------------------------------------------------------
    void AllerPage(int Page);
    void Precedent();
    void Suivant();
    void Premier();
    void Dernier();
    // Leaving the page and document fields.
    void ValiderPage();
    void ValiderDocument();
    void ZoomAutomatique();
    void ZoomMinimum();
    void ZoomMaximum();
    void ZoomAvant();
    void ZoomArriere();
    void CliquerPage(Qt::MouseButton Bouton);

    // ---- Outputs (failures pass on) -----------------------------------------
    void Imprimer();
    void SortieImpression(int De, int A);
    bool SortiePDF(bool Certifier);
    bool SortieEMail(bool Certifier);
    bool SortieGED(TChoixUtilImpressions Choix, bool Certifier);
    bool ExportQuickRepFichierPDF(const QString& MotDePasse, const QString& Fichier, bool Certifier,
                                  bool GererOuvrirPDF);
    void CopierTexte();
    void CopierImagePage();
    void ExporterTexte(const QString& Fichier);
    void Fermer();

    // ---- IFormPrevisuGen --------------------------------------------------
    void SetGererMacros(bool Valeur) override { TFicheMacro::SetGererMacros(Valeur); }
    void SetSurGEDClick(std::function<void()> Gestionnaire) override;
    void SetSurMailClick(std::function<void()> Gestionnaire) override;
    void SetOnCloseQuery(std::function<bool()> Gestionnaire) override { FOnCloseQuery = std::move(Gestionnaire); }
    void SetQuickRepActif(QObject* Rapport, const QString& TitreRapport) override;
    QString Caption() const override { return windowTitle(); }
    void Show() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;
    // The output choice dialog run modally (tests answer it themselves).
    virtual int ExecuterChoix();

private:
    void Construire();
    void PreparerRapport(TQuickRep& Rapport, const QString& Texte);
    void Chargement(bool EnCours);
    bool EnChargement() const { return FEnChargement; }
    bool ToucheChamp(QLineEdit* Champ, QKeyEvent* Touche);
    void ExporterDansFichier(const QString& Fichier);
    void EcrirePages(TQuickRep& Rapport, TDocumentPDF& Document);
    void AfficherTotaux();
    void Executer(const std::function<void()>& Action);

    std::array<bool, 5> FBoutons{};
    int FNbPages = 0;
    int FNumeroEtat = -1;
    QPointer<TQuickRep> FQuickRepActif;
    QList<TQuickRep*> FListeQuickReports;
    TSurGEDClickEvnt FSurGEDClick;
    TSurMailClickEvnt FSurMailClick;
    QString FAdresseEMailDest;
    std::unique_ptr<TFormChoixImpression> FFormChoixImpression;
    std::function<bool()> FOnCloseQuery;
    std::vector<std::unique_ptr<TQuickRep>> FRapportsPossedes;
    bool FEnChargement = false;
    bool FPremierAffichage = true;
    // The failure was already shown to the user.
    bool FErreurAffichee = false;

    QLabel* FTitre = nullptr;
    QToolButton* FToolButtonPremier = nullptr;
    QToolButton* FToolButtonPrecedent = nullptr;
    QToolButton* FToolButtonSuivant = nullptr;
    QToolButton* FToolButtonDernier = nullptr;
    QWidget* FToolBarUtil = nullptr;
    std::array<QToolButton*, 5> FToolButtonUtil{};
    QToolButton* FToolButtonAjuster = nullptr;
    QToolButton* FToolButtonZoom = nullptr;
    QToolButton* FToolButtonCopier = nullptr;
    QToolButton* FToolButtonImprimer = nullptr;
    QToolButton* FToolButtonFermer = nullptr;
    QLineEdit* FEditPage = nullptr;
    QLabel* FLabelTotalPages = nullptr;
    QLineEdit* FEditDoc = nullptr;
    QLabel* FLabelTotalDocs = nullptr;
    TQRPreview* FQRPreview = nullptr;
    QLabel* FPanneau1 = nullptr;
    QLabel* FPanneau2 = nullptr;
};

// The report written as one PDF through a hidden preview window: no
// password, no seal, not opened.
bool ExporterQuickRepPDF(TQuickRep& QuickRep, const QString& Fichier);

} // namespace reports
