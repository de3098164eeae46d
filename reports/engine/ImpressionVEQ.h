#pragma once
// The report engine: one object holds one state (a band-report template,
// or an Excel, Word or PDF document, or a fixed-layout report), loads it,
// binds it to its data and prints it to one destination.
//
// A band state is laid out band by band as the records go by: the first
// band of the template is every page's header, the last its footer, the
// detail band prints once a record, break bands frame groups of records, a
// filler band takes the room left above the footer, and a comment file
// flows after the data over as many pages as it needs. A page-background
// state prints its one band once a record, once, or once a page of its
// comment text.
//
// Every print of every engine holds one process-wide lock: the printer,
// the shared PDF writer, the page-file writer and the two page recorders
// serve the whole process. An engine created with an owner may run outside
// the main thread: it writes PDF through a writer of its own and refuses
// fixed-layout reports.
//
// The engine's own dataset (made from the header's alias and table) is
// freed with it; a dataset given by the caller is borrowed, never freed,
// and forgotten when it is destroyed elsewhere. Values of the scope reach
// the SQL only as quoted literals, and the table and break fields are
// checked against the base before any statement is built.

#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/EnregistrementsVEQ.h"
#include "reports/engine/ListeComposants.h"

#include "data/datasets/DataSet.h"
#include "ui/wait/QELProgressBar.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPdfDocument;
class TCBande;
class TIntegrationQR;
class TQRPageListVEQ;
class TCComposant;
class TCOle;
class TCTampon;
class TExcelApplication;
class TFormProgression;
class TPrinterPrevu;
class TWPPDFPrinterOrientable;

enum TTypeChampsVivants : quint8
{
    tcvOrigine,
    tcvCts,
    tcvSansCts
};

enum TExecutionMacro : quint8
{
    emJamais,
    emImpression,
    emInteraction,
    emToujours
};

class TImpressionVEQ;
using TImpressionVEQEvnt = std::function<void(TImpressionVEQ&)>;
using TImprimerBandeEvnt = std::function<void(TCBande&)>;

class TImpressionVEQ : public QObject, public IMoteurChargement
{
public:
    // The name that marks the engine's own dataset.
    static inline const QString NomDonneesPropres = QStringLiteral("TImpressionVEQ_Donnees");

    // With an owner the engine is multi-threaded.
    explicit TImpressionVEQ(QObject* AOwner = nullptr);
    ~TImpressionVEQ() override;
    TImpressionVEQ(const TImpressionVEQ&) = delete;
    TImpressionVEQ& operator=(const TImpressionVEQ&) = delete;

    // ---- Life cycle ----------------------------------------------------------
    // Loads FichierSource (with FichierStyle).
    virtual void Charger();
    // Loads when nothing is loaded (a fixed-layout report always), binds the
    // data and prints to DestImp.
    virtual void Executer();
    // Prints the loaded state to DestImp under the print lock. Every error
    // is logged once and comes out as EMoteurImpression (an engine error
    // keeps its code, any other is ceGenerationImpossible).
    void Imprimer(TFormProgression* ProgressionImprimer = nullptr, const QString& TexteProgression = QString());
    // Makes the engine's own dataset when none was given and hands the data
    // to the fields that read it.
    void InitialiserSourceDeDonnees();
    // The data source; ceErreurBDD when there is none.
    TDataSet* VerifierSourceDeDonnees() const;
    bool EtatCharge() const { return FBandes.NbComposants() > 0; }
    // Forgets the loaded state.
    void Reinitialiser();

    void ModifierFichierCommentaire(const QString& Fichier);
    void ModifierCheminCommentaire(const QString& Chemin);
    void ModifierAccesBDD(const QString& Alias, const QString& Table);

    // Components added after load (the engine owns them from then on).
    void AffilierComposant(TCComposant* Composant);
    // A background stamp of a page-background state prints under the
    // labels of its band.
    void AffilierTampon(TCTampon* Tampon, bool ArrierePlan);
    // Takes the component out of its band and the lists, and frees it.
    void RetirerComposant(TCComposant* Composant);

    // The PDF source opened once (the header takes the orientation of its
    // first page); ceOuvertureImpossible when it cannot be read.
    QPdfDocument* CreerPrevisualisateurPDF();
    // The visible recorder forgets it too when it shows its pages.
    void LibererPrevisualisateurPDF();

