#pragma once
// One declared contract of a declaration (blocks S21.G00.40, .62 and .45)
// over twelve tabs, with the contract changes frame in one of them and the
// group boxes of the contract's sub-blocks.
//
// One binding table drives the display and the write-back of every field:
// the control, the property and the kind of value with its conversion, so a
// new field is one row. The contract is written back only by Valider, and
// only for an editable declaration: a read-only one's controls cannot give
// back every stored value (a code its combo does not list, a work place no
// longer offered, more than four decimals), so writing them back would
// change what is stored. For the same reason, a combo or work-place combo
// that selects nothing keeps the stored value.
//
// Ticking "Exclure de la DSN" tells the window at once (never while a
// contract loads); the contract's Inclure changes only at Valider.

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <QHash>
#include <QSet>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class TEditDate;
class TFrameModifContratDSN;
class TGrilleBrouillons;
class QMenu;
class TIndexDsnControles;
class TIndexListeDsns;

class TFrameContrat : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageContratAbsent = QStringLiteral("Le contrat n'est pas renseigné.");
    static inline const QString MessageDsnAbsente = QStringLiteral("La dsn n'est pas renseignée.");
    // The declaration's id, then the contract's declaration id.
    static inline const QString MessageDsnContrat =
        QStringLiteral("La DSN (Id:%1) et le contrat (Id Dsn:%2) ne correspondent pas.");
    static inline const QString LibelleSansPrevoyance =
        QStringLiteral("Ce contrat n'est rattaché à aucun organisme de prévoyance, mutuelle, ou assurance");
    static inline const QString MessageAucuneAffiliation =
        QStringLiteral("Aucune affiliation correspondante dans la déclaration.");
    // The menu item's caption.
    static inline const QString MessageMenuInconnu = QStringLiteral("Le menu \"%1\" est inconnu");
    static inline const QString MessageCodeATort = QStringLiteral("Le code doit être renseigné");
    static inline const QString MessageMotif = QStringLiteral("Le motif doit être renseigné");
    static inline const QString MessageTypeAnciennete = QStringLiteral("Le type doit être renseigné");
    // The rubric of the supplementary-pension codes, and the code its list
    // starts with that no affiliation takes.
    static inline const QString RubriqueRetraiteComp = QStringLiteral("S21.G00.71.002");
    static inline const QString CodeSansRetraiteComp = QStringLiteral("90000");

    // How a control shows its property and gives it back.
    enum class TSorte
    {
        Texte,
        // A DSN date; 0 shows empty and an empty edit gives 0.
        Date,
        // A Double times 10000, rounded.
        Montant,
        // The same, shown with four decimals.
        MontantQuatreDecimales,
        // An Integer shown as an amount, read back truncated.
        Entier,
        // The same without cents.
        EntierSansCentimes,
        // A nullable amount: no value shows empty and an empty edit gives none.
        MontantNullable,
        // A code picker over the rubric's values.
        Choix,
        // A combo box over the rubric's values.
        Combo,
        CaseACocher,
        // A combo box of the client file's work places (an id).
        LieuTravail
    };

    // One field: where its row goes, the control and its label, the
    // property of the declared contract and how it is shown.
    struct TLiaison
    {
        const char* Conteneur;
        const char* Controle;
        const char* Libelle;
        const char* Propriete;
        TSorte Sorte;
        // The characters an edit takes; 0: no limit.
        int Longueur = 0;
        const char* Rubrique = "";
        // A picker's clear button, a combo box's first empty item.
        bool Vide = false;
        // A combo box of the values of phase 3 at least, not the DSN's phase.
        bool PhaseAuMoins3 = false;
    };
    static const std::vector<TLiaison>& Liaisons();

    using TExclureContratEvent = std::function<void(bool CtExclus)>;

    explicit TFrameContrat(QWidget* Parent = nullptr);
    ~TFrameContrat() override;

    // Loads a declared contract of the declaration; the three checks come
    // first and change nothing. A combo box whose rubric has no values in
    // the phase stops the load.
    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TDeclarationContrat* Contrat,
                      TExclureContratEvent OnChangementExclure);
    void Valider() override;
    // Every control shows the contract's stored value again.
    void AfficherContrat();
    // The contract changes cancelled, then the contract shown again.
    void AnnulerSaisie();
    // The work-place dialog, then both work-place combos again on the
    // stored places.
    void GererLieuxTravail();

    bool EstLectureSeule() const { return LectureSeule(); }
    TDeclarationContrat* DeclarationContrat() const { return FDeclarationContrat; }
    TDonneesPreceDecl* DonneesPreceDecl() const { return FDonneesPreceDecl; }

    // The control of a binding row, by its name.
    QWidget* Controle(const QString& Nom) const { return FControles.value(Nom); }
    QTabWidget* PageControlContrat() const { return FPageControl; }
    // A tab sheet by name, and whether its tab is shown.
    QWidget* Onglet(const QString& Nom) const;
    bool OngletVisible(const QString& Nom) const;
    // The captions of the tabs shown, in order.
    QStringList OngletsVisibles() const;
    QGroupBox* GroupBox(const QString& Nom) const { return FGroupes.value(Nom); }
    QCheckBox* CheckBoxExclureContrat() const { return FCheckBoxExclure; }
    TEditDate* EditDateFin() const;
    QLabel* LabelEnteteContrat() const { return FLabelEntete; }
    QAction* ActionAnnulerSaisie() const { return FActionAnnuler; }
    QAction* ActionLieuxTravail() const { return FActionLieux; }
    TFrameModifContratDSN* FrameModifCt() const { return FFrameModifCt; }
    QLabel* LabelSansPrevoyance() const { return FLabelSansPrevoyance; }
    QMenu* MenuRetraiteComp() const { return FMenuRetraiteComp; }

    // The supplementary-pension codes of the menu: the rubric's values
    // without the first "90000", in the list's order.
    static QStringList ListeCodesRetraiteComp(QStringList Codes);
    // The values of the rubric in the DSN's phase, in the list's order.
    static QStringList CodesRubriqueRetraiteComp(TCacheQelPaie& Cache, qint32 Phase);
    // The organism types a supplementary-pension code leads to; raises
    // MessageMenuInconnu with Libelle for any other code.
    static QSet<int> TypesRetraiteComp(const QString& Code, const QString& Libelle);
    // One affiliation of the contract to a link of the DSN towards an
    // organism of one of Types, chosen by the user; nothing without such a
    // link (a warning) or when the choice is cancelled.
    void AjouterAffiliation(const QSet<int>& Types, const QString& Option);
    // The choice list: "<link id>=<organism label>", the link's reference
    // after a blank for a complementary organism (type 9).
    QStringList CreerListeRechercheCaisse(const QSet<int>& Types) const;
    // A supplementary-pension code of the menu chosen.
    void ChoisirRetraiteComp(const QString& Code, const QString& Libelle);
    QLineEdit* EditNumeroContratDeclPrece() const { return FEditNumContratPrece; }
    QLineEdit* EditSiretDeclarantContratPrece() const { return FEditSiretPrece; }

