#pragma once
// The calling convention of proxies, as templates: a proxy declares each
// member from its table (name, parameter types in declaration order, result
// type; property, type, access) and the templates make the one bridge call:
//
//     CT_METHODE(Connect, bool(QString, QString, QString, QString));
//     CT_PROPRIETE(errmsg, QString, TAccesCT::Lecture);
//
// A call writes its arguments by declared type into a writer on its own
// frame (empty without parameters), hands it to the bridge with the
// member's signature identifier and reads exactly one value of the declared
// result type from a holder on its frame. An object result is a new proxy
// of the declared class owned by the caller (std::unique_ptr); an object
// argument is a borrowed proxy pointer (null passes a .NET null).

#include "bridge/runtime/Right.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <type_traits>

// Passing and reading the declared types on the calling side.
template <class T, class Enable = void>
struct TraitCT
{
    using Parametre = T;
    using Resultat = T;
    static void Ecrire(TCTStreamWriter& Flux, T Valeur) { Flux.Write(Valeur); }
    static T Lire(TCTStreamReader& Flux);
};
template <>
inline bool TraitCT<bool>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadBoolean();
}
template <>
inline qint32 TraitCT<qint32>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadInt32();
}
template <>
inline qint64 TraitCT<qint64>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadInt64();
}
template <>
inline double TraitCT<double>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadDouble();
}
template <>
inline long double TraitCT<long double>::Lire(TCTStreamReader& Flux)
{
    return Flux.ReadDecimal();
}

template <>
struct TraitCT<QString>
{
    using Parametre = const QString&;
    using Resultat = QString;
    static void Ecrire(TCTStreamWriter& Flux, const QString& Valeur) { Flux.Write(Valeur); }
    static QString Lire(TCTStreamReader& Flux) { return Flux.ReadString(); }
};

// An enumeration without type information: its ordinal as an Integer,
// zero-extended from one byte.
template <class E>
struct TraitCT<E, std::enable_if_t<std::is_enum_v<E> && sizeof(E) == 1>>
{
    using Parametre = E;
    using Resultat = E;
    static void Ecrire(TCTStreamWriter& Flux, E Valeur)
    {
        Flux.Write(static_cast<qint32>(static_cast<quint8>(Valeur)));
    }
    static E Lire(TCTStreamReader& Flux) { return static_cast<E>(static_cast<quint8>(Flux.ReadInt32())); }
};

// A proxy class that declares TypeNetVerifie has the type of every object
// read as one of its instances checked against its .NET type name.
template <class T>
struct TraitCT<T*, std::enable_if_t<std::is_class_v<T>>>
{
    using Parametre = const T*;
    using Resultat = std::unique_ptr<T>;
    static void Ecrire(TCTStreamWriter& Flux, const T* Valeur)
    {
        Flux.Write(static_cast<const TCTBaseObject*>(Valeur));
    }
    static std::unique_ptr<T> Lire(TCTStreamReader& Flux)
    {
        if constexpr (requires { T::TypeNetVerifie; })
            return Flux.template ReadObjectDeType<T>(T::NomTypeNet());
        else
            return Flux.template ReadObject<T>();
    }
};

template <>
struct TraitCT<void>
{
    using Resultat = void;
};

namespace AppelCT {

// A member's name as the bridge takes it: the name's literal itself, which
// lives as long as the program, never a copy made per call.
inline QString NomLitteral(QStringView Nom)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(Nom.utf16()), Nom.size());
}

// Id: the member's signature identifier; Nom: a literal.
template <class R, class... P>
typename TraitCT<R>::Resultat Appeler(TCTBaseObject& Objet, QStringView Nom, quint32 Id,
                                      typename TraitCT<P>::Parametre... Arguments)
{
    // The arguments and the answer live on this call's frame; a member
    // without parameters reads an empty stream.
    TCTStreamWriter flux;
    (TraitCT<P>::Ecrire(flux, Arguments), ...);
    TCallRight resultat;
    TRight::AppelerDans(&Objet, NomLitteral(Nom), Id, &flux, resultat);
    if constexpr (!std::is_void_v<R>)
        return TraitCT<R>::Lire(resultat.Results());
}

} // namespace AppelCT

// A member of a proxy; its owner is the proxy that holds it.
template <class Sig>
class TMethodeCT;

// The signature identifier is computed from the parameter types, unless
// the member is declared with one of its own (a component whose identifiers
// are given as values).
template <class R, class... P>
class TMethodeCT<R(P...)>
{
public:
    // The identifier computed from the parameter types.
    static constexpr quint32 Signature = IdSignatureCT<P...>;

