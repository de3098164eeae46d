#include "bridge/runtime/Right.h"

#include "bridge/runtime/Middle.h"
#include "bridge/runtime/TypesSysteme.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// What the bridge shares between threads: the count of the links the
// proxies hold, and the observer of the calls.
struct TEtatPont
{
    std::atomic<int> NombreLies{0};
    std::mutex VerrouObservateur;
    std::function<void(const TRight::TAppelRoute&)> Observateur;
    // Read without the lock on every call: most runs have no observer.
    std::atomic<bool> AvecObservateur{false};
};

TEtatPont& Etat()
{
    static TEtatPont etat;
    return etat;
}

// Type: the type's name, or the object whose type it is (named only when
// someone observes).
template <class T>
void Router(TRight::TGenreAppel Genre, const T& Type, const QString& Membre, quint32 Id = 0)
{
    TEtatPont& t = Etat();
    if (!t.AvecObservateur.load(std::memory_order_acquire))
        return;
    QString nomType;
    if constexpr (std::is_same_v<T, QString>)
        nomType = Type;
    else
        nomType = Type.NomTypeNet();
    std::lock_guard garde(t.VerrouObservateur);
    if (t.Observateur)
        t.Observateur({Genre, nomType, Membre, Id});
}

// The types last found by this thread: a list reads the members of a few
// types over and over, each found once instead of once per call. An entry
// holds until the registry's answering types change.
class TTypesRecents
{
public:
    std::shared_ptr<const TTypeNet> Trouver(const QString& NomType)
    {
        const quint64 generation = TMiddle::Generation();
        for (TEntree& e : FEntrees) {
            if (!e.Type)
                continue;
            if (e.Generation != generation)
                e = TEntree(); // a type no longer answering is not kept alive
            else if (e.Nom == NomType)
                return e.Type;
        }
        std::shared_ptr<const TTypeNet> type = TMiddle::TrouverType(NomType);
        if (type) {
            FEntrees[FSuivante] = {NomType, generation, type};
            FSuivante = (FSuivante + 1) % FEntrees.size();
        }
        return type;
    }

private:
    struct TEntree
    {
        QString Nom;
        quint64 Generation = 0;
        std::shared_ptr<const TTypeNet> Type;
    };
    std::array<TEntree, 4> FEntrees;
    std::size_t FSuivante = 0;
};

std::shared_ptr<const TTypeNet> TrouverType(const QString& NomType)
{
    thread_local TTypesRecents recents;
    return recents.Trouver(NomType);
}

std::shared_ptr<const TTypeNet> TypeDe(const TObjetNet& Objet)
{
    return TrouverType(Objet.NomTypeNet());
}

// Runs a component's code; what it raises reaches the caller as the
// bridge's exception, with the reflection wrapper a .NET call adds.
template <class F>
void Invoquer(F&& Code)
{
    const auto enveloppe = [] {
        return ECTRightException::TMaillon{ECTRightException::ClasseEnveloppe,
                                           QStringLiteral("Exception has been thrown by the target of an invocation.")};
    };
    try {
        Code();
    } catch (const ECTRightException&) {
        throw;
    } catch (const EExceptionNet& e) {
        throw ECTRightException::DepuisChaine(QList<ECTRightException::TMaillon>{enveloppe()} + e.Chaine());
    } catch (const Exception& e) {
        throw ECTRightException::DepuisChaine({enveloppe(), {e.ClassName(), e.Message()}});
    } catch (const std::exception& e) {
        throw ECTRightException::DepuisChaine(
            {enveloppe(), {QStringLiteral("System.Exception"), QString::fromLocal8Bit(e.what())}});
    } catch (...) {
        throw ECTRightException::DepuisChaine({enveloppe()});
    }
}

// The .NET class of the refusal of a member the object's type lacks.
QString ClasseMembreAbsent()
{
    return QStringLiteral("System.MissingMemberException");
}

void RefuserAppelDeClasse(const QString& NomClasse, const QString& NomMembre)
{
    if (!NomClasse.isEmpty())
        throw ECTRightException(QStringLiteral("Appel de classe non géré : %1.%2").arg(NomClasse, NomMembre),
                                TStatutCT::MembreInconnu);
}

