#pragma once
// Fees paid to outside beneficiaries, share-plan securities granted to a
// declared employee, and the corrections of a wrong retirement affiliation.
// Fields and accessors come from the rows of
// dsn/model/tables/HonorairesTitres.def; dates are held as "YYYYMMDD" DSN
// date text. The fee and title types are the numbers of their DSN blocks,
// held as text and read through typed views.

#include "dsn/model/entites/EntitesQelPaie.h"

#include <array>

// The DSN block of a fee. A text read as another number is kept as that
// number (an empty text gives 0): it is none of the three types.
enum class TTypeHonoraire : quint8
{
    AvantagesEnNature = 33,
    PriseEnChargeIndemnites = 35,
    Remunerations = 43
};

// The DSN block of share-plan securities; no other value is ever read.
enum class TTypeTitre : quint8
{
    ActionsGratuites = 87,
    StockOptions = 88,
    BonsCreateurEntreprise = 89
};

#include "dsn/model/tables/HonorairesTitres.def"

// A company (RaisonSociale, Siren, Nic) or a person (Nom, Prenom).
class TBeneficiaireHonoraire : public TEntiteQelPaie
{
    QEL_ENTITE(TBeneficiaireHonoraire)
    // "Dupont SA - 12345678900012" (the name, then SIREN and NIC joined) when
    // one of the three is given, else "DURAND Anne" (the surname in capitals).
    QString LibAffichage() const override;
};

// TypeHonoraireNum is a view of the two-digit text TypeHonoraire: writing a
// type stores its text, and marks the fee only when the text changes.
class THonoraire : public TEntiteQelPaie
{
public:
    using TTypeHonoraire = ::TTypeHonoraire;
    // The three types, in block order.
    static constexpr std::array<TTypeHonoraire, 3> TypesHonoraire{
        TTypeHonoraire::AvantagesEnNature, TTypeHonoraire::PriseEnChargeIndemnites, TTypeHonoraire::Remunerations};

    QEL_ENTITE(THonoraire)

    // The text trimmed, blanks and no-break spaces removed, read as an
    // integer (empty gives 0); a text that is not a number from 0 to 255
    // raises Exception "\"%s\" n'est pas un type d'honoraire valide.".
    static TTypeHonoraire StringToTypeHonoraire(const QString& Chaine);
    // Two digits: "33".
    static QString TypeHonoraireToString(TTypeHonoraire Type);
    // "Avantages en nature" for 33; empty for a number that is no type.
    static QString TypeHonoraireToLibelle(TTypeHonoraire Type);
};

// TypeTitre is a view of the text TypeTitreStr, which must be exactly "87",
// "88" or "89" to be read.
class TTitre : public TEntiteQelPaie
{
public:
    using TTypeTitre = ::TTypeTitre;
    static constexpr std::array<TTypeTitre, 3> TypesTitre{TTypeTitre::ActionsGratuites, TTypeTitre::StockOptions,
                                                          TTypeTitre::BonsCreateurEntreprise};

    QEL_ENTITE(TTitre)

    // "87", "88" or "89" exactly; any other text (empty, "088", " 88 ")
    // raises Exception "\"%s\" n'est pas un type de titre valide".
    static TTypeTitre StringToTypeTitre(const QString& Chaine);
    // The number in decimal: "88".
    static QString TypeTitreToString(TTypeTitre Type);
    // "Stock options" for 88; empty for a number that is no type.
    static QString TypeTitreToLibelle(TTypeTitre Type);
};

class TAffilRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TAffilRetraiteATort)
};

class TPerAffilRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TPerAffilRetraiteATort)
};

class TBaseAssujRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujRetraiteATort)
};

class TBaseAssujRegVieillATort : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujRegVieillATort)
};
