/*
 * Copies values between the DSN bridge proxies and the DSN entities, led by the proxy table
 * instead of code written for each class. On first use, Paire has Construire join every table
 * class that names an entity to that entity's descriptor, with one link per carried property, and
 * keeps the result by .NET type name. DepuisProxy creates an entity and fills it, while VersProxy
 * writes an entity into an existing proxy; both move Id apart, then follow the links. Proxy values
 * are reached by name through TRight, entity values through typed accessors. The From and To
 * methods generated at the end are typed wrappers over these two.
 */
#include "dsn/bridge/convertisseurs/ConvertirClasseCT.h"

#include "bridge/runtime/Box.h"
#include "bridge/runtime/Right.h"
#include "dsn/model/familles/BasesAssujetties.h"
#include "dsn/model/familles/Bordereaux.h"
#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/Familles.h"
#include "dsn/model/familles/HonorairesTitres.h"
#include "dsn/model/familles/ListeDeclarationModifContrat.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/familles/ResultatsEtLignes.h"
#include "dsn/model/familles/Salarie.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/model/familles/VersementsOps.h"
#include "dsn/tables/TablesProxies.h"
#include "foundation/runtime/Exception.h"

#include <QHash>

#include <vector>

namespace {

// One carried property: its row of the proxy table and the entity's
// property it travels to and from.
struct TLien
{
    // Points into the proxy table, as Entite points into a descriptor. Nothing is copied, so both
    // must live as long as the map that Paire keeps.
    const TProprieteProxyDsn* Proxy;
    QString NomNet;
    const TDescripteurPropriete* Entite;
};

// All that one proxy class needs for conversion in either direction. Liens leaves out Id,
// read-only properties and those without a counterpart in the entity.
struct TPaire
{
    const TClasseProxyDsn* Classe = nullptr;
    const TDescripteurClasse* Entite = nullptr;
    std::vector<TLien> Liens;
};

// Carried although the table, as the component's documentation has it,
// carries it nowhere (see the header).
const char* EntiteHorsTable(const TClasseProxyDsn& Classe, const TProprieteProxyDsn& P)
{
    if (QLatin1StringView(Classe.Nom) == QLatin1StringView("Salarie") && P.Nom() == u"LibNaissance")
        return "LibNaissance";
    // An empty string, never null, stands for "not carried", the same sign the table uses, because
    // Construire tests the first character without a null check.
    return "";
}

// The list of a declared contract's changes is written by hand, without
// rows in the entity tables: its four carried values, as a descriptor would
// give them.
using TLdmc = TListeDeclarationModifContrat;
// The accessors cast without checking, so they may only be given a TListeDeclarationModifContrat;
// ProprieteEntite hands them out for that descriptor alone. The accessor type also decides which
// conversions work: DateProfondeurRecalcul is a double and can take a date conversion, while
// DateValeurs is text despite its name.
const TDescripteurPropriete ProprietesLdmc[] = {
    {.Nom = "Rubrique",
     .Accesseurs =
         TAccesseur<QString>{[](const TEntiteBase& E) { return static_cast<const TLdmc&>(E).Rubrique(); },
                             [](TEntiteBase& E, const QString& V) { static_cast<TLdmc&>(E).SetRubrique(V); }}},
    {.Nom = "DeclarationContratId",
     .Genre = TGenre::Int64,
     .Accesseurs = TAccesseur<qint64>{
         [](const TEntiteBase& E) { return static_cast<const TLdmc&>(E).DeclarationContratId(); },
         [](TEntiteBase& E, const qint64& V) { static_cast<TLdmc&>(E).SetDeclarationContratId(V); }}},
    {.Nom = "DateProfondeurRecalcul",
     .Genre = TGenre::DateDsn,
     .Accesseurs = TAccesseur<double>{
         [](const TEntiteBase& E) { return static_cast<const TLdmc&>(E).DateProfondeurRecalcul(); },
         [](TEntiteBase& E, const double& V) { static_cast<TLdmc&>(E).SetDateProfondeurRecalcul(V); }}},
    {.Nom = "DateValeurs",
     .Accesseurs =
         TAccesseur<QString>{[](const TEntiteBase& E) { return static_cast<const TLdmc&>(E).DateValeurs(); },
                             [](TEntiteBase& E, const QString& V) { static_cast<TLdmc&>(E).SetDateValeurs(V); }}},
};

// The hand-written class is recognised by the address of its descriptor and looked up only in the
// array above. Other classes are searched from the most derived descriptor up through Parent, so a
// property redefined in a child hides the parent's. Returns null when the name is found nowhere.
const TDescripteurPropriete* ProprieteEntite(const TDescripteurClasse* Classe, const QString& Nom)
{
    if (Classe == &TLdmc::Descripteur()) {
        for (const TDescripteurPropriete& p : ProprietesLdmc)
            if (Nom == QLatin1StringView(p.Nom))
                return &p;
        return nullptr;
    }
    for (; Classe; Classe = Classe->Parent)
        if (const TDescripteurPropriete* p = Classe->Propriete(Nom))
            return p;
    return nullptr;
}

QHash<QString, TPaire> Construire()
{
    QHash<QString, const TDescripteurClasse*> entites;
    for (const TDescripteurClasse* d : DescripteursEntites())
        entites.insert(QString::fromLatin1(d->Nom), d);
    // The list of a declared contract's changes derives from no entity
    // family; it is not in that list.
    entites.insert(QStringLiteral("TListeDeclarationModifContrat"), &TListeDeclarationModifContrat::Descripteur());
    QHash<QString, TPaire> paires;
    for (const TClasseProxyDsn& c : TablesProxiesDsn::Classes()) {
        // A table class without an entity gets no pair, and Paire will later throw if asked to
        // convert it.
        if (!*c.Entite)
            continue;
        TPaire paire;
        paire.Classe = &c;
        // Gives null for a name that no descriptor has, which is then reported. The whole map is
        // built at once, so one wrong entity or property name in the table stops every conversion,
        // not just that of its class.
        paire.Entite = entites.value(QString::fromLatin1(c.Entite));
        if (!paire.Entite)
            throw Exception(QStringLiteral("Entité %1 inconnue").arg(QLatin1StringView(c.Entite)));
        for (const TProprieteProxyDsn& p : c.Proprietes) {
            // The table's own name wins; the exception list is asked only when the table leaves it
            // empty.
            const char* entite = *p.ProprieteEntite ? p.ProprieteEntite : EntiteHorsTable(c, p);
            // Id is left out because DepuisProxy and VersProxy move it themselves through
            // TEntiteId. Linking it here as well would write it twice.
            if (p.LectureSeule() || !*entite || p.Nom() == u"Id")
                continue;
            const TDescripteurPropriete* d = ProprieteEntite(paire.Entite, QString::fromLatin1(entite));
            if (!d)
                throw Exception(QStringLiteral("Propriété %1.%2 inconnue")
                                    .arg(QLatin1StringView(c.Entite), QLatin1StringView(entite)));
            paire.Liens.push_back({&p, p.Nom(), d});
        }
        // Keyed by the .NET name because that is what a proxy reports about itself at run time.
        // Moving the pair does not disturb its links, whose pointers lead to the tables and not
        // into the pair.
        paires.insert(QString::fromLatin1(c.NomTypeNet), std::move(paire));
    }
    return paires;
}

const TPaire& Paire(const QString& NomTypeNet)
{
    // Built once, at the first conversion, and never changed afterwards, so the reference returned
    // stays valid. If Construire throws, the variable counts as not initialised and the next call
    // tries again.
    static const QHash<QString, TPaire> paires = Construire();
    const auto it = paires.constFind(NomTypeNet);
    if (it == paires.constEnd())
        throw Exception(QStringLiteral("Aucune conversion pour le type %1").arg(NomTypeNet));
    return *it;
}

// Reads a proxy property by its .NET name and unwraps the returned result as T. T must be the type
// the bridge uses for that property, which is why callers choose it from the table's Conversion or
// Type.
template <class T>
T LireProxy(TCTBaseObject& Proxy, const QString& Nom)
{
    const std::unique_ptr<TCallRight> r = TRight::GetPropValue(&Proxy, QString(), Nom);
    return TraitCT<T>::Lire(r->Results());
}

template <class T>
void EcrireProxy(TCTBaseObject& Proxy, const QString& Nom, T Valeur)
{
    TRight::SetPropValue(&Proxy, QString(), Nom, std::make_unique<TBoxCT<T>>(std::move(Valeur)),
                         std::make_unique<TCTStreamWriter>());
}

// std::get throws std::bad_variant_access when the property's accessor is not of type T. A table
// row that disagrees with the entity therefore fails with an exception instead of giving a misread
// value.
template <class T>
T LireEntite(const TEntiteBase& Entite, const TDescripteurPropriete& P)
{
    return std::get<TAccesseur<T>>(P.Accesseurs).Lire(Entite);
}

template <class T>
void EcrireEntite(TEntiteBase& Entite, const TDescripteurPropriete& P, const T& Valeur)
{
    std::get<TAccesseur<T>>(P.Accesseurs).Ecrire(Entite, Valeur);
}

// Needed only on the way to the proxy, where the text must have the right form. The default stands
// for the plain Date conversion, the one other case VersProxyUne sends here.
int FormatDate(TConversionDsn Conversion)
{
    switch (Conversion) {
    case TConversionDsn::DateHeure: return FormatDsnDateHeure;
    case TConversionDsn::Mois: return FormatDsnMois;
    default: return FormatDsnDate;
    }
}

// Compares the text of the names; comparing the two char pointers would compare addresses.
bool Classe(const TPaire& P, const char* Nom)
{
    return QLatin1StringView(P.Classe->Nom) == QLatin1StringView(Nom);
}

// A code: the rubric nature, the person-type format or the organism type.
void CodeVersEntite(const TPaire& P, const TLien& L, TEntiteBase& E, const QString& Texte)
{
    // Each of the three classes stores its code differently: a QChar, the number of an enum value,
    // or text set through TCaisse's own setter. For Caisse the text is turned into a type and
    // back, so the entity receives the spelling that TypeCaisseToString gives. Another class with
    // a Code conversion needs a branch here and in CodeVersProxy.
    if (Classe(P, "DsnControle"))
        EcrireEntite<QChar>(E, *L.Entite, TDsnControle::StringToNature(Texte));
    else if (Classe(P, "CodeTypePers"))
        EcrireEntite<qint32>(E, *L.Entite, static_cast<qint32>(TCodeTypePers::StringToFormatCtp(Texte)));
    else if (Classe(P, "Caisse"))
        static_cast<TCaisse&>(E).SetTypeCaisseStr(TCaisse::TypeCaisseToString(TCaisse::StringToTypeCaisse(Texte)));
    else
        throw Exception(QStringLiteral("Code sans conversion : %1.%2").arg(QLatin1StringView(P.Classe->Nom), L.NomNet));
}

// The reverse of CodeVersEntite, with the same three classes. Caisse again goes through its type,
// so the proxy gets the standard spelling even if the entity was holding another one.
QString CodeVersProxy(const TPaire& P, const TLien& L, const TEntiteBase& E)
{
    if (Classe(P, "DsnControle"))
        return TDsnControle::NatureToString(LireEntite<QChar>(E, *L.Entite));
    if (Classe(P, "CodeTypePers"))
        return TCodeTypePers::FormatCtpToString(
            static_cast<TCodeTypePers::TFormatCtp>(LireEntite<qint32>(E, *L.Entite)));
    if (Classe(P, "Caisse"))
        return TCaisse::TypeCaisseToString(TCaisse::StringToTypeCaisse(static_cast<const TCaisse&>(E).TypeCaisseStr()));
    throw Exception(QStringLiteral("Code sans conversion : %1.%2").arg(QLatin1StringView(P.Classe->Nom), L.NomNet));
}

void VersEntite(const TPaire& P, const TLien& L, TCTBaseObject& Proxy, TEntiteBase& E)
{
    // Conversion is looked at before Type because it overrides it: a date is text in the proxy but
    // a double in the entity, and going by its text type would ask for the wrong accessor. Only a
    // property without a special conversion reaches the second switch.
    switch (L.Proxy->Conversion) {
    case TConversionDsn::Date:
    case TConversionDsn::DateHeure:
    case TConversionDsn::Mois:
        EcrireEntite<double>(E, *L.Entite, ChaineDsnVersDate(LireProxy<QString>(Proxy, L.NomNet)));
        return;
    case TConversionDsn::Saisi:
        // The proxy holds this number as text, and the entity as a nullable double.
        EcrireEntite<TDoubleNullable>(E, *L.Entite, TDoubleNullable::DepuisTexte(LireProxy<QString>(Proxy, L.NomNet)));
        return;
    case TConversionDsn::Code: CodeVersEntite(P, L, E, LireProxy<QString>(Proxy, L.NomNet)); return;
    case TConversionDsn::Ordinal: EcrireEntite<qint32>(E, *L.Entite, LireProxy<qint32>(Proxy, L.NomNet)); return;
    default: break;
    }
    switch (L.Proxy->Type) {
    case TTypePontDsn::String: EcrireEntite<QString>(E, *L.Entite, LireProxy<QString>(Proxy, L.NomNet)); return;
    case TTypePontDsn::Int64: EcrireEntite<qint64>(E, *L.Entite, LireProxy<qint64>(Proxy, L.NomNet)); return;
    case TTypePontDsn::Int32: EcrireEntite<qint32>(E, *L.Entite, LireProxy<qint32>(Proxy, L.NomNet)); return;
    case TTypePontDsn::Double: EcrireEntite<double>(E, *L.Entite, LireProxy<double>(Proxy, L.NomNet)); return;
    case TTypePontDsn::Boolean: EcrireEntite<bool>(E, *L.Entite, LireProxy<bool>(Proxy, L.NomNet)); return;
    // A type without a branch raises an error, so that a property is not silently left at its
    // initial value.
    default: throw Exception(QStringLiteral("Type sans conversion : %1").arg(L.NomNet));
    }
}

// Mirrors VersEntite and must be changed along with it, or a value would travel one way only. A
// Mois property, for example, is read as a double and written as text in the FormatDsnMois form.
void VersProxyUne(const TPaire& P, const TLien& L, const TEntiteBase& E, TCTBaseObject& Proxy)
{
    switch (L.Proxy->Conversion) {
    case TConversionDsn::Date:
    case TConversionDsn::DateHeure:
    case TConversionDsn::Mois:
        EcrireProxy<QString>(Proxy, L.NomNet,
                             DateVersChaineDsn(LireEntite<double>(E, *L.Entite), FormatDate(L.Proxy->Conversion)));
        return;
    case TConversionDsn::Saisi:
        EcrireProxy<QString>(Proxy, L.NomNet, LireEntite<TDoubleNullable>(E, *L.Entite).EnTexteComposant());
        return;
    case TConversionDsn::Code: EcrireProxy<QString>(Proxy, L.NomNet, CodeVersProxy(P, L, E)); return;
    case TConversionDsn::Ordinal: EcrireProxy<qint32>(Proxy, L.NomNet, LireEntite<qint32>(E, *L.Entite)); return;
    default: break;
    }
    switch (L.Proxy->Type) {
    case TTypePontDsn::String: EcrireProxy<QString>(Proxy, L.NomNet, LireEntite<QString>(E, *L.Entite)); return;
    case TTypePontDsn::Int64: EcrireProxy<qint64>(Proxy, L.NomNet, LireEntite<qint64>(E, *L.Entite)); return;
    case TTypePontDsn::Int32: EcrireProxy<qint32>(Proxy, L.NomNet, LireEntite<qint32>(E, *L.Entite)); return;
    case TTypePontDsn::Double: EcrireProxy<double>(Proxy, L.NomNet, LireEntite<double>(E, *L.Entite)); return;
    case TTypePontDsn::Boolean: EcrireProxy<bool>(Proxy, L.NomNet, LireEntite<bool>(E, *L.Entite)); return;
    default: throw Exception(QStringLiteral("Type sans conversion : %1").arg(L.NomNet));
    }
}

// Decided from the proxy table, not from the entity. A class with an Id row must have an entity
// derived from TEntiteId, otherwise the dynamic_cast to a reference in the callers throws
// std::bad_cast.
bool AId(const TPaire& P)
{
    return P.Classe->Trouver(u"Id") != nullptr;
}

// Hands ownership over to a pointer of the precise type, null staying null. The cast is not
// checked: it holds only if the table gives proxy and entity the same pairing as the macro list
// used at the end.
template <class E>
std::unique_ptr<E> Typee(std::unique_ptr<TEntiteBase> Entite)
{
    return std::unique_ptr<E>(static_cast<E*>(Entite.release()));
}

template <class P>
std::unique_ptr<P> NouveauProxy(const TEntiteBase* Entite)
{
    if (!Entite)
        return nullptr;
    // Held by a unique_ptr during the conversion, so the new proxy is freed if VersProxy throws.
    auto proxy = std::make_unique<P>();
    TConvertirClasseCT::VersProxy(*Entite, *proxy);
    return proxy;
}

} // namespace

