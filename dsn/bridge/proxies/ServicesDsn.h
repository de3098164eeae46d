#pragma once
// The proxies of the DSN component's three services, expanded from the rows
// of dsn/tables/OperationsServicesDsn.def: each operation is one bridge call
// under its .NET name with the component's signature id, its parameters
// written in declaration order, at most one result read. An entity answered
// is a new proxy owned by the caller (no proxy for a .NET null), checked
// against the class the row declares; an entity passed stays the caller's.

#include "dsn/bridge/proxies/EntitesDsn.h"
#include "dsn/tables/OperationsServicesDsn.def"

namespace NetQelDsn {

class MetierPaieAccesDonneesCT;

#define QEL_OPERATION_PROXY_DSN(Service, Membre, NomNet, Id, Appel, Resultat, Noms, ...)                               \
    CT_METHODE_NET_ID(Membre, NomNet, Id, Resultat(__VA_ARGS__));
#define QEL_PROPRIETE_PROXY_DSN(Service, Nom, Type) CT_PROPRIETE(Nom, Type, ::TAccesCT::LectureEcriture);
#define QEL_CLASSE_SERVICE_DSN(Service, NomType)                                                                       \
    class Service : public TProxyDsn                                                                                   \
    {                                                                                                                  \
        CT_PROXY(Service, TProxyDsn, NomType)                                                                          \
        CT_CREATION(Service)                                                                                           \
        QEL_PROPRIETES_SERVICE_##Service(QEL_PROPRIETE_PROXY_DSN) QEL_OPERATIONS_##Service(QEL_OPERATION_PROXY_DSN)    \
    };

QEL_SERVICES_DSN(QEL_CLASSE_SERVICE_DSN)

#undef QEL_CLASSE_SERVICE_DSN
#undef QEL_PROPRIETE_PROXY_DSN
#undef QEL_OPERATION_PROXY_DSN

} // namespace NetQelDsn
