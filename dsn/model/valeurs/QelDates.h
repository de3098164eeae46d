#pragma once
// Date helpers of the DSN model: dates read from and written as short-date
// texts, the first and last day of a month, and periods checked on creation.

#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

// Empty text gives 0. Otherwise the text is read in the short date format of
// the settings; a text that is no date raises EConvertError when Lever is
// true and gives 0 when it is false (a text of blanks is no date).
TDateTime ChaineVersDate(const QString& Texte, const TFormatSettings& Reglages, bool Lever);
TDateTime ChaineVersDate(const QString& Texte, bool Lever);

// Empty text for exactly 0; else the date in the settings' short date format.
QString DateVersChaine(const TFormatSettings& Reglages, TDateTime Date);
QString DateVersChaine(TDateTime Date);

// That date's month's first (and last) day at 00:00.
TDateTime PremierJourDuMois(TDateTime Date);
TDateTime DernierJourDuMois(TDateTime Date);

// The period from Deb to Fin; a Fin of 0 is an open period. Raises Exception
// "La date de fin de période doit être supérieur à la date de début." when a
// non-zero Fin comes before Deb.
TPeriode PeriodeEntreDates(TDateTime Deb, TDateTime Fin);
// The first to the last day of that month.
TPeriode PeriodeDuMois(int Annee, int Mois);
