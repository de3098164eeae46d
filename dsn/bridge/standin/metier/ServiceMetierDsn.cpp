/*
 * Holds what the business service's members share: the bound data access and the named result
 * sets. Lier must come before any member that calls Acces, and Remplir before a reader that
 * expects elements.
 */
#include "dsn/bridge/standin/metier/ServiceMetierDsn.h"

void TServiceMetierDsn::Lier(std::shared_ptr<TObjetNet> ServiceAcces, TAccesDonneesDsn& Acces)
{
    // The shared pointer is what keeps the service object alive; FAcces is a plain pointer and
    // owns nothing.
    FServiceAcces = std::move(ServiceAcces);
    FAcces = &Acces;
}

TAccesDonneesDsn& TServiceMetierDsn::Acces() const
{
    if (!FAcces)
        throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                            QStringLiteral("Le service métier DSN n'est lié à aucun service d'accès aux données."));
    return *FAcces;
}

const TServiceNetDsn* TServiceMetierDsn::ServiceAcces() const
{
    // Also null when the bound object is of another class.
    return dynamic_cast<const TServiceNetDsn*>(FServiceAcces.get());
}

void TServiceMetierDsn::Remplir(const QString& Ensemble, TEnsemble Elements)
{
    // Replaces the whole set of that name; nothing is appended.
    FEnsembles[Ensemble] = std::move(Elements);
}

qint32 TServiceMetierDsn::Compter(const QString& Ensemble) const
{
    const auto it = FEnsembles.find(Ensemble);
    return it == FEnsembles.end() ? 0 : static_cast<qint32>(it->second.size());
}

std::shared_ptr<TEntiteNet> TServiceMetierDsn::Element(const QString& Ensemble, qint32 Index) const
{
    const auto it = FEnsembles.find(Ensemble);
    // A set never filled behaves as an empty one, so even index 0 raises.
    if (it == FEnsembles.end() || Index < 0 || Index >= static_cast<qint32>(it->second.size()))
        throw EExceptionNet(QStringLiteral("System.ArgumentOutOfRangeException"),
                            QStringLiteral("Index was out of range. Must be non-negative and less than the size of "
                                           "the collection.\r\nParameter name: index"));
    return it->second[static_cast<std::size_t>(Index)];
}
