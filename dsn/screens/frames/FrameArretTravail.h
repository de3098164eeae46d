#pragma once
// One declared work stoppage (block S21.G00.60) in its controls: the start
// and return reasons and dates, the subrogation with its bank and central
// SIRET, and the part-time therapeutic lines of the stoppage in a grid.
// ChargerFrame copies the stoppage in; Valider checks the input, copies it
// back and stores what changed, then every part-time line.
//
// A stoppage never stored (id 0) is a draft: Valider stores it once its
// input passes the check, and its new lines then take its id. A read-only
// declaration checks and writes nothing, so a stored stoppage that would
// fail the check never holds the user on its node.

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TEditDate;
class TQELEditChoixListe;

class TFrameArretTravail : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueMotifDebut = QStringLiteral("S21.G00.60.001");
    static inline const QString RubriqueMotifReprise = QStringLiteral("S21.G00.60.011");
    static inline const QString MessageDsnIncoherente =
        QStringLiteral("L'identifiant de déclaration n'est pas cohérent.");
    static inline const QString MessageAucuneBanque = QStringLiteral("Aucune banque existante à ajouter");
    static inline const QString MessageMotifDebut = QStringLiteral("Le motif de début d'arrêt doit être renseigné.");
    static inline const QString MessageDjtp = QStringLiteral("La date du dernier jour travaillé doit être renseignée.");
    static inline const QString MessageFinPrev = QStringLiteral("La date de fin prévisionnelle doit être renseignée.");
    static inline const QString MessageFinPrevAvantDjtp =
        QStringLiteral("La date du dernier jour travaillé doit être antérieure à la date de fin prévisionnelle.");
    static inline const QString MessageRepriseAvantDjtp =
        QStringLiteral("La date du dernier jour travaillé doit être antérieure à la date de reprise.");
    static inline const QString MessageAucunTempsPartiel =
        QStringLiteral("Aucune temps partiel thérapeutique à supprimer.");
    // Columns of the part-time grid.
    enum
    {
        ColDateDeb,
        ColDateFin,
        ColMontant,
        ColMontantCalc
    };

    explicit TFrameArretTravail(QWidget* Parent = nullptr);
    ~TFrameArretTravail() override;

    // A stoppage of another declaration raises MessageDsnIncoherente.
    void ChargerFrame(TCacheQelPaie& Cache, std::shared_ptr<TDeclarationArretTravail> ArretTravail, TDsnDossier& Dsn);
    void Valider() override;
    // The input check, in its order; raises the first message that applies.
    virtual void ControlerSaisie();

    // The controls back to the stoppage's values.
    void ChargerArretTravail();
    void AjouterTempsPartiel();
    void SupprimerTempsPartiel();
    void MajBoutonTempsPartiel();

    // Called with the frame when the user changes the last day worked or
    // the start reason away from the stored ones (the list keeps its row in
    // step).
    std::function<void(TFrameArretTravail&)> FTraitementApresModif;

    TDeclarationArretTravail* ArretTravail() const { return FArretTravail.get(); }
    TBanque* Banque() const { return FBanque; }
    QLabel* LabelEntete() const { return FLabelEntete; }
    QComboBox* ComboBoxMotifDebut() const { return FComboMotifDebut; }
    QComboBox* ComboBoxMotifReprise() const { return FComboMotifReprise; }
    TEditDate* EditDateDjtp() const { return FEditDjtp; }
    TEditDate* EditDateFinPrev() const { return FEditFinPrev; }
    TEditDate* EditDateReprise() const { return FEditReprise; }
    TEditDate* EditDateAccident() const { return FEditAccident; }
    QCheckBox* CheckBoxSubro() const { return FCheckSubro; }
    TEditDate* EditDateDebutSubro() const { return FEditDebutSubro; }
    TEditDate* EditDateFinSubro() const { return FEditFinSubro; }
    TQELEditChoixListe* QELEditChoixListeBanque() const { return FBanquePicker; }
    QLineEdit* EditSiretCent() const { return FEditSiret; }
    QWidget* PanelTpsPartielTherapeutique() const { return FPanelTempsPartiel; }
    TQELLiveGrid* GrilleTempsPartiel() const { return FGrille; }
    TAdaptateurListeEntites* AdaptateurTempsPartiel() const { return FAdaptateur; }
    QAction* ActionAjoutTempsPartiel() const { return FActionAjout; }
    QAction* ActionSupprTempsPartiel() const { return FActionSupprimer; }
    QAction* ActionAnnulerSaisie() const { return FActionAnnuler; }

    // Whether a cell of the part-time grid (grid coordinates) is read-only.
    bool CelluleLectureSeule(int ACol, int ARow) const;
    // Whether a line shows the marker of an amount changed by the user.
    bool MarqueMontant(const TTempsPartielThera& Ligne) const;

private:
    void EditDateChange();
    void EditDateRepriseChange();
    void ComboBoxMotifDebutChange();
    void MajMotifReprise();
    void CheckBoxSubroClick();
    void SetListeBanque();
    void SauverTempsPartiels();
    TTempsPartielThera* LigneTempsPartiel(int ARow) const;

    std::shared_ptr<TDeclarationArretTravail> FArretTravail;
    // The stoppage's part-time lines, shown by the grid (the lines are the
    // cache's, but for new ones until they are stored).
    std::unique_ptr<TQelListe<TTempsPartielThera>> FTempsPartiels;
    TBanque* FBanque = nullptr;
    // The controls are being filled from the stoppage: their change
    // handlers leave the list's row alone.
    bool FChargement = false;

    QLabel* FLabelEntete;
    QAction* FActionAnnuler;
    QWidget* FPanelArret;
    QComboBox* FComboMotifDebut;
    TEditDate* FEditDjtp;
    TEditDate* FEditFinPrev;
    TEditDate* FEditReprise;
    QLabel* FLabelMotifReprise;
    QComboBox* FComboMotifReprise;
    QLabel* FLabelAccident;
    TEditDate* FEditAccident;
    QGroupBox* FGroupeSubro;
    QCheckBox* FCheckSubro;
    QLabel* FLabelDebutSubro;
    TEditDate* FEditDebutSubro;
    QLabel* FLabelFinSubro;
    TEditDate* FEditFinSubro;
    QLabel* FLabelBanque;
    TQELEditChoixListe* FBanquePicker;
    QLabel* FLabelSiret;
    QLineEdit* FEditSiret;
    QWidget* FPanelTempsPartiel;
    QGroupBox* FGroupeTempsPartiel;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QAction* FActionAjout;
    QAction* FActionSupprimer;
};
