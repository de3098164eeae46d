/*
 * Expands the proxy rows into one flat array of properties and one array of class headers, then
 * joins the two on first use into class records whose Proprietes are spans over the flat array.
 * Both arrays come from the same class list and so share its order, which the joining relies on.
 * The lookups scan by exact name and return pointers into static storage, or null.
 */
#include "dsn/tables/TablesProxies.h"

#include "dsn/tables/ProxiesEntitesDsn.def"

#include <vector>

namespace {

// The u"" placed before NomNet makes the joined literal UTF-16, as the NomNet field needs, so an
// accented name keeps its letters whatever the narrow encoding.
#define QEL_LIGNE_PROPRIETE(Classe, Membre, NomNet, Type, Acces, Entite, Conversion)                                   \
    {#Classe, #Membre, u"" NomNet, TTypePontDsn::Type, TAccesPontDsn::Acces, Entite, TConversionDsn::Conversion},
#define QEL_PROPRIETES_CLASSE(Classe, NomType, Entite) QEL_PROXY_DSN_##Classe(QEL_LIGNE_PROPRIETE)

const TProprieteProxyDsn ToutesProprietes[] = {QEL_PROXIES_ENTITES_DSN(QEL_PROPRIETES_CLASSE)};

#undef QEL_PROPRIETES_CLASSE
#undef QEL_LIGNE_PROPRIETE

struct TEnteteClasse
{
    const char* Nom;
    const char* NomTypeNet;
    const char* Entite;
};

#define QEL_ENTETE_CLASSE(Classe, NomType, Entite) {#Classe, NomType, Entite},
const TEnteteClasse Entetes[] = {QEL_PROXIES_ENTITES_DSN(QEL_ENTETE_CLASSE)};
#undef QEL_ENTETE_CLASSE

// Each class's properties are the run of rows that bear its name.
std::vector<TClasseProxyDsn> Construire()
{
    std::vector<TClasseProxyDsn> classes;
    const std::span<const TProprieteProxyDsn> tout(ToutesProprietes);
    std::size_t debut = 0;
    for (const TEnteteClasse& e : Entetes) {
        // One forward pass: each class starts where the previous one stopped. A class without rows
        // gets an empty span and leaves debut in place; a row out of class order would hold debut
        // there until a header bears its name.
        std::size_t fin = debut;
        // Compared as text, since equal literals need not share an address.
        while (fin < tout.size() && QLatin1String(tout[fin].Classe) == QLatin1String(e.Nom))
            ++fin;
        classes.push_back({e.Nom, e.NomTypeNet, e.Entite, tout.subspan(debut, fin - debut)});
        debut = fin;
    }
    return classes;
}

} // namespace

const TProprieteProxyDsn* TClasseProxyDsn::Trouver(QStringView NomNet) const
{
    // Letter case counts: "DateHeureConst" does not find "DateheureConst".
    for (const TProprieteProxyDsn& p : Proprietes)
        if (QStringView(p.NomNet) == NomNet)
            return &p;
    return nullptr;
}

std::span<const TClasseProxyDsn> TablesProxiesDsn::Classes()
{
    // Built once, at the first call, and never changed afterwards, so pointers to its elements can
    // be kept and compared.
    static const std::vector<TClasseProxyDsn> classes = Construire();
    return classes;
}

std::span<const TProprieteProxyDsn> TablesProxiesDsn::Proprietes()
{
    return ToutesProprietes;
}

const TClasseProxyDsn* TablesProxiesDsn::TrouverClasse(QStringView Nom)
{
    for (const TClasseProxyDsn& c : Classes())
        if (QLatin1String(c.Nom) == Nom)
            return &c;
    return nullptr;
}

const TClasseProxyDsn* TablesProxiesDsn::TrouverTypeNet(QStringView NomTypeNet)
{
    for (const TClasseProxyDsn& c : Classes())
        if (QLatin1String(c.NomTypeNet) == NomTypeNet)
            return &c;
    return nullptr;
}

QString TablesProxiesDsn::NomType(TTypePontDsn Type)
{
    switch (Type) {
    case TTypePontDsn::String: return QStringLiteral("String");
    case TTypePontDsn::Int64: return QStringLiteral("Int64");
    case TTypePontDsn::Int32: return QStringLiteral("Int32");
    case TTypePontDsn::Double: return QStringLiteral("Double");
    case TTypePontDsn::Boolean: return QStringLiteral("Boolean");
    case TTypePontDsn::FormatCtp: return QStringLiteral("FormatCtp");
    case TTypePontDsn::UsageDsn: return QStringLiteral("UsageDsn");
    // The printed name differs from the enumerator here.
    case TTypePontDsn::Objet: return QStringLiteral("Unreferenced");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QString TablesProxiesDsn::NomAcces(TAccesPontDsn Acces)
{
    return Acces == TAccesPontDsn::Lecture ? QStringLiteral("read-only") : QStringLiteral("read-write");
}

QString TablesProxiesDsn::NomConversion(TConversionDsn Conversion)
{
    switch (Conversion) {
    case TConversionDsn::Direct: return QStringLiteral("direct");
    case TConversionDsn::Date: return QStringLiteral("date YYYYMMDD");
    case TConversionDsn::DateHeure: return QStringLiteral("date YYYYMMDDHHNNSS");
    case TConversionDsn::Mois: return QStringLiteral("month YYYYMM");
    case TConversionDsn::Saisi: return QStringLiteral("entered amount text");
    case TConversionDsn::Code: return QStringLiteral("entity code");
    case TConversionDsn::Ordinal: return QStringLiteral("ordinal");
    case TConversionDsn::Aucune: return QStringLiteral("none");
    }
    return QString();
}
