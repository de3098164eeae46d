#pragma once
// What "qeldemo --mettre-a-jour" mends in a demo made by an earlier
// generator, besides the bases' structure: rows an older generator wrote
// wrong, put back as the current one writes them, without touching the
// rows a user changed since.

#include "demo/generateur/DossiersDemo.h"

#include <QStringList>

class TQELConnexionMySQL;

namespace MiseAJourDemo {

// Older demos gave every establishment of a file the file's address id, so
// that refreshing the file's view wrote the directory record (name, SIREN,
// NIC, address) into all of them. Each establishment other than the company
// one that still has the file's id loses it and gets back the name, SIREN,
// NIC and address the generator gives it. Bases: the payroll bases present
// (lower-case names, as TPartiePaieDemo::MettreAJourBases gives them).
// Returns the number of establishments mended.
int SeparerEtablissements(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options, const QStringList& Bases);

} // namespace MiseAJourDemo
