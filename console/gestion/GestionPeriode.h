#pragma once
// The payroll production of each client file, month by month: the progress
// table AVANCEMENT_DOSSIER of the supervisor base (one row per file and
// period, the open period marked, the production counters, the request flags
// of the calculation service) and the per-contract tracking rows
// DONNEES_ZOVIVIVAZUD_BULLETIN of the file's payroll base.
//
// Class methods only; the state lives in the bases, reached through the
// server singleton. No window: the payslip life cycle calls them too.
//
// Periods are texts "YYYYMM"; dates in the payroll base texts "YYYYMMDD",
// compared as texts with the period (a contract entering during P compares
// greater than P and gets no tracking row when P is created: the payroll
// production outside the program relies on that).

#include <QString>
#include <QStringList>

class TGestionPeriode
{
public:
    TGestionPeriode() = delete;

    // Year and month of a period; EConvertError when either is no number.
    static void AnneeMois(const QString& PeriodeEnCoursDossier, int& Mois, int& Annee);
    static QString PeriodePrecedente(const QString& Periode);
    static QString PeriodeSuivante(const QString& Periode);
    // "mars 2024".
    static QString DateFormatAffichage(const QString& PeriodeEnCoursDossier);

    static bool TesterPeriodeExiste(int IdAdresse, const QString& PeriodeATester);
    // The progress row, then the period's tracking rows.
    static void CreerPeriode(const QString& CodeDossier, int IdAdresse, const QString& PeriodeACreer);
    // Periode becomes the file's open period.
    static void MiseAJourAvancementDossier(int IdAdresse, const QString& Periode);
    static void DiminuerNbDSNTotal(int IdAdresse, const QString& Periode);
    // The file's periods, ascending; the index of the open period.
    static int RemplirStringListPeriode(int IdAdresse, QStringList& ListePeriode);

    // The missing tracking rows of one period (of every tracked period)
    // inserted, then the rows of contracts that no longer stand deleted; one
    // transaction, refused while the file is being restored.
    static void MiseAJourDSB(const QString& CodeDossier, const QString& Periode);
    static void MiseAJourDSB(const QString& CodeDossier);
    // The counters of every period of the file recomputed from its tracking
    // rows. A row that cannot be written reruns the whole update once (with
    // AppelDepuisErreur), then the loop goes on; a failure of that rerun
    // goes to the caller.
    static void MajAVANCMENT_DOSSIER(const QString& CodeDossier, int IdAdresse, bool AppelDepuisErreur);

    static bool TesterValidationPeriodePossible(const QString& CodeDossier, int IdAdresse,
                                                const QString& PeriodeActuelle);
    // Closes P and opens the next period, once: the closing is claimed on
    // the supervisor's row of P, which must be the file's open period
    // (another caller, at the same time or later, gets "La période ... n'est
    // plus la période en cours du dossier ..." and nothing changes). The
    // next period's progress row and open mark are written in the
    // supervisor's transaction; its tracking rows, the contract states, the
    // apprenticeship-tax reset, the payroll mass and the carried reference
    // values are one transaction on the payroll base, committed inside it.
    // Refused while the file is being restored.
    static void ValiderPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    // The closing of the client-file view's button, which showed the
    // period closable: refused too ("La période ... ne peut plus être
    // clôturée ...") when, under the claim, it no longer is
    // (TesterValidationPeriodePossible), as after another collaborator's
    // reset of the period.
    static void ValiderPeriodeAffichee(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    static void GestionTaxeApprentiExo(const QString& CodeDossier, const QString& Periode);
    static void CalculerEtSauvegarderMasseSalariale(const QString& CodeDossier, const QString& Periode);
    static void ReporterValeursReferencesMaintenues(const QString& CodeDossier, const QString& Periode);

private:
    static void Cloturer(const QString& CodeDossier, int IdAdresse, const QString& Periode, bool VerifierPossible);
    // Locks the progress row of P and tells whether P is the open period.
    static bool RevendiquerCloture(int IdAdresse, const QString& Periode);
    // Under the claim: P and the file's other marked periods.
    static QStringList PeriodesMarquees(int IdAdresse, const QString& Periode);
    // The open mark moved from Marquees to Suivante, whose row exists or is
    // queued in the block.
    static void DeplacerMarqueEnCours(int IdAdresse, const QStringList& Marquees, const QString& Suivante);
    static void MiseAJourSuivi(const QString& CodeDossier);
    static void MajAvancement(const QString& CodeDossier, int IdAdresse, bool AppelDepuisErreur);
    static void InsererSuiviPeriode(const QString& CodeDossier, const QString& Periode);
    static void SupprimerSuiviOrphelin(const QString& CodeDossier);
    static void InsererAvancement(int IdAdresse, const QString& Periode);
};

class TGestionAD
{
public:
    TGestionAD() = delete;

    // The file's open period, empty when none is marked.
    static QString PeriodeEnCoursDossier(int IdAdresse);
    // The same for a file known by its code in the directory; a code the
    // directory does not know raises EQELException.
    static QString PeriodeEnCoursDossier(const QString& CodeDossier);
};
