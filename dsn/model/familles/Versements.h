#pragma once
// What one DSN declares as paid to an employee under a contract: the payment,
// its remuneration lines with their activity times, its bonuses and its other
// gross and net income items. Fields and accessors come from the rows of
// dsn/model/tables/Versements.def; dates are held as "YYYYMMDD" DSN date
// text. Most amounts are produced/entered triples: the visible value reads
// the entered one when present, else the produced one; produced lines are
// excluded (Exclure), never deleted.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Versements.def"

// The visible values of a payment are read-only: the screens change only its
// entered values. Its number is written straight and marks nothing.
class TVersement : public TEntiteQelPaie
{
    QEL_ENTITE(TVersement)
    // "Versement du 05/03/2024", then " (2)" when Numero is not 0.
    QString LibAffichage() const override;
};

class TRemuneration : public TEntiteQelPaie
{
    QEL_ENTITE(TRemuneration)
    // Gives the line's six triples back their produced values (hours, amount,
    // then the four rates), each through its visible setter: every entered
    // value goes, and the line is marked only if one was present. TxExApp,
    // the dates, the type and Exclure stay as they are.
    void RestaurerValsProd();
};

class TActivite : public TEntiteQelPaie
{
    QEL_ENTITE(TActivite)
};

class TPrime : public TEntiteQelPaie
{
    QEL_ENTITE(TPrime)
};

class TRevenuBrut : public TEntiteQelPaie
{
    QEL_ENTITE(TRevenuBrut)
};

class TRevenuNet : public TEntiteQelPaie
{
    QEL_ENTITE(TRevenuNet)
};
