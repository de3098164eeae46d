#pragma once
// The master record of an employee of a client file: civil status,
// identification and address as the DSN declares them for the individual.
// Fields and accessors come from the rows of dsn/model/tables/Salarie.def;
// dates are held as "YYYYMMDD" DSN date text.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Salarie.def"

class TSalarie : public TEntiteQelPaie
{
    // Its snapshot takes the stored forms as they are.
    friend class TDeclarationSalarie;
    QEL_ENTITE(TSalarie)
    // 0042 - MARTIN Anne (see LibelleIndividu).
    QString LibAffichage() const override;
};
