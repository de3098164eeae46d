#pragma once
// The program's start-up, the first thing main calls once the application
// object exists: the command line, the folders and the log, tracing and its
// warning, the French texts, the default font, the macro file and the forced
// colour. Tracing is on with "/TRACER" or the registry value "Tracer" = "1"
// of "Software\VORNE-SELKA\Global"; the warning about it is left out with
// "/ONESHOT", "/BQE_AFFECT_AUTO" or for the two automation programs.

#include <QString>
#include <QStringList>

namespace QELDemarrage {

// 0 when the program may go on; otherwise the exit status (a "/COULEUR"
// value that is no integer ends start-up with a log line).
int DemarrerApplication(const QStringList& Arguments);
// The steps after the command line and the French texts; the same status.
int InitialiserApplication();
// The build's options, sorted and joined by commas (build type first among
// equals: "DEBUG,QEL_BENCH").
QString DirectivesCompilation();
// The end of the process: what start-up set up, released in reverse order.
void TerminerApplication();

inline const QString MessageModeTrace =
    QStringLiteral("Mode trace : l'application peut subir quelques ralentissements !");

} // namespace QELDemarrage
