#pragma once
// The control of a stored DSN (MetierDSNCT.ControlerDsn): the declaration
// read from the component's bases into the very blocks its file holds (the
// generation's own tree, GenerateurFichierDsn.h: rubrics taken from other
// rows, the work places, what is left out), checked by the rules of its
// phase (ReglesControleDsn.h), as the control of its file checks them; a
// block left out for want of its first rubric is an error on that rubric.
// A slip's total is written from the individual contributions its contract
// link carries when any does, so the rule of the slip's total finds a slip
// whose aggregated contributions miss them, in the file as here.
// Then what only the stored rows tell:
// - an OPS payment whose entered amount differs from its calculated one: a
//   warning; an excluded payment: an information (it is left out of the
//   other checks, as it is of the declaration).
// What the file does not declare (excluded lines, contracts not included,
// and what hangs under them) is not controlled.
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
