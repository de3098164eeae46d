#pragma once
// The payslip services the console calls: payslip generation, the payslip
// life cycle (validation, devalidation, recalculation requests, seen
// marks), the payslip and advance presence tests and the transfer
// generation dialog.
//
// The payslip module registers its own at start-up (the caller stays the
// owner). Until then the headless default answers the read-only questions
// from the bases and refuses, with a box, every operation that would change
// payslips, changing nothing. Every call is traced.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TQELPaieDossier;

// An edition of generated payslips, owned by whoever asked for it.
class IEditionBulletins
{
public:
    virtual ~IEditionBulletins() = default;
};

struct TOptionsGenerationBulletins
{
    bool EnvoieGED = false;
    bool AfficherDocuments = false;
    int TypeDeTri = 0;
    // Raised after a validation made from the preview.
    std::function<void()> SurValidation;
};

class IServicesBulletin
{
public:
    virtual ~IServicesBulletin() = default;

    // Payslips of a contract chain (IdContrat) or of the whole establishment
    // (IdContrat 0) for the period; nullptr when none was made.
    virtual std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int IdAdresse,
                                                                int IdEtablissement, const QString& Periode,
                                                                int IdContrat,
                                                                const TOptionsGenerationBulletins& Options) = 0;
    // The monthly DSN of the head establishment must wait for the others.
    virtual bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId) = 0;

    virtual void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                                const QString& Periode, bool DsdBloquer) = 0;
    virtual void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                             bool DsdBloquer) = 0;
    virtual void DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat) = 0;
    virtual void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) = 0;
    virtual void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat,
                                 int AdresseId) = 0;
    virtual void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                int AdresseId) = 0;
    virtual void InvaliderContrat(const QString& CodeDossier, const QString& Periode,
                                  const QList<int>& ListeIdContrat) = 0;
    virtual void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) = 0;
    virtual void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat) = 0;
    // ListeIdContrat: contract ids as text, separated by commas.
    virtual void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat) = 0;
    virtual void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) = 0;
    virtual void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) = 0;

    // The contract exists and its state is not 0.
    virtual bool EstContratValide(const QString& CodeDossier, int IdContrat) = 0;
    // Progress rows of that address and period with payslips to calculate.
    virtual int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode) = 0;

    // A payslip, an advance of the period (DatePeriode: a day count from 30/12/1899).
    virtual bool VerifierPresenceBulletins(TQELPaieDossier& BaseDossier, double DatePeriode) = 0;
    virtual bool VerifierPresenceAcomptes(TQELPaieDossier& BaseDossier, double DatePeriode) = 0;

    // The transfer generation dialog (ModeGeneration: 0 salaries, 1 advances).
    virtual void AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier& Dossier, int Periode, int Millesime,
                                             const QString& EtabNIC, int IdEtab) = 0;

    // The registered services, else the headless default.
    static IServicesBulletin& Instance();
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IServicesBulletin* Services);

    static inline const QString MessageIndisponible =
        QStringLiteral("Le module des bulletins n'est pas encore disponible.");
};
