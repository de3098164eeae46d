#pragma once
// The employer of a client file as the DSN declares it: the company and its
// years, the establishments with their dated addresses, months and years, the
// work places, the bank accounts and the settings of payments to organisms,
// and per DSN the contacts and the specific bank details. Fields and
// accessors come from the rows of dsn/model/tables/Entreprise.def; dates are
// held as "YYYYMMDD" DSN date text.

#include "dsn/model/entites/EntitesQelPaie.h"

#include "dsn/model/tables/Entreprise.def"

class TEntreprise : public TEntiteQelPaie
{
    QEL_ENTITE(TEntreprise)
    // "Entreprise".
    QString LibAffichage() const override;
};

class TEntrepriseMillesime : public TEntiteQelPaie
{
    QEL_ENTITE(TEntrepriseMillesime)
};

class TEtablissement : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissement)
    // Code - Rs.
    QString LibAffichage() const override;
};

class TEtablissementAdresse : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissementAdresse)
    // "Adresse en cours" without a start date, else "Adresse depuis le
    // 05/03/2024".
    QString LibAffichage() const override;
};

class TEtablissementPeriode : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissementPeriode)
};

class TEtablissementMillesime : public TEntiteQelPaie
{
public:
    // The tax offset mode of a year, held by its ordinal in DecalFiscal.
    enum class TDecalageFiscal : qint32
    {
        dfSans = 0,
        dfConstant = 1,
        dfAbandon = 2,
        dfAdoption = 3
    };

    QEL_ENTITE(TEtablissementMillesime)
};

class TLieuTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TLieuTravail)
    // Code - then street and town joined by a blank, trimmed.
    QString LibAffichage() const override;
};

class TBanque : public TEntiteQelPaie
{
    QEL_ENTITE(TBanque)
    // Lib - Iban Bic, after "(Obsolète) " for an account no longer in use.
    QString LibAffichage() const override;
};

class TParametrageOps : public TEntiteQelPaie
{
    QEL_ENTITE(TParametrageOps)
};

class TContactDsn : public TEntiteQelPaie
{
    QEL_ENTITE(TContactDsn)
    // Nom.
    QString LibAffichage() const override;
};

class TCoordsBancairesSpec : public TEntiteQelPaie
{
    QEL_ENTITE(TCoordsBancairesSpec)
};
