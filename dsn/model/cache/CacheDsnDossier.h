#pragma once
// The lists of one DSN of the open client file, each read from the data
// service on its first use and kept until dropped. The session cache makes
// one per DSN (its Id is the DSN header's) and is the only one to make them.
//
// A list stays the cache's: readers may add to it or take out of it, never
// free it. Its items are shared pointers, so an item a screen still holds
// outlives a dropped list.

#include "dsn/model/service/ServiceQelPaieAbstrait.h"
#include "dsn/model/tables/Caches.def"

#include <memory>
#include <vector>

// The list type a data-service operation of one DSN returns.
#define QEL_CACHE_TYPE_LISTE(Operation)                                                                                \
    std::remove_reference_t<decltype(*std::declval<TServiceQelPaieAbstrait&>().Operation(qint64{}))>

class TCacheDsnDossier;

// One list of the per-DSN cache, for the table dump and the tests.
struct TListeCacheDsn
{
    const char* Propriete;
    const char* Classe;
    const char* Operation;
    // Reads the list through the cache (loading it when empty).
    void (*Lire)(TCacheDsnDossier& Cache);
    // The list held now, nil when not loaded.
    const void* (*Tenue)(const TCacheDsnDossier& Cache);
};

#define QEL_CACHE_DSN_DECLARER(Propriete, Classe, Operation)                                                           \
public:                                                                                                                \
    using TListe##Propriete = QEL_CACHE_TYPE_LISTE(Operation);                                                         \
    TListe##Propriete& Propriete()                                                                                     \
    {                                                                                                                  \
        return Charger(F##Propriete, [this] { return FService->Operation(Id()); });                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::shared_ptr<TListe##Propriete> F##Propriete;

class TCacheDsnDossier : public TEntiteQelPaie
{
public:
    // The service is kept, not owned; every list starts empty.
    explicit TCacheDsnDossier(TServiceQelPaieAbstrait& Service);
    ~TCacheDsnDossier() override;
    TCacheDsnDossier(const TCacheDsnDossier&) = delete;
    TCacheDsnDossier& operator=(const TCacheDsnDossier&) = delete;

    // Drop the lists that the DSN operations recompute in the store; the
    // next read fetches them again. Dropping a list never loaded does
    // nothing.
    void InvaliderResultatsCtrl();
    // The OPS payments, then the payment components.
    void InvaliderVersementsOps();
    void InvaliderListeDeclarationModifContrats();

    // The 44 lists in the order of their properties.
    static const std::vector<TListeCacheDsn>& Listes();

    QEL_LISTES_CACHE_DSN(QEL_CACHE_DSN_DECLARER)

private:
    // A failing read leaves the field empty, so the next read asks again.
    template <class L, class F>
    static L& Charger(std::shared_ptr<L>& Champ, F&& Lire)
    {
        if (!Champ) {
            std::shared_ptr<L> liste(Lire());
            Champ = liste ? std::move(liste) : std::make_shared<L>();
        }
        return *Champ;
    }

    TServiceQelPaieAbstrait* FService;
};
