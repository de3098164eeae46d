#pragma once
// The payslip preview of a contract chain or of an establishment for one
// period, as the console opens it from a client file: one group per
// contract, its payslips printed from their template over their lines, the
// final pay receipt of a contract that ends in the period. The full
// payslip generation (merge fields, clarified and detailed kinds, letters,
// filing) replaces it through the payslip services the console calls.
//
// The console reaches it through IServicesBulletin: TServicesBulletinApercu
// wraps the services registered before it and answers only the request to
// show payslips; every other operation goes to the wrapped services.

#include "console/gestion/ServicesBulletin.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"

#include <QString>

#include <memory>

class TDataSet;

class TApercuBulletins
{
public:
    TApercuBulletins() = delete;

    static inline const QString MessageAucun = QStringLiteral("Aucun bulletin pour cette période.");

    // Periode: "YYYYMM"; IdContrat 0: the establishment's contracts. None
    // when the scope has no payslip.
    static std::unique_ptr<TFormPrevisuBulletin> Creer(const QString& CodeDossier, const QString& Periode,
                                                       int IdEtablissement, int IdContrat);
    // What a payslip's template prints: its lines in rubric order.
    static std::unique_ptr<TDataSet> DonneesBulletin(const QString& CodeDossier, int BulId);
    // What a ".cmt" document merges its "[CODE]" fields from (CODE, TEXTE,
    // MONTANT), empty: the fields print as the model writes them.
    static std::unique_ptr<TDataSet> DonneesDocument();
};

class TServicesBulletinApercu : public IServicesBulletin
{
public:
    // Suivant: the services answering everything else (the caller's).
    explicit TServicesBulletinApercu(IServicesBulletin& Suivant) : FSuivant(Suivant) { }

    std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int IdAdresse, int IdEtablissement,
                                                        const QString& Periode, int IdContrat,
                                                        const TOptionsGenerationBulletins& Options) override;
    bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId) override
    {
        return FSuivant.BloquerDSNEtab(CodeDossier, Periode, AdrId, EtabId);
    }
    void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                        const QString& Periode, bool DsdBloquer) override
    {
        FSuivant.ValiderContrat(CodeDossier, IdAdresse, IdEtablissement, IdContrat, Periode, DsdBloquer);
    }
    void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                     bool DsdBloquer) override
    {
        FSuivant.ValiderEtab(CodeDossier, Periode, IdEtablissement, IdAdresse, DsdBloquer);
    }
    void DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        FSuivant.DevaliderContrat(CodeDossier, Periode, IdContrat);
    }
    void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        FSuivant.DevaliderEtab(CodeDossier, Periode, IdEtablissement);
    }
    void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat,
                         int AdresseId) override
    {
        FSuivant.RecalculContrat(CodeDossier, Periode, ListeIdContrat, AdresseId);
    }
    void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int AdresseId) override
    {
        FSuivant.RecalculerEtab(CodeDossier, Periode, IdEtablissement, AdresseId);
    }
    void InvaliderContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat) override
    {
        FSuivant.InvaliderContrat(CodeDossier, Periode, ListeIdContrat);
    }
    void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        FSuivant.InvaliderEtab(CodeDossier, Periode, IdEtablissement);
    }
    void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        FSuivant.BulletinVu(CodeDossier, Periode, IdContrat);
    }
    void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat) override
    {
        FSuivant.BulletinNonVu(CodeDossier, Periode, ListeIdContrat);
    }
    void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        FSuivant.BulletinEtabVu(CodeDossier, Periode, IdEtablissement);
    }
    void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        FSuivant.BulletinEtabNonVu(CodeDossier, Periode, IdEtablissement);
    }
    bool EstContratValide(const QString& CodeDossier, int IdContrat) override
    {
        return FSuivant.EstContratValide(CodeDossier, IdContrat);
    }
    int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode) override
    {
        return FSuivant.VerifierPresenceBulletinPeriodeSuivante(IdAdresse, Periode);
    }
    bool VerifierPresenceBulletins(TQELPaieDossier& BaseDossier, double DatePeriode) override
    {
        return FSuivant.VerifierPresenceBulletins(BaseDossier, DatePeriode);
    }
    bool VerifierPresenceAcomptes(TQELPaieDossier& BaseDossier, double DatePeriode) override
    {
        return FSuivant.VerifierPresenceAcomptes(BaseDossier, DatePeriode);
    }
    void AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier& Dossier, int Periode, int Millesime,
                                     const QString& EtabNIC, int IdEtab) override
    {
        FSuivant.AfficherGenerationVirements(ModeGeneration, Dossier, Periode, Millesime, EtabNIC, IdEtab);
    }

private:
    IServicesBulletin& FSuivant;
};