private:
    void CreerOnglets();
    QWidget* CreerOnglet(const QString& Nom, const QString& Titre);
    QGroupBox* CreerGroupe(QWidget* Onglet, const QString& Nom, const QString& Titre);
    void CreerLiaisons();
    void CreerDonneesPreceDecl(QWidget* Onglet);

    // The combo boxes of the DSN's phase without an empty item: filled once
    // per load.
    void ChargerCombosFixes();
    // Fills a combo box of the table with its rubric's values, unless it
    // already holds them: filled from the same reference lists of the
    // cache, in the same phase, with the same empty item. Refilling every
    // combo box at each display was most of a contract change.
    void RemplirCombo(const TLiaison& L, QComboBox& Combo, qint32 Phase);
    void ChargerListesValeurs();
    void AppliquerEdition();
    void AppliquerOnglets();
    void Afficher(const TLiaison& L);
    void Relire(const TLiaison& L);
    void ChargerComboLieuTravail(QComboBox& Combo, qint64 Id);
    void ChargerDonneesPreceDecl();
    void ValiderDonneesPreceDecl();

    void EditDateFinChange();
    void CheckBoxExclureContratClick();
    void MontrerOnglet(const QString& Nom, bool Visible);
    QString Nature() const;

    // The contract's sub-blocks: their loaders, their pending rows and the
    // hardship rows' save.
    void ChargerSousBlocs();
    void ChargerPenibilite();
    void PosterSousBlocs();
    void ValiderPenibilite();

    // One sub-block: its grid, its adapter, its buttons' commands and the
    // panel that holds them, the draft rows.
    struct TSousBloc
    {
        TQELLiveGrid* Grille = nullptr;
        TAdaptateurListeEntites* Adaptateur = nullptr;
        QAction* Ajout = nullptr;
        QAction* Suppression = nullptr;
        QWidget* Panel = nullptr;
        std::unique_ptr<TGrilleBrouillons> Lignes;
    };
    void CreerSousBlocs();
    TSousBloc& CreerSousBloc(TSousBloc& Bloc, QWidget* Hote, const QString& Panel, const QString& Grille,
                             const QString& Adaptateur, const TDescripteurClasse& Classe, int NbEditables,
                             const QString& NomAjout, const QString& NomSuppression);
    void ColonnesSousBlocs();
    void ListesValeursSousBlocs();
    // A code cell shows the code's label.
    void LibellesCodes(TSousBloc& Bloc, std::vector<std::pair<int, QString>> Colonnes, bool PhaseAuMoins3);
    void ChargerPrevoyances();
    void ChargerRetraiteComp();
    void ChargerAffilRetraiteATort();
    void ChargerSuspension();
    void ChargerPreavis();
    void ChargerAnciennete();
    void ChargerLignesService();
    void ChargerMenuRetraiteComp();
    void ChargerListeLieuxTravail();
    void MajBoutonsSousBlocs();
    void MontrerOngletSousBloc(const QString& Nom);
    void SupprimerPrevoyance();
    void SupprimerRetraiteComp();
    void AjouterAffilRetraiteATort();
    // The last row's first cell, in edit.
    void EditerDerniereLigne(TSousBloc& Bloc);
    QString LibelleLienCaisse(qint64 LienId, bool AvecReference) const;

    TSousBloc FPrev;
    TSousBloc FRetraiteComp;
    TSousBloc FATort;
    TSousBloc FSuspension;
    TSousBloc FPreavis;
    TSousBloc FAnciennete;
    TSousBloc FPenibilite;
    TSousBloc FLignesService;
    // The filtered copies the adapters own.
    TQelListe<TAffiliationPrev>* FCopiePrev = nullptr;
    TQelListe<TAffiliationPrev>* FCopieRetraiteComp = nullptr;
    TQelListe<TAffilRetraiteATort>* FCopieATort = nullptr;
    TQelListe<TDeclarationSuspensionTravail>* FCopieSuspension = nullptr;
    TQelListe<TPreavis>* FCopiePreavis = nullptr;
    TQelListe<TAnciennete>* FCopieAnciennete = nullptr;
    TQelListe<TPenibilite>* FCopiePenibilite = nullptr;
    TQelListe<TLigneService>* FCopieLignesService = nullptr;
    // The DSN's pension organisms and their links, rebuilt at each load of
    // the pension grid.
    std::unique_ptr<TQelListe<TDeclarationCaisse>> FListeCaisseRetraite;
    std::unique_ptr<TQelListe<TDeclarationContratCaisse>> FListeContratRetraite;
    QMenu* FMenuRetraiteComp = nullptr;
    // The notice's type when its row became current or was last posted.
    QString FTypePreavisAvant;

    TDeclarationContrat* FDeclarationContrat = nullptr;
    TDonneesPreceDecl* FDonneesPreceDecl = nullptr;
    TExclureContratEvent FOnChangementExclure;
    bool FChargementEnCours = false;

    QHash<QString, QWidget*> FControles;
    // What each combo box of the table was last filled from; weak, so an
    // index given up is never taken for a new one.
    struct TRemplissageCombo
    {
        std::weak_ptr<const TIndexDsnControles> Controles;
        std::weak_ptr<const TIndexListeDsns> Lignes;
        qint32 Phase = 0;
        bool Vide = false;
    };
    QHash<QComboBox*, TRemplissageCombo> FRemplissages;
    QHash<QString, QWidget*> FOnglets;
    QHash<QString, QGroupBox*> FGroupes;
    QHash<QString, QGridLayout*> FGrillesGroupes;

    QWidget* FPanelEntete;
    QLabel* FLabelEntete;
    QAction* FActionAnnuler;
    QAction* FActionLieux;
    QScrollArea* FScrollBox;
    QCheckBox* FCheckBoxExclure;
    QTabWidget* FPageControl;
    TFrameModifContratDSN* FFrameModifCt;
    QLabel* FLabelSansPrevoyance;
    QWidget* FPanelDonneesPreceDecl;
    QLineEdit* FEditNumContratPrece;
    QLineEdit* FEditSiretPrece;
};
