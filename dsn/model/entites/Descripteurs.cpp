/*
 * Finds a property by exact name in this class, ignoring Parent; nil if absent.
 */
#include "dsn/model/entites/Descripteurs.h"

const TDescripteurPropriete* TDescripteurClasse::Propriete(const QString& NomPropriete) const
{
    for (const TDescripteurPropriete& p : Proprietes)
        if (NomPropriete == QLatin1String(p.Nom))
            return &p;
    return nullptr;
}
