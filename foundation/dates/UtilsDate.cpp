/*
 * Converts between serial date texts of 6, 8 or 14 characters and date values, and works out
 * payroll month bounds, ages, seniority and shared days. Changing one serial form into another
 * always passes through a date value, so the date is checked on the way and 0 stands for "no date"
 * in both directions. Month lengths come from QELDateHeure and the four-decimal rounding from
 * QELFormater. No state is kept between calls.
 */
#include "foundation/dates/UtilsDate.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELFormater.h"

#include <algorithm>
#include <cmath>

TDateTime UtilsDate::StringSerialToDateTime(const QString& LaDate)
{
    const qsizetype longueur = Trim(LaDate).size();
    if (longueur != 6 && longueur != 8 && longueur != 14)
        return 0;
    // The parts are read at fixed places of the text as given.
    const int annee = StrToInt(Copy(LaDate, 1, 4));
    const int mois = StrToInt(Copy(LaDate, 5, 2));
    // A six-character month text has no day part, so "202403" is read as 1 March 2024.
    const int jour = LaDate.size() >= 8 ? StrToInt(Copy(LaDate, 7, 2)) : 1;
    TDateTime resultat = EncodeDate(annee, mois, jour);
    if (longueur == 14)
        resultat +=
            EncodeTime(StrToInt(Copy(LaDate, 9, 2)), StrToInt(Copy(LaDate, 11, 2)), StrToInt(Copy(LaDate, 13, 2)), 0);
    return resultat;
}

QString UtilsDate::DateTimeToStringSerial(TDateTime LaDate, TTypeSerialDate TypeSerial)
{
    if (LaDate == 0)
        return {};
    switch (TypeSerial) {
    case tsdMois: return FormatDateTime(QStringLiteral("yyyymm"), LaDate);
    case tsdDate: return FormatDateTime(QStringLiteral("yyyymmdd"), LaDate);
    case tsdDateHeure: return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), LaDate);
    }
    // Reached only by a value outside the three enumerators, such as a cast integer.
    throw Exception(QStringLiteral("Format de date inconnu !"));
}

QString UtilsDate::DateTimeStringSerialToString(const QString& LaDate, TTypeSerialDate TypeSerial)
{
    // "20240315" with tsdMois gives "202403", and "202403" with tsdDate gives "20240301". A text
    // of another length becomes 0 and so an empty text.
    return DateTimeToStringSerial(StringSerialToDateTime(LaDate), TypeSerial);
}

int UtilsDate::GetYearFromStringSerial(const QString& LaDate)
{
    return StrToInt(Copy(LaDate, 1, 4));
}

int UtilsDate::GetMonthFromStringSerial(const QString& LaDate)
{
    return StrToInt(Copy(LaDate, 5, 2));
}

int UtilsDate::GetDayFromStringSerial(const QString& LaDate)
{
    return LaDate.size() >= 8 ? StrToInt(Copy(LaDate, 7, 2)) : 1;
}

QString UtilsDate::DateSql(int Annee, int Mois, int Jour, TTypeSerialDate TypeSerial)
{
    // EncodeDate checks the day even for tsdMois, which then leaves it out of the text.
    return DateTimeToStringSerial(EncodeDate(Annee, Mois, Jour), TypeSerial);
}

// DatePeriode relies on this mapping, while PeriodeDate does the reverse by itself: a change here
// has to be matched there.
void UtilsDate::AnneeMoisPeriode(int Periode, int Millesime, int& Annee, int& Mois)
{
    Annee = Millesime;
    Mois = Periode;
}

TPeriode UtilsDate::DatePeriode(int Periode, int Millesime)
{
    int annee = 0, mois = 0;
    AnneeMoisPeriode(Periode, Millesime, annee, mois);
    // Month 2 of 2024 gives 1 to 29 February. The end is midnight, so a time later on the last day
    // lies after Fin.
    return TPeriode::Create(EncodeDate(annee, mois, 1),
                            EncodeDate(annee, mois, QELDateHeure::NbJoursMois(mois, annee)));
}

int UtilsDate::PeriodeDate(TDateTime D)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(D, annee, mois, jour);
    return mois;
}

