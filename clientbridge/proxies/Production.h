#pragma once
// Proxies of the namespaces QELOrsaClientCOM.Production and
// QELOrsaClientCOM.Outils.Sql: environments, backup and restore requests.

#include "clientbridge/proxies/ProxyService.h"

class QELEnvironnement : public TProxyNet
{
    CT_PROXY(QELEnvironnement, TProxyNet, "QELOrsaClientCOM.Production.QELEnvironnement")
    CT_CREATION(QELEnvironnement)
};

class QELFiltreRestauration : public TProxyNet
{
    CT_PROXY(QELFiltreRestauration, TProxyNet, "QELOrsaClientCOM.Outils.Sql.QELFiltreRestauration")
    CT_CREATION(QELFiltreRestauration)
};

class QELFiltreSauvegarde : public TProxyNet
{
    CT_PROXY(QELFiltreSauvegarde, TProxyNet, "QELOrsaClientCOM.Outils.Sql.QELFiltreSauvegarde")
    CT_CREATION(QELFiltreSauvegarde)
};

class QELOutilsSql : public TProxyService
{
    CT_PROXY(QELOutilsSql, TProxyService, "QELOrsaClientCOM.Outils.Sql.QELOutilsSql")
    CT_CREATION(QELOutilsSql)
};
