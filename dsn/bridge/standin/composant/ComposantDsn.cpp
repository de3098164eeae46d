/*
 * Builds the two components from static tables rather than from hand-written classes. Each row of
 * the proxy table becomes a type with a constructor and one accessor pair per property, and the
 * service assembly is filled by ServicesNet. A property access arrives as a closure that casts the
 * object to TEntiteNet, then moves one value between the stream and the entity in the type the
 * table declares. The closures keep pointers into the proxy table, so its rows must neither move
 * nor be destroyed while a component is registered.
 */
#include "dsn/bridge/standin/composant/ComposantDsn.h"

#include "bridge/runtime/Middle.h"
#include "dsn/bridge/standin/composant/ServicesNet.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

namespace {

TEntiteNet& Entite(TObjetNet& Objet)
{
    auto* entite = dynamic_cast<TEntiteNet*>(&Objet);
    if (!entite)
        throw EExceptionNet(QStringLiteral("System.InvalidCastException"),
                            QStringLiteral("Unable to cast object of type '%1'.").arg(Objet.NomTypeNet()));
    return *entite;
}

// The declared type, not the type held by the variant, picks the Write overload, so the reader can
// rely on the table. An Objet property takes its value from Periode() and never looks at Indice.
void Ecrire(TCTStreamWriter& Flux, const TProprieteProxyDsn& P, const TEntiteNet& E, std::size_t Indice)
{
    if (P.Type == TTypePontDsn::Objet) {
        Flux.WriteObjetNet(E.Periode());
        return;
    }
    const QVariant v = E.Valeur(Indice);
    switch (P.Type) {
    case TTypePontDsn::String: Flux.Write(v.toString()); break;
    case TTypePontDsn::Int64: Flux.Write(v.value<qint64>()); break;
    case TTypePontDsn::Double: Flux.Write(v.toDouble()); break;
    case TTypePontDsn::Boolean: Flux.Write(v.toBool()); break;
    default: Flux.Write(v.value<qint32>()); break;
    }
}

// A mismatch found by the stream reader is rethrown as the .NET exception a property setter would
// give. Types without a case, Objet among them, fall through to the final throw.
QVariant Lire(TCTStreamReader& Flux, const TProprieteProxyDsn& P, const QString& Type)
{
    try {
        switch (P.Type) {
        case TTypePontDsn::String: return Flux.ReadString();
        case TTypePontDsn::Int64: return QVariant::fromValue(Flux.ReadInt64());
        case TTypePontDsn::Int32: return QVariant::fromValue(Flux.ReadInt32());
        case TTypePontDsn::Double: return Flux.ReadDouble();
        case TTypePontDsn::Boolean: return Flux.ReadBoolean();
        default: break;
        }
    } catch (const ECTRightException&) {
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("Object of another type than %1 cannot be set to %2.%3.")
                                .arg(TablesProxiesDsn::NomType(P.Type), Type, P.Nom()));
    }
    throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                        QStringLiteral("Property set method not found: %1.%2.").arg(Type, P.Nom()));
}

void DeclarerClasse(TComposantNet& Composant, const TClasseProxyDsn& Classe)
{
    const QString nomType = QString::fromLatin1(Classe.NomTypeNet);
    TTypeNet& type = Composant.AjouterType(nomType);
    const TClasseProxyDsn* classe = &Classe;
    type.AjouterConstructeur(0, [classe](TCTStreamReader*) { return std::make_shared<TEntiteNet>(*classe); });
    // The index i is both the property's place in the table and the slot passed to Valeur and
    // Definir, so the entity's values must follow the order of Proprietes.
    for (std::size_t i = 0; i < Classe.Proprietes.size(); ++i) {
        const TProprieteProxyDsn* p = &Classe.Proprietes[i];
        TTypeNet::TPropriete propriete;
        propriete.Lire = [p, i](TObjetNet& O, TCTStreamWriter& Flux) { Ecrire(Flux, *p, Entite(O), i); };
        // A read-only property keeps an empty Ecrire, which leaves the refusal to the bridge.
        if (!p->LectureSeule())
            propriete.Ecrire = [p, i, nomType](TObjetNet& O, TCTStreamReader& Flux) {
                TEntiteNet& e = Entite(O);
                // Lire throws before Definir is entered, so a refused value leaves the entity as
                // it was.
                e.Definir(i, Lire(Flux, *p, nomType));
            };
        type.AjouterPropriete(p->Nom(), std::move(propriete));
    }
}

} // namespace

std::shared_ptr<TComposantNet> ComposantDsn::CreerEntites()
{
    auto composant = std::make_shared<TComposantNet>(NomComposantEntites);
    for (const TClasseProxyDsn& classe : TablesProxiesDsn::Classes())
        DeclarerClasse(*composant, classe);
    return composant;
}

std::shared_ptr<TComposantNet> ComposantDsn::CreerMetier()
{
    auto composant = std::make_shared<TComposantNet>(NomComposantMetier);
    ServicesNet::Declarer(*composant);
    return composant;
}

void ComposantDsn::Enregistrer()
{
    TMiddle::EnregistrerComposant(CreerEntites());
    TMiddle::EnregistrerComposant(CreerMetier());
}