    // Names are literals: their length is known when compiling, and a proxy
    // of many members is made without measuring each name.
    template <qsizetype N>
    TMethodeCT(TCTBaseObject* Proprietaire, const char16_t (&Nom)[N])
        : FProprietaire(*Proprietaire), FNom(Nom, N - 1), FSignature(Signature)
    { }
    template <qsizetype N>
    TMethodeCT(TCTBaseObject* Proprietaire, const char16_t (&Nom)[N], quint32 Signature)
        : FProprietaire(*Proprietaire), FNom(Nom, N - 1), FSignature(Signature)
    { }
    TMethodeCT(const TMethodeCT&) = delete;
    TMethodeCT& operator=(const TMethodeCT&) = delete;

    typename TraitCT<R>::Resultat operator()(typename TraitCT<P>::Parametre... Arguments) const
    {
        return AppelCT::Appeler<R, P...>(FProprietaire, FNom, FSignature, Arguments...);
    }

    QStringView Nom() const { return FNom; }
    // The identifier the member is called with.
    quint32 IdSignature() const { return FSignature; }

private:
    TCTBaseObject& FProprietaire;
    QStringView FNom;
    quint32 FSignature;
};

enum class TAccesCT
{
    Lecture,
    Ecriture,
    LectureEcriture
};

template <class T, TAccesCT Acces>
class TProprieteCT
{
public:
    template <qsizetype N>
    TProprieteCT(TCTBaseObject* Proprietaire, const char16_t (&Nom)[N]) : FProprietaire(*Proprietaire), FNom(Nom, N - 1)
    { }
    TProprieteCT(const TProprieteCT&) = delete;
    TProprieteCT& operator=(const TProprieteCT&) = delete;

    typename TraitCT<T>::Resultat operator()() const requires(Acces != TAccesCT::Ecriture)
    {
        TCallRight resultat;
        TRight::LireProprieteDans(&FProprietaire, AppelCT::NomLitteral(FNom), resultat);
        return TraitCT<T>::Lire(resultat.Results());
    }

    void Set(typename TraitCT<T>::Parametre Valeur) const requires(Acces != TAccesCT::Lecture)
    {
        if constexpr (std::is_pointer_v<T>)
            TRight::SetPropValue(&FProprietaire, QString(), AppelCT::NomLitteral(FNom),
                                 static_cast<const TCTBaseObject*>(Valeur), std::make_unique<TCTStreamWriter>());
        else
            TRight::SetPropValue(&FProprietaire, QString(), AppelCT::NomLitteral(FNom),
                                 std::make_unique<TBoxCT<T>>(Valeur), std::make_unique<TCTStreamWriter>());
    }

    QStringView Nom() const { return FNom; }

private:
    TCTBaseObject& FProprietaire;
    QStringView FNom;
};

// A member whose .NET name is the C++ name.
#define CT_METHODE(Nom, Sig)                                                                                           \
    ::TMethodeCT<Sig> Nom                                                                                              \
    {                                                                                                                  \
        this, u"" #Nom                                                                                                 \
    }
// A member whose C++ name differs from its .NET name.
#define CT_METHODE_NET(Nom, NomNet, Sig)                                                                               \
    ::TMethodeCT<Sig> Nom                                                                                              \
    {                                                                                                                  \
        this, u"" NomNet                                                                                               \
    }
// A member declared with its signature identifier.
#define CT_METHODE_ID(Nom, Id, Sig)                                                                                    \
    ::TMethodeCT<Sig> Nom                                                                                              \
    {                                                                                                                  \
        this, u"" #Nom, Id                                                                                             \
    }
#define CT_METHODE_NET_ID(Nom, NomNet, Id, Sig)                                                                        \
    ::TMethodeCT<Sig> Nom                                                                                              \
    {                                                                                                                  \
        this, u"" NomNet, Id                                                                                           \
    }
// A property whose C++ name differs from its .NET name (an accent dropped).
#define CT_PROPRIETE_NET(Nom, NomNet, Type, Acces)                                                                     \
    ::TProprieteCT<Type, Acces> Nom                                                                                    \
    {                                                                                                                  \
        this, u"" NomNet                                                                                               \
    }
#define CT_PROPRIETE(Nom, Type, Acces)                                                                                 \
    ::TProprieteCT<Type, Acces> Nom                                                                                    \
    {                                                                                                                  \
        this, u"" #Nom                                                                                                 \
    }
#define CT_LECTURE(Nom, Type) CT_PROPRIETE(Nom, Type, ::TAccesCT::Lecture)
