/*
 * Holds the session's lists by level and drops them on request, with a process-wide counter that
 * moves at each drop. Readers load lists through the generated accessors, while the code here
 * finds or makes per-DSN caches, builds the keyed indexes and clears the levels. The reference
 * lists sit in a holder shared by all live caches, so clearing them affects each of those caches.
 */
#include "dsn/model/cache/CacheQelPaie.h"

#include "dsn/model/cache/GenerationCaches.h"

#include <atomic>

namespace {

// Incremented by each drop request, even one that finds nothing to drop, so an unchanged value
// means no drop was asked for in between. Relaxed order is enough for a bare count that publishes
// no other data.
std::atomic<quint64> GGeneration{0};

} // namespace

quint64 GenerationCaches()
{
    return GGeneration.load(std::memory_order_relaxed);
}

TCacheQelPaie::TCacheQelPaie(TServiceQelPaieAbstrait* Service, bool OwnsService)
    : FService(Service), FOwnsService(OwnsService), FCommunes(PartCommunes())
{
    if (FService == nullptr)
        throw Exception(QStringLiteral("Le cache de données n'a pas de service."));
}

TCacheQelPaie::~TCacheQelPaie()
{
    // The reference level is left out because other live caches may still use it; only this
    // cache's share is given up. The service goes last, as the per-DSN caches keep a plain pointer
    // to it.
    InvaliderCache({TNiveauCache::tncCommunPerso, TNiveauCache::tncDossier});
    FCommunes.reset();
    if (FOwnsService)
        delete FService;
}

std::shared_ptr<TCacheQelPaie::TListesCommunes> TCacheQelPaie::PartCommunes()
{
    // The holder itself dies with its last sharer.
    static std::weak_ptr<TListesCommunes> communes;
    // The static pointer is weak so that it does not keep the lists alive itself: once no cache
    // holds them, lock gives null and a new holder is made.
    std::shared_ptr<TListesCommunes> part = communes.lock();
    if (!part) {
        part = std::make_shared<TListesCommunes>();
        communes = part;
    }
    return part;
}

TCacheDsnDossier& TCacheQelPaie::TrouverCacheDsn(qint64 DsnId)
{
    if (!FCacheDsnDossiers)
        FCacheDsnDossiers = std::make_unique<TListeEntiteQelPaie<TCacheDsnDossier>>(true);
    if (TCacheDsnDossier* cache = FCacheDsnDossiers->Trouver(DsnId))
        return *cache;
    auto cache = std::make_shared<TCacheDsnDossier>(*FService);
    // The Id must be set before any list is read, since the loaders pass Id() to the service and
    // Trouver searches by it.
    cache->SetId(DsnId);
    FCacheDsnDossiers->Add(cache);
    return *cache;
}

std::shared_ptr<const TIndexDsnControles> TCacheQelPaie::IndexDsnControles()
{
    // Loads the list first, so that Indexer compares and builds on a list that is present. After a
    // drop, the new list has another address and the index is rebuilt.
    DsnControles();
    return Indexer(FCommunes->IndexDsnControles, FCommunes->DsnControles);
}

std::shared_ptr<const TIndexListeDsns> TCacheQelPaie::IndexListeDsns()
{
    ListeDsns();
    return Indexer(FCommunes->IndexListeDsns, FCommunes->ListeDsns);
}

std::shared_ptr<const TIndexCodesTypePers> TCacheQelPaie::IndexCodesTypePers()
{
    CodesTypePers();
    return Indexer(FCommunes->IndexCodesTypePers, FCommunes->CodesTypePers);
}

#define QEL_CACHE_VIDER(Propriete, Classe, Operation) F##Propriete.reset();
#define QEL_CACHE_VIDER_COMMUNE(Propriete, Classe, Operation) FCommunes->Propriete.reset();

