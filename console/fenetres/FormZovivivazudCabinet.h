#pragma once
// The console's main window for the current firm. Its first view (the firm
// view) lists the firm's client files with the progress of each one's latest
// open period, and below it a recapitulation per period; every other view is
// one opened client file, reached through the view selector on the left
// (with an overflow menu when the buttons do not fit). It refreshes the
// active view on F5 and on a chosen timer, and shows in its status bar what
// the calculation-service check last answered.
//
// The window's settings (sort of the file list, refresh interval) are
// integers under the current user's key RacineRegistre, in the section
// named after the window.

#include "console/fenetres/FormMemoZovivivazud.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/service/EtatServiceCalcul.h"
#include "ui/fiches/FicheBDD.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class TFormParamQuenbyCabinet;
class TFormRestaure;
class TModeleGrilleCabinet;
class TQELMenu;
class TQELMenuPopUpUtilisateur;
class TQELMenuRuban;
class TQELMenuSelecteur;
class TVueDossier;
class TPanneauServiceCalcul;

class TFormZovivivazudCabinet : public TFicheBDD
{
    Q_OBJECT
public:
    static inline const QString RacineRegistre = QStringLiteral("Software\\Telmaro\\Zovivivazud\\Fenetres");
    static inline const QString Section = QStringLiteral("FormZovivivazudCabinet");
    static constexpr int IntervalleChienDeGarde = 180000;

    // Columns of the client-file grid.
    enum TColonneDossier
    {
        ColPremiere,
        ColPERIODE,
        ColCODE_DOS,
        ColDOSSIER,
        ColNB_SALARIE,
        ColBUL_CALC,
        ColVALID_BUL,
        ColGENER_VIR,
        ColVALID_DSN,
        ColINFOS,
        ColADR_ID,
        NbColonnesDossier
    };
    // Columns of the period grid.
    enum TColonnePeriode
    {
        ColPerPremiere,
        ColPerPERIODE,
        ColPerNB_DOSSIER,
        ColPerNB_SAL,
        ColPerNB_BUL_CALC,
        ColPerNB_BUL_VAL,
        ColPerNB_BUL_VIRER,
        ColPerNB_DSN_OK,
        NbColonnesPeriode
    };

    // Pushes a client file's production counters for its current period to
    // the client-management component when the window closes; none until
    // production reporting registers it.
    using TPousserProduction = std::function<void(const QString& CodeDossier)>;
    static void EnregistrerPousserProduction(TPousserProduction Pousser);

    // The code of the "DOSSIER=" launch key (empty: the firm view).
    explicit TFormZovivivazudCabinet(const QString& CodeDossierLancement = {}, QWidget* Parent = nullptr);
    ~TFormZovivivazudCabinet() override;

    // Views.
    void RafraichirVueCourante();
    void OuvrirVueDossier(const QString& Code);
    int CreerVueDossier(const QString& Code);
    void ActiverVue(int Index, bool Rafraichir);
    // On a screen too short for the window with its fixed ribbons (a
    // laptop, a screen at 150 %), the ribbons show their tabs only; back to
    // fixed once there is room. The window is kept within the screen.
    void AjusterRubansAEcran();
    void MettreAJourTitre();
    void ReconstruireSelecteurVues();
    void SurFermerVueDossier(TVueDossier* Vue);
    void SurChangementPeriode();
    void QELMenuSelecteurPrincipalButtonClicked(int Index);
    // The view of a page (null for the firm view).
    TVueDossier* Vue(int Index) const;
    int NbVues() const;
    int VueActive() const;
    QString Titre() const { return FTitre; }
    // How many buttons the selector holds at its height.
    int CapaciteSelecteur() const;

    // The firm view.
    void RemplirListeDossiers();
    void RemplirRecapPeriodes(const TListeDossiersCabinet& Source);
    void RemplirComboPeriodes();
    QString FiltrePeriode() const;
    // The period chosen in the filter, "YYYYMM"; empty for every period.
    QString PeriodeChoisie() const;
    QString FiltreBulletins() const;
    void AfficherInfosConnexion();
    void ActionRafraichir();
    void ItemRafraichissementClick(QAction* Item);
    void AdvEditRechercheChange();
    void XPBitBtnSuivantClick();
    void XPBitBtnPrecedentClick();
    bool AdvColumnGridDossierCanSort(int Colonne) const;
    // A header click: sorts on the column unless it is refused; a second
    // click on the same column turns the order round.
    void TrierSurColonne(int Colonne);
    void AdvColumnGridDossierDblClickCell(int Ligne);
    void AdvColumnGridDossierButtonClick(int Ligne);
    void OuvrirMenuDossier(int Ligne, const QPoint& Position);
    void ActionDemandeAssist();
    // Ctrl+F2: the reset utility on the active tab's displayed period when
    // it is not before the file's open period, then the tab reloaded.
    void ActionReinitPeriode();
    // Shows the firm's token form, made hidden with the window.
    void TokenQuenbyClick();
    TFormParamQuenbyCabinet* FormQuenby() const { return FFormQuenby; }
    // "Restauration dossier": the restore form, the file chosen in it; the
    // firm view refreshed after a restore.
    void RestaurationDossierClick();
    // Made on first use.
    TFormRestaure& FormRestaure();
    void ActionAide();

    // The calculation-service check.
    void VerifierEtatServiceCalcul();
    void AppliquerEtatServiceCalcul(const TResultatMaj& Resultat);
    TEtatService EtatServiceCalcul() const { return FEtatServiceCalcul; }
    QString InfosServiceCalcul() const { return FInfosServiceCalcul; }
    void AfficherPopupEtat();

