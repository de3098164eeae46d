#pragma once
// The declared establishment (blocks S21.G00.11, S21.G00.82, S21.G00.12):
// its identity, its dated address, its end-of-period headcount, the
// establishment contributions owed to the paid-leave, complementary, MSA
// and URSSAF bodies, and the specific bank details. The company frame shows
// the head office through a second one at company level, reduced to the
// identity and the address.
//
// The month's headcount row is made on the first display of an editable
// declaration (a read-only one shows the headcount empty and stores
// nothing). A user contribution stored or deleted recomputes its body's OPS
// payments when the window allows it; excluding or including a produced
// row never does. Leaving the node refuses a new contribution that is not
// complete; a bank detail without usage keeps its row.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class TEditMonnaie;
class TFrameEtablissementAdresse;
class TQELEditChoixListe;

class TFrameEtablissement : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageArguments =
        QStringLiteral("L'établissement et la dsn en cours doivent être renseignés.");
    static inline const QString MessageCotisationIncomplete =
        QStringLiteral("Une cotisation n'est pas correctement renseignée.");
    static inline const QString MessageSansOrganisme =
        QStringLiteral("La déclaration ne contient ni organisme complémentaire ni MSA.");
    static inline const QString QuestionMontantCalcule = QStringLiteral("Voulez-vous reprendre le montant calculé ?");
    static inline const QString MessageTypeUsage = QStringLiteral("Le type d'usage doit être renseigné");
    static inline const QString QuestionSuppressionCoords =
        QStringLiteral("Voulez-vous supprimer ces coordonnées bancaires ?");

    static inline const QString RubriqueApe = QStringLiteral("S21.G00.11.002");
    static inline const QString RubriqueAssChom = QStringLiteral("S21.G00.11.009");
    static inline const QString RubriqueNatJur = QStringLiteral("S21.G00.11.017");
    static inline const QString RubriqueConvColl = QStringLiteral("S21.G00.11.022");
    static inline const QString RubriqueOpco = QStringLiteral("S21.G00.11.023");
    static inline const QString RubriqueDemandeSortie = QStringLiteral("S21.G00.11.024");
    static inline const QString RubriqueTypeUsage = QStringLiteral("S21.G00.12.001");
    static inline const QString RubriqueCodeCotisation = QStringLiteral("S21.G00.82.002");

    // The contributions grid's columns; the last shows the entered-value
    // marker and takes the computed amount back when clicked.
    enum
    {
        ColCaisse,
        ColCode,
        ColDateDeb,
        ColDateFin,
        ColIdCrm,
        ColMontant,
        ColMontantCalc,
        NbColonnesCotisation
    };

    explicit TFrameEtablissement(QWidget* Parent = nullptr);

    // A combo box whose rubric has no values in the phase raises (the node
    // is refused).
    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TEtablissement* Etab, bool NivEntreprise,
                      bool AutoriserCalculCaisse);
    void Valider() override;
    void MajBoutons() override;
    // The same establishment again, the calculation not allowed.
    void AnnulerSaisie();

    // The address for the declaration's reference period: the last one
    // starting on or before its end, else the earliest; nil when the
    // establishment has none.
    static TEtablissementAdresse* AdresseDeLaPeriode(TCacheQelPaie& Cache, const TDsnDossier& Dsn,
                                                     qint64 EtablissementId);

    void AjouterCotisation();
    void SupprimerCotisation();
    // Row (0 for the first data row): the computed amount becomes the
    // amount after the question, stored.
    void ReprendreMontantCalcule(int Ligne);
    // The body's label of a contribution row, then " - " and the contract's
    // reference when it has one.
    QString LibelleContratCaisse(qint64 DeclarationContratCaisseId) const;
    bool MarqueSaisie(int Ligne) const;
    bool CelluleCotisationModifiable(int ACol, int ARow) const;

    void AjouterCoordsBancaires();
    void SupprimerCoordsBancaires();

    TEtablissement* Etablissement() const { return FEtablissement; }
    TEtablissementPeriode* EtablissementPeriode() const { return FEtablissementPeriode; }
    bool NiveauEntreprise() const { return FNiveauEntreprise; }
    TFrameEtablissementAdresse* FrameAdresse() const { return FFrameAdresse; }
    QWidget* PanelEntete() const { return FPanelEntete; }
    QGroupBox* GroupBoxInfos() const { return FGroupBoxInfos; }
    QGroupBox* GroupBoxAdresses() const { return FGroupBoxAdresses; }
    QGroupBox* GroupBoxCotisations() const { return FGroupBoxCotisations; }
    QGroupBox* GroupBoxCoordsBancaires() const { return FGroupBoxCoords; }
    QLineEdit* EditRS() const { return FEditRS; }
    QLineEdit* EditNIC() const { return FEditNIC; }
    QComboBox* ComboBoxNatJur() const { return FComboNatJur; }
    QComboBox* ComboBoxAssChom() const { return FComboAssChom; }
    QComboBox* ComboBoxDemandeDeSortieDSN() const { return FComboDemandeSortie; }
    TEditMonnaie* EditMonnaieEffFinPeriode() const { return FEditEffectif; }
    TQELEditChoixListe* ConvColl() const { return FConvColl; }
    TQELLiveGrid* GrilleCotisations() const { return FGrilleCotisations; }
    TAdaptateurListeEntites* AdaptateurCotisations() const { return FAdaptateurCotisations; }
    TQELLiveGrid* GrilleCoords() const { return FGrilleCoords; }
    TAdaptateurListeEntites* AdaptateurCoords() const { return FAdaptateurCoords; }
    QAction* ActionAjoutCotisation() const { return FActionAjoutCotisation; }
    QAction* ActionSupprimerCotisation() const { return FActionSupprimerCotisation; }
    QAction* ActionAjoutCoords() const { return FActionAjoutCoords; }
    QAction* ActionSupprimerCoords() const { return FActionSupprimerCoords; }
    QAction* ActionAnnulerSaisie() const { return FActionAnnuler; }

