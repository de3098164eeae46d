#pragma once
// Labels shared by master records and their per-DSN snapshots.

#include "foundation/dates/QELDateHeure.h"

#include <QString>

// Code - NAME Prenom: the name in use when there is one, else the family
// name, with a to z upper-cased and accented letters left as they are.
QString LibelleIndividu(const QString& Code, const QString& NomUsage, const QString& NomFam, const QString& Prenom);

// Debut then " au " Fin when Fin is shown, each as DD/MM/YYYY with the
// regional date separator.
enum class TFinPeriode
{
    SiNonNulle, // Fin other than 0
    SiPositive  // Fin greater than 0
};
QString LibellePeriode(const QString& Debut, TDateTime Deb, TDateTime Fin, TFinPeriode Fin0);

// A date as DD/MM/YYYY with the regional date separator; 0 as "00/00/0000"
// when ZeroEnZeros, else like any date.
QString DateLibelle(TDateTime Date, bool ZeroEnZeros);
