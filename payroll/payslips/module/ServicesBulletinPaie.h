#pragma once
// The payslip module's services as the console sees them: payslip
// generation (the preview of a contract chain or of an establishment, an
// establishment's prepared behind the wait window), the transfer checks that decide whether the client-file view
// offers "Virement de salaires" and "Virement des acomptes", and the SEPA
// settings of the process (one object, kept as long as the services).

#include "payroll/payslips/apercu/ApercuBulletins.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"

class TServicesBulletinPaie : public TServicesBulletinApercu
{
public:
    using TServicesBulletinApercu::TServicesBulletinApercu;

    // The preview shown, or the generated payslips left to the caller. A
    // scope without payslip says so and gives nothing.
    std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int IdAdresse, int IdEtablissement,
                                                        const QString& Periode, int IdContrat,
                                                        const TOptionsGenerationBulletins& Options) override;

    // DatePeriode: the first day of the period, as a day count from 30/12/1899.
    bool VerifierPresenceBulletins(TQELPaieDossier& BaseDossier, double DatePeriode) override;
    bool VerifierPresenceAcomptes(TQELPaieDossier& BaseDossier, double DatePeriode) override;

    // "Génération des virements" for the establishment; a client file
    // without bank is said and the dialog is not shown.
    void AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier& Dossier, int Periode, int Millesime,
                                     const QString& EtabNIC, int IdEtab) override;

    TParametresSEPA& ParametresSEPA() { return FParametresSEPA; }

    // The payslip life cycle (TGestionBulletin).
    bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId) override;
    void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                        const QString& Periode, bool DsdBloquer) override;
    void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                     bool DsdBloquer) override;
    void DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat) override;
    void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override;
    void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat,
                         int AdresseId) override;
    void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                        int AdresseId) override;
    void InvaliderContrat(const QString& CodeDossier, const QString& Periode,
                          const QList<int>& ListeIdContrat) override;
    void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override;
    void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat) override;
    void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat) override;
    void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override;
    void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override;
    bool EstContratValide(const QString& CodeDossier, int IdContrat) override;
    int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode) override;

    // "YYYYMM" of a day count.
    static QString Periode(double DatePeriode);

private:
    TParametresSEPA FParametresSEPA;
};
