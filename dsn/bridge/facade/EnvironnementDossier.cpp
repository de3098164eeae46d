/*
 * Builds the data service of one client file, passes it to the session cache and reaches it
 * through that cache from then on. The report client is made first, because the service receives a
 * pointer to it. DSN headers are read through the service on first request and kept for the life
 * of the environment.
 */
#include "dsn/bridge/facade/EnvironnementDossier.h"

#include "dsn/model/cache/CacheQelPaie.h"
#include "foundation/runtime/Exception.h"

TEnvironnementDossier::TEnvironnementDossier(qint64 AdrId, const QString& CodeDossier, const QString& Periode,
                                             const TFabriqueServiceDsn& Fabrique,
                                             const TConnexionServiceDsn& Connexion)
    : FOwnsCache(true), FAdrId(AdrId), FClientEdition(std::make_unique<TClientEditionDsn>(CodeDossier, Periode))
{
    TConnexionServiceDsn connexion = Connexion;
    connexion.CodeDossier = QString::number(AdrId);
    std::unique_ptr<TServiceQelPaieAbstrait> service = Fabrique(connexion, FClientEdition.get());
    FCache = std::make_unique<TCacheQelPaie>(service.release(), FOwnsCache);
}

TEnvironnementDossier::~TEnvironnementDossier()
{
    // The service keeps the report client: it goes first.
    FCache.reset();
}

TServiceQelPaieAbstrait& TEnvironnementDossier::Service() const
{
    return FCache->Service();
}

TDsnDossier& TEnvironnementDossier::TrouverDsn(qint64 DsnId)
{
    for (const auto& d : FListeDsns)
        if (d->Id() == DsnId)
            return *d;
    std::unique_ptr<TDsnDossier> dsn = Service().RecupDsnDossier(DsnId);
    if (!dsn)
        throw Exception(QStringLiteral("Aucune dsn existant avec l'id %1").arg(DsnId));
    // The vector holds pointers, so references handed out earlier stay valid when it grows.
    FListeDsns.push_back(std::move(dsn));
    return *FListeDsns.back();
}
