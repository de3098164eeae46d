#pragma once
// The view of one client file in its tab of the firm window: a ribbon page,
// the file's name with the period navigation and the closing of the period,
// the employees and payslips grid of the displayed period, and the DSN
// panel. Opening it has the component bring the file's payroll base up to
// date, reads the directory record and the file's periods and shows the
// open one; the grids load when the maker (Creer) calls ChargerGrilles.
//
// The displayed period is an index into the file's period list. Its "YYYYMM"
// text goes to every statement, its "mars 2024" text to the window's title.
//
// The grid's sort is kept under the current user's key RacineBaseRegistre,
// section "TFrameZovivivazudDossier". Every statement lives below the view
// (TGrilleSalaries, TServicesVueDossier, TGestionPeriode).

#include "console/fenetres/FormMemoZovivivazud.h"
#include "console/fenetres/VueDossier.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TFormExportActivitePartielle;
class TFormExtractionDonneesPaie;
class TMenuSalaries;
class TModeleGrilleSalaries;
class TPanneauDSN;
class TQELMenuBouton;
class TQELMenuRuban;
class TQELTable;
class TRubanDossier;

// The expanded or collapsed state of one establishment node, by its
// establishment: a reload or another period keeps it on the same one.
struct TEtatNoeudsGrille
{
    int EtabId = 0;
    bool Deplie = true;
};

class TFrameZovivivazudDossier : public TVueDossier
{
    Q_OBJECT
public:
    static inline const QString Section = QStringLiteral("TFrameZovivivazudDossier");
    static inline const QString ValeurTri = QStringLiteral("AdvColumnGridSalairesTri");
    static inline const QString ValeurOrdreTri = QStringLiteral("AdvColumnGridSalairesOrdreTri");

    // Raises when the directory does not know the file, when its address
    // id is no number or when its open period is missing.
    TFrameZovivivazudDossier(const QString& RacineBaseRegistre, const QString& CodeDossier, QWidget* Parent = nullptr);
    ~TFrameZovivivazudDossier() override;

    // The maker the console registers: the view built, loaded and sorted as
    // last time.
    static TVueDossier* Creer(const QString& CodeDossier, const QString& RacineRegistre);

    // The production report sent when the view closes; by default the
    // client-management component's (tests record it).
    using TRapportProduction = std::function<void(const QString& CodeDossier, const QString& Periode)>;
    static void EnregistrerRapportProduction(TRapportProduction Rapport);

    QString Code() const override { return FCodeDossier; }
    QString TitreDossier() const override { return FLibTitre; }
    QString NomDossier() const override { return FNomDossier; }
    // "mars 2024".
    QString PeriodeAffichee() const override;
    QString PeriodeAfficheeZovivivazud() const override;
    int AdresseId() const override { return FAdresseId; }
    // The directory record written into the establishments, then the grids;
    // nothing while the file is being restored or its base is missing (one
    // message, MessageRestauration or MessageBaseAbsente, then the view waits
    // for the next refresh that finds the file free).
    void ActionRafraichir() override;
    static inline const QString MessageRestauration =
        QStringLiteral("Le dossier %s est en cours de restauration : son affichage reprendra à la fin de la "
                       "restauration.");
    static inline const QString MessageBaseAbsente =
        QStringLiteral("La base du dossier %s est introuvable : son affichage reprendra dès qu'elle sera de nouveau "
                       "disponible.");
    void DefinirMenuRafraichissement(QMenu* Menu) override;
    void AppliquerTheme() override;
    QWidget* ControleInitial() override;
    // Ctrl+Alt+F3 and the window's two actions reach the grid's commands.
    void ToucheAppuyee(QKeyEvent* Event) override;
    void ActionOuvrirVariablesContrat() override;
    void ActionRouvrirSaisie() override;

    // The period state, then the grids.
    void ChargerGrilles();
    void ChargerGrilleSalaries();
    // The DSN panel's grid (TPanneauDSN holds the DSN grid, its filters and
    // its commands).
    void ChargerGrilleDSN();
    // The sort saved in the registry applied.
    void AfficherFrameColonneTrie();
    // Shows the period at that index; loads nothing.
    void NaviguerPeriode(int NumPeriode);
    // The period list read again, the file's open period shown.
    void AfficherPeriodeEnCours();
    void XPBitBtnPremierClick();
    void XPBitBtnPrecedentClick();
    void XPBitBtnSuivantClick();
    void XPBitBtnDernierClick();
    // "Validation de la période": the JEI/JEU check shown (never blocking),
    // the period closed, the next one shown.
    void XPBitBtnOuverturePeriodeClick();
    // The production report, the DSN environment dropped, then the window
    // told.
    void ActionFermer();
    void FermetureFrameDossier();
    // "Extraction des données de paie" and "Activité partielle..." on the
    // period shown (their windows made once).
    void ActionExtractionDonneesPaie();
    void ActionActivitePartielle();