    // ---- PDF states (ImpressionVEQPDF.cpp) -------------------------------------
    // Where the pages of a PDF made from a workbook go: the first OLE object
    // with a style anchor; none for any other state.
    TCOle* TrouverOleAncre() const;
    // Over page Page of a PDF made from a workbook, on the printer, the
    // visible recorder or a PDF: its other anchored components.
    void ImprimerSurcharge(int Page);
    // The visible recorder's page-change handler on a PDF state: the stamps,
    // then the overlay, over the page shown.
    void SurChangementDePagePDF(TPrinterPrevu& Prevu);

    // The registration of a fixed-layout state, found or made at the first
    // call (EClassNotFound when its class is unknown); the same one after.
    TIntegrationQR* IQR();
    // The pages of a fixed-layout state, produced at each load.
    const TQRPageListVEQ* QRPageListVEQ() const { return FQRPageListVEQ.get(); }

    // ---- Properties ------------------------------------------------------------
    int NbPagesAvant() const { return FNbPagesAvant; }
    void SetNbPagesAvant(int N) { FNbPagesAvant = N; }
    int NbPages() const { return FNbPages; }
    void SetNbPages(int N) { FNbPages = N; }
    int NbPagesReel() const { return FNbPagesReel; }
    int NumPageEnCoursImpression() const { return FNumPageEnCoursImpression; }
    TDestinationImpression DestImp() const { return FDestImp; }
    void SetDestImp(TDestinationImpression D) { FDestImp = D; }
    QString FichierSource() const override { return FFichierSource; }
    void SetFichierSource(const QString& F);
    QString FichierSourceOrigine() const { return FFichierSourceOrigine; }
    QString FichierDestination() const { return FFichierDestination; }
    void SetFichierDestination(const QString& F) { FFichierDestination = F; }
    QString Portee() const { return FPortee; }
    // A new scope rebuilds the SQL of the engine's own query at once.
    void SetPortee(const QString& P);
    QString Macro() const { return FMacro; }
    void SetMacro(const QString& M) { FMacro = M; }
    QString FichierMacro() const { return FFichierMacro; }
    void SetFichierMacro(const QString& F) { FFichierMacro = F; }
    QString MacroForcerCalculExcel() const { return FMacroForcerCalculExcel; }
    void SetMacroForcerCalculExcel(const QString& M) { FMacroForcerCalculExcel = M; }
    TExecutionMacro ExecutionMacro() const { return FExecutionMacro; }
    void SetExecutionMacro(TExecutionMacro E) { FExecutionMacro = E; }
    QString FichierStyle() const override { return FFichierStyle; }
    void SetFichierStyle(const QString& F) { FFichierStyle = F; }
    QString ContexteTraduction() const { return FContexteTraduction; }
    void SetContexteTraduction(const QString& C) { FContexteTraduction = C; }
    QString FichierExcelEnPdf() const { return FFichierExcelEnPdf; }
    QString FichierWordEnPdf() const { return FFichierWordEnPdf; }
    TQELProgressBar* BarreDeProgression() const { return FBarreDeProgression; }
    void SetBarreDeProgression(TQELProgressBar* B) { FBarreDeProgression = B; }
    // The data source: the engine's own, or one the caller lends.
    TDataSet* Donnees() const { return FDonnees; }
    void SetDonnees(TDataSet* D);
    bool DonneesPropres() const { return FDonneesPropres != nullptr; }
    bool MultiThread() const { return FMultiThread; }
    void SetMultiThread(bool M) { FMultiThread = M; }
    quint8 TailleEtiq() const { return FTailleEtiq; }
    void SetTailleEtiq(quint8 T) { FTailleEtiq = T; }
    quint8 Langue() const { return FLangue; }
    void SetLangue(quint8 L) { FLangue = L; }
    TTypeChampsVivants TypeChampsVivants() const { return FTypeChampsVivants; }
    void SetTypeChampsVivants(TTypeChampsVivants T);
    bool UtiliseVEQIndex() const { return FUtiliseVEQIndex; }
    void SetUtiliseVEQIndex(bool U) { FUtiliseVEQIndex = U; }
    bool GestionSpool() const { return FGestionSpool; }
    void SetGestionSpool(bool G) { FGestionSpool = G; }
    bool GestionAutoPagination() const { return FGestionAutoPagination; }
    void SetGestionAutoPagination(bool G) { FGestionAutoPagination = G; }
    bool Termine() const { return FTermine; }
    bool EtatVide() const { return FEtatVide; }
    const TEnregHeader& Header() const { return FHeader; }
    TListeComposants& Composants() { return FComposants; }
    TListeComposants& ComposantsVivants() { return FComposantsVivants; }
    TListeComposants& ComposantsOle() { return FComposantsOle; }
    TListeBandes& Bandes() { return FBandes; }
    TListeBandes& ListeRuptures() { return FListeRuptures; }
    // The label picture made at the first print to the hidden recorder.
    const QImage& BitMapEtiquette() const { return FBitMapEtiquette; }
    // The engine's own PDF writer, given or made by the first PDF print of
    // a multi-threaded engine.
    TWPPDFPrinterOrientable* WPPDFPrinterInterne() const { return FWPPDFPrinterInterne; }
    void SetWPPDFPrinterInterne(TWPPDFPrinterOrientable* P);

