/*
 * Turns an entity into one line of text by walking its class descriptors and reading each property
 * through its typed accessor. TraceEntite orders the properties and calls TraceValeur for each;
 * the latter masks secrets and lets the accessor's value type pick the EnTexte overload.
 */
#include "dsn/model/entites/TraceEntite.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QStringList>

#include <vector>

namespace {

QString EnTexte(const QString& V)
{
    return V;
}
QString EnTexte(qint32 V)
{
    return QString::number(V);
}
QString EnTexte(qint64 V)
{
    return QString::number(V);
}
QString EnTexte(double V)
{
    return FloatToStr(V);
}
QString EnTexte(bool V)
{
    return V ? QStringLiteral("True") : QStringLiteral("False");
}
QString EnTexte(const TDoubleNullable& V)
{
    return V.EnTexte();
}
QString EnTexte(QChar V)
{
    return QString(V);
}

} // namespace

QString TraceValeur(const TEntiteBase& Entite, const TDescripteurPropriete& Propriete)
{
    // Tested before the accessor runs, so a secret value is not even read.
    if (Propriete.Secret)
        return QStringLiteral("****");
    // An empty nature code raises when read; caught here, it spoils one value, not the whole line.
    try {
        return std::visit([&Entite](const auto& Accesseur) { return EnTexte(Accesseur.Lire(Entite)); },
                          Propriete.Accesseurs);
    } catch (const Exception& E) {
        // A trace shows what it can: the value that does not read says why.
        return u'<' % E.Message() % u'>';
    }
}

QString TraceEntite(const TEntiteBase& Entite)
{
    std::vector<const TDescripteurClasse*> chaine;
    // Climbs from the entity's own class to the root; inserting at the front puts ancestors first.
    for (const TDescripteurClasse* d = &Entite.DescripteurClasse(); d; d = d->Parent)
        chaine.insert(chaine.begin(), d);
    QStringList valeurs;
    for (const TDescripteurClasse* d : chaine)
        for (const TDescripteurPropriete& p : d->Proprietes)
            valeurs << QString::fromLatin1(p.Nom) % u'=' % TraceValeur(Entite, p);
    return Entite.LibAffichage() % u' ' % valeurs.join(QStringLiteral("; "));
}
