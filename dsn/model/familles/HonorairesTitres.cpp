/*
 * Converts fee and title types between the text held in the record and a typed value, and labels
 * fee beneficiaries. Reading a type goes through a StringTo method, which throws on a text it
 * refuses; writing goes through the matching ToString method and the text setter, so that the text
 * stays the only stored form.
 */
#include "dsn/model/familles/HonorairesTitres.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"

#include <limits>

QEL_ENTITES_HONORAIRESTITRES(QEL_DEFINIR_ENTITE)

QString TBeneficiaireHonoraire::LibAffichage() const
{
    // One company field is enough to choose the company form, even when a person's name is filled
    // in. A Siren "123456789" alone gives " - 123456789".
    if (!Siren().isEmpty() || !Nic().isEmpty() || !RaisonSociale().isEmpty())
        return RaisonSociale() % QStringLiteral(" - ") % Siren() % Nic();
    return UpperCase(Nom()) % u' ' % Prenom();
}

TTypeHonoraire THonoraire::StringToTypeHonoraire(const QString& Chaine)
{
    int valeur = 0;
    try {
        valeur = QELChaine::ConvertirEnEntierIgnorerEspace(Chaine, true);
    } catch (const Exception&) {
        // Sends a failed conversion to the range check below, so that "abc" and "256" are refused
        // with the same message.
        valeur = -1;
    }
    // A number that does not fit the type's byte would be read as another
    // type: it is refused as a text that is no number.
    if (valeur < 0 || valeur > std::numeric_limits<quint8>::max())
        throw Exception(QStringLiteral("\"%1\" n'est pas un type d'honoraire valide.").arg(Chaine));
    return static_cast<TTypeHonoraire>(valeur);
}

QString THonoraire::TypeHonoraireToString(TTypeHonoraire Type)
{
    // The width is a minimum: 5 gives "05" and 120 gives "120".
    return QStringLiteral("%1").arg(static_cast<int>(Type), 2, 10, QLatin1Char('0'));
}

QString THonoraire::TypeHonoraireToLibelle(TTypeHonoraire Type)
{
    switch (Type) {
    case TTypeHonoraire::AvantagesEnNature: return QStringLiteral("Avantages en nature");
    case TTypeHonoraire::PriseEnChargeIndemnites: return QStringLiteral("Prise en charge des indemnités");
    case TTypeHonoraire::Remunerations: return QStringLiteral("Rémunérations");
    }
    // Reached by a number that StringToTypeHonoraire kept though it names no type, such as 34.
    return {};
}

TTypeHonoraire THonoraire::TypeHonoraireNum() const
{
    return StringToTypeHonoraire(TypeHonoraire());
}

void THonoraire::SetTypeHonoraireNum(const TTypeHonoraire& Valeur)
{
    SetTypeHonoraire(TypeHonoraireToString(Valeur));
}

TTypeTitre TTitre::StringToTypeTitre(const QString& Chaine)
{
    // Compares with the written form of each type, so reading accepts just what TypeTitreToString
    // writes. A type missing from TypesTitre could be written but not read back.
    for (const TTypeTitre type : TypesTitre)
        if (Chaine == TypeTitreToString(type))
            return type;
    throw Exception(QStringLiteral("\"%1\" n'est pas un type de titre valide").arg(Chaine));
}

QString TTitre::TypeTitreToString(TTypeTitre Type)
{
    return QString::number(static_cast<int>(Type));
}

QString TTitre::TypeTitreToLibelle(TTypeTitre Type)
{
    switch (Type) {
    case TTypeTitre::ActionsGratuites: return QStringLiteral("Actions gratuites");
    case TTypeTitre::StockOptions: return QStringLiteral("Stock options");
    case TTypeTitre::BonsCreateurEntreprise:
        return QStringLiteral("Bons de souscription de parts de créateur d'entreprise");
    }
    return {};
}

TTypeTitre TTitre::TypeTitre() const
{
    return StringToTypeTitre(TypeTitreStr());
}

void TTitre::SetTypeTitre(const TTypeTitre& Valeur)
{
    SetTypeTitreStr(TypeTitreToString(Valeur));
}
