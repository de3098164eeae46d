#pragma once
// A client file's payslips through their life cycle: validation of a
// contract chain or of an establishment (with the DSN tracking rows it
// opens, the filing of its payslips and of the establishment's bundle),
// devalidation, recalculation requests, invalidation, the "seen" marks,
// the transfer date and the diffusion mark. Everything it knows lies in the
// client file's payroll base and the supervisor's progress rows.
//
// Several collaborators work on one file at once, so each operation writes
// its payroll-base rows in one transaction, the restore lock checked in it
// and the contracts it changes read under their row locks first:
// - a validation prepares its documents and writes their PDFs before any
//   write (a template or plan failure changes nothing), then claims the
//   contract's state in its transaction (one that another collaborator
//   validated meanwhile is refused with MessageDejaValide, nothing
//   written), and only after the commit opens the DSN tracking rows, files
//   the payslips (one small transaction each) and the establishment's
//   bundle. A filing failure then leaves the payslips validated and not
//   diffused, for the next filing to take, and says so;
// - devalidation, recalculation and invalidation delete the stored
//   documents and raise the supervisor's request flag only once the payroll
//   base has committed.
// Contract ids reach SQL bound; a list that holds something other than
// whole numbers raises EConvertError before anything is read.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TGestionEditionBulletin;
class TQELQuery;

class TGestionBulletin
{
public:
    TGestionBulletin() = delete;

    static inline const QString PlanClassement = QStringLiteral("PEBU");
    static inline const QString MessagePlanContrat =
        QStringLiteral("Validation du bulletin impossible: Veuillez paramétrer un plan de classement GED.");
    static inline const QString MessagePlanEtab =
        QStringLiteral("Validation des bulletins impossible: Veuillez paramétrer un plan de classement GED.");
    static inline const QString MessagePlanDiffusion =
        QStringLiteral("Diffusion des bulletins impossible: Veuillez paramétrer un plan de classement GED.");
    static inline const QString MessageDejaValide =
        QStringLiteral("Ce bulletin vient d'être validé par un autre collaborateur.");
    static inline const QString MessageAucunARecalculer = QStringLiteral("Aucun bulletin à recalculer");
    // %1: the store's own message.
    static inline const QString MessageClassement =
        QStringLiteral("Les bulletins sont validés, mais leur classement en GED a échoué :\n%1\nIls seront classés "
                       "lors de la prochaine validation.");

    static void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                               const QString& Periode, bool DsdBloquer);
    static void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                            bool DsdBloquer);
    // IdContrat: one id or a comma list.
    static void DevaliderContrat(const QString& CodeDossier, const QString& Periode, const QString& IdContrat);
    static void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement);
    // ListeIdContrat: a comma list; empty says MessageAucunARecalculer.
    static void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat,
                                int AdresseId);
    static void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int AdresseId);
    static void InvaliderContrat(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat);
    static void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement);

    static void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat);
    static void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& IdContrat);
    static void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement);
    static void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement);
    // Today's transfer date on the rows of these DSB_ID; none for an empty list.
    static void VirerListe(const QString& CodeDossier, const QList<int>& ListeSal);
    // Today's diffusion date on the payslip's row (when its validation date
    // is set, VerifValidation; when it is empty, otherwise), and its stored
    // document (the detailed one with bulDetaille) marked diffusable.
    static void Diffuser(const QString& CodeDossier, int IdBulletin, bool VerifValidation, bool bulDetaille);

    static bool EstContratValide(const QString& CodeDossier, int IdContrat);
    // No row of the period without a validation date (none at all counts).
    static bool EstEtabValide(const QString& CodeDossier, const QString& Periode, int IdEtablissement);
    static bool PossedeEnregValider(const QString& CodeDossier, const QString& Periode, int IdEtablissement);
    static int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& PeriodeSuivante);
    // The CTT_ID of the query's rows as a comma list.
    static QString CreationListeCttID(TQELQuery& QueryContrat);
    // The contract's exit date lies in the period.
    static bool EstSortieDansPeriode(const QString& CodeDossier, const QString& Periode, int IdContrat);

    // Run between the documents' preparation and the transaction that
    // claims the states: what another collaborator does meanwhile (tests).
    static inline std::function<void()> SurDocumentsPrepares;

private:
    static void CreerDSNFinContratsEtab(const QString& CodeDossier, const QString& Periode, int IdAdresse,
                                        int IdEtablissement);
    // The establishment's bundle, once every payslip of it is validated;
    // Edition: one already generated, else made here.
    static void DiffuserBulletinsEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                      TGestionEditionBulletin* Edition, int IdAdresse);
    // The prepared payslips filed; a failure says the payslips stay validated.
    static void Deposer(TGestionEditionBulletin& Edition);
    static QStringList ContratsEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                    int EtatBulletin);
};
