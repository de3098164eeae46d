#pragma once
// What completes the employee and contract records: work stoppages and
// suspensions (master records), notices, seniority and hardship exposure of a
// declared contract, therapeutic part-time periods of a declared stoppage,
// the disabled-worker obligation complement of a DSN and the affiliations of
// a declared contract to a fund's contract. Fields and accessors come from
// the rows of dsn/model/tables/DetailsEmploi.def; dates are held as
// "YYYYMMDD" DSN date text.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/DetailsEmploi.def"

class TArretTravail : public TEntiteQelPaie
{
    // Its snapshot takes the stored forms as they are.
    friend class TDeclarationArretTravail;
    QEL_ENTITE(TArretTravail)
    // "Arrêt du 03/02/2025", then " au 10/02/2025" when DateFin is after the
    // day 0 of the date scale.
    QString LibAffichage() const override;
};

class TSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TSuspensionTravail)
};

class TPreavis : public TEntiteQelPaie
{
    QEL_ENTITE(TPreavis)
};

class TAnciennete : public TEntiteQelPaie
{
    QEL_ENTITE(TAnciennete)
};

class TPenibilite : public TEntiteQelPaie
{
    QEL_ENTITE(TPenibilite)
};

// Montant is the entered amount when there is one, else the produced one.
class TTempsPartielThera : public TEntiteQelPaie
{
    QEL_ENTITE(TTempsPartielThera)
};

class TCpltOeth : public TEntiteQelPaie
{
    QEL_ENTITE(TCpltOeth)
};

class TAffiliationPrev : public TEntiteQelPaie
{
    QEL_ENTITE(TAffiliationPrev)
};
