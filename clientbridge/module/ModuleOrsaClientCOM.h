#pragma once
// Start-up of the client-management proxies: the bridge version check, then
// the registration of one installed copy of the component, chosen by the
// switch /FORCE_CHOIX_MODULE or by the executable's name. main calls
// Demarrer once, after registering the components in the bridge.

#include <QString>

class ModuleOrsaClientCOM
{
public:
    ModuleOrsaClientCOM() = delete;

    static inline const QString NomModule = QStringLiteral("NET.QELOrsaClientCOM");
    // The bridge version the proxies were made for.
    static inline const QString VersionPont = QStringLiteral("2.0.31");
    static inline const QString Switch = QStringLiteral("/FORCE_CHOIX_MODULE");

    // The copies, relative to the executable's folder.
    static inline const QString CheminCompta = QStringLiteral("/OrsaClientCOM/DarezebiliteOriel/QELOrsaClientCOM.dll");
    static inline const QString CheminPaie = QStringLiteral("/OrsaClientCOM/SalaireOriel/QELOrsaClientCOM.dll");
    static inline const QString CheminPartage = QStringLiteral("/OrsaClientCOM/QELOrsaClientCOM.dll");

    // CheckVersion then LoadClientComponentAssembly. A failure is written to
    // the error log and answers false: start-up must then end.
    static bool Demarrer(const QString& DossierExecutable, const QString& Version = VersionPont);
    // Registers the chosen copy with the bridge; nothing when none exists.
    static void LoadClientComponentAssembly(const QString& DossierExecutable);
    // The full path of the copy to register, or empty. NomExecutable is
    // compared in lower case, a trailing ".exe" ignored; ValeurForcee is the
    // switch's value, taken only as "C", "P" or "D" exactly.
    static QString ChoisirAssembly(const QString& DossierExecutable, const QString& NomExecutable,
                                   const QString& ValeurForcee);
};
