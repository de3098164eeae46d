#pragma once
// The stand-in's payroll link: a collaborator's own connection, the choice
// of a client file among those of his firms, a firm's payroll parameters
// (servers, calculation-service address, versions) read from the
// directory's PARAM_PAIE table, the client file's payroll base, the three
// nodes of the firm's classification plan it files DSN files and return
// reports under (NoeudsGed), document models, contract documents,
// and the outside document service's token and downloads. Only the firms
// the collaborator is attached to are answered.

#include "bridge/runtime/TypeNet.h"

class LienPaieAnnuaire
{
public:
    LienPaieAnnuaire() = delete;

    static inline const QString TypeLien = QStringLiteral("QELOrsaClientCOM.QELPaie.OrsaQELPaie");
    static inline const QString TypeParametres = QStringLiteral("QELOrsaClientCOM.Paie.QELPaieParametres");

    static inline const QString CritereDsnId = QStringLiteral("DSN_ID");
    static inline const QString CritereContrat = QStringLiteral("CTTQELPAIE");
    static inline const QString CritereEtablissement = QStringLiteral("ETAB");
    // The origin of the documents the outside document service gives.
    static inline const QString OrigineQuenby = QStringLiteral("QUENBY");

    static void Declarer(TComposantNet& Composant);
};
