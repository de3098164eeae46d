#pragma once
// What the server singleton asks of the console's facade over the
// client-management component: the collaborator's login, the servers named
// by the firm's payroll parameters and the system account with which the
// console opens its own bases. The facade implements it; tests give their
// own.

#include <QString>

class IOrsaClientServeur
{
public:
    virtual ~IOrsaClientServeur() = default;

    virtual bool EstConnecte() const = 0;
    virtual bool Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                           const QString& NomBaseOrsa) = 0;
    // Through the component's own login dialog.
    virtual bool ConnecterAvecIHM(const QString& UserName, const QString& Adresse, const QString& NomBaseOrsa) = 0;
    // "host[:port]" of the client-file bases and of the shared bases.
    virtual QString AdresseServeurDossiers() = 0;
    virtual QString AdresseServeurCommuns() = 0;
    // The system account the component gave at login.
    virtual QString LoginQelSys() const = 0;
    virtual QString PasswordQelSys() const = 0;
};
