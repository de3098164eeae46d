#pragma once
// The master record of an employment contract of a client file. Fields and
// accessors come from the rows of dsn/model/tables/Contrat.def; dates are
// held as "YYYYMMDD" DSN date text, the leave balance as an entered amount.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Contrat.def"

class TContrat : public TEntiteQelPaie
{
    // Its snapshot takes the stored forms as they are.
    friend class TDeclarationContrat;
    QEL_ENTITE(TContrat)
    // "Contrat du 01/03/2024", then " au 31/08/2024" when DateFin is not 0. A
    // DateDeb of 0 is written like any date.
    QString LibAffichage() const override;
};
