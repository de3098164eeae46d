#pragma once
// The cache of one open client file's payroll/DSN data for the working
// session: every list read once through the data service, then the same
// objects for every reader until its level is dropped.
//
// Three levels: the reference lists common to every client file (shared by
// all the session caches of the process), the firm and collaborator, and the
// client file's own data with one per-DSN cache per DSN read.
//
// The shared reference lists live in one process-level holder that every
// live cache shares: a cache that dies gives up its share only, the next
// cache made while another lives reuses the same lists, and the lists go
// when the last cache goes. Their items are shared pointers, so rows a combo
// box or a grid still holds stay alive after any drop.
//
// GUI thread only.

#include "dsn/model/cache/CacheDsnDossier.h"
#include "dsn/model/cache/IndexReferences.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

enum class TNiveauCache
{
    tncCommunStd,
    tncCommunPerso,
    tncDossier
};

#define QEL_CACHE_DOSSIER_TYPE(Operation)                                                                              \
    std::remove_reference_t<decltype(*std::declval<TServiceQelPaieAbstrait&>().Operation())>

#define QEL_CACHE_DOSSIER_DECLARER(Propriete, Classe, Operation)                                                       \
public:                                                                                                                \
    using TType##Propriete = QEL_CACHE_DOSSIER_TYPE(Operation);                                                        \
    TType##Propriete& Propriete()                                                                                      \
    {                                                                                                                  \
        return Charger(F##Propriete, [this] { return FService->Operation(); });                                        \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::shared_ptr<TType##Propriete> F##Propriete;

#define QEL_CACHE_COMMUNES_DECLARER(Propriete, Classe, Operation)                                                      \
public:                                                                                                                \
    using TType##Propriete = QEL_CACHE_DOSSIER_TYPE(Operation);                                                        \
    TType##Propriete& Propriete()                                                                                      \
    {                                                                                                                  \
        return Charger(FCommunes->Propriete, [this] { return FService->Operation(); });                                \
    }                                                                                                                  \
    /* The list held, shared: kept alive by the holder past any drop. */                                               \
    std::shared_ptr<TType##Propriete> Partage##Propriete()                                                             \
    {                                                                                                                  \
        Propriete();                                                                                                   \
        return FCommunes->Propriete;                                                                                   \
    }

#define QEL_CACHE_COMMUNES_CHAMP(Propriete, Classe, Operation)                                                         \
    std::shared_ptr<QEL_CACHE_DOSSIER_TYPE(Operation)> Propriete;

#define QEL_CACHE_GET_DSN(Propriete, Classe, Operation)                                                                \
    TCacheDsnDossier::TListe##Propriete& Get##Propriete(qint64 DsnId)                                                  \
    {                                                                                                                  \
        return TrouverCacheDsn(DsnId).Propriete();                                                                     \
    }

class TCacheQelPaie
{
public:
    // Keeps the service (freed with the cache when OwnsService); every
    // level starts empty. The shared reference lists are those of the caches
    // still alive, if any.
    TCacheQelPaie(TServiceQelPaieAbstrait* Service, bool OwnsService);
    // Drops the firm and client-file levels and gives up this cache's share
    // of the reference lists, then frees the service when owned.
    ~TCacheQelPaie();
    TCacheQelPaie(const TCacheQelPaie&) = delete;
    TCacheQelPaie& operator=(const TCacheQelPaie&) = delete;

    TServiceQelPaieAbstrait& Service() const { return *FService; }
    bool OwnsService() const { return FOwnsService; }

    // The firm level: nothing fills it in this system.
    const TCabinet* CabinetEnCours() const { return FCabinetEnCours.get(); }
    const TCollaborateur* CollaborateurEnCours() const { return FCollaborateurEnCours.get(); }
    const QString& CodeDossierEnCours() const { return FCodeDossierEnCours; }

    QEL_LISTES_CACHE_COMMUNES(QEL_CACHE_COMMUNES_DECLARER)
    QEL_LISTES_CACHE_DOSSIER(QEL_CACHE_DOSSIER_DECLARER)

public:
    // Keyed look-ups in the shared reference lists (each list read on need),
    // built once per list and shared by every cache like the lists; a drop
    // of the reference level drops them with their lists.
    std::shared_ptr<const TIndexDsnControles> IndexDsnControles();
    std::shared_ptr<const TIndexListeDsns> IndexListeDsns();
    std::shared_ptr<const TIndexCodesTypePers> IndexCodesTypePers();

    // The lists of one DSN, from its per-DSN cache (made on first need).
    QEL_LISTES_CACHE_DSN(QEL_CACHE_GET_DSN)

    // The per-DSN cache of DsnId: the one made earlier, or a new one
    // appended to the list.
    TCacheDsnDossier& TrouverCacheDsn(qint64 DsnId);
    // The per-DSN caches made so far, in the order of their making (nil
    // before the first).
    const TListeEntiteQelPaie<TCacheDsnDossier>* CachesDsn() const { return FCacheDsnDossiers.get(); }

    // Drop one level, or each level of the set in the enumeration's order.
    // The reference level is dropped for every cache of the process.
    void InvaliderCache(TNiveauCache Niveau);
    void InvaliderCache(std::initializer_list<TNiveauCache> Niveaux);

    void InvaliderResultatsCtrl(qint64 DsnId);
    void InvaliderVersementsOps(qint64 DsnId);
    void InvaliderListeDeclarationModifContrats(qint64 DsnId);
    // The control results of every per-DSN cache made so far.
    void InvaliderEnsembleResultatsCtrls();

    // One row per list of the two caches (level, property, element class,
    // loading operation), for the table dump.
    struct TLigneCache
    {
        const char* Niveau;
        const char* Propriete;
        const char* Classe;
        const char* Operation;
    };
    static const std::vector<TLigneCache>& LignesCaches();

private:
    struct TListesCommunes
    {
        QEL_LISTES_CACHE_COMMUNES(QEL_CACHE_COMMUNES_CHAMP)
        std::shared_ptr<const TIndexDsnControles> IndexDsnControles;
        std::shared_ptr<const TIndexListeDsns> IndexListeDsns;
        std::shared_ptr<const TIndexCodesTypePers> IndexCodesTypePers;
    };
    // The index of Liste: the one held when it was built on that very list
    // (it keeps its list alive, so the address cannot be another's), else a
    // new one.
    template <class I, class L>
    static std::shared_ptr<const I> Indexer(std::shared_ptr<const I>& Index, const std::shared_ptr<L>& Liste)
    {
        if (!Index || Index->Liste() != Liste.get())
            Index = std::make_shared<const I>(Liste);
        return Index;
    }
    static std::shared_ptr<TListesCommunes> PartCommunes();

    template <class L, class F>
    static L& Charger(std::shared_ptr<L>& Champ, F&& Lire)
    {
        if (!Champ) {
            std::shared_ptr<L> objet(Lire());
            if (!objet)
                throw Exception(QStringLiteral("Le service de données n'a rien renvoyé."));
            Champ = std::move(objet);
        }
        return *Champ;
    }

    // Freed (when owned) by the destructor after every level is dropped.
    TServiceQelPaieAbstrait* FService;
    bool FOwnsService;
    std::shared_ptr<TListesCommunes> FCommunes;
    std::unique_ptr<TCabinet> FCabinetEnCours;
    QString FCodeDossierEnCours;
    std::unique_ptr<TCollaborateur> FCollaborateurEnCours;
    std::shared_ptr<TListeEntiteQelPaie<TDsnDossier>> FDsnDossiers;
    std::unique_ptr<TListeEntiteQelPaie<TCacheDsnDossier>> FCacheDsnDossiers;
};
