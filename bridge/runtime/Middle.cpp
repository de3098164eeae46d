/*
 * Keeps one process-wide registry behind a mutex and fills it in two stages: registering stores a
 * component by name, then adding an assembly reads that name from its file and publishes the
 * component's types for lookup. Registration must therefore come first. A counter moves with each
 * change to the published types, so callers can tell when a cached lookup is stale without taking
 * the lock.
 */
#include "bridge/runtime/Middle.h"

#include "bridge/runtime/TypesSysteme.h"
#include "foundation/log/QELLog.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <mutex>

namespace {

struct TRegistre
{
    std::mutex Verrou;
    QHash<QString, std::shared_ptr<const TComposantNet>> Composants;
    QHash<QString, std::shared_ptr<const TTypeNet>> Types;
    QStringList Assemblies;
};

TRegistre& Registre()
{
    static TRegistre registre;
    return registre;
}

// Starts at 1, so a cache entry still at generation 0 never matches.
std::atomic<quint64> GenerationTypes{1};

QString LireNomComposant(const QString& Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ECTRightException(QStringLiteral("Assembly \"%1\" illisible : %2").arg(Chemin, fichier.errorString()),
                                TStatutCT::Assembly);
    const QString prefixe = TMiddle::CleComposant + u'=';
    while (!fichier.atEnd()) {
        const QString ligne = QString::fromUtf8(fichier.readLine()).trimmed();
        // The first match wins: "composant= Ventes" gives "Ventes", but "Composant = Ventes" is
        // passed over because of the space before the equals sign.
        if (ligne.startsWith(prefixe, Qt::CaseInsensitive))
            return ligne.mid(prefixe.size()).trimmed();
    }
    throw ECTRightException(QStringLiteral("Assembly \"%1\" sans ligne \"%2=\"").arg(Chemin, TMiddle::CleComposant),
                            TStatutCT::Assembly);
}

} // namespace

void TMiddle::EnregistrerComposant(std::shared_ptr<const TComposantNet> Composant)
{
    TRegistre& r = Registre();
    std::lock_guard garde(r.Verrou);
    r.Composants.insert(Composant->Nom(), std::move(Composant));
}

void TMiddle::AddAssembly(const QString& Chemin)
{
    QELLog::Ecrire(QStringLiteral("TMiddle.AddAssembly"), Chemin);
    // Read before locking, so disk access does not hold up lookups; a failure here or below leaves
    // the registry unchanged.
    const QString nom = LireNomComposant(Chemin);
    TRegistre& r = Registre();
    std::lock_guard garde(r.Verrou);
    const std::shared_ptr<const TComposantNet> composant = r.Composants.value(nom);
    if (!composant)
        throw ECTRightException(QStringLiteral("Assembly \"%1\" : composant \"%2\" non enregistré").arg(Chemin, nom),
                                TStatutCT::Assembly);
    // A type name already published is replaced by the later one.
    for (const std::shared_ptr<TTypeNet>& type : composant->Types())
        r.Types.insert(type->Nom(), type);
    r.Assemblies << Chemin;
    GenerationTypes.fetch_add(1, std::memory_order_acq_rel);
}

QStringList TMiddle::Assemblies()
{
    TRegistre& r = Registre();
    std::lock_guard garde(r.Verrou);
    return r.Assemblies;
}

std::shared_ptr<const TTypeNet> TMiddle::TrouverType(const QString& NomType)
{
    // Looked up first, so a component's type cannot hide a system type.
    if (std::shared_ptr<const TTypeNet> type = TypesSysteme::Trouver(NomType))
        return type;
    TRegistre& r = Registre();
    std::lock_guard garde(r.Verrou);
    return r.Types.value(NomType);
}

void TMiddle::Reinitialiser()
{
    TRegistre& r = Registre();
    std::lock_guard garde(r.Verrou);
    r.Composants.clear();
    r.Types.clear();
    r.Assemblies.clear();
    // Advances rather than returning to 1, which could make old cache entries match again.
    GenerationTypes.fetch_add(1, std::memory_order_acq_rel);
}

quint64 TMiddle::Generation()
{
    return GenerationTypes.load(std::memory_order_acquire);
}
