/*
 * Describes production environments and carries out database maintenance through the component.
 * QELEnvironnement holds the settings of one environment, which ConvertirEnvironnementEnEnreg
 * copies in part to a plain record. For maintenance, a caller fills a backup or restore filter and
 * passes it to the matching call of QELOutilsSql, which also inherits the connection and
 * last-error members of TProxyService.
 */
#pragma once
// Proxies of the namespaces QELOrsaClientCOM.Production and
// QELOrsaClientCOM.Outils.Sql: environments, backup and restore requests.

#include "clientbridge/proxies/ProxyService.h"

class QELEnvironnement : public TProxyNet
{
    CT_PROXY(QELEnvironnement, TProxyNet, "QELOrsaClientCOM.Production.QELEnvironnement")
    CT_CREATION(QELEnvironnement)
    // A copy of an environment of the component.
    explicit QELEnvironnement(const TCTBaseObject* Environnement)
    {
        CreerAvec<TCTBaseObject*>(NomTypeNet(), Environnement);
    }
    CT_PROPRIETE(code, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(libelle, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(srvCommun, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(srvData, QString, TAccesCT::LectureEcriture);
    // The two payroll servers are separate from srvCommun and srvData, and
    // ConvertirEnvironnementEnEnreg does not copy them. Code that needs them must read this proxy.
    CT_PROPRIETE(srvCommunQELPaie, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(srvDataQELPaie, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(codeCabinetDareze, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(codeCabinetPaie, QString, TAccesCT::LectureEcriture);
    // The production codes are numbers, while the firm codes just above are texts; a firm code
    // such as "007" therefore keeps its leading zeros.
    CT_PROPRIETE(codeProductionDareze, qint32, TAccesCT::LectureEcriture);
    CT_PROPRIETE(codeProductionPaie, qint32, TAccesCT::LectureEcriture);
    CT_PROPRIETE(cheminEnvOrsaPaie, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(jsnSup, QString, TAccesCT::LectureEcriture);
};

// Has no folder property, unlike QELFiltreSauvegarde, which splits the place of a backup into
// repertoire and fichier.
class QELFiltreRestauration : public TProxyNet
{
    CT_PROXY(QELFiltreRestauration, TProxyNet, "QELOrsaClientCOM.Outils.Sql.QELFiltreRestauration")
    CT_CREATION(QELFiltreRestauration)
    CT_PROPRIETE(nomBase, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(fichier, QString, TAccesCT::LectureEcriture);
};

class QELFiltreSauvegarde : public TProxyNet
{
    CT_PROXY(QELFiltreSauvegarde, TProxyNet, "QELOrsaClientCOM.Outils.Sql.QELFiltreSauvegarde")
    CT_CREATION(QELFiltreSauvegarde)
    CT_PROPRIETE(nomBase, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(repertoire, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(fichier, QString, TAccesCT::LectureEcriture);
};

// The calls answer only true or false; the reason for a failure has to be read from the inherited
// errmsg or errmsgcomplet.
class QELOutilsSql : public TProxyService
{
    CT_PROXY(QELOutilsSql, TProxyService, "QELOrsaClientCOM.Outils.Sql.QELOutilsSql")
    CT_CREATION(QELOutilsSql)
    CT_METHODE(ConnectMaintenance, bool(QString, QString, QString));
    CT_METHODE(isBaseExiste, bool(QString));
    // Takes just the name of the database, with no filter object and no confirmation argument, so
    // any check belongs before the call.
    CT_METHODE(supprime, bool(QString));
    CT_METHODE(Sauvegarde, bool(QELFiltreSauvegarde*));
    CT_METHODE(Restaure, bool(QELFiltreRestauration*));
};