// The properties last found by this thread, by type and name: a list reads
// the same few properties of each of its objects, under names that are the
// proxies' literals (the same text at the same place every time).
class TProprietesRecentes
{
public:
    const TTypeNet::TPropriete* Trouver(const TTypeNet& Type, const QString& Nom)
    {
        const quint64 generation = TMiddle::Generation();
        const quintptr cle = reinterpret_cast<quintptr>(Nom.constData()) / sizeof(QChar)
            + reinterpret_cast<quintptr>(&Type) / alignof(TTypeNet);
        TEntree& e = FEntrees[cle % FEntrees.size()];
        // The entry keeps its name alive: an equal place means an equal text.
        if (e.Type == &Type && e.Generation == generation && e.Nom.size() == Nom.size()
            && (e.Nom.constData() == Nom.constData() || e.Nom == Nom))
            return e.Propriete;
        const TTypeNet::TPropriete* p = Type.TrouverPropriete(Nom);
        if (p)
            e = {&Type, generation, Nom, p};
        return p;
    }

private:
    struct TEntree
    {
        // Compared only: the registry keeps the type while the generation
        // holds.
        const TTypeNet* Type = nullptr;
        quint64 Generation = 0;
        QString Nom;
        const TTypeNet::TPropriete* Propriete = nullptr;
    };
    std::array<TEntree, 64> FEntrees;
};

const TTypeNet::TPropriete& Propriete(const TObjetNet& Net, const QString& Nom)
{
    thread_local TProprietesRecentes recentes;
    const std::shared_ptr<const TTypeNet> type = TypeDe(Net);
    const TTypeNet::TPropriete* p = type ? recentes.Trouver(*type, Nom) : nullptr;
    if (!p)
        throw ECTRightException(QStringLiteral("Propriété inconnue : %1.%2").arg(Net.NomTypeNet(), Nom),
                                TStatutCT::MembreInconnu, ClasseMembreAbsent());
    return *p;
}

void EcrirePropriete(TCTBaseObject* Objet, const QString& NomClasse, const QString& Nom, TCTStreamWriter&& Valeur)
{
    RefuserAppelDeClasse(NomClasse, Nom);
    const std::shared_ptr<TObjetNet> net = TRight::ObjetNetLie(*Objet);
    Router(TRight::TGenreAppel::EcriturePropriete, *net, Nom);
    const TTypeNet::TPropriete& p = Propriete(*net, Nom);
    if (!p.Ecrire)
        throw ECTRightException(QStringLiteral("Propriété en lecture seule : %1.%2").arg(net->NomTypeNet(), Nom),
                                TStatutCT::MembreInconnu, QStringLiteral("System.ArgumentException"));
    TCTStreamReader lecteur(Valeur);
    Invoquer([&] { p.Ecrire(*net, lecteur); });
}

} // namespace

void TRight::CheckVersion(const QString& Module, const QString& VersionModule)
{
    if (VersionModule != Version)
        throw ECTRightException(QStringLiteral("Le module %1 a été généré pour la version %2 du pont .NET, "
                                               "qui est en version %3.")
                                    .arg(Module, VersionModule, Version),
                                TStatutCT::Version);
}

void TRight::ObjectCreate(TCTBaseObject* Objet, const QString& NomType, quint32 IdConstructeur,
                          std::unique_ptr<TCTStreamWriter> Arguments)
{
    Router(TGenreAppel::Creation, NomType, QString(), IdConstructeur);
    const std::shared_ptr<const TTypeNet> type = TrouverType(NomType);
    if (!type)
        throw ECTRightException(QStringLiteral("Type .NET inconnu du pont : %1").arg(NomType), TStatutCT::TypeInconnu);
    const TTypeNet::TConstructeur* constructeur = type->TrouverConstructeur(IdConstructeur);
    if (!constructeur)
        throw ECTRightException(
            QStringLiteral("Constructeur inconnu : %1 (identifiant %2)").arg(NomType).arg(IdConstructeur),
            TStatutCT::MembreInconnu);
    std::optional<TCTStreamReader> lecteur;
    if (Arguments)
        lecteur.emplace(*Arguments);
    std::shared_ptr<TObjetNet> net;
    Invoquer([&] { net = (*constructeur)(lecteur ? &*lecteur : nullptr); });
    if (!net)
        throw ECTRightException(QStringLiteral("Le constructeur de %1 n'a rendu aucun objet").arg(NomType),
                                TStatutCT::TypeInconnu);
    Lier(*Objet, std::move(net));
}

std::unique_ptr<TCallRight> TRight::MethodCall(TCTBaseObject* Objet, const QString& NomClasse, const QString& NomMembre,
                                               quint32 IdSignature, std::unique_ptr<TCTStreamWriter> Arguments)
{
    RefuserAppelDeClasse(NomClasse, NomMembre);
    auto appel = std::make_unique<TCallRight>();
    AppelerDans(Objet, NomMembre, IdSignature, Arguments.get(), *appel);
    return appel;
}

