#pragma once
// The preview window ("Prévisualisation") behind the preview component: it
// turns the queued state strings into loaded report engines, runs one state
// at a time to a destination, shows the visible recorder's pages in a
// zoomable page view, numbers the pages across the states, moves through
// states and pages, and shows a thumbnail of every state once they are
// paginated. It owns the document generation dialog, whose choices its
// outputs run (FormPrevSortie.cpp), and puts watermarks from the table
// TAMPON of BaseTampons on its states (FormPrevTampons.cpp); interaction
// and comments stand on the buttons' hooks below.
//
// Numbering: pagination runs every state on the hidden recorder, which
// counts the pages; a state's first page is then 1 plus the pages of the
// states before it, leaving out the states before NumPremierEtatPagine and,
// when "Paginer en fonction de la sélection" is ticked, the states not
// selected for printing.
//
// While a state's engine runs, moving to another state is refused (the
// window's own progress sheet and the engines' events may run the event
// loop). Failures of the engines pass through to the caller.

#include "reports/engine/Destinations.h"
#include "reports/engine/ListeImpressionVEQ.h"
#include "ui/fiches/FicheBDD.h"
#include "ui/forms/MultiEcrans.h"
#include "ui/report/ChoixUtilImpression.h"
#include "ui/theme/Couleur.h"
#include "ui/wait/FeuilleProgression.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTemporaryDir;
class TCChampDynamique;
class TFormChoixEtats;
class TQELDataBase;
class TGrilleEtiquettes;
class TImpressionVEQ;
class TModificationFDP;
class TPreview;
class TQELProgressBar;
class TXPBitBtn;

enum TResultatImpression : quint8
{
    riRienAImprimer,
    riDocImprimes,
    riImpressionAnnulee
};

class TFormPrev;
using TPrevEvnt = std::function<void(TFormPrev& Moniteur)>;
using TPrevDestinationEvnt = std::function<void(TFormPrev& Moniteur, TDestinationImpression Destination)>;
using TPrevApresChoixEtatsEvnt = std::function<void(TFormPrev& Moniteur, TDestinationImpression& Destination,
                                                    TChoixUtilImpressions ChoixImpression)>;
using TPrevEvaluerDynasEvnt = std::function<void(TFormPrev& Moniteur, TCChampDynamique& Composant)>;
using TPrevRefsNonTrouveesEvnt = std::function<double(const QString& Valeur)>;
using TPrevClickBoutonImprimerEvnt = std::function<void(TFormPrev& Moniteur, bool& Continuer)>;
using TPrevAvantModifCommentaireEvnt = std::function<void(TFormPrev& Moniteur, QString& Rep, QString& Fichier)>;
using TPrevApresModifCommentaireEvnt =
    std::function<void(TFormPrev& Moniteur, bool Enregistre, QString& Rep, QString& Fichier)>;
using TPrevEtatEvnt = std::function<void(TFormPrev& Moniteur, int NumEtat)>;
using TPrevSelectionTamponEvnt = std::function<void(const QString& Tampon, bool& SelectionEtat)>;
using TPrevAppelGEDEvnt = std::function<void(const QString& Fichier, TChoixUtilImpressions ChoixImpression,
                                             bool FichierCertifie, bool AfficherMessage)>;
using TPrevAppelMailEvnt = std::function<void(const QString& EMail, const QString& Fichier)>;
using TPrevDefinirMotDePasseEvnt =
    std::function<void(TFormPrev& Moniteur, const QString& Fichier, QString& MotDePasse)>;

class TFormPrev : public TFicheBDD
{
    Q_OBJECT
public:
    // The thumbnail cells and the left panel.
    static constexpr int LargeurVignette = 111;
    static constexpr int HauteurVignette = 168;
    static constexpr int LargeurPanelGauche = 170;
    static constexpr int MinimumSplitter = 31;
    static constexpr int ZoomInitial = 150;
    static constexpr int ZoomMaximal = 200;
    static constexpr int PasZoom = 5;
    // Zooming out stops here: below it the page is too small to read, and
    // at 0 the view has no page left to show.
    static constexpr int ZoomMinimal = 10;

    explicit TFormPrev(QWidget* Parent = nullptr);
    ~TFormPrev() override;

