#pragma once
// The stand-in for the client-management component's directory: the
// connection service, the directory's objects, the connection-string
// service, the support service and the web suite's sessions, registered in the bridge
// under the .NET type names the proxies call, serving the data of the
// directory base (see BaseAnnuaire). A client file, firm, bank or
// collaborator answered is a snapshot of its row at the time of the call.
// Members the program does not call here are not served: the bridge
// refuses them.

#include "bridge/runtime/TypeNet.h"

#include <QString>

#include <memory>

class ComposantAnnuaire
{
public:
    ComposantAnnuaire() = delete;

    // The name the shipped manifest gives (qel_composant_client_a_cote).
    static inline const QString NomComposant = QStringLiteral("QELOrsaClientCOM.Standin");

    static std::shared_ptr<TComposantNet> Creer();
    // Registers the component in the bridge (main, at start-up).
    static void Enregistrer();
};
