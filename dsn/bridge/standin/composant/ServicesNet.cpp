/*
 * Builds the .NET types of the component's services from the operation and property tables of
 * TablesOperationsDsn. For each service, DeclarerService adds the type and its constructor, then
 * the members that have files of their own, then one method for each table row still without a
 * body, and last the properties. That order matters: the loop over the table skips what it finds
 * already registered. At call time a body receives its object as a TObjetNet and casts it back to
 * the C++ class it needs, with its arguments in a reader and its result going to a writer.
 */
#include "dsn/bridge/standin/composant/ServicesNet.h"

#include "dsn/bridge/standin/composant/ServiceAccesDonneesNet.h"
#include "dsn/bridge/standin/editions/MembresEditionDsn.h"
#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"
#include "dsn/bridge/standin/metier/MembresMetierDsn.h"
#include "dsn/bridge/standin/metier/ServiceMetierDsn.h"

#include "dsn/tables/TablesOperations.h"

namespace {

TServiceNetDsn& Service(TObjetNet& Objet)
{
    // The cast is tested because the bridge hands over a plain TObjetNet; an object of another
    // class ends in a .NET cast exception, not in a null dereference.
    auto* service = dynamic_cast<TServiceNetDsn*>(&Objet);
    if (!service)
        throw EExceptionNet(QStringLiteral("System.InvalidCastException"),
                            QStringLiteral("Unable to cast object of type '%1'.").arg(Objet.NomTypeNet()));
    return *service;
}

void DeclarerPropriete(TTypeNet& Type, const TProprieteServiceDsn& P)
{
    const QString nom = QString::fromLatin1(P.Nom);
    TTypeNet::TPropriete propriete;
    // A table type ending in "*" marks a property that holds an object and travels as one. Any
    // other type travels as text in both directions, whatever the table declares.
    if (QByteArray(P.Type).endsWith('*')) {
        propriete.Lire = [nom](TObjetNet& O, TCTStreamWriter& Flux) { Flux.WriteObjetNet(Service(O).Objet(nom)); };
        propriete.Ecrire = [nom](TObjetNet& O, TCTStreamReader& Flux) {
            Service(O).DefinirObjet(nom, Flux.ReadObjetNet());
        };
    } else {
        propriete.Lire = [nom](TObjetNet& O, TCTStreamWriter& Flux) { Flux.Write(Service(O).Valeur(nom).toString()); };
        propriete.Ecrire = [nom](TObjetNet& O, TCTStreamReader& Flux) { Service(O).Definir(nom, Flux.ReadString()); };
    }
    Type.AjouterPropriete(nom, std::move(propriete));
}

// The business service's set-up: it works over the data-access service
// object it is given, kept alive with it.
TTypeNet::TMethode Initialisation(const QString& Nom)
{
    // An empty TMethode tests as false, which is how DeclarerService learns that the member has no
    // body here and falls through to "Membre inconnu".
    if (Nom != u"InitialiserMetierDSN")
        return {};
    return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
        auto* metier = dynamic_cast<TServiceMetierDsn*>(&O);
        std::shared_ptr<TObjetNet> objet = A.ReadObjetNet();
        auto* acces = dynamic_cast<TServiceAccesDonneesNet*>(objet.get());
        if (!metier || !acces)
            throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                                QStringLiteral("InitialiserMetierDSN attend un MetierPaieAccesDonneesCT."));
        // acces->Acces() is a reference into objet, so the shared pointer must go with it: without
        // an owner the reference would dangle.
        metier->Lier(objet, acces->Acces());
    };
}

void DeclarerService(TComposantNet& Composant, const TServiceDsn& S)
{
    const QString nomType = QString::fromLatin1(S.NomTypeNet);
    TTypeNet& type = Composant.AjouterType(nomType);
    const QLatin1StringView service(S.Nom);
    const bool acces = service == QLatin1StringView("MetierPaieAccesDonneesCT");
    const bool metier = service == QLatin1StringView("MetierDSNCT");
    type.AjouterConstructeur(0, [nomType, acces, metier](TCTStreamReader*) -> std::shared_ptr<TObjetNet> {
        if (acces)
            return std::make_shared<TServiceAccesDonneesNet>(nomType);
        if (metier)
            return std::make_shared<TServiceMetierDsn>(nomType);
        return std::make_shared<TServiceEditionDsn>(nomType);
    });
    // The work served, each member in its own files.
    if (metier)
        MembresMetierDsn::Declarer(type);
    else if (!acces)
        MembresEditionDsn::Declarer(type);
    for (const TOperationServiceDsn& o : S.Operations) {
        const QString nom = QString::fromLatin1(o.NomNet);
        // The constructor and the members of every object are the bridge's.
        if (nom == u"Create" || nom == u"Equals" || nom == u"GetHashCode" || nom == u"GetType" || nom == u"ToString")
            continue;
        // Name and signature id are looked up together, so two overloads of one name are judged
        // apart.
        if (type.TrouverMethode(nom, o.Id))
            continue;
        if (TTypeNet::TMethode m = acces ? ServiceAccesDonneesNet::Methode(o) : Initialisation(nom)) {
            type.AjouterMethode(nom, o.Id, std::move(m));
            continue;
        }
        const QString complet = QString::fromLatin1(S.Nom) + u'.' + nom;
        type.AjouterMethode(nom, o.Id, [complet](TObjetNet&, TCTStreamReader&, TCTStreamWriter&) {
            throw EExceptionNet(QStringLiteral("System.NotImplementedException"),
                                QStringLiteral("Membre inconnu : %1").arg(complet));
        });
    }
    for (const TProprieteServiceDsn& p : TablesOperationsDsn::Proprietes())
        if (QByteArray(p.Service) == S.Nom)
            DeclarerPropriete(type, p);
}

} // namespace

void ServicesNet::Declarer(TComposantNet& Composant)
{
    for (const TServiceDsn& s : TablesOperationsDsn::Services())
        DeclarerService(Composant, s);
}