    // ---- The queue and the loaded states --------------------------------------
    QStringList& NomEtats() { return FNomEtats; }
    QStringList& ListeEtats() { return FListeEtats; }
    TListeImpressionVEQ& ListeImpressionVEQ() { return FListeImpressionVEQ; }
    int NbEtats() const { return FListeImpressionVEQ.Count(); }
    TImpressionVEQ& Moteur(int NumEtat) const;
    int NumeroEtat() const { return FNumeroEtat; }
    // The document generation dialog (its list of states, one line per
    // caption, ticked when the state takes part; its box "Paginer en
    // fonction de la sélection").
    TFormChoixEtats& FormChoixEtats() const { return *FFormChoixEtats; }
    bool PaginerSelection() const;
    bool PaginationEffectuee() const { return FPaginationEffectuee; }

    // ---- Options ----------------------------------------------------------------
    bool AfficherProgression() const { return FAfficherProgression; }
    void SetAfficherProgression(bool Valeur) { FAfficherProgression = Valeur; }
    TChoixUtilImpressions ChoixAutoImpression() const { return FChoixAutoImpression; }
    void SetChoixAutoImpression(TChoixUtilImpressions Valeur) { FChoixAutoImpression = Valeur; }
    bool RetirerIQRVide() const { return FRetirerIQRVide; }
    void SetRetirerIQRVide(bool Valeur) { FRetirerIQRVide = Valeur; }
    bool ModeInteraction() const { return FModeInteraction; }
    void SetModeInteraction(bool Valeur) { FModeInteraction = Valeur; }
    bool AutoriserFiligrane() const { return FAutoriserFiligrane; }
    void SetAutoriserFiligrane(bool Valeur);
    // The database holding the table TAMPON, set by whoever creates the
    // window (not owned); without one the watermark commands are disabled.
    TQELDataBase* BaseTampons() const { return FBaseTampons; }
    void SetBaseTampons(TQELDataBase* Base);
    bool DissocierLesDocumentsPDF() const { return FDissocierLesDocumentsPDF; }
    void SetDissocierLesDocumentsPDF(bool Valeur) { FDissocierLesDocumentsPDF = Valeur; }
    bool PositionnementAutomatique() const { return FPositionnementAutomatique; }
    void SetPositionnementAutomatique(bool Valeur) { FPositionnementAutomatique = Valeur; }
    bool EstEnRevision() const { return FEstEnRevision; }
    void SetEstEnRevision(bool Valeur) { FEstEnRevision = Valeur; }
    bool AfficherMessage() const { return FAfficherMessage; }
    void SetAfficherMessage(bool Valeur) { FAfficherMessage = Valeur; }
    int NumPremierEtatPagine() const { return FNumPremierEtatPagine; }
    void SetNumPremierEtatPagine(int Valeur) { FNumPremierEtatPagine = Valeur; }
    const QString& AdresseEMailDest() const { return FAdresseEMailDest; }
    void SetAdresseEMailDest(const QString& Valeur) { FAdresseEMailDest = Valeur; }
    const QString& FichierStyleGlobal() const { return FFichierStyleGlobal; }
    void SetFichierStyleGlobal(const QString& Valeur) { FFichierStyleGlobal = Valeur; }
    const QString& TitreEtat() const { return FTitreEtat; }
    void SetTitreEtat(const QString& Valeur) { FTitreEtat = Valeur; }
    const QString& RepertoirePDF() const { return FRepertoirePDF; }
    void SetRepertoirePDF(const QString& Valeur) { FRepertoirePDF = Valeur; }
    const QString& NomEtatParDefaut() const { return FNomEtatParDefaut; }
    void SetNomEtatParDefaut(const QString& Valeur) { FNomEtatParDefaut = Valeur; }
    TModificationFDP* FenetreFDP() const { return FFenetreFDP; }
    void SetFenetreFDP(TModificationFDP* Valeur) { FFenetreFDP = Valeur; }
    TColor CouleurDeFond() const { return FCouleurDeFond; }
    void SetCouleurDeFond(TColor Valeur);
    // The print button.
    bool Impression() const;
    void SetImpression(bool Valeur);
    // The tool bar of commands. A caller that shows the window as a mere
    // view hides it; interaction and comments then do nothing, from their
    // keys as from anywhere else.
    bool PanneauCommandesVisible() const;
    void SetPanneauCommandesVisible(bool Visible);
    int Zoom() const;
    // -1 fits the page width.
    void SetZoom(int Valeur);
    const TFormMultiEcrans& FormMultiEcrans() const { return FFormMultiEcrans; }
    // The position of the first caption equal to NomEtatParDefaut (case
    // ignored); 0 when it is empty or absent.
    int IndexEtatParDefaut() const;
    // The document title: TitreEtat, else the application's.
    QString TitreDocument() const;

