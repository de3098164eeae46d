#pragma once
// The assessment bases of a payment, their components and the individual
// contributions levied on a base. Fields and accessors come from the rows of
// dsn/model/tables/BasesAssujetties.def; dates are held as "YYYYMMDD" DSN
// date text. Every amount and rate is a produced/entered triple whose
// visible value is read-write; a contribution's rate and amounts are
// independent triples.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/BasesAssujetties.def"

class TBaseAssujettie : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujettie)
};

class TCpltBaseAssujettie : public TEntiteQelPaie
{
    QEL_ENTITE(TCpltBaseAssujettie)
};

class TCotisationProportionnelle : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationProportionnelle)
};
