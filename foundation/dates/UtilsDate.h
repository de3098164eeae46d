#pragma once
// The compact "serial" date texts that the payroll data and its web services
// exchange ("YYYYMM", "YYYYMMDD", "YYYYMMDDHHNNSS"), payroll periods, ages,
// seniority and the days two periods have in common.

#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

enum TTypeSerialDate
{
    tsdMois,
    tsdDate,
    tsdDateHeure
};

class UtilsDate
{
public:
    UtilsDate() = delete;

    // A serial text of 6, 8 or 14 characters (measured without surrounding
    // blanks) to a date value; any other length gives 0. Parts that are no
    // integers raise EConvertError, as does an impossible date.
    static TDateTime StringSerialToDateTime(const QString& LaDate);
    // Empty for 0; an unknown kind raises Exception "Format de date inconnu !".
    static QString DateTimeToStringSerial(TDateTime LaDate, TTypeSerialDate TypeSerial);
    static QString DateTimeStringSerialToString(const QString& LaDate, TTypeSerialDate TypeSerial);
    static int GetYearFromStringSerial(const QString& LaDate);
    static int GetMonthFromStringSerial(const QString& LaDate);
    // 1 when the text has no day.
    static int GetDayFromStringSerial(const QString& LaDate);
    static QString DateSql(int Annee, int Mois, int Jour, TTypeSerialDate TypeSerial);

    // A payroll period number is the month number of the millésime.
    static void AnneeMoisPeriode(int Periode, int Millesime, int& Annee, int& Mois);
    // First and last day of month Periode of year Millesime, at midnight.
    static TPeriode DatePeriode(int Periode, int Millesime);
    static int PeriodeDate(TDateTime D);

    // Whole years from DateNaissance to Periode; the birthday itself counts.
    static int Age(TDateTime DateNaissance, TDateTime Periode);
    // Seniority in months (or years when EnAnnee), four decimals.
    static Currency CalculAnciennete(TDateTime DateAnc, TDateTime DateEnCours, bool EnAnnee, bool PrendreEnCompteJours,
                                     Currency ModificationAnciennete);
    // "830" gives "8:30", "0830" "08:30"; blank gives an empty text.
    static QString AjoutSeparateurHoraireString(const QString& Horaire, const QString& Separateur);
    // True when DateActuelle lies within the bounds; a bound of 0 is open.
    static bool DeterminerInclusionDates(TDateTime DateDebut, TDateTime DateActuelle, TDateTime DateFin);
    // The whole days from the later start to the earlier end, or 0.
    static int CalculerNbJoursCommun(TDateTime Deb1, TDateTime Fin1, TDateTime Deb2, TDateTime Fin2);
    // The same on "yyyymmdd" texts (empty = 0).
    static int CalculerNbJoursCommun(const QString& Deb1, const QString& Fin1, const QString& Deb2,
                                     const QString& Fin2);
    static int CalculerNbJoursCommun(const TPeriode& P1, const TPeriode& P2);
};
