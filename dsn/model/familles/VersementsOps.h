#pragma once
// What the establishment pays to each social protection body (OPS) a DSN
// declares, the components of those payments, and the records of their
// validation. Fields and accessors come from the rows of
// dsn/model/tables/VersementsOps.def; dates are held as "YYYYMMDD" DSN date
// text, the validation's main month as "YYYYMM" (read back as the first of
// the month) and its time stamp as a plain TDateTime.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/VersementsOps.def"

// A produced payment is excluded, never deleted; one added by the user is.
// ModePaiment and DatePaiment are spelled so on the payment.
class TVersementOps : public TEntiteQelPaie
{
    QEL_ENTITE(TVersementOps)
};

// A component has neither a produced-line flag nor an exclusion.
class TComposantVersement : public TEntiteQelPaie
{
    QEL_ENTITE(TComposantVersement)
};

class TValidationVersementOps : public TEntiteQelPaie
{
    QEL_ENTITE(TValidationVersementOps)
};