std::unique_ptr<TEntiteBase> TConvertirClasseCT::DepuisProxy(TCTBaseObject* Proxy)
{
    if (!Proxy)
        return nullptr;
    // The pair follows the type name the proxy object reports, not the declared type of the
    // pointer.
    const TPaire& p = Paire(Proxy->TypeNetClasse());
    std::unique_ptr<TEntiteBase> e = p.Entite->Creer();
    // Id and all linked properties are set between the two Initialiser calls. A new assignment
    // belongs inside this stretch, so that its setter runs in the same state as the others.
    e->Initialiser(true);
    if (AId(p))
        dynamic_cast<TEntiteId&>(*e).SetId(LireProxy<qint64>(*Proxy, QStringLiteral("Id")));
    for (const TLien& l : p.Liens)
        VersEntite(p, l, *Proxy, *e);
    e->Initialiser(false);
    return e;
}

void TConvertirClasseCT::VersProxy(const TEntiteBase& Entite, TCTBaseObject& Proxy)
{
    const TPaire& p = Paire(Proxy.TypeNetClasse());
    // The pair was found from the proxy alone, so the entity has to be checked against it. The
    // names must be equal: an entity of a derived class is refused too. The unchecked casts in the
    // accessors and in CodeVersProxy rely on this test.
    if (QLatin1StringView(p.Entite->Nom) != QLatin1StringView(Entite.DescripteurClasse().Nom))
        throw Exception(
            QStringLiteral("Une entité %1 ne se convertit pas en %2").arg(Entite.NomClasse(), Proxy.TypeNetClasse()));
    if (AId(p))
        EcrireProxy<qint64>(Proxy, QStringLiteral("Id"), dynamic_cast<const TEntiteId&>(Entite).Id());
    // Values are written one by one into the caller's proxy, so an exception part way leaves the
    // earlier ones in place.
    for (const TLien& l : p.Liens)
        VersProxyUne(p, l, Entite, Proxy);
}

