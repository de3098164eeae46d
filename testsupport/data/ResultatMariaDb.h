#pragma once
// Serves a recording engine's SELECTs from a real MariaDB base, until the
// MySQL engine stands: each statement runs on the connection and its rows
// come back as texts (null kept).

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/data/MoteurFactice.h"

namespace qeltest {

TResultatFactice LireMariaDb(TQELConnexionMySQL& Connexion, const QString& Requete);

} // namespace qeltest