int UtilsDate::Age(TDateTime DateNaissance, TDateTime Periode)
{
    int an = 0, mn = 0, jn = 0, ap = 0, mp = 0, jp = 0;
    DecodeDate(DateNaissance, an, mn, jn);
    DecodeDate(Periode, ap, mp, jp);
    // The difference in years is one too many until the birthday is reached: born 15 June 2000, 14
    // June 2024 gives 24 - 1 = 23. Someone born on 29 February gains the year on 1 March of a
    // common year.
    int age = ap - an;
    if (mn > mp || (mn == mp && jn > jp))
        --age;
    return age;
}

Currency UtilsDate::CalculAnciennete(TDateTime DateAnc, TDateTime DateEnCours, bool EnAnnee, bool PrendreEnCompteJours,
                                     Currency ModificationAnciennete)
{
    int ya = 0, ma = 0, da = 0, yc = 0, mc = 0, dc = 0;
    DecodeDate(DateAnc, ya, ma, da);
    DecodeDate(DateEnCours, yc, mc, dc);
    // The adjustment is in months, since it is added before the division into years.
    Currency mois = Currency::FromInt((yc - ya) * 12 + (mc - ma)) + ModificationAnciennete;
    // Starting on the first of a month and measured on the last day of a
    // month, that month counts.
    if (da == 1 && dc >= QELDateHeure::NbJoursMois(mc, yc))
        mois = mois + Currency::FromInt(1);
    // The day part can be negative: 20 January to 5 March is 2 months plus (5 - 20) / 30, so 1.5.
    if (PrendreEnCompteJours)
        mois = mois + Currency::FromDouble(QELFormater::ArrondiDecimal((dc - da) / 30.0, 4));
    // Divided last, so that months, days and adjustment are all turned into years: 18 gives 1.5.
    if (EnAnnee)
        mois = Currency::FromDouble(QELFormater::ArrondiDecimal(mois.ToDouble() / 12.0, 4));
    return mois;
}

QString UtilsDate::AjoutSeparateurHoraireString(const QString& Horaire, const QString& Separateur)
{
    if (Trim(Horaire).isEmpty())
        return {};
    if (Horaire.size() == 3)
        return Copy(Horaire, 1, 1) + Separateur + Copy(Horaire, 2, 2);
    // Characters after the fourth are dropped: "083015" gives "08:30".
    return Copy(Horaire, 1, 2) + Separateur + Copy(Horaire, 3, 2);
}

bool UtilsDate::DeterminerInclusionDates(TDateTime DateDebut, TDateTime DateActuelle, TDateTime DateFin)
{
    if (DateDebut != 0 && DateActuelle < DateDebut)
        return false;
    if (DateFin != 0 && DateActuelle > DateFin)
        return false;
    return true;
}

int UtilsDate::CalculerNbJoursCommun(TDateTime Deb1, TDateTime Fin1, TDateTime Deb2, TDateTime Fin2)
{
    // The last day is not counted: 1 to 10 January and 5 to 20 January share 10 - 5 = 5 days.
    // Separate periods give a negative difference, returned as 0.
    const double commun = std::min(Fin1, Fin2) - std::max(Deb1, Deb2);
    return commun > 0 ? static_cast<int>(std::trunc(commun)) : 0;
}

int UtilsDate::CalculerNbJoursCommun(const QString& Deb1, const QString& Fin1, const QString& Deb2, const QString& Fin2)
{
    // Unlike in DeterminerInclusionDates, an empty end is not an open bound: it counts as 0 and
    // becomes the earlier end.
    return CalculerNbJoursCommun(
        QELDateHeure::ConvertirChaineDateBaseEnDateTime(Deb1), QELDateHeure::ConvertirChaineDateBaseEnDateTime(Fin1),
        QELDateHeure::ConvertirChaineDateBaseEnDateTime(Deb2), QELDateHeure::ConvertirChaineDateBaseEnDateTime(Fin2));
}

int UtilsDate::CalculerNbJoursCommun(const TPeriode& P1, const TPeriode& P2)
{
    return CalculerNbJoursCommun(P1.Deb, P1.Fin, P2.Deb, P2.Fin);
}
