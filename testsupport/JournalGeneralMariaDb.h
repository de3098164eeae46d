#pragma once
// The private server's general log, for the tests and benches that read the
// statements a piece of code sent. Several of them run at once on the same
// server (ctest -j, a bench beside the tests), so the log is shared:
// - each holder turns it on, and it goes off only when the last holder is
//   done (each holds a named lock on the server while it needs the log; a
//   holder that dies releases its lock with its connection);
// - rows are read from the holder's start on (a restarted server reuses
//   thread ids, and the log table outlives it), and only those of the
//   connections the reader names: never truncate the log, never take
//   another client's statements for one's own.

#include "testsupport/MariaDbTestServer.h"

#include <QString>
#include <QStringList>

namespace qeltest {

class JournalGeneralMariaDb
{
public:
    // Turns the log on (to the mysql.general_log table); throws
    // std::runtime_error when the server cannot be reached.
    explicit JournalGeneralMariaDb(const MariaDbServer& Serveur);
    ~JournalGeneralMariaDb();
    JournalGeneralMariaDb(const JournalGeneralMariaDb&) = delete;
    JournalGeneralMariaDb& operator=(const JournalGeneralMariaDb&) = delete;

    // The server's NOW(6) once the log was on.
    const QString& Debut() const { return FDebut; }
    // A condition on mysql.general_log's rows: logged since Debut() on one
    // of these connections (CONNECTION_ID() values; none matches nothing).
    QString Filtre(const QStringList& Fils) const;
    // The statements (Query and Execute) logged since Debut() on these
    // connections, in the order the server logged them; Condition, when
    // given, is one more SQL condition on the rows.
    QStringList Instructions(const QStringList& Fils, const QString& Condition = {}) const;
    // The rows of a statement run on the holder's own connection, one list
    // of columns each (NULL reads "NULL").
    QList<QStringList> Lignes(const QString& Requete) const;

private:
    void Executer(const QString& Requete) const;

    st_mysql* FCnx = nullptr;
    int FPlace = -1;
    QString FDebut;
};

} // namespace qeltest
