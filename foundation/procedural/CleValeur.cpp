/*
 * Holds settings as "key=value" lines; setting, removing and reading a key go through IndexCle,
 * which returns the first line whose key matches.
 */
#include "foundation/procedural/CleValeur.h"

#include "foundation/procedural/UtilsDivers.h"

qsizetype TCleValeur::IndexCle(const QString& Cle) const
{
    for (qsizetype i = 0; i < FLignes.size(); ++i)
        if (SameText(FLignes[i].section(u'=', 0, 0), Cle))
            return i;
    return -1;
}

void TCleValeur::Ajouter(const QString& Cle, const QString& Valeur)
{
    // The old line goes first, so a key set twice keeps one line.
    Supprimer(Cle);
    FLignes.append(Cle + u'=' + Valeur);
}

void TCleValeur::Ajouter(const QString& Cle, Currency Valeur)
{
    Ajouter(Cle, CurrToStr(Valeur));
}

void TCleValeur::Supprimer(const QString& Cle)
{
    if (const qsizetype i = IndexCle(Cle); i >= 0)
        FLignes.removeAt(i);
}

QString TCleValeur::ValeurCle(const QString& Cle) const
{
    const qsizetype i = IndexCle(Cle);
    // Cut at the first "=" only: the line "A=B=C" gives "B=C".
    return i < 0 ? QString() : FLignes[i].mid(FLignes[i].indexOf(u'=') + 1);
}

Currency TCleValeur::ValeurCleCurrency(const QString& Cle) const
{
    const QString valeur = ValeurCle(Cle);
    Currency montant;
    // EstNumerique accepts several decimal separators, so TryStrToCurr can still refuse the text.
    if (!EstNumerique(valeur, false) || !TryStrToCurr(Trim(valeur), montant))
        return Currency();
    return montant;
}