    // ---- Events (Moniteur is always this window) -----------------------------------
    TPrevApresChoixEtatsEvnt SurApresChoixEtats;
    TPrevDestinationEvnt SurAvantImprimerLesEtats;
    TPrevDestinationEvnt SurApresImprimerLesEtats;
    TPrevEvnt SurAvantImprimerEtat;
    TPrevEvnt SurApresImprimerEtat;
    TPrevEvaluerDynasEvnt SurEvaluerDynas;
    TPrevRefsNonTrouveesEvnt SurRefsNonTrouvees;
    TPrevEvnt SurApresChargement;
    TPrevEvnt SurAvantChargementEtat;
    TPrevEvnt SurApresChargementEtat;
    TPrevClickBoutonImprimerEvnt SurClickBoutonImprimer;
    TPrevAvantModifCommentaireEvnt SurAvantModifCommentaire;
    TPrevApresModifCommentaireEvnt SurApresModifCommentaire;
    TPrevEvnt SurApresPagination;
    TPrevEtatEvnt SurSelectionEtat;
    TPrevSelectionTamponEvnt SurSelectionTampon;
    TPrevEtatEvnt SurAvantInteraction;
    TPrevEtatEvnt SurApresInteraction;
    TPrevDefinirMotDePasseEvnt SurDefinirMotDePasse;
    TPrevAppelMailEvnt SurAppelMail;
    // Setting it also offers filing in the document dialog.
    const TPrevAppelGEDEvnt& SurAppelGED() const { return FSurAppelGED; }
    void SetSurAppelGED(TPrevAppelGEDEvnt Valeur);
    // The document dialog offers filing (a filing handler is set).
    bool GEDDisponible() const { return bool(FSurAppelGED); }

    // ---- Loading ------------------------------------------------------------------
    // Frees the engines and loads every queued state; false when the user
    // cancelled or no state is left.
    bool ChargerLesEtats();
    // Loads the next state of the queue.
    void ChargerEtat();
    // Frees the engines and empties both lists.
    void ViderListeEtats();

    // ---- Running and numbering ----------------------------------------------------
    // Runs state Idx to its destination; false (nothing changed) while the
    // current state's engine runs.
    bool AfficherEtat(int Idx, bool Forcer);
    // Every state counted on the hidden recorder.
    TResultatImpression Paginer(bool AvecProgression);
    // Every selected state to Destination (the hidden recorder: every state).
    TResultatImpression ImprimerEtats(TDestinationImpression Destination, bool AvecProgression);
    // The N-th selected state (from 1) as one step of ImprimerEtats.
    void ImprimerEtatSelectionne(int N);
    int NbPages(int NumeroDoc) const;
    // The state's first page in the numbering of the whole document; 0 for
    // a state that is not numbered. Past the last state: ceNumEtatIncorrect.
    int NumeroPage(int Idx) const;
    void CalculerEtats();
    void RafraichirApercu();
    void RafraichirEtats();

    // ---- Showing ------------------------------------------------------------------
    // Shows state 0 modally (or its interaction).
    void Previsualiser();
    // The same without waiting: the window stays open beside its caller.
    void Afficher();
    // What Previsualiser prepares before the window is shown.
    void PreparerAffichage();
    // The outputs of the loaded states, chosen in the document dialog or
    // automatically, in the order print, filing (automatic, manual),
    // e-mail, PDF file; the last one's result.
    virtual TResultatImpression Imprimer();
    // One output (a set of one member).
    TResultatImpression TraiterChoixImpression(TChoixUtilImpressions Choix, bool Certifier, bool DepuisDialogue);
    // Every selected state as a PDF file of its own in the folder
    // "ExportPDF" of the current run (a new run's when there is none), the
    // states as they are loaded and selected: Fichiers holds each loaded
    // state's file, empty for the states left out. False when the documents
    // were not all made. The shared PDF writer's file and password are
    // given back as they were.
    bool ExporterPDFParEtat(QStringList& Fichiers);
    // The shared PDF writer's user password (blanks: none).
    void AppliquerMotDePassePDF(const QString& MotDePasse);
    // The private folder of the current output run, with a trailing
    // separator ("GED.PDF", "defaut.pdf", the mailed file and "ExportPDF"
    // are written there); empty before the first run. Every run's folder
    // goes when the window is destroyed.
    const QString& RepertoireSortie() const { return FRepertoireSortie; }
    // Empties the "ExportPDF" folders of the earlier runs.
    void ViderExportsPDF();
    // The progress text of the current run of the states.
    const QString& TexteProgression() const { return TexteOrgProgression; }

