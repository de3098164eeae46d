#pragma once
// The stand-in DSN component's three services: every member of their
// operation tables is registered under its .NET name and signature id, and
// their properties keep what the program writes. The business service
// serves its set-up member and the work declared in metier/ (each member in
// its own files, MembresMetierDsn.h says how one is plugged in); the report
// service its set-up members. Any other operation raises "Membre inconnu"
// naming it (System.NotImplementedException).

#include "bridge/runtime/TypeNet.h"
#include "dsn/bridge/standin/objets/ServiceNetDsn.h"

namespace ServicesNet {

// The three services' types, added to Composant.
void Declarer(TComposantNet& Composant);

} // namespace ServicesNet
