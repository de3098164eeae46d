#pragma once
// Start-up of the DSN component's proxies: the bridge version check of the
// entity and service proxy sets, and the registration of the component's two
// assemblies from the executable's QELDSN folder, once per process.

#include <QString>

class ModuleQelDsn
{
public:
    ModuleQelDsn() = delete;

    static inline const QString NomModuleEntites = QStringLiteral("NET.QelDsn.Entites");
    static inline const QString NomModuleMetier = QStringLiteral("NET.QelDsn.Metier");
    // The bridge version the proxies were made for.
    static inline const QString VersionPont = QStringLiteral("2.0.31");
    static inline const QString Dossier = QStringLiteral("QELDSN");
    static inline const QString AssemblyEntites = QStringLiteral("QelDsn.Entites.dll");
    static inline const QString AssemblyMetier = QStringLiteral("QelDsn.Metier.dll");

    // Both version checks; a failure is written to the error log and
    // answers false: start-up must then end.
    static bool Demarrer(const QString& Version = VersionPont);
    // Registers the entity then the service assembly with the bridge, once
    // per process (later calls return at once). A failure raises the
    // bridge's exception and leaves the registration to be tried again.
    static void ChargerAssembliesDsn(const QString& DossierExecutable);
    // Forgets that the assemblies were registered, when the bridge forgot
    // them too (TMiddle::Reinitialiser: shutdown and tests).
    static void OublierAssembliesDsn();
};
