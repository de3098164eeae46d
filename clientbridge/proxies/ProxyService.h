#pragma once
// The members every service class of the client-management component
// carries, with the same signatures: connections, the trace file, the
// component's folders and the last error of the service object.

#include "bridge/proxy/ObjetsSysteme.h"

class QELConnexion;

class TProxyService : public TProxyNet
{
public:
    CT_METHODE(Connect, bool(QString, QString, QString, QString));
    CT_METHODE(ConnectService, bool(QString, QString, QString, QString));
    CT_METHODE(ConnectCnx, bool(QELConnexion*));
    CT_METHODE(isMySQLAccessible, bool(QString));
    CT_METHODE(SetHandleFenetreParent, void(QString));
    CT_METHODE(getDLLDirectorys, QString(QString));
    CT_METHODE(Deconnect, void());
    CT_METHODE(DeconnectMaintenance, void());
    CT_METHODE(SupprimerConnexionsEnAttente, void());
    CT_METHODE(SupprimerConnexionOrsaEnAttente, void());
    CT_METHODE(SupprimerConnexionSystemeEnAttente, void());
    CT_METHODE(setLog, bool(QString, bool));
    CT_PROPRIETE(errmsg, QString, TAccesCT::Lecture);
    CT_PROPRIETE(errmsgcomplet, QString, TAccesCT::Lecture);
    CT_PROPRIETE(isNomade, bool, TAccesCT::Lecture);

protected:
    TProxyService() = default;
    explicit TProxyService(TCTLien Lien) : TProxyNet(Lien) { }
};
