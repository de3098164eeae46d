#pragma once
// The reference periods of a paid-leave edition and their texts: the period
// being closed ("EnCours") and the reference period before it ("Post"), as
// months (1..12) and years.

#include "foundation/runtime/SysUtils.h"

#include <QString>

struct TPeriodeRefCP
{
    int PeriodeDebEnCours = 0;
    int PeriodeFinEnCours = 0;
    int MillesimeDebEnCours = 0;
    int MillesimeFinEnCours = 0;
    int PeriodeDebPost = 0;
    int PeriodeFinPost = 0;
    int MillesimeDebPost = 0;
    int MillesimeFinPost = 0;

    bool operator==(const TPeriodeRefCP&) const = default;
};

class TUtilsEditionsCP
{
public:
    TUtilsEditionsCP() = delete;

    // "Janvier" … "Décembre" of a month 1..12; empty for another number.
    static QString NomMois(int Mois);

    // From the months and years of the two dates: a period across a year
    // end (end month before start month) closes md/yd..mf/yf after
    // md/(yd-1)..(md-1)/(yf-1); otherwise md/yf..mf/yf after md/(yf-1) up
    // to 12/(yf-1) when md is January, else (md-1)/yf.
    static TPeriodeRefCP RecupererPeriodeRefCP(TDateTime PeriodeDeb, TDateTime PeriodeFin);
    // The texts of the period being closed, of the period before it (N) and
    // of that one a year earlier (N-1).
    static void ConstruireTexteDetailEdition(const TPeriodeRefCP& PeriodeRefCp, QString& TextePeriodeEnCours,
                                             QString& TextePeriodeN, QString& TextePeriodeNM1);
    // "Juin 2024 / Mai 2025"; both years one less with EstPeriodeNM1.
    static QString ConstruireTextePeriode(int PeriodeDeb, int MillesimeDeb, int PeriodeFin, int MillesimeFin,
                                          bool EstPeriodeNM1);
};