void TRight::AppelerDans(TCTBaseObject* Objet, const QString& NomMembre, quint32 IdSignature,
                         const TCTStreamWriter* Arguments, TCallRight& Resultat)
{
    const std::shared_ptr<TObjetNet> net = ObjetNetLie(*Objet);
    Router(TGenreAppel::Appel, *net, NomMembre, IdSignature);
    const std::shared_ptr<const TTypeNet> type = TypeDe(*net);
    const TTypeNet::TMethode* methode = type ? type->TrouverMethode(NomMembre, IdSignature) : nullptr;
    if (!methode)
        methode = TypesSysteme::MembreDeBase(NomMembre, IdSignature);
    if (!methode)
        throw ECTRightException(
            QStringLiteral("Membre inconnu : %1.%2 (signature %3)").arg(net->NomTypeNet(), NomMembre).arg(IdSignature),
            TStatutCT::MembreInconnu, ClasseMembreAbsent());
    // The arguments are read where the caller wrote them.
    const TCTStreamWriter sansArguments;
    TCTStreamReader arguments(Arguments ? *Arguments : sansArguments);
    Invoquer([&] { (*methode)(*net, arguments, Resultat.Valeurs()); });
}

std::unique_ptr<TCallRight> TRight::GetPropValue(TCTBaseObject* Objet, const QString& NomClasse,
                                                 const QString& NomPropriete, std::unique_ptr<TCTStreamWriter> Index)
{
    RefuserAppelDeClasse(NomClasse, NomPropriete);
    auto appel = std::make_unique<TCallRight>();
    LireProprieteDans(Objet, NomPropriete, *appel);
    return appel;
}

void TRight::LireProprieteDans(TCTBaseObject* Objet, const QString& NomPropriete, TCallRight& Resultat)
{
    const std::shared_ptr<TObjetNet> net = ObjetNetLie(*Objet);
    Router(TGenreAppel::LecturePropriete, *net, NomPropriete);
    const TTypeNet::TPropriete& p = Propriete(*net, NomPropriete);
    Invoquer([&] { p.Lire(*net, Resultat.Valeurs()); });
}

void TRight::SetPropValue(TCTBaseObject* Objet, const QString& NomClasse, const QString& NomPropriete,
                          std::unique_ptr<TCTBox> Valeur, std::unique_ptr<TCTStreamWriter> Arguments)
{
    TCTStreamWriter flux = Arguments ? std::move(*Arguments) : TCTStreamWriter();
    Arguments.reset();
    Valeur->Ecrire(flux);
    Valeur.reset();
    EcrirePropriete(Objet, NomClasse, NomPropriete, std::move(flux));
}

void TRight::SetPropValue(TCTBaseObject* Objet, const QString& NomClasse, const QString& NomPropriete,
                          const TCTBaseObject* Valeur, std::unique_ptr<TCTStreamWriter> Arguments)
{
    TCTStreamWriter flux = Arguments ? std::move(*Arguments) : TCTStreamWriter();
    Arguments.reset();
    flux.Write(Valeur);
    EcrirePropriete(Objet, NomClasse, NomPropriete, std::move(flux));
}

void TRight::ObjectDestroy(TCTBaseObject* Objet) noexcept
{
    // The component's object may die here, once the proxy no longer holds
    // it: its destructor may use the bridge.
    if (std::shared_ptr<TObjetNet> net = std::exchange(Objet->FNet, nullptr)) {
        Etat().NombreLies.fetch_sub(1, std::memory_order_relaxed);
        try {
            Router(TGenreAppel::Destruction, *net, QString());
        } catch (...) { }
    }
}

void TRight::Lier(TCTBaseObject& Objet, std::shared_ptr<TObjetNet> Net)
{
    const bool avant = Objet.FNet != nullptr;
    Objet.FNet = std::move(Net);
    const bool apres = Objet.FNet != nullptr;
    if (apres != avant)
        Etat().NombreLies.fetch_add(apres ? 1 : -1, std::memory_order_relaxed);
}

std::shared_ptr<TObjetNet> TRight::ObjetNetLie(const TCTBaseObject& Objet)
{
    // A copy: the object outlives the call even if the call frees the proxy.
    std::shared_ptr<TObjetNet> net = Objet.FNet;
    if (!net)
        throw ECTRightException(QStringLiteral("Objet non lié au pont .NET (%1)").arg(Objet.TypeNetClasse()),
                                TStatutCT::ObjetNonLie);
    return net;
}

int TRight::NombreObjetsLies()
{
    return Etat().NombreLies.load(std::memory_order_relaxed);
}

void TRight::DefinirObservateur(std::function<void(const TAppelRoute&)> Observateur)
{
    TEtatPont& t = Etat();
    std::lock_guard garde(t.VerrouObservateur);
    t.Observateur = std::move(Observateur);
    t.AvecObservateur.store(bool(t.Observateur), std::memory_order_release);
}
