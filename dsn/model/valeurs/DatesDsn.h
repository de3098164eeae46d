#pragma once
// Dates as the DSN entities keep them and exchange them with the DSN
// component: compact texts without separator, so their form does not depend
// on any format setting. 0 is the empty text both ways.

#include "foundation/runtime/SysUtils.h"

#include <QString>

// The three text forms; the entities use the date form for nearly every date.
enum TFormatDsn : int
{
    FormatDsnDateHeure = 0, // "YYYYMMDDHHNNSS"
    FormatDsnDate = 1,      // "YYYYMMDD"
    FormatDsnMois = 2       // "YYYYMM"
};

// Empty text for exactly 0 (whatever the selector); otherwise the value in
// the chosen form, the rest of the value dropped. Another selector raises
// Exception "Format de date inconnu !".
QString DateVersChaineDsn(TDateTime Valeur, int FormatDsn);

// The value of a DSN date text, cut by position: year 1-4, month 5-6, day
// 7-8, hour 9-10, minute 11-12, second 13-14. Empty (after trimming) gives 0;
// a text without day is the first of its month. A part that is no integer
// raises EConvertError, one outside 0-65535 ERangeError, an impossible date
// or time EConvertError.
TDateTime ChaineDsnVersDate(const QString& Chaine);
