#pragma once
// The web help: help references of the windows map to pages of the help
// site through the reference file "QELAide.cor" (lines "reference=page");
// a page opens in the browser. The site's address is a setting.

#include <QString>
#include <QStringList>

class TAideEnLigne
{
public:
    TAideEnLigne() = delete;

    // Remembers the folder and reads its "QELAide.cor"; a missing file
    // raises EFOpenError.
    static void ChargerFichierReference(const QString& Repertoire);
    // The loaded folder; before any load, the executable's "Aide\DSN".
    static QString GetRepertoireAide();
    static int GetFichierReferenceCount();
    // Opens the page of the reference (itself when it names a ".htm" page,
    // else its line, else the "Default" line); without a page, says so.
    static void AppelAide(const QString& Reference);

    // The help site: the setting "HoteAideEnLigne" of the global key, else
    // the default host; the pages are under "/AideProd/DSN/".
    static QString AdresseAide();
    static inline const QString HoteParDefaut = QStringLiteral("https://aide.vorne-selka.fr");
};
