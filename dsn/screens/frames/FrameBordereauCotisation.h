#pragma once
// The contribution slips of one declared organism contract (block
// S21.G00.22) and, under the current slip, its aggregated contributions
// (block S21.G00.23): each slip's total, the contribution amount computed
// from base and rate, the production amounts restored, incomplete rows
// refused by the validation passes, and the organism's payments computed
// again after each stored change when the window allows it.

#include "dsn/screens/frames/FrameBlocDsn.h"
#include "foundation/runtime/SysUtils.h"

class QGroupBox;
class QMenu;

class TFrameBordereauCotisation : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueCode = QStringLiteral("S21.G00.23.001");
    static inline const QString RubriqueQualifiant = QStringLiteral("S21.G00.23.002");
    static inline const QString MessageBordereau = QStringLiteral("Un bordereau n'est pas correctement renseigné.");
    static inline const QString MessageCotisation = QStringLiteral("Une cotisation n'est pas correctement renseignée.");
    static inline const QString QuestionSuppressionBordereau =
        QStringLiteral("Voulez-vous supprimer ce bordereau de cotisation de la déclaration en cours ?\r\nAttention "
                       "toutes les cotisations agrégées liées seront supprimées.");
    static inline const QString QuestionSuppressionCotisation =
        QStringLiteral("Voulez-vous supprimer cette cotisation ?");

    // Slip grid columns.
    enum
    {
        ColDateDeb,
        ColDateFin,
        ColIdCrm,
        ColTotal,
        ColId,
        ColVide
    };
    // Contribution grid columns.
    enum
    {
        ColCode,
        ColAssQual,
        ColInsee,
        ColIdCrmCotis,
        ColAssMontant,
        ColCotTaux,
        ColTauxDeclare,
        ColCotMontant,
        ColAssMontantCalc,
        ColCotMontantCalc,
        ColOrigineProd
    };

    explicit TFrameBordereauCotisation(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDeclarationContratCaisse& Dcc, TDsnDossier& Dsn,
                      bool AutoriserCalculCaisse);
    void Valider() override;
    void MajBoutons() override;

    void AjouterBordereau();
    void SupprimerBordereau();
    void AjouterCotisation();
    void SupprimerCotisation();
    // Puts the production base and amount back on the contribution at that
    // row (after a confirmation).
    void ReprendreValeursCalculees(int Ligne);

    // Round(base × rate / 100) on the exact amounts, halves away from zero.
    static Currency MontantCotisation(double Assiette, double Taux);
    // The sum of the effective amounts of the slip's contributions in the
    // cache, to the cent.
    Currency TotalBordereau(qint64 BordereauId) const;
    // The total as the slip grid shows it ("1 234,56").
    static QString TexteTotal(Currency Total);

    TQELLiveGrid* GrilleBordereaux() const { return FGrilleBordereaux; }
    TQELLiveGrid* GrilleCotisations() const { return FGrilleCotisations; }
    TAdaptateurListeEntites* AdaptateurBordereaux() const { return FAdaptateurBordereaux; }
    TAdaptateurListeEntites* AdaptateurCotisations() const { return FAdaptateurCotisations; }
    QGroupBox* GroupBoxCotisations() const { return FGroupBoxCotisations; }

private:
    void ChargerBordereaux();
    void ChargerCotisAgregees(const TBordereauCotisation* Bordereau);
    void SauverBordereau();
    void SauverCotisation();
    void CalculerMontant();
    void RecalculerVersements();
    void PasseCotisations();
    void PasseBordereaux();
    // The before-scroll check of the slip list: both passes, a refusal
    // shown and the move abandoned.
    void VerifierAvantDefilement();
    void ApresDefilementBordereaux();
    void RetenirValeurs();
    bool MarqueSaisie(int Ligne) const;
    bool CelluleCotisationModifiable(int ACol, int ARow) const;

    TDeclarationContratCaisse* FDeclarationContratCaisse = nullptr;
    TDeclarationCaisse* FDeclarationCaisse = nullptr;
    bool FAutoriserCalculCaisse = false;
    bool FErreurSiIdAZero = false;
    // The current contribution's base and rate as they were before the
    // edit: the amount is computed again only when one of them changed.
    const TCotisationAgregee* FCotisationRetenue = nullptr;
    double FAssietteRetenue = 0;
    double FTauxRetenu = 0;

    QGroupBox* FGroupBoxBordereaux;
    QGroupBox* FGroupBoxCotisations;
    QWidget* FPanelBordereaux;
    QWidget* FPanelCotisations;
    TQELLiveGrid* FGrilleBordereaux;
    TQELLiveGrid* FGrilleCotisations;
    TAdaptateurListeEntites* FAdaptateurBordereaux = nullptr;
    TAdaptateurListeEntites* FAdaptateurCotisations = nullptr;
    QAction* FActionAjoutBordereau;
    QAction* FActionSupprBordereau;
    QAction* FActionAjoutCotisation;
    QAction* FActionSupprCotisation;
    // The lists the adapters own (the cache's entities).
    TQelListe<TBordereauCotisation>* FVueBordereaux = nullptr;
    TQelListe<TCotisationAgregee>* FVueCotisations = nullptr;
    QMenu* FMenuBordereaux;
    QMenu* FMenuCotisations;
};