    // A header click: sorts unless the column refuses it, the order turned
    // round on a second click; the node column folds or unfolds every node.
    void TrierSurColonne(int Colonne);
    void ChargerTri(int Colonne, Qt::SortOrder Ordre);
    bool Trie() const { return FTrie; }
    int ColonneTri() const { return FColonneTri; }
    Qt::SortOrder OrdreTri() const { return FOrdreTri; }
    // One node folded or unfolded by the user (the row of its establishment).
    void DeplierNoeud(int Ligne, bool Deplie);
    void BasculerTousNoeuds();
    const std::vector<TEtatNoeudsGrille>& EtatNoeuds() const { return FEtatNoeuds; }
    // Searches the column from a row down for the text, moving the current
    // cell there; repeats until a contract row is found. The row found, -1
    // for none.
    int RechercherSalarie(int Colonne, int Depuis, const QString& Texte);
    void AdvEditRechercheSalarieChange();
    void AdvColumnGridSalariesButtonClick(int Ligne);

    // What the tests and the pictures reach.
    const QStringList& ListePeriode() const { return FListePeriode; }
    int IndexPeriode() const { return FIndexPeriode; }
    bool ImportSignaletiquePossible() const { return FImportSignaletique; }
    QTableView* GrilleSalaries() const { return AdvColumnGridSalaries; }
    TModeleGrilleSalaries* ModeleSalaries() const { return FModele; }
    QLineEdit* EditRechercheSalarie() const { return AdvEditRechercheSalarie; }
    QComboBox* ComboBulCalc() const { return AdvComboBoxBulCalc; }
    QLineEdit* EditPeriode() const { return AdvEditPeriode; }
    QPushButton* BoutonOuverturePeriode() const { return XPBitBtnOuverturePeriode; }
    QToolButton* BoutonPremier() const { return XPBitBtnPremier; }
    QToolButton* BoutonPrecedent() const { return XPBitBtnPrecedent; }
    QToolButton* BoutonSuivant() const { return XPBitBtnSuivant; }
    QToolButton* BoutonDernier() const { return XPBitBtnDernier; }
    TQELMenuRuban* Ruban() const { return QELMenuRubanMenu; }
    QAction* ActionFermerVue() const { return FActionFermer; }
    TFormMemoZovivivazudList& ListeMemoSal() { return FListeMemoSal; }
    TPanneauDSN* PanneauDSN() const { return GroupBoxDSN; }
    TRubanDossier* RubanDossier() const { return FRubanDossier.get(); }
    // The employees grid's context menu and commands.
    TMenuSalaries* MenuSalaries() const { return FMenuSalaries; }

private:
    void CreerRuban();
    QWidget* CreerEntete();
    QWidget* CreerGroupeSalaries();
    QWidget* CreerGroupeDsn();
    void RafraichirEtatPeriode();
    // True while the file is being restored or its base is missing; the
    // first time of each such spell, says so.
    bool AttendreRestauration();
    // Moves to the period at that index, from the grid's first contract row.
    void ChangerPeriode(int NumPeriode);
    // After a load or a sort: the establishments' merged labels, the folded
    // nodes' rows hidden, the bands repainted once the events are through.
    void AppliquerLignes();
    void AppliquerNoeuds();
    void EnregistrerTri() const;
    void AjusterColonnes();

    QString FRacineBaseRegistre;
    QString FCodeDossier;
    QString FNomDossier;
    QString FLibTitre;
    int FAdresseId = 0;
    QStringList FListePeriode;
    int FIndexPeriode = 0;
    bool FImportSignaletique = false;
    bool FTrie = false;
    // The message of the restore under way (or of the missing base) was shown.
    bool FAttenteSignalee = false;
    int FColonneTri = 1;
    Qt::SortOrder FOrdreTri = Qt::AscendingOrder;
    std::vector<TEtatNoeudsGrille> FEtatNoeuds;
    void CreerTables();
    std::unique_ptr<TQELTable> TableETABLISSEMENT;
    std::unique_ptr<TQELTable> TableSALARIE;
    std::unique_ptr<TQELTable> TableCONTRAT;
    std::unique_ptr<TQELTable> TableEVTS;
    TFormMemoZovivivazudList FListeMemoSal;

    TQELMenuRuban* QELMenuRubanMenu = nullptr;
    std::unique_ptr<TRubanDossier> FRubanDossier;
    TQELMenuBouton* QELMenuBoutonRafraichir = nullptr;
    QAction* FActionFermer = nullptr;
    std::unique_ptr<TFormExtractionDonneesPaie> FFormExtraction;
    std::unique_ptr<TFormExportActivitePartielle> FFormActivitePartielle;
    QLabel* PanelOutils = nullptr;
    QToolButton* QELMenuBoutonReinitialiserRechercheDossier = nullptr;
    QToolButton* XPBitBtnPremier = nullptr;
    QToolButton* XPBitBtnPrecedent = nullptr;
    QToolButton* XPBitBtnSuivant = nullptr;
    QToolButton* XPBitBtnDernier = nullptr;
    QLineEdit* AdvEditPeriode = nullptr;
    QPushButton* XPBitBtnOuverturePeriode = nullptr;
    QLineEdit* AdvEditRechercheSalarie = nullptr;
    QComboBox* AdvComboBoxBulCalc = nullptr;
    QTableView* AdvColumnGridSalaries = nullptr;
    TModeleGrilleSalaries* FModele = nullptr;
    TPanneauDSN* GroupBoxDSN = nullptr;
    TMenuSalaries* FMenuSalaries = nullptr;
};
