#pragma once
// The contract as one DSN declares it (a per-DSN copy of a master contract
// that the declaration screens edit), and how it was declared before. Fields
// and accessors come from the rows of dsn/model/tables/DeclarationContrat.def;
// dates are held as "YYYYMMDD" DSN date text.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/tables/DeclarationContrat.def"

class TDeclarationContrat : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationContrat)
    TDeclarationContrat() = default;
    // The snapshot of Ct for the DSN Dsn, not stored yet (Id 0) and not
    // modified: DsnId, ContratId, the properties of the copy table
    // QEL_COPIES_CONTRAT_VERS_DECLARATION, and Inclure True. Both must be
    // given (EArgumentNilException).
    TDeclarationContrat(const TContrat* Ct, const TDsnDossier* Dsn);
    // A copy not stored yet and not modified: DsnId, ContratId and the
    // properties of QEL_COPIES_COPIE_DECLARATION, with Inclure True. Nil gives
    // an empty snapshot.
    explicit TDeclarationContrat(const TDeclarationContrat* ACopier);
    // "Contrat du 01/03/2024 au 31/08/2024"; a date 0 reads "00/00/0000",
    // DateFin is left out when 0.
    QString LibAffichage() const override;
};

class TDonneesPreceDecl : public TEntiteQelPaie
{
    QEL_ENTITE(TDonneesPreceDecl)
};
