#pragma once
// Proxies of the namespace QELOrsaClientCOM.Ged: the document store.

#include "clientbridge/proxies/ProxyService.h"

class QELGed : public TProxyService
{
    CT_PROXY(QELGed, TProxyService, "QELOrsaClientCOM.Ged.QELGed")
    CT_CREATION(QELGed)
};

class QELCritere : public TProxyNet
{
    CT_PROXY(QELCritere, TProxyNet, "QELOrsaClientCOM.Ged.QELCritere")
    CT_CREATION(QELCritere)
};

class QELDocument : public TProxyNet
{
    CT_PROXY(QELDocument, TProxyNet, "QELOrsaClientCOM.Ged.QELDocument")
};

class QELDocumentStockage : public TProxyNet
{
    CT_PROXY(QELDocumentStockage, TProxyNet, "QELOrsaClientCOM.Ged.QELDocumentStockage")
    CT_CREATION(QELDocumentStockage)
};

class QELFiltreCritere : public TProxyNet
{
    CT_PROXY(QELFiltreCritere, TProxyNet, "QELOrsaClientCOM.Ged.QELFiltreCritere")
    CT_CREATION(QELFiltreCritere)
};
