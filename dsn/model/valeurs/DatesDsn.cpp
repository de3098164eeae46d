/*
 * Writes a date as a run of digits and reads such a run back by position. Writing follows a
 * selector; reading takes none and tells the form by the trimmed length: over 8 characters there
 * is a time, over 6 a day, otherwise only year and month.
 */
#include "dsn/model/valeurs/DatesDsn.h"

#include "foundation/runtime/Exception.h"

namespace {

// One part of the text read as the platform reads a 16-bit unsigned number.
int LirePartie(const QString& Texte, int Debut, int Longueur)
{
    const int valeur = StrToInt(Copy(Texte, Debut, Longueur));
    if (valeur < 0 || valeur > 65535)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    return valeur;
}

} // namespace

QString DateVersChaineDsn(TDateTime Valeur, int FormatDsn)
{
    if (Valeur == 0)
        return {};
    switch (FormatDsn) {
    // In these patterns nn is the minutes, mm being the month.
    case FormatDsnDateHeure: return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Valeur);
    case FormatDsnDate: return FormatDateTime(QStringLiteral("yyyymmdd"), Valeur);
    case FormatDsnMois: return FormatDateTime(QStringLiteral("yyyymm"), Valeur);
    default: break;
    }
    throw Exception(QStringLiteral("Format de date inconnu !"));
}

TDateTime ChaineDsnVersDate(const QString& Chaine)
{
    const QString texte = Trim(Chaine);
    if (texte.isEmpty())
        return 0;
    const int annee = LirePartie(texte, 1, 4);
    const int mois = LirePartie(texte, 5, 2);
    if (texte.size() > 8) {
        const int jour = LirePartie(texte, 7, 2);
        const int heure = LirePartie(texte, 9, 2);
        const int minute = LirePartie(texte, 11, 2);
        const int seconde = LirePartie(texte, 13, 2);
        const TDateTime date = EncodeDate(annee, mois, jour);
        // "18991229060000" gives day -1 and time 0.25, hence -1.25; adding would give -0.75, which
        // is 18:00 on 30/12/1899.
        const TDateTime heures = EncodeTime(heure, minute, seconde, 0);
        // Before 30/12/1899 the time of day counts away from the day.
        return date < 0 ? date - heures : date + heures;
    }
    if (texte.size() > 6)
        return EncodeDate(annee, mois, LirePartie(texte, 7, 2));
    return EncodeDate(annee, mois, 1);
}
