/*
 * Builds by hand a descriptor that adds no properties to its parent, TEntiteId, and keeps it for
 * later calls.
 */
#include "dsn/model/entites/EntitesQelPaie.h"

const TDescripteurClasse& TEntiteQelPaie::Descripteur()
{
    static const TDescripteurClasse descripteur{
        "TEntiteQelPaie", &TEntiteId::Descripteur(), {}, []() -> std::unique_ptr<TEntiteBase> {
            return std::make_unique<TEntiteQelPaie>();
        }};
    return descripteur;
}