    // A state without band or whose first band is a page background.
    bool FDP() const;
    int HauteurPageOrg() const override;
    int LargeurPageOrg() const;
    int NbChampsModifiables() const;
    int NbChampsInteractifs() const;
    bool Accessible() const { return NbChampsModifiables() > 0 || NbChampsInteractifs() > 0; }
    TFormatEtat FormatEtat() const { return DetecterFormatEtat(FFichierSource); }
    // The format the state really prints in (an Excel or Word state becomes
    // its PDF once converted).
    TFormatEtat FormatEtatImpression();
    // The SQL lines of the engine's own query for the current scope.
    QStringList ConstruireRequete() const;

    // ---- Excel support (ImpressionVEQOffice.cpp) ----------------------------------
    // Macros cannot run without Excel: when the state's macro would run
    // (Interaction tells the interactive call), it is logged and refused
    // with ceGenerationImpossible.
    void ExecuterMacroXLS(TExcelApplication& Excel, bool Interaction);
    // LibreOffice recalculates a workbook as it loads it; nothing to run.
    void ForcerCalculExcel(TExcelApplication& Excel);
    // Every OLE object of the state takes its document's picture again.
    void RafraichirLiensOLE();

    // ---- Events ------------------------------------------------------------------
    TComposantEvnt SurEvaluerDynas;
    TSurErreurConversionEvnt SurRefsNonTrouvees;
    TComposantEvnt SurEvaluerCommentaires;
    TImpressionVEQEvnt SurInteraction;
    TImprimerBandeEvnt SurImprimerBande;
    TImpressionVEQEvnt SurApresChargement;
    TImpressionVEQEvnt SurInitialiserSourceDeDonnees;

    // ---- The engine's side of the components and the loader ------------------------
    TWPPDFPrinterOrientable* PDFPropre() const override;
    std::optional<TPoliceZoneCommentaire> FontZoneCommentaire() const override { return FFontZoneCommentaire; }
    TListeComposants& ComposantsEtat() override { return FComposants; }
    TListeBandes& BandesEtat() override { return FBandes; }
    void SetHeaderEtat(const TEnregHeader& H) override { FHeader = H; }

