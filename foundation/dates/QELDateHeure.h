#pragma once
// Dates and times between the forms the databases and payroll files store
// ("yyyymmdd", "hhnnss", "yyyymmddhhnnss"), the displayed "dd/mm/yyyy", date
// values, durations in hours and minutes and decimal hours; month lengths,
// weekdays, working days and the payroll's 30-day month arithmetic.

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <cstdint>

// A duration or a clock time; Heures may exceed 23 for a duration.
struct TQELHrsMinSec
{
    qint32 Heures = 0;
    quint16 Minutes = 0;
    quint16 Secondes = 0;
};

// A period: first and last date.
struct TPeriode
{
    TDateTime Deb = 0;
    TDateTime Fin = 0;

    static TPeriode Create(TDateTime Debut, TDateTime FinPeriode) { return TPeriode{Debut, FinPeriode}; }
};

class QELDateHeure
{
public:
    QELDateHeure() = delete;

    // ---- Base text forms (failures raise EQELException with code 0) ----------

    // "yyyymmdd" to "dd/mm/yyyy"; the digits are not checked.
    static QString ConvertirChaineBaseEnChaineDate(const QString& Valeur);
    // "dd/mm/yyyy" to "yyyymmdd".
    static QString ConvertirChaineDateEnChaineBase(const QString& Valeur);
    // "yyyymmdd" to a date; empty text gives 0. An impossible day such as
    // 31 April raises the date encoder's EConvertError.
    static TDateTime ConvertirChaineDateBaseEnDateTime(const QString& ChaineDate);
    // "hhnnss" to a time of day; empty text gives 0.
    static TDateTime ConvertirChaineHeureBaseEnDateTime(const QString& ChaineHeure);
    // "yyyymmddhhnnss" to a date and time.
    static TDateTime ConvertirChaineDateHeureBaseEnDateTime(const QString& ChaineDateHeure);
    // "yyyymmdd" of that day (EConvertError for an impossible day).
    static QString ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour);
    static QString ConvertirAnMoJoEnChaineBase(const QString& Annee, const QString& Mois, const QString& Jour);
    // Empty for 0, else the date and time in the general format.
    static QString ConvertirDateTimeEnChaine(TDateTime DateTime);
    // True when the short date format reads D as a date.
    static bool VerifDate(const QString& D);
    // True when that day exists.
    static bool VerifDate(quint16 A, quint16 M, quint16 J);

    // ---- Months and weekdays -------------------------------------------------

    // Days in the month; a month outside 1-12 raises ERangeError.
    static int NbJoursMois(int Mois, int Annee);
    // JourTest, lowered to the month's last day when it is beyond it.
    static int TestJour(int JourTest, int MoisTest, int AnneeTest);
    // 1 = Sunday ... 7 = Saturday to 1 = Monday ... 7 = Sunday.
    static int ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek);
    // 1 = Monday ... 7 = Sunday.
    static int ObtenirNumJourSemaine(TDateTime LaDate);
    // The Monday of the week, time of day kept.
    static TDateTime ObtenirDateDebutSemaine(TDateTime LaDate);
    // The Sunday of the week.
    static TDateTime ObtenirDateFinSemaine(TDateTime LaDate);
    // The long name of day NumJour (1 = Monday ... 7 = Sunday); empty outside 1-7.
    static QString ObtenirNomJourDepuisNum(int NumJour);
    // Monday to Friday; there is no calendar of public holidays.
    static bool EstJourOuvre(TDateTime DateTraitement);
    // Days from Monday to Friday between the two dates (in either order),
    // both included; times of day are ignored.
    static int NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin);

    // ---- Periods and date arithmetic -----------------------------------------

    // Months between the two dates (year * 12 + month); never negative.
    static int DifferenceMois(TDateTime D1, TDateTime D2);
    // Days of a 360-day year of 30-day months, both ends included; 0 for
    // equal values.
    static int TaillePeriode(TDateTime D1, TDateTime D2);
    // TaillePeriode / 30, halves away from zero.
    static qint64 NbMoisPeriode(TDateTime D1, TDateTime D2);
    // Days in 30-day months, a month's last day counting as the 30th. A start
    // in a later month than the end gives 0.
    static int NbJours(TDateTime Deb, TDateTime Fin);
    // The whole day plus NbJourEnPlus days; the time of day is dropped.
    static TDateTime DatePlusNJour(TDateTime LaDate, int NbJourEnPlus);
    // The same day months later, lowered to the month's end; a month's last
    // day gives the target month's last day (time dropped).
    static TDateTime DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus);
    static TDateTime DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus);
    // One year later (29 February gives 28 February), one day less when
    // JourInclu: the last day of a one-year period starting on D.
    static TDateTime DatePlusUnAn(TDateTime D, bool JourInclu);
    // One year earlier, one day more when JourInclu: the first day of a
    // one-year period ending on D.
    static TDateTime DateMoinsUnAn(TDateTime D, bool JourInclu);
    // Milliseconds from 1 January 1970 at midnight (local time, no time
    // zone); 0 for an earlier value.
    static qint64 CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin);
    static qint64 CompterNbMillisecondesDepuis1Janvier1970();

    // ---- Hours, minutes and decimal hours --------------------------------------

    // Checks a duration "h:mm" or "h:mm:ss"; false with a message.
    static bool ValiderChaineHeures(const QString& ChaineHeures, bool AvecSecondes, QString& MsgErr);
    // A clock time: a duration of 5 or 8 characters whose hours are at most 23.
    static bool ValiderChaineHeure(const QString& ChaineHeure, bool AvecSecondes, QString& MsgErr);
    static bool EstUneDureeEnHeures(const QString& Valeur);
    // «930» and «9:30» become 09:30, and 09:30:00 with seconds.
    static QString NettoyerChaineHeure(const QString& ChaineHeure, bool AvecSecondes);
    static TQELHrsMinSec ConvertirChaineHeuresEnHrsMinSec(const QString& ChaineHeures);
    static bool ConvertirChaineEnHrsMinSec(const QString& Chaine, TQELHrsMinSec& HrsMinSec, QString& MsgErr);
    static bool ConvertirChaineEnHeuresDec(const QString& Chaine, Currency& HeuresDecimales, QString& MsgErr);
    static Currency ConvertirChaineEnHeuresDec(const QString& Chaine);
    static Currency ConvertirHrsMinSecEnHeuresDec(const TQELHrsMinSec& HrsMinSec);
    static TQELHrsMinSec ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales);
    static TDateTime ConvertirHrsMinSecEnDateTime(const TQELHrsMinSec& HrsMinSec);
    static TQELHrsMinSec ConvertirDateTimeEnHrsMinSec(TDateTime DateTime);
    static QString ConvertirHrsMinSecEnChaineHeures(const TQELHrsMinSec& HrsMinSec, bool AvecSecondes);
    static QString ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes);
    static TDateTime ConvertirChaineHeuresEnDateTime(const QString& ChaineHeures);
    static TDateTime ConvertirHeuresDecEnDateTime(Currency HeuresDecimales);
    static Currency ConvertirDateTimeEnHeuresDec(TDateTime DateTime);
    // Hours and minutes from HeureDeb to HeureFin as decimal hours; 0 when
    // HeureDeb is not before HeureFin. Seconds and whole days do not count.
    static Currency ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin);
};