void TCacheQelPaie::InvaliderCache(TNiveauCache Niveau)
{
    // The overload taking a set comes through here for each level, so dropping two levels adds 2
    // to the counter.
    GGeneration.fetch_add(1, std::memory_order_relaxed);
    switch (Niveau) {
    case TNiveauCache::tncCommunStd:
        QEL_LISTES_CACHE_COMMUNES(QEL_CACHE_VIDER_COMMUNE)
        FCommunes->IndexDsnControles.reset();
        FCommunes->IndexListeDsns.reset();
        FCommunes->IndexCodesTypePers.reset();
        break;
    case TNiveauCache::tncCommunPerso:
        FCabinetEnCours.reset();
        FCollaborateurEnCours.reset();
        FCodeDossierEnCours.clear();
        break;
    case TNiveauCache::tncDossier:
        QEL_LISTES_CACHE_DOSSIER(QEL_CACHE_VIDER)
        FDsnDossiers.reset();
        // Destroys every per-DSN cache, so a reference obtained earlier from TrouverCacheDsn must
        // not be used afterwards.
        FCacheDsnDossiers.reset();
        break;
    }
}

void TCacheQelPaie::InvaliderCache(std::initializer_list<TNiveauCache> Niveaux)
{
    // Walks the fixed order rather than the caller's: {tncDossier, tncCommunStd} drops the
    // reference level first, a level named twice is dropped once, and an empty set does nothing.
    for (const TNiveauCache niveau :
         {TNiveauCache::tncCommunStd, TNiveauCache::tncCommunPerso, TNiveauCache::tncDossier})
        if (std::find(Niveaux.begin(), Niveaux.end(), niveau) != Niveaux.end())
            InvaliderCache(niveau);
}

void TCacheQelPaie::InvaliderResultatsCtrl(qint64 DsnId)
{
    GGeneration.fetch_add(1, std::memory_order_relaxed);
    // Makes an empty per-DSN cache when this DSN has none yet, unlike
    // InvaliderEnsembleResultatsCtrls, which visits existing ones only.
    TrouverCacheDsn(DsnId).InvaliderResultatsCtrl();
}

void TCacheQelPaie::InvaliderVersementsOps(qint64 DsnId)
{
    GGeneration.fetch_add(1, std::memory_order_relaxed);
    TrouverCacheDsn(DsnId).InvaliderVersementsOps();
}

void TCacheQelPaie::InvaliderListeDeclarationModifContrats(qint64 DsnId)
{
    GGeneration.fetch_add(1, std::memory_order_relaxed);
    TrouverCacheDsn(DsnId).InvaliderListeDeclarationModifContrats();
}

void TCacheQelPaie::InvaliderEnsembleResultatsCtrls()
{
    GGeneration.fetch_add(1, std::memory_order_relaxed);
    if (FCacheDsnDossiers)
        for (const auto& cache : *FCacheDsnDossiers)
            cache->InvaliderResultatsCtrl();
}

#define QEL_CACHE_LIGNE_COMMUNE(Propriete, Classe, Operation) TLigneCache{"commun", #Propriete, #Classe, #Operation},
#define QEL_CACHE_LIGNE_DOSSIER(Propriete, Classe, Operation) TLigneCache{"dossier", #Propriete, #Classe, #Operation},
#define QEL_CACHE_LIGNE_DSN(Propriete, Classe, Operation) TLigneCache{"dsn", #Propriete, #Classe, #Operation},

const std::vector<TCacheQelPaie::TLigneCache>& TCacheQelPaie::LignesCaches()
{
    static const std::vector<TLigneCache> lignes{QEL_LISTES_CACHE_COMMUNES(QEL_CACHE_LIGNE_COMMUNE)
                                                     QEL_LISTES_CACHE_DOSSIER(QEL_CACHE_LIGNE_DOSSIER)
                                                         QEL_LISTES_CACHE_DSN(QEL_CACHE_LIGNE_DSN)};
    return lignes;
}
