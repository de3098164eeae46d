#include "dsn/bridge/standin/composant/ServicesNet.h"

#include "dsn/bridge/standin/composant/ServiceAccesDonneesNet.h"

#include "dsn/tables/TablesOperations.h"

namespace {

TServiceNet& Service(TObjetNet& Objet)
{
    auto* service = dynamic_cast<TServiceNet*>(&Objet);
    if (!service)
        throw EExceptionNet(QStringLiteral("System.InvalidCastException"),
                            QStringLiteral("Unable to cast object of type '%1'.").arg(Objet.NomTypeNet()));
    return *service;
}

void DeclarerPropriete(TTypeNet& Type, const TProprieteServiceDsn& P)
{
    const QString nom = QString::fromLatin1(P.Nom);
    TTypeNet::TPropriete propriete;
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

// The set-up members of the business and report services, as the program
// calls them when it builds its data service: the business service keeps
// the data-access service it works over; the report service keeps where its
// bases are (server, base, account; never the password: it opens nothing
// yet) and the folder of the Access variant it is reset to when released.
TTypeNet::TMethode Initialisation(const QString& Nom)
{
    if (Nom == u"InitialiserMetierDSN")
        return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
            Service(O).DefinirObjet(QStringLiteral("MetierPaieAccesDonneesCT"), A.ReadObjetNet());
        };
    if (Nom == u"InitialiserStandardMySql" || Nom == u"InitialiserDossierMySql")
        return [Nom](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
            const QString serveur = A.ReadString(), base = A.ReadString(), utilisateur = A.ReadString();
            (void)A.ReadString();
            Service(O).Definir(Nom, QStringList{serveur, base, utilisateur});
        };
    if (Nom == u"InitialiserStandardJet" || Nom == u"InitialiserDossierJet")
        return [Nom](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) { Service(O).Definir(Nom, A.ReadString()); };
    if (Nom == u"DefinirRepVeqCabinetRs")
        return [](TObjetNet&, TCTStreamReader&, TCTStreamWriter&) {};
    return {};
}

void DeclarerService(TComposantNet& Composant, const TServiceDsn& S)
{
    const QString nomType = QString::fromLatin1(S.NomTypeNet);
    TTypeNet& type = Composant.AjouterType(nomType);
    const bool acces = QLatin1StringView(S.Nom) == QLatin1StringView("MetierPaieAccesDonneesCT");
    type.AjouterConstructeur(0, [nomType, acces](TCTStreamReader*) -> std::shared_ptr<TObjetNet> {
        if (acces)
            return std::make_shared<TServiceAccesDonneesNet>(nomType);
        return std::make_shared<TServiceNet>(nomType);
    });
    for (const TOperationServiceDsn& o : S.Operations) {
        const QString nom = QString::fromLatin1(o.NomNet);
        // The constructor and the members of every object are the bridge's.
        if (nom == u"Create" || nom == u"Equals" || nom == u"GetHashCode" || nom == u"GetType" || nom == u"ToString")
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
