#pragma once
// Repairing the production of a client file by hand: resetting a period,
// going back to the previous one, restarting at a chosen period.
//
// Each operation works in three steps so that a failure never leaves the
// payroll base half purged: first what lives outside the payroll base (the
// DSN deleted through the DSN facade, the stored payslip documents), then
// every payroll-base statement in one transaction, then the supervisor
// base's statements in one. Every step can run again: an operation that
// failed half-way is completed by running it again.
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
    static void ReinitialiserPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    // The reset of P, then the period before P becomes the open one (the
    // progress row of P deleted, the computed headcounts of that period
    // dropped; from a January, the annual computed headcounts of the year
    // before that period marked to compute again).
    static void RetourPeriodePrecedente(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    // Every computed datum of the file deleted and the production restarted
    // at Periode ("YYYYMM"); a text that is no valid period raises
    // EQELException before anything is deleted. The DSN base and the
    // stored payslip documents are left.
    static void ChoisirPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode);

    // "YYYYMM" with six digits and a month from 01 to 12.
    static bool PeriodeValide(const QString& Periode);
    // The effective-hours purge of a period: from the Monday of the week
    // holding its first day to the last Sunday of its month.
    static QDate DebutPurgeHeures(const QString& Periode);
    static QDate FinPurgeHeures(const QString& Periode);

    // Deletes the stored payslip documents of a period (file code, period);
    // set by whoever holds the document store. Unset, the documents stay.
    static inline std::function<void(const QString&, const QString&)> SupprimerDocumentsBulletins;

    static inline const QString MessagePeriodeInvalide =
        QStringLiteral("La période doit être saisie au format AAAAMM avec un mois de 01 à 12.");

private:
    static void PurgerHorsBase(const QString& CodeDossier, int IdAdresse, const QString& Periode);
    static void PurgerBaseDossier(const QString& CodeDossier, const QString& Periode, const QString& PeriodeOuverte,
                                  bool RetourPeriodePrec);
};
