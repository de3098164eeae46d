#pragma once
// A connection of the data layer to the private server of the test run, not
// yet opened (it connects on first use).

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/MariaDbTestServer.h"

namespace qeltest {

inline void ReglerConnexion(TQELConnexionMySQL& Connexion, const MariaDbServer& Serveur, const QString& Base = {})
{
    Connexion.SetHote(Serveur.Host);
    Connexion.SetPort(Serveur.Port);
    Connexion.SetUtilisateur(Serveur.User);
    Connexion.SetMotDePasse(Serveur.Password);
    Connexion.SetBaseDeDonnees(Base);
}

} // namespace qeltest