    // ---- Watermarks -------------------------------------------------------------------
    // The watermark of that code on state Idx at each of its places (none
    // for an unknown code or without a database).
    void DeposerTampon(int Idx, const QString& TamCode, bool Temporaire);
    // Removes the watermarks of state Idx whose Temporaire is the argument;
    // true when one was removed.
    bool RetirerTampons(int Idx, bool Temporaires);
    // The preview's commands: "Filigrane...", "Retirer filigranes",
    // "Paramétrage...".
    void ChoisirFiligrane();
    void RetirerFiligranes();
    void ParametrerFiligranes();
    // The print button.
    void CliquerImprimer();

    // ---- Navigation -----------------------------------------------------------------
    int PageCourante() const;
    int NbPagesCourantes() const;
    void AllerPage(int Page);
    void Suivant();
    void Precedent();
    void Premier();
    void Dernier();
    // The page and state fields, as Enter or leaving them does.
    void ValiderPage();
    void ValiderNumeroEtat();
    // The combo box, a thumbnail cell, the default-state panel.
    void ChoisirEtat(int NumEtat);
    void CliquerVignette(int Ligne, int Colonne);
    void RevenirEtatParDefaut();

    // ---- Zoom ------------------------------------------------------------------------
    void ZoomAvant();
    void ZoomArriere();
    void ZoomMinimum();
    void ZoomMaximum();
    void ZoomAjuster();

    // ---- Thumbnails -------------------------------------------------------------------
    void DisposerVignettes(bool Forcer);
    // The first tab of the thumbnail pages: widens or folds the left panel.
    void CliquerOngletVignettes();
    int LargeurPanelGaucheActuelle() const;
    void SetLargeurPanelGauche(int Largeur);

    // After every interaction: the OLE links refreshed, the state reprinted.
    void ApresInteraction();

    // ---- Controls --------------------------------------------------------------------------
    TPreview& Preview() const { return *FPreview; }
    TGrilleEtiquettes& GrilleEtiquettes() const { return *FDrawGridEtiquette; }
    TFeuilleProgression& FeuilleProgression() { return FFeuilleProgression; }
    TQELProgressBar& ProgressBar() const { return *FQelProgressBar; }
    // BitBtn1 to BitBtn8, hidden until the caller shows one.
    TXPBitBtn* BitBtnAvance(int Index) const;
    QString TexteStatut() const;

protected:
    // Shows the window modally on page 1 (the visible recorder's preview).
    virtual void AfficherModal();
    // F2: the engine's own handler, else by format: typing into a
    // page-background state's page, or its workbook or document opened in
    // LibreOffice; then ApresInteraction (FormPrevInteraction.cpp). Nothing
    // while the command panel is hidden.
    virtual void Interaction();
    // F3: the state's comment document in the rich-text editor; reprinted
    // only when the editor saved a modification. Nothing while the command
    // panel is hidden.
    virtual void Commentaires();

    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void Construire();
    QWidget* ConstruireBarre();
    QWidget* ConstruireBarreEtats();
    QWidget* ConstruirePanelGauche();
    void Connecter();
    // Runs a user's action: a failure is shown, never thrown out of Qt.
    void Action(const std::function<void()>& Corps);
    bool ToucheFenetre(QKeyEvent* Touche);
    bool ToucheChampNumerique(QKeyEvent* Touche);
    void RemplirComboEtats();
    void MettreAJourPanelAvance();
    void MettreAJourBoutonsEtat(TImpressionVEQ& Moteur);
    void AfficherNbEtats();
    void SetTexteStatut(const QString& Texte);
    // Runs Etape for 1..Maximum under the progress sheet or in a plain loop;
    // true when the sheet was cancelled. A step's failure ends the loop and
    // is thrown again here.
    bool Boucler(int Maximum, const QString& Texte, bool AvecProgression, const std::function<void(int)>& Etape);
    void OuvrirDestination(TImpressionVEQ& Moteur, TDestinationImpression Destination);
    void AppliquerVignettes();
    void AppliquerPlacement();
    void InteractionFondDePage(TImpressionVEQ& Moteur);
    void InteractionOffice(TImpressionVEQ& Moteur, bool Classeur);
    void MettreAJourFiligranes();
    // A fresh private folder for an output run.
    void NouveauRepertoireSortie();
    // The file and the destination of one output; an empty destination
    // when nothing runs.
    QString FichierSortie(TChoixUtilImpressions Choix, bool DepuisDialogue, bool& Destination);
    // The own PDF file of state Etat, the N-th selected one.
    QString FichierPDFEtat(int N, int Etat) const;

