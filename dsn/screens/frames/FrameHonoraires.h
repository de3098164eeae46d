#pragma once
// The fees the company paid to outside beneficiaries (block S89.G00.32 and
// its remunerations 43, benefits in kind 33 and allowances taken in charge
// 35). The beneficiaries are a list bound to the cache's own list of the
// declaration; the current one is edited in plain edits, copied back and
// stored by Valider, which refuses a beneficiary without a name and first
// name, or without company name, SIREN and NIC. A new beneficiary is stored
// as soon as its identity is complete (a click into one of the five key
// edits), and only a stored beneficiary may receive fees.
//
// Deleting a beneficiary deletes its fees in the base (the data service
// does) and in the cache's fee list of the declaration (the frame does, so
// that no fee of a deleted beneficiary stays cached).

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class TEditMonnaie;
class TQELEditChoixListe;

class TFrameHonoraires : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageIdentite =
        QStringLiteral("Vous devez renseigner le nom et le prénom, ou le SIREN, le NIC et la raison sociale.");
    static inline const QString MessageAucunExistant = QStringLiteral("Aucun bénéficiaire existant à ajouter");
    static inline const QString QuestionSuppressionBeneficiaire =
        QStringLiteral("Voulez-vous supprimer ce bénéficiaire et les honoraires liés ?");
    static inline const QString RubriqueTauxReduit = QStringLiteral("S89.G00.32.015");
    static inline const QString RubriquePays = QStringLiteral("S89.G00.32.013");

    // The three fee groups, top to bottom.
    enum TGroupe
    {
        Remunerations,
        Avantages,
        Indemnites,
        NombreGroupes
    };
    static TTypeHonoraire TypeDuGroupe(TGroupe Groupe);
    // "cette rémunération", "cet avantage en nature", "cette prise en charge
    // des indemnités".
    static QString ObjetDuGroupe(TGroupe Groupe);

    explicit TFrameHonoraires(QWidget* Parent = nullptr);
    ~TFrameHonoraires() override;

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    // Shows the beneficiary in the edits and its fees in the three grids
    // (nil: everything emptied, the grids unbound).
    void ChargerBeneficiaire(TBeneficiaireHonoraire* Beneficiaire);
    // Posts the fee grids, then copies the edits into the current
    // beneficiary and stores it when it changed; raises MessageIdentite for
    // an incomplete identity, and the conversion error of an amount or
    // vintage that is no number.
    void Valider() override;
    void MajBoutons() override;
    // Complete when the name and first name, or the company name, SIREN and
    // NIC are filled; raises MessageIdentite unless Silencieux.
    bool VerifierIdentite(bool Silencieux) const;
    // A new beneficiary whose identity is complete is stored at once.
    void EditCleExit();

    void AjouterBeneficiaire();
    void InclureBeneficiaireExistant();
    void SupprimerBeneficiaire();
    void AjouterHonoraire(TGroupe Groupe);
    void SupprimerHonoraire(TGroupe Groupe);

    // The key of a beneficiary: trimmed, lower-cased name, first name, SIREN
    // and NIC joined by ";".
    static QString CleBeneficiaire(const TBeneficiaireHonoraire& B);

    TQELLiveGrid* GrilleBeneficiaires() const { return FGrilleBeneficiaires; }
    TAdaptateurListeEntites* AdaptateurBeneficiaires() const { return FAdaptateurBeneficiaires; }
    QGroupBox* GroupBoxBeneficiaire() const { return FGroupBeneficiaire; }
    TQELLiveGrid* Grille(TGroupe G) const { return FGroupes[G].Grille; }
    TAdaptateurListeEntites* Adaptateur(TGroupe G) const { return FGroupes[G].Adaptateur; }
    QAction* ActionAjouter() const { return FActionAjouter; }
    QAction* ActionInclure() const { return FActionInclure; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }
    QAction* ActionAjouterHonoraire(TGroupe G) const { return FGroupes[G].ActionAjouter; }
    QAction* ActionSupprimerHonoraire(TGroupe G) const { return FGroupes[G].ActionSupprimer; }
    bool RefreshBeneficiaireNecessaire() const { return FRefreshBeneficiaireNecessaire; }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    struct TGroupeHonoraires
    {
        QGroupBox* Boite = nullptr;
        TQELLiveGrid* Grille = nullptr;
        TAdaptateurListeEntites* Adaptateur = nullptr;
        QAction* ActionAjouter = nullptr;
        QAction* ActionSupprimer = nullptr;
        // The filtered copy the adapter owns (its rows are the cache's).
        TQelListe<THonoraire>* Copie = nullptr;
    };
    void CreerGroupe(TGroupe Groupe, QWidget* Parent, const QString& Titre, const QString& NomGrille,
                     const QString& EnteteCode, const QString& EnteteMontant);
    QLineEdit* CreerEdit(const QString& Nom, int Longueur);
    TBeneficiaireHonoraire* Courant() const;
    // Copies a beneficiary's fields into the edits, the picker, the combo
    // box, the amount and the vintage.
    void AfficherBeneficiaire(const TBeneficiaireHonoraire& B);
    void ViderEdits();
    void ViderGroupes();
    void SauverHonoraire(TGroupe Groupe);
    void MajBoutonsGroupe(TGroupe Groupe);

    QGroupBox* FGroupBeneficiaire;
    TQELLiveGrid* FGrilleBeneficiaires;
    TAdaptateurListeEntites* FAdaptateurBeneficiaires = nullptr;
    QAction* FActionAjouter;
    QAction* FActionInclure;
    QAction* FActionSupprimer;
    QLineEdit* FEditNom;
    QLineEdit* FEditPrenom;
    QLineEdit* FEditRaisonSociale;
    QLineEdit* FEditQualite;
    QLineEdit* FEditSiren;
    QLineEdit* FEditNic;
    QLineEdit* FEditVoie;
    QLineEdit* FEditCplt;
    QLineEdit* FEditDistrib;
    QLineEdit* FEditCP;
    QLineEdit* FEditCodeInsee;
    QLineEdit* FEditVille;
    QLineEdit* FEditDistributionEtranger;
    TQELEditChoixListe* FPays;
    QComboBox* FComboTauxReduit;
    TEditMonnaie* FEditTva;
    QLineEdit* FEditMillesime;
    std::array<TGroupeHonoraires, NombreGroupes> FGroupes;
    // The client file's beneficiaries offered for inclusion, by key, read at
    // the first inclusion and kept with the frame.
    bool FListeRechercheLue = false;
    std::unique_ptr<TListeEntiteQelPaie<TBeneficiaireHonoraire>> FListeRecherche;
    bool FRefreshBeneficiaireNecessaire = false;
};
