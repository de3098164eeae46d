/*
 * Formats the labels of persons and periods that several entities share. LibellePeriode writes a
 * start date of 0 like any other date, and leaves it to Fin0 whether the end is shown.
 */
#include "dsn/model/familles/Libelles.h"

#include "foundation/runtime/SysUtils.h"

QString LibelleIndividu(const QString& Code, const QString& NomUsage, const QString& NomFam, const QString& Prenom)
{
    const QString& nom = NomUsage.isEmpty() ? NomFam : NomUsage;
    return Code % QStringLiteral(" - ") % UpperCase(nom) % u' ' % Prenom;
}

QString DateLibelle(TDateTime Date, bool ZeroEnZeros)
{
    if (ZeroEnZeros && Date == 0)
        return QStringLiteral("00/00/0000");
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date);
}

QString LibellePeriode(const QString& Debut, TDateTime Deb, TDateTime Fin, TFinPeriode Fin0)
{
    QString libelle = Debut % DateLibelle(Deb, false);
    // An end of -1 is shown under SiNonNulle and hidden under SiPositive; 0 is hidden under both.
    if (Fin0 == TFinPeriode::SiNonNulle ? Fin != 0 : Fin > 0)
        libelle += QStringLiteral(" au ") % DateLibelle(Fin, false);
    return libelle;
}
