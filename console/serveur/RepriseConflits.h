#pragma once
// Several collaborators of a firm work on the same bases at once: the server
// may cancel one of two transactions that wait on each other (deadlock,
// MySQL 1213) or give up a lock it waited for too long (1205). The work is
// then rerun from its start, after a short random pause so that the two
// sessions do not meet again at once; after a few tries the collaborator gets
// a French message instead of the server's raw error. The work must be
// whole: a transaction block, or steps that may safely run again.

#include <QString>

#include <exception>
#include <functional>

namespace qelserveur {

constexpr int NbEssaisConflit = 10;

// A failure the server gave because of another session's locks.
bool EstConflitVerrou(const std::exception& E);

// A failure the server gave because the base or one of its tables is missing
// (a restore dropped the base and has not loaded it again yet).
bool EstBaseAbsente(const std::exception& E);

// Travail run until it passes; a lock conflict reruns it, at most
// NbEssais times in all, then raises EQELException "<Operation> du
// dossier <CodeDossier> n'a pas pu aboutir ..." (without the file when the
// code is empty). Any other failure goes to the caller as it is.
void ReprendreSurConflit(const QString& Operation, const QString& CodeDossier, const std::function<void()>& Travail,
                         int NbEssais = NbEssaisConflit);

} // namespace qelserveur
