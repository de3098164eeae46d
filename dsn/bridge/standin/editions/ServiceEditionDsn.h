#pragma once
// The stand-in's DSN report service MetierEditionPaieCT as its reports see
// it: its own data access, connected by its set-up members to the common
// base and to the client file's DSN base (which the data-access service has
// made before), and released when the program gives it back its Access
// folder at the end (InitialiserStandardJet).

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/ServiceNetDsn.h"

class TServiceEditionDsn : public TServiceNetDsn
{
public:
    explicit TServiceEditionDsn(QString Type) : TServiceNetDsn(std::move(Type)) { }

    void ConnecterCommun(const QString& Serveur, const QString& Base, const QString& Utilisateur,
                         const QString& MotDePasse);
    void ConnecterDossier(const QString& Serveur, const QString& Base, const QString& Utilisateur,
                          const QString& MotDePasse);
    void Deconnecter();

    TAccesDonneesDsn& Acces() { return FAcces; }

private:
    TAccesDonneesDsn FAcces;
};
