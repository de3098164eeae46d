#include "console/fenetres/OrsaClientCabinet.h"

#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/QELException.h"

IOrsaClientCabinet& ObtenirOrsaClientCabinet()
{
    auto* facade = dynamic_cast<IOrsaClientCabinet*>(ObtenirServeurQELPaie().DllOrsa());
    if (!facade)
        throw EQELException(QStringLiteral("ObtenirOrsaClientCabinet()"),
                            QStringLiteral("Le composant de gestion des clients n'est pas chargé."));
    return *facade;
}
