#pragma once
// The DSN entity proxies' table as data, read by DsnTables, the tests and the
// stand-in component: every class with its .NET type name and native entity,
// every property with its name on the bridge, bridge type, access, entity
// counterpart and conversion kind (rows of ProxiesEntitesDsn.def).

#include <QString>
#include <QStringView>

#include <span>

enum class TTypePontDsn : quint8
{
    String,
    Int64,
    Int32,
    Double,
    Boolean,
    FormatCtp,
    UsageDsn,
    Objet
};

enum class TAccesPontDsn : quint8
{
    Lecture,
    LectureEcriture
};

enum class TConversionDsn : quint8
{
    Direct,
    Date,
    DateHeure,
    Mois,
    Saisi,
    Code,
    Ordinal,
    Aucune
};

struct TProprieteProxyDsn
{
    const char* Classe;
    // The C++ member (without accent).
    const char* Membre;
    // The .NET property's exact name, the one that travels.
    const char16_t* NomNet;
    TTypePontDsn Type;
    TAccesPontDsn Acces;
    // The native entity's property; empty when the converters carry none.
    const char* ProprieteEntite;
    TConversionDsn Conversion;

    QString Nom() const { return QString::fromUtf16(NomNet); }
    bool LectureSeule() const { return Acces == TAccesPontDsn::Lecture; }
};

struct TClasseProxyDsn
{
    const char* Nom;
    const char* NomTypeNet;
    // The native entity class; empty for none.
    const char* Entite;
    std::span<const TProprieteProxyDsn> Proprietes;

    // The property of that exact .NET name, or null.
    const TProprieteProxyDsn* Trouver(QStringView NomNet) const;
};

namespace TablesProxiesDsn {

// The classes in alphabetical order, letter case ignored.
std::span<const TClasseProxyDsn> Classes();
// Every property of every class, class after class.
std::span<const TProprieteProxyDsn> Proprietes();
// By class name or by .NET type name; null when absent.
const TClasseProxyDsn* TrouverClasse(QStringView Nom);
const TClasseProxyDsn* TrouverTypeNet(QStringView NomTypeNet);

QString NomType(TTypePontDsn Type);
QString NomAcces(TAccesPontDsn Acces);
QString NomConversion(TConversionDsn Conversion);

// The component's two enumerations, names by ordinal (the first name of
// FormatCtp is the component's own spelling).
inline constexpr const char* NomsFormatCtp[] = {"Redution", "Exoneration", "Cotisation", "MontantDansAssiette",
                                                "Cloture"};
inline constexpr const char* NomsUsageDsn[] = {"UdObligatoire", "UdNonPresent", "UdInterdit", "UdConditionnel",
                                               "UdFacultatif"};

} // namespace TablesProxiesDsn
