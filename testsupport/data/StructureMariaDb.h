#pragma once
// Compares a base on the private server with the structure file it was made
// from, through information_schema read on a connection of its own: every
// table, column (type, nullability, default, auto-increment, order) and
// index (name, uniqueness, columns and their order) of the file.

#include "testsupport/MariaDbTestServer.h"

#include <QStringList>

namespace qeltest {

// The differences, one readable line each; empty when the base matches.
// With Exacte, tables, columns and indexes the file does not declare count
// as differences too.
QStringList EcartsStructure(const MariaDbServer& Serveur, const QString& Base, const QStringList& LignesStructure,
                            bool Exacte = true);

} // namespace qeltest