    // What tests and the screenshots reach.
    QTableView* GrilleDossiers() const { return AdvColumnGridDossier; }
    QTableView* GrillePeriodes() const { return AdvColumnGridPeriodes; }
    TModeleGrilleCabinet* ModeleDossiers() const { return FModeleDossiers; }
    TModeleGrilleCabinet* ModelePeriodes() const { return FModelePeriodes; }
    QComboBox* ComboBulCalc() const { return AdvComboBoxBulCalc; }
    QComboBox* ComboPeriode() const { return AdvComboBoxPeriode; }
    QComboBox* ComboDossier() const { return AdvComboBoxDossier; }
    QLineEdit* EditRecherche() const { return AdvEditRecherche; }
    QMenu* MenuRafraichissement() const { return FMenuRafraichir; }
    QMenu* MenuVuesDossiers() const { return PopupMenuVuesDossiers; }
    QMenu* MenuContextuelDossier() const { return FMenuDossier; }
    QTimer* TimerRafraichir() const { return FTimerRafraichir; }
    QTimer* TimerChienDeGardeSvc() const { return FTimerChienDeGarde; }
    TQELMenuRuban* Ruban() const { return QELMenuRuban; }
    TQELMenu* BarreTitre() const { return QELMenu; }
    TQELMenuPopUpUtilisateur* MenuUtilisateur() const { return QELMenuPopUpUtilisateur; }
    // After a theme change in the user menu: both grids coloured again,
    // every view refreshed.
    void QELMenuPopUpUtilisateurSurApresChangerTheme();
    TQELMenuSelecteur* Selecteur() const { return QELMenuSelecteurPrincipal; }
    QWidget* ZoneSelecteur() const { return FZoneSelecteur; }
    QLabel* PanneauInfosConnexion() const { return FInfosConnexion; }
    TPanneauServiceCalcul* PanneauServiceCalcul() const { return FPanneauService; }
    TFormMemoZovivivazudList& ListeMemo() { return FListeMemo; }
    QAction* Action(const QString& Nom) const;
    int OptionRefresh() const { return FOptionRefresh; }
    int ColonneTri() const { return FColonneTri; }
    Qt::SortOrder OrdreTri() const { return FOrdreTri; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void CreerRuban(class QVBoxLayout* Disposition);
    // The icons drawn once into a button, in the theme's present set.
    void AppliquerIcones();
    void AppliquerCouleurSeparateur();
    QWidget* CreerVueGenerale();
    void CreerActions();
    void CreerStatusBar(class QVBoxLayout* Disposition);
    // The code as the directory writes it ("dos001" typed at launch gives
    // "DOS001"), else as given.
    static QString CodeCanonique(const QString& Code);
    // Whether the user's registry holds a placement of the window.
    bool PlacementEnregistre() const;
    // Columns as wide as their header and their values.
    static void AjusterColonnes(QTableView* Grille);
    void DoShow();
    void DoClose();
    void Trier();
    // The active client-file view, or null on the firm view.
    TVueDossier* VueDossierActive() const;
    void ChercherDepuis(int Debut, int Pas, bool Boucler);
    bool Chercher(int Colonne, int Debut, int Pas, int Fin);

    TFormMemoZovivivazudList FListeMemo;
    TEtatService FEtatServiceCalcul = TEtatService::esOK;
    QString FInfosServiceCalcul;
    int FOptionRefresh = 0;
    int FColonneTri = ColPERIODE;
    Qt::SortOrder FOrdreTri = Qt::AscendingOrder;
    QString FTitre;
    bool FFermeture = false;
    bool FPlacementFait = false;

    QTableView* AdvColumnGridDossier = nullptr;
    QTableView* AdvColumnGridPeriodes = nullptr;
    TModeleGrilleCabinet* FModeleDossiers = nullptr;
    TModeleGrilleCabinet* FModelePeriodes = nullptr;
    QComboBox* AdvComboBoxBulCalc = nullptr;
    QComboBox* AdvComboBoxPeriode = nullptr;
    QComboBox* AdvComboBoxDossier = nullptr;
    QLineEdit* AdvEditRecherche = nullptr;
    QStackedWidget* PageControlVues = nullptr;
    class QSplitter* FSeparateurDossiers = nullptr;
    QWidget* FZoneSelecteur = nullptr;
    TQELMenuSelecteur* QELMenuSelecteurPrincipal = nullptr;
    QMenu* PopupMenuVuesDossiers = nullptr;
    QMenu* FMenuRafraichir = nullptr;
    QMenu* FMenuDossier = nullptr;
    QAction* FItemVeronde = nullptr;
    QTimer* FTimerRafraichir = nullptr;
    QTimer* FTimerChienDeGarde = nullptr;
    QLabel* FInfosConnexion = nullptr;
    QToolButton* FBoutonRafraichirRecherche = nullptr;
    TQELMenu* QELMenu = nullptr;
    TQELMenuRuban* QELMenuRuban = nullptr;
    TQELMenuPopUpUtilisateur* QELMenuPopUpUtilisateur = nullptr;
    TPanneauServiceCalcul* FPanneauService = nullptr;
    TFormParamQuenbyCabinet* FFormQuenby = nullptr;
    TFormRestaure* FFormRestaure = nullptr;
};

// The status bar's last panel: a disc in the state's colour and the state
// in words; a left click shows the state pop-up again.
class TPanneauServiceCalcul : public QWidget
{
    Q_OBJECT
public:
    explicit TPanneauServiceCalcul(QWidget* Parent = nullptr);
    void SetEtat(TEtatService Etat);
    TEtatService Etat() const { return FEtat; }
    QString Texte() const;
    QColor Couleur() const;
    std::function<void()> SurClic;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    TEtatService FEtat = TEtatService::esOK;
};