    // ---- Fields --------------------------------------------------------------------------
    bool FAfficherProgression = true;
    QStringList FNomEtats;
    QStringList FListeEtats;
    TChoixUtilImpressions FChoixAutoImpression;
    bool FRetirerIQRVide = false;
    bool FModeInteraction = false;
    bool FPaginationEffectuee = false;
    bool FAutoriserFiligrane = true;
    bool FDissocierLesDocumentsPDF = false;
    bool FPositionnementAutomatique = false;
    bool FEstEnRevision = false;
    bool FAfficherMessage = false;
    int FNumeroEtat = 0;
    int FNumPremierEtatPagine = 0;
    QString FAdresseEMailDest;
    QString FFichierStyleGlobal;
    QString FTitreEtat;
    QString FRepertoirePDF;
    QString TexteOrgProgression;
    QString FNomEtatParDefaut;
    TColor FCouleurDeFond = clGray;
    TPrevAppelGEDEvnt FSurAppelGED;
    TListeImpressionVEQ FListeImpressionVEQ;
    TFormChoixEtats* FFormChoixEtats = nullptr;
    TQELDataBase* FBaseTampons = nullptr;
    // The output runs' private folders, removed with the window: a mail
    // program may read its attachment long after the run.
    std::vector<std::unique_ptr<QTemporaryDir>> FRepertoiresSortie;
    QString FRepertoireSortie;
    // The choice set of the run under way came from the dialog.
    bool FChoixDepuisDialogue = false;
    // The PDF output under way writes one file per state.
    bool FUnFichierParEtat = false;
    // The shared writer's file when the run began: an automatic PDF output
    // writes there, not over the file an earlier output of the run wrote.
    QString FFichierPDFInitial;
    TModificationFDP* FFenetreFDP = nullptr;
    TFormMultiEcrans FFormMultiEcrans;
    TFeuilleProgression FFeuilleProgression;
    // The engine running a state now (none between runs).
    TImpressionVEQ* FMoteurEnCours = nullptr;

    // ---- Controls ------------------------------------------------------------------------
    TPreview* FPreview = nullptr;
    QWidget* FPanelPrevu = nullptr;
    QToolButton* FToolButtonAjuster = nullptr;
    QToolButton* FToolButtonZoom = nullptr;
    QToolButton* FToolButtonImprimer = nullptr;
    QToolButton* FToolButtonFermer = nullptr;
    QWidget* FPanelOutils = nullptr;
    QToolButton* FToolButtonInteraction = nullptr;
    QToolButton* FToolButtonCommentaires = nullptr;
    QToolButton* FToolButtonTampon = nullptr;
    QToolButton* FToolButtonPremier = nullptr;
    QToolButton* FToolButtonPrecedent = nullptr;
    QToolButton* FToolButtonSuivant = nullptr;
    QToolButton* FToolButtonDernier = nullptr;
    QCheckBox* FCheckBoxConserver = nullptr;
    QComboBox* FComboBoxDoc = nullptr;
    QLineEdit* FEditNbDoc = nullptr;
    QLabel* FStaticTextNbDoc = nullptr;
    QLineEdit* FEditPage = nullptr;
    QLabel* FStaticTextNbPages = nullptr;
    QWidget* FPanelDernierEtat = nullptr;
    QLabel* FLabelNomDerEtat = nullptr;
    QWidget* FPanelAvance = nullptr;
    std::array<TXPBitBtn*, 8> FBitBtn{};
    QSplitter* FSplitter = nullptr;
    QWidget* FPanelGauche = nullptr;
    QTabWidget* FPageControlDocuments = nullptr;
    TGrilleEtiquettes* FDrawGridEtiquette = nullptr;
    QStatusBar* FStatusBar = nullptr;
    QLabel* FPanelStatut = nullptr;
    TQELProgressBar* FQelProgressBar = nullptr;
};
