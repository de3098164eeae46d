/*
 * Converts dates to and from short-date text, with 0 standing for "no date" in both directions,
 * and derives month bounds and checked periods from them.
 */
#include "dsn/model/valeurs/QelDates.h"

#include "foundation/runtime/Exception.h"

TDateTime ChaineVersDate(const QString& Texte, const TFormatSettings& Reglages, bool Lever)
{
    if (Texte.isEmpty())
        return 0;
    TDateTime date = 0;
    if (TryStrToDate(Texte, date, Reglages))
        return date;
    // Parsing again is deliberate: TryStrToDate reports failure only as false, while StrToDate
    // raises the error itself.
    if (Lever)
        return StrToDate(Texte, Reglages);
    return 0;
}

TDateTime ChaineVersDate(const QString& Texte, bool Lever)
{
    return ChaineVersDate(Texte, FormatSettings(), Lever);
}

QString DateVersChaine(const TFormatSettings& Reglages, TDateTime Date)
{
    if (Date == 0)
        return {};
    return FormatDateTime(Reglages.ShortDateFormat, Date, Reglages);
}

QString DateVersChaine(TDateTime Date)
{
    return DateVersChaine(FormatSettings(), Date);
}

TDateTime PremierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Date, annee, mois, jour);
    return EncodeDate(annee, mois, 1);
}

TDateTime DernierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Date, annee, mois, jour);
    // The last day is the next month's first day minus one, so month lengths and leap years need
    // no table: February 2024 gives 1 March - 1 = 29 February. December must roll to January of
    // the next year, as there is no month 13.
    if (mois == 12)
        return EncodeDate(annee + 1, 1, 1) - 1;
    return EncodeDate(annee, mois + 1, 1) - 1;
}

TPeriode PeriodeEntreDates(TDateTime Deb, TDateTime Fin)
{
    if (Fin != 0 && Deb > Fin)
        throw Exception(QStringLiteral("La date de fin de période doit être supérieur à la date de début."));
    return TPeriode::Create(Deb, Fin);
}

TPeriode PeriodeDuMois(int Annee, int Mois)
{
    const TDateTime premier = EncodeDate(Annee, Mois, 1);
    return PeriodeEntreDates(premier, DernierJourDuMois(premier));
}
