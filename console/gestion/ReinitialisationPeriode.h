#pragma once
// Repairing the production of a client file by hand: resetting a period,
// going back to the previous one, restarting at a chosen period.
//
// Several collaborators may act on the same file at once: each operation
// first claims the file's progress rows in a transaction of the supervisor
// base (a row lock on each) and checks under that lock that the file is as
// the window showed it (the same open period, the previous period still
// there for a return, no calculated payslip in the next one); a closing or another tool that came
// first makes it refuse with "La période ... n'est plus la période en cours
// du dossier ...", before anything is changed. It is refused too while the
// file is being restored. Then, under the claim: what lives outside the
// payroll base (the DSN deleted through the DSN facade, the stored payslip
// documents), every payroll-base statement in one transaction, and the
// supervisor's statements, committed with the claim. Every step can run
// again: an operation that failed half-way is completed by running it again.
//
// No window: the reset utility and the period-choice dialog call these.

#include <QDate>
#include <QString>

#include <functional>

class TReinitialisationPeriode
{
public:
    TReinitialisationPeriode() = delete;

    // Every computed datum of P deleted, the contracts put back; the open
    // period stays.
    // PeriodeOuverte is the file's open period as the window showed it (a
    // null text: the one of now).
    static void ReinitialiserPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                                     const QString& PeriodeOuverte = QString());
    // The reset of P, then the period before P becomes the open one (the
    // progress row of P deleted, the computed headcounts of that period
    // dropped; from a January, the annual computed headcounts of the year
    // before that period marked to compute again).
    static void RetourPeriodePrecedente(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                                        const QString& PeriodeOuverte = QString());
    // Every computed datum of the file deleted and the production restarted
    // at Periode ("YYYYMM"); a text that is no valid period raises
    // EQELException before anything is deleted. The DSN base and the
    // stored payslip documents are left.
    static void ChoisirPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                               const QString& PeriodeOuverte = QString());

    // "YYYYMM" with six digits and a month from 01 to 12.
    static bool PeriodeValide(const QString& Periode);
    // The effective-hours purge of a period: from the Monday of the week
    // holding its first day to the last Sunday of its month.
    static QDate DebutPurgeHeures(const QString& Periode);
    static QDate FinPurgeHeures(const QString& Periode);

    // Deletes the stored payslip documents of a period (file code, period);
    // set by whoever holds the document store. Unset, the documents stay.
    static inline std::function<void(const QString&, const QString&)> SupprimerDocumentsBulletins;

    static inline const QString MessageBulletinsSuivants =
        QStringLiteral("La dévalidation de la période est bloquée en raison de la présence de bulletins sur la période "
                       "suivante.");
    static inline const QString MessagePeriodeInvalide =
        QStringLiteral("La période doit être saisie au format AAAAMM avec un mois de 01 à 12.");

private:
    // What the claim checks besides the open period.
    struct TRevendication
    {
        QString CodeDossier;
        QString PeriodeMessage;   // the period the refusal names
        bool PrecedentePresente;  // the previous period's too
        bool SansBulletinSuivant; // no calculated payslip in the next period
    };
    // Inside the supervisor's transaction: locks the file's progress rows
    // and raises EQELException when the file is no longer as expected.
    static void Revendiquer(int IdAdresse, const QString& Periode, const QString& PeriodeOuverte,
                            const TRevendication& Attendu, const char* Operation);
    // The reset of P under the claim, SuiteDossier in its payroll-base
    // transaction and SuiteSuperviseur in the supervisor's.
    static void Purger(const QString& CodeDossier, int IdAdresse, const QString& Periode, const QString& PeriodeOuverte,
                       bool RetourPeriodePrec, const char* Operation, const std::function<void()>& SuiteDossier,
                       const std::function<void()>& SuiteSuperviseur);
    static void PurgerHorsBase(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    static void PurgerBaseDossier(const QString& CodeDossier, const QString& Periode, const QString& PeriodeOuverte,
                                  bool RetourPeriodePrec);
};
