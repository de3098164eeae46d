#pragma once
// The members of the stand-in's DSN report service MetierEditionPaieCT: its
// set-up (the connections of its own data access, released when the program
// gives it back its Access folder) and the eleven reports, each a PDF file
// written at the path the program gives.

#include "bridge/runtime/TypeNet.h"

namespace MembresEditionDsn {

void Declarer(TTypeNet& Type);

} // namespace MembresEditionDsn
