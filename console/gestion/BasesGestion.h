#pragma once
// The bases the management classes work on, through the server singleton.

#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/QELException.h"

namespace qelgestion {

// The supervisor base; its absence (shared bases not opened) is a clear
// error rather than a crash.
inline TCZovivivazud& Superviseur()
{
    TCZovivivazud* base = ObtenirServeurQELPaie().BaseCZovivivazud();
    if (!base)
        throw EQELException(QStringLiteral("TServeurQELPaie.BaseCZovivivazud()"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    return *base;
}

inline TQELPaieDossier& BaseDossier(const QString& CodeDossier)
{
    return *ObtenirServeurQELPaie().GetDossier(CodeDossier);
}

} // namespace qelgestion
