#pragma once
// The DSN panel of a client file's view: the filters (natures, establishment),
// the grid of the displayed period's DSN tracking rows, its context menu and
// the button "Générer les DSN ADV". Every command goes through the tracking
// rules (TGestionDSD), the DSN facade (TGestionDsnCom), the DSN screens
// (IEcransDsn) and the client-management facade; the panel only gathers the
// row's facts and reloads. The view gives what it owns: the file, its
// address, its four tables, the period shown and its own refreshes.
//
// A load running marks the grid (a filter event raised meanwhile starts no
// other). A row that names a missing establishment, contract or employee
// stops the load: the rows before it stay and the grid stays disabled until
// a load completes.

#include "console/fenetres/FormMemoZovivivazud.h"
#include "console/gestion/GrilleDSN.h"
#include "console/gestion/MenuDSN.h"

#include <QGroupBox>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class TContexte;
class TModeleGrilleDSN;

// What the panel asks of its view.
struct TVueDSN
{
    QString CodeDossier;
    int AdresseId = 0;
    TTablesGrilleDSN Tables;
    // The period shown: "YYYYMM", and as the user reads it ("mars 2024").
    std::function<QString()> Periode;
    std::function<QString()> PeriodeTexte;
    // The view's period-state refresh, and its full reload.
    std::function<void()> RafraichirEtatPeriode;
    std::function<void()> ChargerGrilles;
};

class TPanneauDSN : public QGroupBox
{
    Q_OBJECT
public:
    TPanneauDSN(TVueDSN Vue, QWidget* Parent = nullptr);
    ~TPanneauDSN() override;

    // The save dialog of a DSN file: the path chosen from the proposed one,
    // empty when cancelled. By default the desktop's file dialog (tests set
    // their own).
    using TChoixFichier = std::function<QString(QWidget* Parent, const QString& Propose)>;
    static void EnregistrerChoixFichier(TChoixFichier Choix);

    // The view's tables, once it has opened them.
    void DefinirTables(const TTablesGrilleDSN& Tables) { FVue.Tables = Tables; }
    void RemplirFiltreEtablissements();
    void ChargerGrilleDSN();
    // "Générer les DSN ADV" shown when the period has data-seeding DSN to
    // validate.
    void AfficherBoutonDsnAmorcage(const QString& Periode);
    void AppliquerTheme();
    TFiltreGrilleDSN Filtre() const;

    // The context menu on a row (the current row then), after the restore
    // lock's check; at Position (global).
    void AfficherMenuDSN(int Ligne, const QPoint& Position);
    // A click and a double click on a cell.
    void CliquerCellule(int Ligne, int Colonne, const QPoint& Position);
    void DoubleCliquerCellule(int Ligne, int Colonne);

    // The menu's commands, on the current row.
    void ActionOuvrirDSN();
    void ActionValiderDSN();
    void ActionAnnulerValidationDSN();
    void ActionModifierEtatDecl();
    void ActionLectureCRMs();
    void ActionEnregistrerDSN();
    void ActionSupprimerDSN();
    void ActionAnnulerDecl();
    void BtnGenererDsnAmorcageClick();
    // The calculation requests of the employees grid: a monthly DSN for an
    // establishment (DsnNeant: no contract row under it) and an
    // end-of-contract DSN for a contract leaving on DateSortie
    // ("dd/mm/yyyy").
    void ActionCalculerDSN(int EtabId, bool DsnNeant);
    void ActionCalculerFCT(int EtabId, int CttId, const QString& DateSortie);

    // What the view, the tests and the pictures reach.
    QTableView* Grille() const { return AdvColumnGridDSN; }
    TModeleGrilleDSN* Modele() const { return FModele; }
    QMenu* Menu() const { return PopupMenuDSN; }
    QAction* Action(TMenuDSN::TCommande Commande) const { return FActions[Commande]; }
    QComboBox* ComboEtablissements() const { return AdvComboBoxFiltreDSNEtab; }
    QCheckBox* CaseMensuelle() const { return CheckBoxFiltreDSNMensuelle; }
    QCheckBox* CaseFinContrat() const { return CheckBoxFiltreDSNFCT; }
    QCheckBox* CaseAmorcage() const { return CheckBoxFiltreDSNAmorcage; }
    QCheckBox* CaseArretReprise() const { return CheckBoxFiltreDSNART; }
    QPushButton* BoutonAmorcage() const { return btnGenererDsnAmorcage; }
    TContexte* Contexte() const { return ContexteAmorcage; }
    TFormMemoZovivivazudList& ListeMemoDSN() { return FListeMemoDSN; }
    const std::vector<int>& LargeursColonnes() const { return FTailleColonneAdvGridDsn; }
    int LigneCourante() const;

    static inline const QString MessageRestauration =
        QStringLiteral("Action impossible, une restauration sur ce dossier est en cours !");
    static const QString TexteSiege;
    static const QString TexteAmorcage;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void CreerFiltres(class QVBoxLayout* Disposition);
    void CreerGrille(class QVBoxLayout* Disposition);
    void CreerMenu();
    void AppliquerLargeursColonnesDSN();
    void AfficherMemo(int Ligne);
    QString Schema() const;

    TVueDSN FVue;
    TModeleGrilleDSN* FModele = nullptr;
    bool FChargement = false;
    bool FLargeursEnCours = false;
    std::vector<int> FTailleColonneAdvGridDsn;
    TFormMemoZovivivazudList FListeMemoDSN;

    QComboBox* AdvComboBoxFiltreDSNEtab = nullptr;
    TContexte* ContexteAmorcage = nullptr;
    QCheckBox* CheckBoxFiltreDSNMensuelle = nullptr;
    QCheckBox* CheckBoxFiltreDSNFCT = nullptr;
    QCheckBox* CheckBoxFiltreDSNAmorcage = nullptr;
    QCheckBox* CheckBoxFiltreDSNART = nullptr;
    QPushButton* btnGenererDsnAmorcage = nullptr;
    QTableView* AdvColumnGridDSN = nullptr;
    QMenu* PopupMenuDSN = nullptr;
    QAction* FActions[TMenuDSN::NbCommandes] = {};
};
