#pragma once
// The DSN component's own base of a client file, dsn_<code>, made or
// completed from the structure file it is handed: only when the version
// recorded in its PARAMETRE ("VERSION", "VERSION_BASE") is lower than the
// file's, else the one read of that version is all. Completing adds what the
// base lacks and then widens the columns an older file declared narrower
// (32-bit ids, entered amounts held NOT NULL as DECIMAL): the component owns
// this base, and a narrower column would lose an id above 2^31 or the
// difference between no entered amount and 0. Nothing is dropped.

#include <QString>
#include <QStringList>

class TQELConnexionMySQL;

namespace BaseDsnStandin {

// The version recorded in the base, -1 when the base or its row is missing.
int VersionEnregistree(TQELConnexionMySQL& Connexion, const QString& Base);
// Makes or completes Base from the lines of its structure file when its
// recorded version is lower; answers whether it did.
bool Preparer(TQELConnexionMySQL& Connexion, const QString& Base, const QStringList& LignesStructure);

} // namespace BaseDsnStandin
