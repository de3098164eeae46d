#pragma once
// The header of one DSN of a client file: its month, nature, type, fraction,
// state and phase, the establishment it declares, the DSN it is linked to,
// and when it was built and generated. Fields and accessors come from the
// rows of dsn/model/tables/DsnDossier.def; the dates are held as DSN date
// text, "YYYYMMDD" but for the building time stamp.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/DsnDossier.def"

#include <memory>

class TDsnDossier : public TEntiteQelPaie
{
    QEL_ENTITE(TDsnDossier)
    TDsnDossier() = default;
    // A copy that is not stored yet (Id 0) and not modified. Anticipee,
    // EvtDeclencheur and DernierSiretConnu are not copied. Nil gives an empty
    // header.
    explicit TDsnDossier(const TDsnDossier* ACopier);

    // A copy with this header's Id, not modified; nil for nil.
    static std::unique_ptr<TDsnDossier> Cloner(const TDsnDossier* Dossier);
    std::unique_ptr<TDsnDossier> Cloner() const { return Cloner(this); }
};
