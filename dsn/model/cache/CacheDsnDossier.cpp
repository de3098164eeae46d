/*
 * Drops single lists of one DSN by resetting their shared pointers, so that the next read loads
 * them again, and describes every list in a table generated from the shared macro list.
 */
#include "dsn/model/cache/CacheDsnDossier.h"

TCacheDsnDossier::TCacheDsnDossier(TServiceQelPaieAbstrait& Service) : FService(&Service)
{ }

TCacheDsnDossier::~TCacheDsnDossier() = default;

void TCacheDsnDossier::InvaliderResultatsCtrl()
{
    FResultatsCtrl.reset();
}

void TCacheDsnDossier::InvaliderVersementsOps()
{
    FVersementsOps.reset();
    FComposantsVersements.reset();
}

void TCacheDsnDossier::InvaliderListeDeclarationModifContrats()
{
    FListeDeclarationModifContrats.reset();
}

// The lambdas capture nothing, so they convert to the plain function pointers of TListeCacheDsn.
#define QEL_CACHE_DSN_LIGNE(Propriete, Classe, Operation)                                                              \
    TListeCacheDsn{#Propriete, #Classe, #Operation, [](TCacheDsnDossier& C) { C.Propriete(); },                        \
                   [](const TCacheDsnDossier& C) -> const void* { return C.F##Propriete.get(); }},

const std::vector<TListeCacheDsn>& TCacheDsnDossier::Listes()
{
    static const std::vector<TListeCacheDsn> listes{QEL_LISTES_CACHE_DSN(QEL_CACHE_DSN_LIGNE)};
    return listes;
}
