/*
 * Registers the DSN component's assemblies and checks the proxies' bridge version, with one lock
 * and one flag shared by the loading and the forgetting.
 */
#include "dsn/bridge/module/ModuleQelDsn.h"

#include "bridge/runtime/Middle.h"
#include "bridge/runtime/Right.h"
#include "foundation/log/QELLog.h"

#include <QDir>

#include <mutex>

namespace {

struct TChargement
{
    std::mutex Verrou;
    bool Fait = false;
};

TChargement& Chargement()
{
    // A function-local static is built on first use, and C++ makes that thread-safe.
    static TChargement chargement;
    return chargement;
}

} // namespace

bool ModuleQelDsn::Demarrer(const QString& Version)
{
    for (const QString& module : {NomModuleEntites, NomModuleMetier}) {
        try {
            TRight::CheckVersion(module, Version);
        } catch (const Exception& e) {
            QELLog::SignalerSansEchec(
                QStringLiteral("Démarrage du pont .NET impossible (%1) : %2").arg(module, e.Message()));
            return false;
        }
    }
    return true;
}

void ModuleQelDsn::ChargerAssembliesDsn(const QString& DossierExecutable)
{
    TChargement& c = Chargement();
    // Held during the registration too, so a second caller waits until the assemblies are there.
    std::lock_guard garde(c.Verrou);
    if (c.Fait)
        return;
    const QDir dossier(QDir(DossierExecutable).filePath(Dossier));
    TMiddle::AddAssembly(dossier.filePath(AssemblyEntites));
    TMiddle::AddAssembly(dossier.filePath(AssemblyMetier));
    // Set last: an exception above leaves it false, and the next call adds both again.
    c.Fait = true;
}

void ModuleQelDsn::OublierAssembliesDsn()
{
    TChargement& c = Chargement();
    std::lock_guard garde(c.Verrou);
    c.Fait = false;
}
