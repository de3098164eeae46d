#pragma once
// The contribution slips of a DSN, one per declared contract with a fund,
// and their aggregated contributions. Fields and accessors come from the rows
// of dsn/model/tables/Bordereaux.def; dates are held as "YYYYMMDD" DSN date
// text. A slip holds no amount: its total is the sum of the visible CotMontant
// of its aggregated contributions.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Bordereaux.def"

class TBordereauCotisation : public TEntiteQelPaie
{
    QEL_ENTITE(TBordereauCotisation)
};

// CotTaux and TauxDeclare are plain values; the base and the contribution
// amounts are produced/entered triples.
class TCotisationAgregee : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationAgregee)
};
