#pragma once
// What one DSN declares for an individual besides the contract: the employee,
// the work stoppages and suspensions, the changes of the employee's identity,
// and the recipients of the DSN. Fields and accessors come from the rows of
// dsn/model/tables/DeclarationsIndividu.def; dates are held as "YYYYMMDD" DSN
// date text.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/DeclarationsIndividu.def"

class TDeclarationSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSalarie)
    // 0042 - MARTIN Anne (see LibelleIndividu).
    QString LibAffichage() const override;
};

class TDeclarationArretTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationArretTravail)
    // As a master stoppage's: "Arrêt du 03/02/2025 au 10/02/2025".
    QString LibAffichage() const override;
};

class TDeclarationSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSuspensionTravail)
};

class TDeclarationModifSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationModifSalarie)
};

class TDeclarationDestinataire : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationDestinataire)
};
