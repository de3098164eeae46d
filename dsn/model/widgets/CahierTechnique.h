#pragma once
// The DSN technical guides ("cdcDsn.pdf" for the phases up to 2,
// "cdcDsnP<phase>.pdf" after), in the context help's folder, opened at the
// page that describes a rubric.
//
// The document is shown in the program's own small viewer at its page;
// when the viewer cannot read it (missing, not a PDF) it goes to the
// desktop's usual program for the file, without page: a file name only,
// never a command line.

#include "dsn/model/cache/CacheQelPaie.h"

class TVisionneuseCdc;

// The document of the phase at the page of the rubric's first definition in
// that phase; without a definition, the document of the phases up to 2 from
// its start. The viewer shown, or nil when the desktop got the file.
TVisionneuseCdc* AfficherCdcDsn(TCacheQelPaie& Cache, const QString& Rubrique, qint32 Phase);
// The document of the phase, at Page when above 0.
TVisionneuseCdc* OuvrirCahierTechnique(qint32 Page, qint32 Phase);
// The document's full path: the help folder and its name.
QString FichierCahierTechnique(qint32 Phase);
