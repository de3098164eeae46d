#pragma once
// What the DSN facade reads of the console, from the configuration, the
// server singleton and its client-management facade; main registers one
// for the program's life. Every value is read when asked, so a system
// password changed by the component since the last connection is the one
// given.

#include "dsn/bridge/facade/ServicesConsoleDsn.h"

class TServicesConsoleDsn : public IServicesConsoleDsn
{
public:
    QString RepertoireEtats() override;
    QString RepertoireTemporaire() override;
    QString AdresseServeurDossiers() override;
    TCompteSystemeDsn CompteSysteme() override;
    QString CodeCollaborateur() override;
    QString SchemaCommun() override;
    TQELDataBase* BaseCommune() override;
    TQELDataBase* BaseSuperviseur() override;
    // Raises the component's message when the store files nothing, and
    // "Le composant de gestion des clients n'est pas chargé." without one.
    QString FichierDansGED(const QString& CodeDossier, const QString& Fichier, const QString& Criteres,
                           const QString& Periode, const QString& Origine, const QString& NomDocument,
                           const QString& Noeud) override;
    // Through the external document-management program, with the connected
    // collaborator's code and password and the component's directory base.
    QString DemanderPlanDeClassement() override;
};
