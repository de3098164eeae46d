/*
 * Builds the display texts of the reference entities as an identifier, a separator and a label,
 * and converts the format of a personnel type code between its three-letter text and its
 * enumeration. The two conversions mirror each other for the five formats, but only the reading
 * direction refuses what it does not know.
 */
#include "dsn/model/familles/Reference.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

QEL_ENTITES_REFERENCE(QEL_DEFINIR_ENTITE)

QString TListeDsn::LibAffichage() const
{
    return Valeur() % QStringLiteral(" - ") % Lib();
}

QString TCodeTypePers::LibAffichage() const
{
    return Code() % QStringLiteral(" - ") % Libelle();
}

TCodeTypePers::TFormatCtp TCodeTypePers::StringToFormatCtp(const QString& Texte)
{
    // Only the comparisons use the upper-cased copy: "ded" gives Reduction, " DED" raises, and the
    // message quotes the text as received.
    const QString code = UpperCase(Texte);
    if (code == u"DED")
        return TFormatCtp::Reduction;
    if (code == u"EXO")
        return TFormatCtp::Exoneration;
    if (code == u"000")
        return TFormatCtp::Cotisation;
    if (code == u"MDA")
        return TFormatCtp::MontantDansAssiette;
    if (code == u"CLO")
        return TFormatCtp::Cloture;
    throw Exception(QStringLiteral("\"%1\" n'est pas un format de code type personnel correct").arg(Texte));
}

QString TCodeTypePers::FormatCtpToString(TFormatCtp Format)
{
    switch (Format) {
    case TFormatCtp::Reduction: return QStringLiteral("DED");
    case TFormatCtp::Exoneration: return QStringLiteral("EXO");
    case TFormatCtp::MontantDansAssiette: return QStringLiteral("MDA");
    case TFormatCtp::Cloture: return QStringLiteral("CLO");
    // Shares the final return with ordinals outside the enumeration.
    case TFormatCtp::Cotisation: break;
    }
    return QStringLiteral("000");
}

QString TCabinet::LibAffichage() const
{
    return Code() % QStringLiteral(" - ") % Rs();
}

QString TCollaborateur::LibAffichage() const
{
    return Code() % QStringLiteral(" - ") % NomPrenom();
}
