#pragma once
// Typed declarations of a component's members: a C++ function becomes a
// member of the .NET type, its signature identifier computed from its
// parameter types, its arguments read in declaration order and its result
// written back, all with the types the calling proxies declare:
//
//     TDeclarationTypeNet<TConnexionNet>(Composant.AjouterType(NomType))
//         .Constructeur([] { return std::make_shared<TConnexionNet>(); })
//         .Methode(QStringLiteral("Connect"), &TConnexionNet::Connect)
//         .Propriete<QString>(QStringLiteral("errmsg"), &TConnexionNet::errmsg);

#include "bridge/runtime/TypeNet.h"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <typeinfo>

// Reading an argument and writing a result on the component side.
template <class T, class Enable = void>
struct ValeurNet
{
    static T Lire(TCTStreamReader& Flux);
    static void Ecrire(TCTStreamWriter& Flux, const T& Valeur) { Flux.Write(Valeur); }
};
template <>
inline bool ValeurNet<bool>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadBoolean();
}
template <>
inline qint32 ValeurNet<qint32>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadInt32();
}
template <>
inline qint64 ValeurNet<qint64>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadInt64();
}
template <>
inline double ValeurNet<double>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadDouble();
}
template <>
inline long double ValeurNet<long double>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadDecimal();
}
template <>
inline QString ValeurNet<QString>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadString();
}

template <class E>
struct ValeurNet<E, std::enable_if_t<std::is_enum_v<E> && sizeof(E) == 1>>
{
    static E Lire(TCTStreamReader& Flux) { return static_cast<E>(static_cast<quint8>(Flux.ReadInt32())); }
    static void Ecrire(TCTStreamWriter& Flux, E Valeur)
    {
        Flux.Write(static_cast<qint32>(static_cast<quint8>(Valeur)));
    }
};

template <class T>
struct ValeurNet<std::shared_ptr<T>>
{
    static std::shared_ptr<T> Lire(TCTStreamReader& Flux)
    {
        std::shared_ptr<TObjetNet> objet = Flux.ReadObjetNet();
        if (!objet)
            return nullptr;
        std::shared_ptr<T> type = std::dynamic_pointer_cast<T>(objet);
        if (!type)
            throw ECTRightException(QStringLiteral("Objet .NET de type inattendu : %1").arg(objet->NomTypeNet()),
                                    TStatutCT::TypeDonnee);
        return type;
    }
    static void Ecrire(TCTStreamWriter& Flux, const std::shared_ptr<T>& Valeur) { Flux.WriteObjetNet(Valeur); }
};

namespace DetailDeclarationNet {

template <class Obj>
Obj& Objet(TObjetNet& Objet)
{
    // Nearly every call reaches an object of exactly the declared class: an
    // equal type is cheaper to check than a cast through the hierarchy.
    if (typeid(Objet) == typeid(Obj))
        return static_cast<Obj&>(Objet);
    auto* objet = dynamic_cast<Obj*>(&Objet);
    if (!objet)
        throw ECTRightException(QStringLiteral("Objet .NET de type inattendu : %1").arg(Objet.NomTypeNet()),
                                TStatutCT::TypeDonnee);
    return *objet;
}

// The arguments read left to right (a braced list keeps the order).
template <class... P>
std::tuple<std::decay_t<P>...> LireArguments(TCTStreamReader& Flux)
{
    return std::tuple<std::decay_t<P>...>{ValeurNet<std::decay_t<P>>::Lire(Flux)...};
}

template <class Sig>
struct Signature;
template <class R, class... P>
struct Signature<R(P...)>
{
    template <class Obj, class F>
    static TTypeNet::TMethode Methode(F Fonction)
    {
        return [Fonction](TObjetNet& O, TCTStreamReader& Arguments, TCTStreamWriter& Resultat) {
            Obj& objet = Objet<Obj>(O);
            auto arguments = LireArguments<P...>(Arguments);
            auto appel = [&](auto&... A) -> R { return Fonction(objet, A...); };
            if constexpr (std::is_void_v<R>)
                std::apply(appel, arguments);
            else
                ValeurNet<std::decay_t<R>>::Ecrire(Resultat, std::apply(appel, arguments));
        };
    }
    static constexpr quint32 Id = IdSignatureCT<P...>;
};

} // namespace DetailDeclarationNet

template <class Obj>
class TDeclarationTypeNet
{
public:
    explicit TDeclarationTypeNet(TTypeNet& Type) : FType(Type) { }

    // Fabrique(P...) -> std::shared_ptr<Obj>; without parameters it is the
    // parameterless constructor (identifier 0).
    template <class... P, class F>
    TDeclarationTypeNet& Constructeur(F Fabrique)
    {
        FType.AjouterConstructeur(
            IdSignatureCT<P...>, [Fabrique](TCTStreamReader* Arguments) -> std::shared_ptr<TObjetNet> {
                if constexpr (sizeof...(P) == 0)
                    return Fabrique();
                else
                    return std::apply(Fabrique, DetailDeclarationNet::LireArguments<P...>(*Arguments));
            });
        return *this;
    }

    template <class R, class... P>
    TDeclarationTypeNet& Methode(const QString& Nom, R (Obj::*Membre)(P...))
    {
        return Fonction<R(P...)>(Nom, [Membre](Obj& O, auto&&... A) -> R { return (O.*Membre)(A...); });
    }
    template <class R, class... P>
    TDeclarationTypeNet& Methode(const QString& Nom, R (Obj::*Membre)(P...) const)
    {
        return Fonction<R(P...)>(Nom, [Membre](Obj& O, auto&&... A) -> R { return (O.*Membre)(A...); });
    }
    // Sig = R(P...); Corps(Obj&, P...) -> R.
    template <class Sig, class F>
    TDeclarationTypeNet& Fonction(const QString& Nom, F Corps)
    {
        using S = DetailDeclarationNet::Signature<Sig>;
        FType.AjouterMethode(Nom, S::Id, S::template Methode<Obj>(std::move(Corps)));
        return *this;
    }

    // The same, declared with its signature identifier (a component whose
    // identifiers are given as values).
    template <class Sig, class F>
    TDeclarationTypeNet& FonctionId(const QString& Nom, quint32 Id, F Corps)
    {
        using S = DetailDeclarationNet::Signature<Sig>;
        FType.AjouterMethode(Nom, Id, S::template Methode<Obj>(std::move(Corps)));
        return *this;
    }

    // A property of type T read by Lire(Obj&) and, unless it is read-only,
    // written by Ecrire(Obj&, T); member function pointers do.
    template <class T, class L, class E = std::nullptr_t>
    TDeclarationTypeNet& Propriete(const QString& Nom, L Lire, E Ecrire = nullptr)
    {
        TTypeNet::TPropriete p;
        p.Lire = [Lire](TObjetNet& O, TCTStreamWriter& Flux) {
            ValeurNet<T>::Ecrire(Flux, std::invoke(Lire, DetailDeclarationNet::Objet<Obj>(O)));
        };
        if constexpr (!std::is_same_v<E, std::nullptr_t>)
            p.Ecrire = [Ecrire](TObjetNet& O, TCTStreamReader& Flux) {
                std::invoke(Ecrire, DetailDeclarationNet::Objet<Obj>(O), ValeurNet<T>::Lire(Flux));
            };
        FType.AjouterPropriete(Nom, std::move(p));
        return *this;
    }

private:
    TTypeNet& FType;
};
