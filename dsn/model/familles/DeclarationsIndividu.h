#pragma once
// What one DSN declares for an individual besides the contract: the employee,
// the work stoppages and suspensions, the changes of the employee's identity,
// and the recipients of the DSN. Fields and accessors come from the rows of
// dsn/model/tables/DeclarationsIndividu.def; dates are held as "YYYYMMDD" DSN
// date text.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Salarie.h"
#include "dsn/model/tables/DeclarationsIndividu.def"

class TDeclarationSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSalarie)
    TDeclarationSalarie() = default;
    // The snapshot of Sal for the DSN Dsn, not stored yet and not modified:
    // QEL_COPIES_SALARIE_VERS_DECLARATION, SalarieId and DsnId. Both must be
    // given (EArgumentNilException).
    TDeclarationSalarie(const TSalarie* Sal, const TDsnDossier* Dsn);
    // Every property copied, Id 0, not modified; nil gives an empty snapshot.
    explicit TDeclarationSalarie(const TDeclarationSalarie* ACopier);
    // 0042 - MARTIN Anne (see LibelleIndividu).
    QString LibAffichage() const override;
};

class TDeclarationArretTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationArretTravail)
    TDeclarationArretTravail() = default;
    // The snapshot of At for the DSN Dsn, not stored yet and not modified:
    // QEL_COPIES_ARRET_VERS_DECLARATION, DsnId and ArretTravailId. Both must
    // be given (EArgumentNilException).
    TDeclarationArretTravail(const TArretTravail* At, const TDsnDossier* Dsn);
    // Every property copied but QEL_NON_COPIES_COPIE_DECLARATION_ARRET, Id 0,
    // not modified; nil gives an empty snapshot.
    explicit TDeclarationArretTravail(const TDeclarationArretTravail* ACopier);
    // As a master stoppage's: "Arrêt du 03/02/2025 au 10/02/2025".
    QString LibAffichage() const override;
};

class TDeclarationSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSuspensionTravail)
    TDeclarationSuspensionTravail() = default;
    // Every property copied, Id 0, not modified; nil gives an empty one.
    explicit TDeclarationSuspensionTravail(const TDeclarationSuspensionTravail* ACopier);
};

class TDeclarationModifSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationModifSalarie)
};

class TDeclarationDestinataire : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationDestinataire)
};
