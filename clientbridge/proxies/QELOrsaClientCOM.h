#pragma once
// Every proxy of the client-management component, one class per .NET class.

#include "clientbridge/proxies/Avancement.h"
#include "clientbridge/proxies/Connexion.h"
#include "clientbridge/proxies/Ged.h"
#include "clientbridge/proxies/Production.h"
#include "clientbridge/proxies/Services.h"
