#pragma once
// The stand-in's data-access service MetierPaieAccesDonneesCT: each member
// of its operation table bound, by the family its name and parameters
// belong to, to the generic data access over the naming rule's tables (fetch
// by id, lookup by key, result sets, save, delete) or to one of the few
// single operations (connections, the DSN order number, emptying a common
// table). A member outside the families stays "Membre inconnu".

#include "bridge/runtime/TypeNet.h"
#include "dsn/bridge/standin/composant/ServicesNet.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/tables/TablesOperations.h"

class TServiceAccesDonneesNet : public TServiceNetDsn
{
public:
    explicit TServiceAccesDonneesNet(QString Type) : TServiceNetDsn(std::move(Type)) { }
    TAccesDonneesDsn& Acces() { return FAcces; }

private:
    TAccesDonneesDsn FAcces;
};

namespace ServiceAccesDonneesNet {

// The member's body, empty when it belongs to no family served.
TTypeNet::TMethode Methode(const TOperationServiceDsn& Operation);

} // namespace ServiceAccesDonneesNet
