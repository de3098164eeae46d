#pragma once
// The members of the stand-in's DSN business service MetierDSNCT that its
// work serves. Each member is a class of its own files in this folder: a
// static function over the service (TServiceMetierDsn&, which gives the data
// access) and the member's parameters in the order and types of the
// operation table (QString, qint64, qint32, bool, std::shared_ptr<TEntiteNet>
// for an entity), answering the table's result type. It is plugged in by
// including its header in MembresMetierDsn.cpp and adding one line to
// Declarer:
//
//     M.Membre<QString(qint64, QString)>("PointDepotParDefaut", &TPointDepotDsn::ParDefaut);
//
// The set-up member InitialiserMetierDSN is the component's own; a member of
// the table declared nowhere raises "Membre inconnu".

#include "bridge/runtime/TypeNet.h"

namespace MembresMetierDsn {

// Declares every member served on the service's type.
void Declarer(TTypeNet& Type);

} // namespace MembresMetierDsn
