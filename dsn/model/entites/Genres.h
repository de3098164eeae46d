#pragma once
// The kinds of entity properties named in the entity tables, and what each
// kind means for a property: the stored form, the value its accessors take,
// how a setter compares a new value with the stored one and how the value is
// stored. A table row names its kind by a token (Texte, TexteSecret, Entier, Int64,
// Double, Booleen, DateDsnJour, DateDsnMois, DateDsnHeure, DateTime,
// DoubleNullable, Caractere, Octet, Enum(T)) that QEL_GENRE turns into one of
// the structures below.

#include "dsn/model/valeurs/DatesDsn.h"
#include "dsn/model/valeurs/DoubleNullable.h"

#include <QChar>
#include <QString>

#include <cstdint>

enum class TGenre
{
    Texte,
    Entier,
    Int64,
    Double,
    Booleen,
    DateDsn,
    DateTime,
    DoubleNullable,
    Caractere,
    Octet,
    Enumeration
};

// Kinds whose stored form is their value, compared exactly (texts by their
// UTF-16 code units, Doubles by floating-point equality: 0 equals -0 and a
// NaN equals nothing, so setting a NaN always stores and marks).
template <class T, TGenre G>
struct GValeur
{
    using Stocke = T;
    using Valeur = T;
    static constexpr TGenre Genre = G;
    static constexpr int FormatDsn = -1;
    static constexpr bool Secret = false;
    static bool Egal(const Stocke& S, const Valeur& V) { return S == V; }
    static Stocke Stocker(const Valeur& V) { return V; }
    static Valeur Lire(const Stocke& S) { return S; }
};

using GTexte = GValeur<QString, TGenre::Texte>;
// A text that no label, trace or dump shows (a password).
struct GTexteSecret : GTexte
{
    static constexpr bool Secret = true;
};
using GEntier = GValeur<qint32, TGenre::Entier>;
using GInt64 = GValeur<qint64, TGenre::Int64>;
using GDouble = GValeur<double, TGenre::Double>;
using GBooleen = GValeur<bool, TGenre::Booleen>;
using GDateTime = GValeur<TDateTime, TGenre::DateTime>;
// A one-byte code (an organism type).
using GOctet = GValeur<quint8, TGenre::Octet>;

// A date held as DSN date text in one format: the stored text is decoded and
// compared with the new value, so a value with a time of day never equals a
// day text (and is marked each time although the text stays the same).
template <int F>
struct GDateDsn
{
    using Stocke = QString;
    using Valeur = TDateTime;
    static constexpr TGenre Genre = TGenre::DateDsn;
    static constexpr int FormatDsn = F;
    static constexpr bool Secret = false;
    static bool Egal(const Stocke& S, Valeur V) { return ChaineDsnVersDate(S) == V; }
    static Stocke Stocker(Valeur V) { return DateVersChaineDsn(V, F); }
    static Valeur Lire(const Stocke& S) { return ChaineDsnVersDate(S); }
};

// An entered amount, held as its number kept to 15 significant digits (the
// precision of its text form); the new value is compared with the stored one
// as it is given.
struct GDoubleNullable
{
    using Stocke = TDoubleNullable;
    using Valeur = TDoubleNullable;
    static constexpr TGenre Genre = TGenre::DoubleNullable;
    static constexpr int FormatDsn = -1;
    static constexpr bool Secret = false;
    static bool Egal(const Stocke& S, const Valeur& V) { return S == V; }
    static Stocke Stocker(const Valeur& V) { return V.Arrondi15(); }
    static Valeur Lire(const Stocke& S) { return S; }
};

// A one-character nature code of the DSN norm, held as a one-character text.
// A stored text of another length (a new, empty entity) raises when read.
QChar TexteVersNature(const QString& Texte);
QString NatureVersTexte(QChar Nature);

struct GCaractere
{
    using Stocke = QString;
    using Valeur = QChar;
    static constexpr TGenre Genre = TGenre::Caractere;
    static constexpr int FormatDsn = -1;
    static constexpr bool Secret = false;
    static bool Egal(const Stocke& S, Valeur V) { return S == NatureVersTexte(V); }
    static Stocke Stocker(Valeur V) { return NatureVersTexte(V); }
    static Valeur Lire(const Stocke& S) { return TexteVersNature(S); }
};

// An enumeration of the model, compared by its value.
template <class E>
struct GEnum
{
    using Stocke = E;
    using Valeur = E;
    static constexpr TGenre Genre = TGenre::Enumeration;
    static constexpr int FormatDsn = -1;
    static constexpr bool Secret = false;
    static bool Egal(const Stocke& S, Valeur V) { return S == V; }
    static Stocke Stocker(Valeur V) { return V; }
    static Valeur Lire(const Stocke& S) { return S; }
};

// The setter rule: a value equal to the stored one changes nothing; another
// is stored and the caller marks the entity. A conversion that raises leaves
// the stored value unchanged.
template <class G>
bool EcrireSelonRegle(typename G::Stocke& Champ, const typename G::Valeur& Nouvelle)
{
    if (G::Egal(Champ, Nouvelle))
        return false;
    Champ = G::Stocker(Nouvelle);
    return true;
}

// Kind tokens of the tables to their structures and to the names the dumps
// print.
#define QEL_GENRE(G) QEL_GENRE_##G
#define QEL_GENRE_Texte GTexte
#define QEL_GENRE_TexteSecret GTexteSecret
#define QEL_GENRE_Entier GEntier
#define QEL_GENRE_Int64 GInt64
#define QEL_GENRE_Double GDouble
#define QEL_GENRE_Booleen GBooleen
#define QEL_GENRE_DateDsnJour GDateDsn<FormatDsnDate>
#define QEL_GENRE_DateDsnMois GDateDsn<FormatDsnMois>
#define QEL_GENRE_DateDsnHeure GDateDsn<FormatDsnDateHeure>
#define QEL_GENRE_DateTime GDateTime
#define QEL_GENRE_DoubleNullable GDoubleNullable
#define QEL_GENRE_Caractere GCaractere
#define QEL_GENRE_Octet GOctet
#define QEL_GENRE_Enum(E) GEnum<E>

#define QEL_NOM_GENRE(G) QEL_NOM_GENRE_##G
#define QEL_NOM_GENRE_Texte "text"
#define QEL_NOM_GENRE_TexteSecret "text (secret)"
#define QEL_NOM_GENRE_Entier "Integer"
#define QEL_NOM_GENRE_Int64 "Int64"
#define QEL_NOM_GENRE_Double "Double"
#define QEL_NOM_GENRE_Booleen "Boolean"
#define QEL_NOM_GENRE_DateDsnJour "date YYYYMMDD"
#define QEL_NOM_GENRE_DateDsnMois "date YYYYMM"
#define QEL_NOM_GENRE_DateDsnHeure "date YYYYMMDDHHNNSS"
#define QEL_NOM_GENRE_DateTime "TDateTime"
#define QEL_NOM_GENRE_DoubleNullable "TDoubleNullable"
#define QEL_NOM_GENRE_Caractere "character"
#define QEL_NOM_GENRE_Octet "Byte"
#define QEL_NOM_GENRE_Enum(E) "enumeration " #E
