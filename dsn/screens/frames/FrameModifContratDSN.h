#pragma once
// The changes of one declared contract (block S21.G00.41): for each rubric
// of the block the rubric definitions of the declaration's phase offer, the
// contract's dated former values and the payroll recalculation depth. One
// grid serves every rubric; a rubric's values are stored as one text per
// contract and rubric.
//
// Valider sends the histories that hold values, and those that held values
// at loading and hold none now (the data service then removes them), so an
// emptied rubric never stays stored; without any value left the contract's
// histories are deleted. AnnulerModifications sends every history as it was
// at loading, which brings back exactly the stored state of then. After a
// send, successful or not, the frame reloads what is stored.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QCheckBox;
class QLabel;
class QListWidget;
class TEditDate;

class TFrameModifContratDSN : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageDsnIncoherente =
        QStringLiteral("L'identifiant de déclaration n'est pas cohérent.");
    static inline const QString MessageDateVide = QStringLiteral("La date de modification doit être renseignée.");
    static inline const QString MessageValeurVide = QStringLiteral("La valeur doit être renseignée");
    static inline const QString MessagePasDeDetail = QStringLiteral("Aucun changement pour ce contrat");
    static inline const QString QuestionSuppression = QStringLiteral("Voulez-vous supprimer ce changement ?");
    static inline const QString RubriqueLieuTravail = QStringLiteral("S21.G00.41.013");
    enum
    {
        ColDate,
        ColValeur
    };

    explicit TFrameModifContratDSN(QWidget* Parent = nullptr);
    ~TFrameModifContratDSN() override;

    void ChargerFrame(TCacheQelPaie& Cache, TDeclarationContrat& Dc, TDsnDossier& Dsn);
    void Valider() override;
    void MajBoutons() override;
    void AnnulerModifications();

    void AjouterValeur();
    void SupprimerValeur();
    void GererLieuxTravail();

    // The selected rubric's history, nil when none.
    TListeDeclarationModifContrat* HistoriqueCourant() const;
    // The histories of the contract, in the order of the list box.
    const std::vector<std::shared_ptr<TListeDeclarationModifContrat>>& Historiques() const { return FHistoriques; }

    QListWidget* ListBoxRubriques() const { return FListe; }
    QCheckBox* CheckBoxAffichage() const { return FCheckBoxAffichage; }
    QLabel* LabelPasDeDetail() const { return FLabelPasDeDetail; }
    QWidget* PanelProfondeur() const { return FPanelProfondeur; }
    TEditDate* EditDateProfondeur() const { return FEditProfondeur; }
    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QAction* ActionAjouter() const { return FActionAjouter; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }
    QAction* ActionLieuxTravail() const { return FActionLieux; }

private:
    void ChargerListBox();
    void RubriqueChoisie();
    void ConfigurerColonneValeur(const QString& Rubrique);
    void MajLibelleRubrique();
    void ControlerDateValeur();
    // Drops the cache's histories of the declaration and loads the contract
    // again.
    void Recharger();

    TDeclarationContrat* FDeclarationContrat = nullptr;
    std::vector<std::shared_ptr<TListeDeclarationModifContrat>> FHistoriques;
    std::vector<std::unique_ptr<TListeDeclarationModifContrat>> FSauvegardeInitiale;
    // The rubrics holding values at loading.
    QStringList FRubriquesAvecValeurs;
    bool FChargementListe = false;
    bool FChargementProfondeur = false;

    QListWidget* FListe;
    QCheckBox* FCheckBoxAffichage;
    QLabel* FLabelPasDeDetail;
    QWidget* FPanelProfondeur;
    TEditDate* FEditProfondeur;
    QWidget* FPanelBoutons;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QAction* FActionAjouter;
    QAction* FActionSupprimer;
    QAction* FActionLieux;
};
