#pragma once
// Proxies of the namespace QELOrsaClientCOM.Avancement: progress tracking.

#include "clientbridge/proxies/ProxyService.h"

class QELAvancement : public TProxyService
{
    CT_PROXY(QELAvancement, TProxyService, "QELOrsaClientCOM.Avancement.QELAvancement")
    CT_CREATION(QELAvancement)
};

class QELAvancementSuivi : public TProxyNet
{
    CT_PROXY(QELAvancementSuivi, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementSuivi")
    CT_CREATION(QELAvancementSuivi)
};

class QELAvancementFiltreSuivi : public TProxyNet
{
    CT_PROXY(QELAvancementFiltreSuivi, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementFiltreSuivi")
    CT_CREATION(QELAvancementFiltreSuivi)
};

class AvancementCode : public TProxyNet
{
    CT_PROXY(AvancementCode, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementCode")
    CT_CREATION(AvancementCode)
};

class AvancementCodeFamille : public TProxyNet
{
    CT_PROXY(AvancementCodeFamille, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementCodeFamille")
    CT_CREATION(AvancementCodeFamille)
};

class AvancementValeur : public TProxyNet
{
    CT_PROXY(AvancementValeur, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementValeur")
    CT_CREATION(AvancementValeur)
};

class QELAvancementFiltre : public TProxyNet
{
    CT_PROXY(QELAvancementFiltre, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementFiltre")
    CT_CREATION(QELAvancementFiltre)
};
