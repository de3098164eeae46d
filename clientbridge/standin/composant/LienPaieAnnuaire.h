#pragma once
// The stand-in's payroll link: a collaborator's own connection, the choice
// of a client file among those of his firms, and a firm's payroll
// parameters (servers, calculation-service address, versions) read from
// the directory's PARAM_PAIE table. Only the firms the collaborator is
// attached to are answered.

#include "bridge/runtime/TypeNet.h"

class LienPaieAnnuaire
{
public:
    LienPaieAnnuaire() = delete;

    static inline const QString TypeLien = QStringLiteral("QELOrsaClientCOM.QELPaie.OrsaQELPaie");
    static inline const QString TypeParametres = QStringLiteral("QELOrsaClientCOM.Paie.QELPaieParametres");

    static void Declarer(TComposantNet& Composant);
};
