#pragma once
// The type codes written before every value that crosses the bridge, and the
// signature identifier of a parameter-type list. The codes follow .NET's
// TypeCode numbering; a .NET null travels as the code Vide with no payload.
//
// The signature identifier is computed at compile time from the codes of the
// parameters in declaration order: two members taking the same list carry the
// same identifier, a member without parameters carries 0, and any other list
// never gives 0. Both sides of the bridge compute it the same way, so a call
// finds its member by name and identifier.

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

enum class TCodeTypeCT : quint8
{
    Vide = 0,  // .NET null
    Objet = 1, // reference to a .NET object
    Booleen = 3,
    Int32 = 9,
    Int64 = 11,
    Double = 14,
    Decimal = 15,
    Chaine = 18,
};

namespace SignatureCT {

constexpr quint32 BaseFnv = 2166136261u;
constexpr quint32 PremierFnv = 16777619u;

template <std::size_t N>
constexpr quint32 Calculer(const std::array<TCodeTypeCT, N>& Codes)
{
    if constexpr (N == 0) {
        return 0;
    } else {
        quint32 h = BaseFnv;
        for (TCodeTypeCT c : Codes) {
            h ^= static_cast<quint8>(c);
            h *= PremierFnv;
        }
        // The length is part of the list: (Int32) and (Int32, Int32) differ
        // even if the codes alone happened to hash alike.
        h ^= static_cast<quint32>(N);
        h *= PremierFnv;
        return h == 0 ? 1u : h;
    }
}

} // namespace SignatureCT

// CodeCT<T>::Valeur: the code of a declared type, the same on the calling
// side (proxy pointers) and on the component side (shared objects).
template <class T, class Enable = void>
struct CodeCT;

template <>
struct CodeCT<bool>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Booleen;
};
template <>
struct CodeCT<qint32>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Int32;
};
template <>
struct CodeCT<qint64>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Int64;
};
template <>
struct CodeCT<double>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Double;
};
// .NET's Decimal, held here as an extended floating-point value.
template <>
struct CodeCT<long double>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Decimal;
};
template <>
struct CodeCT<QString>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Chaine;
};
// An enumeration of one byte travels as an Integer, its ordinal zero-extended.
template <class E>
struct CodeCT<E, std::enable_if_t<std::is_enum_v<E> && sizeof(E) == 1>>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Int32;
};
// Objects: a proxy pointer on the calling side, a shared .NET object on the
// component side.
template <class T>
struct CodeCT<T*, std::enable_if_t<std::is_class_v<T>>>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Objet;
};
template <class T>
struct CodeCT<std::shared_ptr<T>>
{
    static constexpr TCodeTypeCT Valeur = TCodeTypeCT::Objet;
};

template <class... P>
inline constexpr quint32 IdSignatureCT = SignatureCT::Calculer(std::array<TCodeTypeCT, sizeof...(P)>{
    CodeCT<std::remove_cvref_t<P>>::Valeur...});
