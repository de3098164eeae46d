#pragma once
// The results of a DSN's control, the contributions declared at
// establishment level, the tax-liability and tax-allocation lines, the
// withholding-tax regularisations of a payment and the service lines of a
// declared contract. Fields and accessors come from the rows of
// dsn/model/tables/ResultatsEtLignes.def; dates are held as "YYYYMMDD" DSN
// date text, a regularisation's month as "YYYYMM" (read back as the first of
// the month).

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/ResultatsEtLignes.def"

// The screens mark an error the user has corrected through the Tag, not 0
// meaning corrected.
class TResultatCtrl : public TEntiteQelPaie
{
public:
    enum class TType : qint32
    {
        Erreur = 0,
        Avertissement = 1,
        Information = 2
    };

    QEL_ENTITE(TResultatCtrl)
};

class TCotisationEtablissement : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationEtablissement)
};

class TAssujettissementFiscal : public TEntiteQelPaie
{
    QEL_ENTITE(TAssujettissementFiscal)
};

// Prod is a flag carried for the DSN component; nothing here reads it.
class TAffectationFiscale : public TEntiteQelPaie
{
    QEL_ENTITE(TAffectationFiscale)
};

class TRegularisationPas : public TEntiteQelPaie
{
    QEL_ENTITE(TRegularisationPas)
};

class TLigneService : public TEntiteQelPaie
{
    QEL_ENTITE(TLigneService)
    // "2 (01/01/2024 - 30/06/2024)": the number, then the start and the end,
    // a date 0 shown as 30/12/1899.
    QString LibAffichage() const override;
};
