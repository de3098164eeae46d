/*
 * Generates the fund classes' descriptors and converts the type code between number, two-digit
 * text and label. The number has no storage of its own: the getters parse TypeCaisseStr, and the
 * setters format the number and pass it to SetTypeCaisseStr. TDeclarationCaisse reuses TCaisse's
 * conversions.
 */
#include "dsn/model/familles/Caisses.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"

#include <array>

QEL_ENTITES_CAISSES(QEL_DEFINIR_ENTITE)

namespace {

// The position is the code minus 1, so inserting or moving an entry changes the label of other
// codes.
const std::array<const char16_t*, 21> LibellesTypes{
    u"AGIRC-ARRCO",
    u"Caisses de congés payés (CIBTP, Transport & Manutention portuaire)",
    u"CAMIEG (pour régularisation des périodes antérieures à 2020 pour le régime général et antérieures à 2021 pour "
    u"le régime agricole)",
    u"CCVRP",
    u"CNIEG",
    u"Congé spectacle (AUDIENS)",
    u"CRPCEN",
    u"CRPNPAC",
    u"Organisme complémentaire",
    u"DGFiP",
    u"IRCANTEC",
    u"MSA",
    u"Pôle-Emploi",
    u"URSSAF",
    u"CPF",
    u"CNRACL",
    u"FSPOEIE",
    u"RAEP",
    u"SRE",
    u"RAFP",
    u"CNBF"};

} // namespace

QString TCaisse::LibAffichage() const
{
    return Libelle();
}

TTypeCaisse TCaisse::StringToTypeCaisse(const QString& Chaine)
{
    try {
        return static_cast<TTypeCaisse>(QELChaine::ConvertirEnEntierIgnorerEspace(Chaine, true));
    } catch (const Exception&) {
        throw Exception(QStringLiteral("\"%1\" n'est pas un type de caisse valide.").arg(Chaine));
    }
}

QString TCaisse::TypeCaisseToString(TTypeCaisse Type)
{
    // Pads with zeros to two digits: 7 gives "07", 14 gives "14".
    return QStringLiteral("%1").arg(Type, 2, 10, QLatin1Char('0'));
}

QString TCaisse::TypeCaisseToLibelle(TTypeCaisse Type)
{
    // Code 14 reads index 13, "URSSAF"; 0 or anything above 21 gives an empty label.
    if (Type < 1 || Type > LibellesTypes.size())
        return {};
    return QString::fromUtf16(LibellesTypes[Type - 1]);
}

QString TCaisse::TypeCaisseToCleValeur(TTypeCaisse Type)
{
    // Code 12 gives "12=MSA"; an unlisted 30 gives "30=".
    return TypeCaisseToString(Type) % u'=' % TypeCaisseToLibelle(Type);
}

// The code is a view of its two-digit text: the text is stored (and the
// organism marked) only when the code's text differs from the stored one.
TTypeCaisse TCaisse::TypeCaisse() const
{
    return StringToTypeCaisse(TypeCaisseStr());
}

void TCaisse::SetTypeCaisse(const TTypeCaisse& Valeur)
{
    SetTypeCaisseStr(TypeCaisseToString(Valeur));
}

QString TDeclarationCaisse::LibAffichage() const
{
    return Libelle();
}

TTypeCaisse TDeclarationCaisse::TypeCaisse() const
{
    // Parsed at each read, so a text that does not convert raises from this getter.
    return TCaisse::StringToTypeCaisse(TypeCaisseStr());
}

void TDeclarationCaisse::SetTypeCaisse(const TTypeCaisse& Valeur)
{
    SetTypeCaisseStr(TCaisse::TypeCaisseToString(Valeur));
}
