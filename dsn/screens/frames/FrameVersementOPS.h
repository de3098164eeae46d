#pragma once
// The DSN's payments to social protection bodies (block S21.G00.20) and,
// for a complementary organism, the payment's components (block
// S21.G00.55): the cells an organism's type leaves open, the amount of a
// complementary payment read as the sum of its components, the defaults of
// a new payment by organism type, production payments excluded rather than
// deleted and their amount restored, and the bank and mode choices.

#include "dsn/screens/frames/FrameBlocDsn.h"
#include "foundation/runtime/SysUtils.h"

#include <initializer_list>

class QGroupBox;
class QMenu;

class TFrameVersementOPS : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueModePaiement = QStringLiteral("S21.G00.20.010");
    static inline const QString MessageAucuneBanque = QStringLiteral("Aucune banque existante à ajouter");
    static inline const QString EntiteDgfip = QStringLiteral("DGFIP_PAS");
    static inline const QString QuestionSuppressionComposant =
        QStringLiteral("Voulez-vous supprimer ce composant de versement ?");

    enum
    {
        ColCaisse,
        ColDateDeb,
        ColDateFin,
        ColBanque,
        ColModePaiement,
        ColMontant,
        ColDatePaiement,
        ColSiretPayeur,
        ColIdCrm,
        ColMontantCalc,
        ColId,
        ColOrigineProd,
        ColExclure
    };
    enum
    {
        ColTypePop,
        ColCodeAff,
        ColPeriode,
        ColIdCrmComposant,
        ColMontantComposant,
        ColMontantCalcComposant
    };

    explicit TFrameVersementOPS(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    void Valider() override;
    void MajBoutons() override;

    void AjouterVersement();
    void SupprimerVersement();
    void AjouterComposant();
    void SupprimerComposant();
    void ReprendreMontantCalcule(int Ligne);

    // Whether a cell of the payment grid (model row) may be edited.
    bool CelluleVersementModifiable(int ACol, int Ligne) const;
    // The amount column's text: a complementary payment's components
    // summed (never below 0), any other payment's own amount.
    QString TexteMontant(const TVersementOps& Versement) const;
    // The sum of the DSN's components of the payment, added exactly.
    Currency SommeComposants(qint64 VersementId) const;

    TQELLiveGrid* GrilleVersements() const { return FGrilleVersements; }
    TQELLiveGrid* GrilleComposants() const { return FGrilleComposants; }
    TAdaptateurListeEntites* AdaptateurVersements() const { return FAdaptateurVersements; }
    TAdaptateurListeEntites* AdaptateurComposants() const { return FAdaptateurComposants; }
    QGroupBox* GroupBoxComposants() const { return FGroupBoxComposants; }

private:
    void AfterScrollRefreshVersement();
    void SauverVersement();
    void SauverComposant();
    const TDeclarationCaisse* Caisse(qint64 Id) const;
    // Read-only by the organism's type: a payment without organism is
    // open; one whose organism is unknown or of a type of Types is not.
    bool FermeParType(const TVersementOps& Versement, std::initializer_list<int> Types) const;
    bool MarqueSaisie(int Ligne) const;

    QGroupBox* FGroupBoxVersements;
    QGroupBox* FGroupBoxComposants;
    QWidget* FPanelVersements;
    QWidget* FPanelComposants;
    TQELLiveGrid* FGrilleVersements;
    TQELLiveGrid* FGrilleComposants;
    TAdaptateurListeEntites* FAdaptateurVersements = nullptr;
    TAdaptateurListeEntites* FAdaptateurComposants = nullptr;
    TQelListe<TVersementOps>* FVueVersements = nullptr;
    TQelListe<TComposantVersement>* FVueComposants = nullptr;
    QAction* FActionAjoutVersement;
    QAction* FActionSupprVersement;
    QAction* FActionAide;
    QAction* FActionAjoutComposant;
    QAction* FActionSupprComposant;
};