private:
    void CreerInfos();
    void CreerCotisations();
    void CreerCoordsBancaires();
    // A caption and its control on a row of the identity group.
    void AjouterLigne(const QString& NomLibelle, const QString& Libelle, QWidget* Controle);
    void MontrerLigne(QWidget* Controle, bool Visible);
    void ChargerCombos(TCacheQelPaie& Cache, const TDsnDossier& Dsn);
    void ChargerPeriode();
    void ChargerCotisations();
    void ChargerCoordsBancaires();

    void SauverCotisation();
    // Recomputes the OPS payments of the body of that body contract, when
    // the window allows it.
    void RecalculerCaisse(qint64 DeclarationContratCaisseId);
    void ValiderCotisations();
    void SauverCoordsBancaires(TCoordsBancairesSpec* Coords);
    // Before leaving a bank-details row: its usage is required.
    void VerifierTypeUsage();

    TEtablissement* FEtablissement = nullptr;
    bool FNiveauEntreprise = false;
    bool FAutoriserCalculCaisse = false;
    TEtablissementPeriode* FEtablissementPeriode = nullptr;
    // The declared bodies and body contracts that may carry establishment
    // contributions (views on the cache's lists).
    std::unique_ptr<TListeEntiteQelPaie<TDeclarationCaisse>> FCaisses;
    std::unique_ptr<TListeEntiteQelPaie<TDeclarationContratCaisse>> FContratsCaisse;
    // The grid's subset of the cache's contributions (the adapter owns it).
    TQelListe<TCotisationEtablissement>* FVueCotisations = nullptr;
    // True only while Valider posts the contribution rows.
    bool FErreurSiIdAZero = false;

    QWidget* FPanelEntete;
    QLabel* FLabelEntete;
    QAction* FActionAnnuler;
    QGroupBox* FGroupBoxInfos;
    QFormLayout* FGrilleInfos;
    QLineEdit* FEditRS;
    QLineEdit* FEditNIC;
    TQELEditChoixListe* FApe;
    TQELEditChoixListe* FConvColl;
    TQELEditChoixListe* FOpco;
    QComboBox* FComboNatJur;
    QComboBox* FComboAssChom;
    TEditMonnaie* FEditEffectif;
    QComboBox* FComboDemandeSortie;
    QGroupBox* FGroupBoxAdresses;
    TFrameEtablissementAdresse* FFrameAdresse;

    QGroupBox* FGroupBoxCotisations;
    QWidget* FPanelBoutonsCotisations;
    TQELLiveGrid* FGrilleCotisations;
    TAdaptateurListeEntites* FAdaptateurCotisations = nullptr;
    QMenu* FMenuCotisations;
    QAction* FActionAjoutCotisation;
    QAction* FActionSupprimerCotisation;

    QGroupBox* FGroupBoxCoords;
    QWidget* FPanelBoutonsCoords;
    TQELLiveGrid* FGrilleCoords;
    TAdaptateurListeEntites* FAdaptateurCoords = nullptr;
    QMenu* FMenuCoords;
    QAction* FActionAjoutCoords;
    QAction* FActionSupprimerCoords;
};