// Defines the two typed methods of one class: From takes a proxy and returns an entity, To does
// the reverse. Both give the caller a new object to own, or null for a null argument.
#define QEL_DEFINIR_PAIRE_CT(Classe)                                                                                   \
    std::unique_ptr<QEL_ENTITE_CT(Classe)> TConvertirClasseCT::QEL_COLLER_CT_I(From, QEL_NOM_CT(Classe),               \
                                                                               CT)(NetQelDsn::Classe * Proxy)          \
    {                                                                                                                  \
        return Typee<QEL_ENTITE_CT(Classe)>(DepuisProxy(Proxy));                                                       \
    }                                                                                                                  \
    std::unique_ptr<NetQelDsn::Classe> TConvertirClasseCT::QEL_COLLER_CT_I(To, QEL_NOM_CT(Classe),                     \
                                                                           CT)(const QEL_ENTITE_CT(Classe) * Entite)   \
    {                                                                                                                  \
        return NouveauProxy<NetQelDsn::Classe>(Entite);                                                                \
    }
// The list calls its macro with three arguments, while the definition needs only the class.
// QEL_SI_PAIRE_CT stands between them and receives the macro to apply along with the class.
#define QEL_DEFINIR_PAIRE_CT_LIGNE(Classe, NomType, Entite) QEL_SI_PAIRE_CT(QEL_DEFINIR_PAIRE_CT, Classe)
// Expands the shared list into the method definitions, so it must come after both macros and
// before they are undefined. A class added to that list needs no method body written here.
QEL_PROXIES_ENTITES_DSN(QEL_DEFINIR_PAIRE_CT_LIGNE)
#undef QEL_DEFINIR_PAIRE_CT_LIGNE
#undef QEL_DEFINIR_PAIRE_CT
