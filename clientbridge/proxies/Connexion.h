#pragma once
// Proxies of the namespace QELOrsaClientCOM.Connexion: the connection
// service and the directory's entities.

#include "clientbridge/proxies/ProxyService.h"

class QELConnexion : public TProxyService
{
    CT_PROXY(QELConnexion, TProxyService, "QELOrsaClientCOM.Connexion.QELConnexion")
    CT_CREATION(QELConnexion)
};

class Banque : public TProxyNet
{
    CT_PROXY(Banque, TProxyNet, "QELOrsaClientCOM.Connexion.Banque")
};

class Collaborateur : public TProxyNet
{
    CT_PROXY(Collaborateur, TProxyNet, "QELOrsaClientCOM.Connexion.Collaborateur")
};

class Correpondant : public TProxyNet
{
    CT_PROXY(Correpondant, TProxyNet, "QELOrsaClientCOM.Connexion.Correpondant")
};

class Exercice : public TProxyNet
{
    CT_PROXY(Exercice, TProxyNet, "QELOrsaClientCOM.Connexion.Exercice")
};

class Societe : public TProxyNet
{
    CT_PROXY(Societe, TProxyNet, "QELOrsaClientCOM.Connexion.Societe")
};

class ConnexionSysteme : public TProxyNet
{
    CT_PROXY(ConnexionSysteme, TProxyNet, "QELOrsaClientCOM.Connexion.ConnexionSysteme")
};

class Dossier : public TProxyNet
{
    CT_PROXY(Dossier, TProxyNet, "QELOrsaClientCOM.Connexion.Dossier")
};

class Securite : public TProxyNet
{
    CT_PROXY(Securite, TProxyNet, "QELOrsaClientCOM.Connexion.Securite")
};

class QELRelationCorrespondant : public TProxyNet
{
    CT_PROXY(QELRelationCorrespondant, TProxyNet, "QELOrsaClientCOM.Connexion.QELRelationCorrespondant")
};

class QELRelationDossier : public TProxyNet
{
    CT_PROXY(QELRelationDossier, TProxyNet, "QELOrsaClientCOM.Connexion.QELRelationDossier")
};

class Activite : public TProxyNet
{
    CT_PROXY(Activite, TProxyNet, "QELOrsaClientCOM.Connexion.Activite")
};
