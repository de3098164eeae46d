#pragma once
// Where the private MariaDB server of the test run listens. The CTest fixture
// starts it and writes its address to the file named by QEL_MARIADB_ENV.

#include <QString>

struct st_mysql;

namespace qeltest {

struct MariaDbServer
{
    QString Host;
    int Port = 0;
    QString Socket;
    QString User;
    QString Password;

    // Reads the address; an empty Host when no server was started.
    static MariaDbServer FromEnvironment();
    bool Valid() const { return !Host.isEmpty() && Port > 0; }

    // Opens a Connector/C connection over TCP (utf8mb4), optionally on a base.
    // Returns nullptr and fills Erreur on failure.
    st_mysql* Connect(const QString& Base, QString* Erreur) const;

    // Creates a fresh, empty base with a unique name derived from Prefix and
    // returns its name; the test drops it when done (DropDatabase).
    QString CreateScratchDatabase(const QString& Prefix) const;
    void DropDatabase(const QString& Base) const;
};

} // namespace qeltest