    // The lock held around every print of every engine.
    static QRecursiveMutex& VerrouImpression();

private:
    // ---- Loading ---------------------------------------------------------------------
    void PreparerComposants();
    void ConstruireRuptures();
    void AjouterZoneCommentaireFDP();
    void DetruireEtat();
    // ---- Fixed-layout and comment-file states (ImpressionVEQQuickRep.cpp) ---------------
    void ChargerQuickRep();
    void ImprimerQuickRep();
    void ImprimerCmt();
    void DessinerPageQR(int Numero);
    // ---- Data --------------------------------------------------------------------------
    void CreerDonneesPropres();
    // The fields given a dataset destroyed since lose it.
    void OublierDonneesDetruites();
    void VerifierNomsRequete() const;
    void AppliquerRequete();
    bool DebutDonnees() const;
    bool FinDonnees() const;
    void Suivant() const;
    // ---- Excel and Word states (ImpressionVEQOffice.cpp) ---------------------------------
    TFormatEtat ConvertirExcelEnPdf();
    TFormatEtat ConvertirWordEnPdf();
    void ImprimerExcel();
    void ImprimerWord(TFormProgression* P, const QString& T);
    // ---- PDF states (ImpressionVEQPDF.cpp) ------------------------------------------------
    void ImprimerPDF(TFormProgression* ProgressionImprimer, const QString& TexteProgression);
    void DebuterDocumentPDF(QPdfDocument& Pdf);
    void ImprimerPagePDF(QPdfDocument& Pdf, int Page);
    void ImprimerPagePDFImprimante(QPdfDocument& Pdf, int Page);
    void ImprimerPagePDFEcrivain(QPdfDocument& Pdf, int Page);
    void TerminerDocumentPDF();
    // ---- Printing (ImpressionVEQPagination.cpp) ----------------------------------------
    void ImprimerVEQ();
    void ImprimerBandes();
    void ImprimerFondDePage();
    bool ImprimerBande(int Y, TCBande& Bande, bool Fusion);
    void ImprimerComposant(TCComposant& C);
    void EvaluerEnfants(TCBande& Bande, bool Fusion);
    void NouvellePage(bool ImprimerTampons);
    void ImprimerTampons();
    void ImprimerBandePaginee(TCBande& Bande);
    void ImprimerComplement();
    void CumulerCalculs(TCBande& Detail);
    QString CleRupture(int Niveau) const;
    void ImprimerRupture(int Niveau);
    void ImprimerDetails();
    void ImprimerZoneCommentaires();
    TCBande* BandeDetail() const;
    // The break field of the start band at that position of the break list
    // (blank for a band that is no break band).
    QString ChampRupture(int Position) const;
    TCBande& Entete() const { return *FBandes.LComposant(1); }
    TCBande& PiedDePage() const { return *FBandes.LComposant(FBandes.NbComposants()); }
    bool PixelSeparateur(const TCBande& B) const;
    void AvancerProgression() const;
    void CreerBitmapEtiquette();

    QPointer<TQELProgressBar> FBarreDeProgression;
    int FNbPagesAvant = 0;
    int FNbPages = 0;
    int FNbPagesReel = 0;
    int FNumPageEnCoursImpression = 0;
    TDestinationImpression FDestImp = diPDF;
    QString FFichierSource;
    QString FFichierSourceOrigine;
    QString FFichierDestination;
    QString FPortee;
    QString FMacro;
    QString FFichierMacro;
    QString FFichierStyle;
    QString FMacroForcerCalculExcel;
    QString FContexteTraduction;
    QString FFichierExcelEnPdf;
    QString FFichierWordEnPdf;
    bool FExcelConverti = false;
    std::optional<TPoliceZoneCommentaire> FFontZoneCommentaire;
    TEnregHeader FHeader;
    TTypeChampsVivants FTypeChampsVivants = tcvOrigine;
    TListeComposants FComposants;
    TListeComposants FComposantsVivants;
    TListeComposants FComposantsOle;
    QPointer<TDataSet> FDonnees;
    std::unique_ptr<TDataSet> FDonneesPropres;
    // The dataset handed to the fields, to tell when it is gone.
    QPointer<TDataSet> FDonneesRemises;
    TDataSet* FAdresseRemise = nullptr;
    bool FGestionSpool = true;
    bool FGestionAutoPagination = true;
    bool FTermine = false;
    bool FEtatVide = false;
    bool FMultiThread = false;
    bool FUtiliseVEQIndex = false;
    quint8 FTailleEtiq = 1;
    quint8 FLangue = 0;
    TListeBandes FBandes;
    TListeBandes FListeRuptures;
    QImage FBitMapEtiquette;
    TExecutionMacro FExecutionMacro = emToujours;
    std::unique_ptr<QPdfDocument> FPrevisualisateurPDF;
    int FDetail = -1;
    std::unique_ptr<TCBande> FDPDt;
    TWPPDFPrinterOrientable* FWPPDFPrinterInterne = nullptr;
    std::unique_ptr<TWPPDFPrinterOrientable> FImprimantePDFCreee;
    // A registration in the process-wide list is borrowed; one made from
    // its class is the engine's.
    TIntegrationQR* FIQR = nullptr;
    std::unique_ptr<TIntegrationQR> FIQRPropre;
    std::unique_ptr<TQRPageListVEQ> FQRPageListVEQ;
    // One print: where the next band goes.
    int FY = 0;
};
