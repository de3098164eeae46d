#pragma once
// The declaration window: one DSN declaration of a client file as a tree of
// its blocks (company, establishment with its bodies, contacts, tax data,
// and every declared employee with contracts, payments and work
// stoppages), the frame of the selected block on the right and the control
// results of that block under it. A declaration changes only in state 10;
// in any other state the window and its frames are read-only.
//
// The window creates its fourteen block frames once, in a fixed order, each
// in its slot (a slot stays empty until its frame exists); it shows the
// frame of the selected node's kind, loads it each time the node is
// selected and validates the visible frames before the node changes, before
// each window action and before it closes. A tree node holds the entity it
// stands for by shared pointer.

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/resultats/FiltreResultatsCtrl.h"
#include "ui/forms/FicheQel.h"

#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class TFrameBlocDsn;
class TFrameContactDsn;
class TInfosResultatCtrl;
class TPanelResultatsCtrl;

// A node of the declaration tree: its kind (also its picture) and the
// entity it stands for (none for a group node).
class TNoeudDsn : public QTreeWidgetItem
{
public:
    TNoeudDsn(int Genre, const QString& Texte, std::shared_ptr<TEntiteBase> Donnee);

    int Genre() const { return FGenre; }
    void SetGenre(int Genre);
    TEntiteBase* Donnee() const { return FDonnee.get(); }
    const std::shared_ptr<TEntiteBase>& PartageDonnee() const { return FDonnee; }
    // The id of the entity, 0 without one (or without an id).
    qint64 IdDonnee() const;

private:
    int FGenre;
    std::shared_ptr<TEntiteBase> FDonnee;
};

class TFormDetailDsn : public TFicheQel
{
    Q_OBJECT

public:
    static inline const QString MessageDsnAbsente = QStringLiteral("La déclaration à afficher n'est pas renseignée !");
    static inline const QString MessageSyntheseIndisponible =
        QStringLiteral("L'édition de la synthèse n'est pas encore disponible.");
    // The design width of the right-hand side, kept for its scroll range.
    static constexpr int TaillePanelDroitOrigine = 824;

    // The fourteen frame slots, in the order the window creates them.
    enum TEmplacement
    {
        FrameEnt,
        FrameEtab,
        FrameSal,
        FrameContrat,
        FrameGestionArretTravails,
        FrameBordereauCotisations,
        FrameVersement,
        FrameContactDsn,
        FrameArretTravail,
        FrameDeclDestinataire,
        FrameVersementOPS,
        FrameOrganismeProtection,
        FrameFiscalDsn,
        FrameHonoraires,
        NombreEmplacements
    };

    // A frame slot: the frame once it exists, the node kinds it shows and
    // its loading with the arguments of its kind.
    struct TEmplacementFrame
    {
        QString Nom;
        std::vector<int> Genres;
        TFrameBlocDsn* Frame = nullptr;
        std::function<void(TNoeudDsn&)> Charger;
    };

    explicit TFormDetailDsn(QWidget* Parent = nullptr);
    ~TFormDetailDsn() override;

    // Opens the declaration: the modal result when Modale, 0 when shown
    // without waiting, 3 when the user declined to open it. A nil
    // declaration raises.
    int AfficherFeuille(TCacheQelPaie& Cache, TDsnDossier* Dsn, bool Modale);

    // What the synthesis button and a result's double click lead to, once
    // their windows exist (process-wide; empty goes back to the default).
    using TAfficherSynthese =
        std::function<void(TFormDetailDsn&, TCacheQelPaie&, TDsnDossier&, const QString& Destinataire, bool TriParNom)>;
    using TNaviguerResultat = std::function<void(TFormDetailDsn&, const TResultatCtrl&)>;
    static void EnregistrerSynthese(TAfficherSynthese Afficher);
    static void EnregistrerNavigation(TNaviguerResultat Naviguer);
    // A result's double click goes to its field (AllerAuResultat).
    static void EnregistrerAllerAuResultat();

    // From a control result to its field: the node of the result's record
    // selected (which validates and loads the frames), the record's rows
    // made current in the frame's grids, the field shown, focused (a grid
    // gets its column) and its caption painted red until the frames are
    // next validated. A record, node or control that is missing stops the
    // navigation silently where it is.
    void AllerAuResultat(const QString& Segment, qint64 Cible);
    // Selects the first node, in tree order, of that kind whose entity is
    // Donnee (nil: a node without entity); false when there is none or the
    // visible frames refused to let the node change.
    bool SelectionnerNoeud(int Genre, const TEntiteBase* Donnee);
    // The same for a contract's node, whatever its kind (3, 4 or 6).
    bool SelectionnerNoeudContrat(const TDeclarationContrat* Contrat);
    // The frame shown, nil when none.
    TFrameBlocDsn* FrameVisible() const;
    // Shows, focuses and marks the field of the result's rubric in the
    // visible frame.
    void ActiverComposantRubrique(const TInfosResultatCtrl& Infos);

