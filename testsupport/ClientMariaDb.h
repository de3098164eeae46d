#pragma once
// The real mariadb and mariadb-dump clients as an independent oracle: the
// account is written to a 0600 option file of the test's own, never on the
// command line.

#include "testsupport/MariaDbTestServer.h"

#include <QByteArray>
#include <QStringList>

namespace qeltest {

struct TResultatClient
{
    int Code = -1;
    QByteArray Sortie;
    QByteArray Erreurs;
};

// Runs Programme ("mariadb", "mariadb-dump") on the private server as User
// with Password (the server's own account when User is empty).
TResultatClient ExecuterClientMariaDb(const MariaDbServer& Serveur, const QString& Programme,
                                      const QStringList& Arguments, const QString& User = {},
                                      const QString& Password = {});
// The output of "mariadb" on Base with these arguments; raises
// std::runtime_error with the client's errors when it fails.
QByteArray SortieClientMariaDb(const MariaDbServer& Serveur, const QString& Base, const QStringList& Arguments);
// The rows of a statement run by the client on Base, columns joined by "|"
// (NULL reads "NULL"); a failing statement fails the running test.
QStringList LignesSqlMariaDb(const MariaDbServer& Serveur, const QString& Base, const QString& Requete);
// The rows of a query as "mariadb -N -B" prints them (tab-separated).
QStringList LignesClientMariaDb(const MariaDbServer& Serveur, const QString& Requete);
// The restore's administration base (scripts/restauration.sql) on the
// server, installed when it is missing (a server started before it existed),
// with EXECUTE on its procedures granted to Compte ("'user'@'host'").
// Fails the running test when it cannot.
void InstallerAdministrationRestauration(const MariaDbServer& Serveur, const QString& Compte);

} // namespace qeltest
