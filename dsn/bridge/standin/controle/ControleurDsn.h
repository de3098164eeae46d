#pragma once
// The control of a stored DSN (MetierDSNCT.ControlerDsn): the declaration
// read from the component's bases into the blocks a file of it would hold,
// checked by the rules of its phase (ReglesControleDsn.h), then checked
// for what only the stored rows tell:
// - a slip's total against the individual contributions its contract link
//   carries (when any does), to the cent: an error;
// - an OPS payment whose entered amount differs from its calculated one: a
//   warning; an excluded payment: an information (it is left out of the
//   other checks, as it is of the declaration).
// Excluded lines (bases, contributions, remunerations, bonuses, incomes,
// activities) are not declared and not controlled.
//
// The DSN's messages are replaced in one transaction: the previous ones go,
// the new ones come, or nothing changes. Each message names its rubric
// (Segment and SegmentCdc), the id of the record of that block as the
// declaration window resolves it (CibleId), its kind (TypeMsg) and a French
// text.

#include "dsn/bridge/standin/controle/ReglesControleDsn.h"

class TAccesDonneesDsn;

class TControleurDsn
{
public:
    explicit TControleurDsn(TAccesDonneesDsn& Acces) : FAcces(Acces) { }

    // Raises System.ArgumentException for a DSN that is not stored and the
    // rules' refusal of an unknown phase; nothing is stored then.
    QList<TMessageControle> Controler(qint64 DsnId);

private:
    TAccesDonneesDsn& FAcces;
};