    // The tree built again, reselecting nothing.
    void ChargerTreeView();
    // Validates the visible frames in the window's order; the first
    // error goes on.
    void ValiderFrames();
    void MajBoutons();
    // The selected contract node after its frame excluded or included it.
    void SurChangementExclureContrat(bool Exclu);

    // Actions of the top panel.
    void AjouterVersement();
    void SupprimerVersement();
    void AjouterArretTravail();
    // The stoppage list gained or lost one: the selected list node shows
    // the new count.
    void SurAjoutSupprArretTravail();
    // The selected payment's node follows its frame's date and number edits.
    void MajLibelleVersement();
    // The stoppage list lost its last one: its node goes, the employee
    // selected.
    void RetirerNoeudArrets();
    // Searches the employee nodes forward (Suivant) or backward from the
    // selected node; the first whose text holds the search text is selected.
    void RechercherSalarie(bool Suivant);
    void ChangerTri(int Index);
    void ImprimerSynthese();

    TDsnDossier* Dsn() const { return FDsn; }
    TCacheQelPaie* Cache() const { return FCache; }
    bool LectureSeule() const;
    QTreeWidget* TreeViewDecl() const { return FTree; }
    TNoeudDsn* NoeudCourant() const;
    TPanelResultatsCtrl* PanelResultat() const { return FPanelResultat; }
    const std::array<TEmplacementFrame, NombreEmplacements>& Emplacements() const { return FEmplacements; }
    TFrameBlocDsn* Frame(TEmplacement E) const { return FEmplacements[E].Frame; }
    TFrameContactDsn* FrameContact() const;
    QComboBox* ComboBoxTriSalarie() const { return FComboTri; }
    QLineEdit* EditRechercheSal() const { return FEditRecherche; }
    QCheckBox* CheckBoxControleAuto() const { return FControleAuto; }
    QCheckBox* CheckBoxCalculVersement() const { return FCalculVersement; }
    QAction* Action(const QString& Nom) const;
    // AutoriserCalculCaisse: the payments-computation box ticked and shown.
    bool AutoriserCalculCaisse() const;
    bool SaveOnChangeTree() const { return FSaveOnChangeTree; }

protected:
    void showEvent(QShowEvent* Evenement) override;
    void closeEvent(QCloseEvent* Evenement) override;
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void CreerPanelHaut(QWidget* Parent);
    void CreerFrames();
    QAction* CreerAction(const QString& NomBouton, const QString& Bulle, int Image,
                         const std::function<void()>& Traitement);
    // The state question; false when the user declined.
    bool QuestionEtat();
    void TreeViewDeclChange(TNoeudDsn* Noeud);
    void NoeudChange(QTreeWidgetItem* Courant, QTreeWidgetItem* Precedent);
    void SelectionnerNoeud(QTreeWidgetItem* Noeud);
    // Makes the entity's row current in the visible frame's list of that
    // name (the first row when it has none); false without the entity or
    // the list.
    bool Positionner(const QString& NomListe, const TEntiteBase* Entite);
    void NaviguerVers(const TInfosResultatCtrl& Infos);
    void AjouterSalaries(TNoeudDsn& Etablissement, int Nature);
    void MajVersionControleur();
    // Runs an action of the window; its error shows in the message box.
    void Executer(const std::function<void()>& Action);

    TCacheQelPaie* FCache = nullptr;
    TDsnDossier* FDsn = nullptr;
    bool FEstModale = false;
    bool FEstRedimensionnee = false;
    bool FSaveOnChangeTree = true;
    bool FOuverture = false;
    bool FChangementEnCours = false;
    std::array<TEmplacementFrame, NombreEmplacements> FEmplacements;

    // Null until the constructor makes them: the application's events reach
    // eventFilter from the first line of the constructor on.
    QTreeWidget* FTree = nullptr;
    QScrollArea* FDefilementFrame = nullptr;
    QWidget* FPanelFrame = nullptr;
    QSplitter* FSplitter = nullptr;
    TPanelResultatsCtrl* FPanelResultat = nullptr;
    QComboBox* FComboTri = nullptr;
    QLineEdit* FEditRecherche = nullptr;
    QCheckBox* FControleAuto = nullptr;
    QCheckBox* FCalculVersement = nullptr;
    QWidget* FPanelHaut = nullptr;
};
