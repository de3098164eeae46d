#pragma once
// Proxies of the web-suite session, payroll parameters, client-file filter,
// payroll link, connection-string and support services.

#include "clientbridge/proxies/ProxyService.h"

class QELTovela : public TProxyService
{
    CT_PROXY(QELTovela, TProxyService, "QELOrsaClientCOM.Tovela.QELTovela")
    CT_CREATION(QELTovela)
};

class QELPaieParametres : public TProxyNet
{
    CT_PROXY(QELPaieParametres, TProxyNet, "QELOrsaClientCOM.Paie.QELPaieParametres")
    CT_CREATION(QELPaieParametres)
};

class QELFiltreDossier : public TProxyNet
{
    CT_PROXY(QELFiltreDossier, TProxyNet, "QELOrsaClientCOM.Dossier.QELFiltreDossier")
    CT_CREATION(QELFiltreDossier)
};

class QELChaineCnxAES128 : public TProxyNet
{
    CT_PROXY(QELChaineCnxAES128, TProxyNet, "QELOrsaClientCOM.ERP.QELChaineCnxAES128")
};

// The payroll link: its own connection members, not the services' set.
class OrsaQELPaie : public TProxyNet
{
    CT_PROXY(OrsaQELPaie, TProxyNet, "QELOrsaClientCOM.QELPaie.OrsaQELPaie")
    CT_CREATION(OrsaQELPaie)
};

class QELERP : public TProxyService
{
    CT_PROXY(QELERP, TProxyService, "QELOrsaClientCOM.ERP.QELERP")
    CT_CREATION(QELERP)
};

class QELZendesk : public TProxyService
{
    CT_PROXY(QELZendesk, TProxyService, "QELOrsaClientCOM.Zendesk.QELZendesk")
    CT_CREATION(QELZendesk)
};
