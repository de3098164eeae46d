#pragma once
// Running the command-line peers the tests compare with (openssl, python3).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qeltest {

// Runs Programme to its end (30 s at most) with Entree on its standard
// input and returns its standard output; raises std::runtime_error when
// it cannot start, times out or exits with a non-zero code.
QByteArray ExecuterCommande(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree = {});

} // namespace qeltest
