/*
 * Form is tested before any key, so the digit arithmetic runs only on text whose length and
 * characters have already been accepted. The checks keep no state between calls and share two
 * local helpers, one that recognises digits and one that quotes the refused value in the message.
 */
#include "dsn/bridge/standin/regles/ReglesDsn.h"

#include "foundation/checks/CleLuhn.h"
#include "foundation/checks/NumeroSecu.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Only 0 to 9 pass, so digits of other scripts are refused. Empty text is refused too, which the
// whole number check relies on.
bool QueDesChiffres(const QString& Texte)
{
    if (Texte.isEmpty())
        return false;
    for (const QChar c : Texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString Cite(const QString& Valeur)
{
    return QStringLiteral("« %1 »").arg(Valeur);
}

} // namespace

QString ReglesDsn::ErreurSiren(const QString& Siren)
{
    if (Siren.size() != 9 || !QueDesChiffres(Siren))
        return QStringLiteral("le SIREN %1 n'a pas neuf chiffres").arg(Cite(Siren));
    if (TCleLuhn::Somme(Siren) % 10 != 0)
        return QStringLiteral("la clé du SIREN %1 est fausse").arg(Cite(Siren));
    return {};
}

QString ReglesDsn::ErreurSiret(const QString& Siret)
{
    if (Siret.size() != 14 || !QueDesChiffres(Siret))
        return QStringLiteral("le SIRET %1 n'a pas quatorze chiffres").arg(Cite(Siret));
    bool juste = TCleLuhn::Somme(Siret) % 10 == 0;
    // Either key is enough here. The SIREN's digits add up to 14, so a NIC of 00001 gives 15 and
    // passes on the digit sum alone.
    if (Siret.startsWith(u"356000000")) {
        int somme = 0;
        for (const QChar c : Siret)
            somme += c.unicode() - u'0';
        juste = juste || somme % 5 == 0;
    }
    return juste ? QString() : QStringLiteral("la clé du SIRET %1 est fausse").arg(Cite(Siret));
}

QString ReglesDsn::ErreurNir(const QString& Nir)
{
    static const QRegularExpression forme(QStringLiteral("^[1-478][0-9]{4}(?:[0-9]{2}|2A|2B)[0-9]{6}(?:[0-9]{2})?$"));
    if ((Nir.size() != 13 && Nir.size() != 15) || !forme.match(Nir).hasMatch())
        return QStringLiteral("le NIR %1 n'a pas la forme d'un numéro de sécurité sociale").arg(Cite(Nir));
    // A NIR of 13 characters carries no key, so its form alone decides.
    if (Nir.size() == 15 && TNumeroSecu::CalculCleSecu(Nir.left(13)) != Nir.mid(13).toInt())
        return QStringLiteral("la clé du NIR %1 est fausse").arg(Cite(Nir));
    return {};
}

QString ReglesDsn::ErreurDate(const QString& Date)
{
    // QDate refuses days the calendar lacks: 29022023 becomes 29 February 2023 and fails.
    if (Date.size() == 8 && QueDesChiffres(Date)
        && QDate(Date.mid(4).toInt(), Date.mid(2, 2).toInt(), Date.left(2).toInt()).isValid())
        return {};
    return QStringLiteral("%1 n'est pas une date JJMMAAAA").arg(Cite(Date));
}

QString ReglesDsn::ErreurMois(const QString& Mois)
{
    // The prefix fixes the day and the date check does the rest: 01132024 fails on month 13.
    if (Mois.startsWith(u"01") && ErreurDate(Mois).isEmpty())
        return {};
    return QStringLiteral("%1 n'est pas un mois 01MMAAAA").arg(Cite(Mois));
}

QString ReglesDsn::ErreurMontant(const QString& Montant)
{
    static const QRegularExpression forme(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    if (forme.match(Montant).hasMatch())
        return {};
    return QStringLiteral("%1 n'est pas un montant à deux décimales séparées par un point").arg(Cite(Montant));
}

QString ReglesDsn::ErreurEntier(const QString& Entier)
{
    // A lone minus leaves an empty text, which is refused. The size of the number is not limited.
    const QString chiffres = Entier.startsWith(u'-') ? Entier.mid(1) : Entier;
    if (QueDesChiffres(chiffres))
        return {};
    return QStringLiteral("%1 n'est pas un nombre entier").arg(Cite(Entier));
}

QString ReglesDsn::ErreurOuiNon(const QString& Code)
{
    if (Code == u"01" || Code == u"02")
        return {};
    return QStringLiteral("%1 n'est ni 01 (oui) ni 02 (non)").arg(Cite(Code));
}
