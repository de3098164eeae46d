/*
 * Maps an entity class to the names the component uses for it, so that generic code can read,
 * list, save and delete any class of the grid through one set of static functions. A grid row
 * becomes one specialisation of TComposantCT, whose functions paste the row's names into calls on
 * the service passed as S. Entities cross over through Vers before a save and through Depuis after
 * a read. Nothing is stored here: an opened set stays in the service, so the element functions
 * need the matching opening first, on the same service.
 */
#pragma once
// What the bridge data service calls on the DSN component for one entity
// class of the grid, expanded from GrilleComposantCT.def: the fetch by id,
// the two sets (opened and counted in one call, then read by index), the
// save with or without aCopiePropSaisie, the deletion, and the converters'
// pair. The members are templates over the service proxy so that a name the
// grid never asks for (a class without a set of one DSN) is never looked up.

#include "dsn/bridge/convertisseurs/ConvertirClasseCT.h"
#include "dsn/bridge/service/GrilleComposantCT.def"
#include "dsn/model/service/ServiceQelPaieAbstrait.h"

#include <memory>

// Left undefined on purpose: a class without a row in the grid has no specialisation, and using it
// stops the compilation instead of failing at run time.
template <class C>
struct TComposantCT;

// The row's Sauvegarde column, Copie or Simple, is pasted after QEL_SAUVER_CT_ to choose one of
// these two macros. Copie passes true as a second argument, for the operations that take
// aCopiePropSaisie.
#define QEL_SAUVER_CT_Copie(S, B, P) S.Sauver##B(P, true)
// Simple is for the save operations that take the proxy alone. A wrong choice in the grid shows up
// as a wrong number of arguments once Sauver is instantiated for that class.
#define QEL_SAUVER_CT_Simple(S, B, P) S.Sauver##B(P)
// For a row whose ParDsn column is Xs, OuvrirDsn calls RecupXs(DsnId) then CompterXs(), and
// ElementDsn calls RecupXsParIndex(I). The Fichier column works the same way without the id. Lire
// and the element functions give the caller a proxy to own, while Sauver only borrows P. Retirer
// drops the component's answer. Depuis and Vers are not templates: their converter names are
// looked up as soon as the row is expanded, so ConvertirClasseCT.h must come first and have the
// pair for every row.
#define QEL_COMPOSANT_CT(C, B, Fichier, ParDsn, Sauvegarde)                                                            \
    template <>                                                                                                        \
    struct TComposantCT<C>                                                                                             \
    {                                                                                                                  \
        using Proxy = NetQelDsn::B;                                                                                    \
        template <class A>                                                                                             \
        static std::unique_ptr<Proxy> Lire(A& S, qint64 Id)                                                            \
        {                                                                                                              \
            return S.Recup##B(Id);                                                                                     \
        }                                                                                                              \
        template <class A>                                                                                             \
        static qint32 OuvrirFichier(A& S)                                                                              \
        {                                                                                                              \
            S.Recup##Fichier();                                                                                        \
            return S.Compter##Fichier();                                                                               \
        }                                                                                                              \
        template <class A>                                                                                             \
        static std::unique_ptr<Proxy> ElementFichier(A& S, qint32 I)                                                   \
        {                                                                                                              \
            return S.Recup##Fichier##ParIndex(I);                                                                      \
        }                                                                                                              \
        template <class A>                                                                                             \
        static qint32 OuvrirDsn(A& S, qint64 DsnId)                                                                    \
        {                                                                                                              \
            S.Recup##ParDsn(DsnId);                                                                                    \
            return S.Compter##ParDsn();                                                                                \
        }                                                                                                              \
        template <class A>                                                                                             \
        static std::unique_ptr<Proxy> ElementDsn(A& S, qint32 I)                                                       \
        {                                                                                                              \
            return S.Recup##ParDsn##ParIndex(I);                                                                       \
        }                                                                                                              \
        template <class A>                                                                                             \
        static std::unique_ptr<Proxy> Sauver(A& S, Proxy* P)                                                           \
        {                                                                                                              \
            return QEL_SAUVER_CT_##Sauvegarde(S, B, P);                                                                \
        }                                                                                                              \
        template <class A>                                                                                             \
        static void Retirer(A& S, qint64 Id)                                                                           \
        {                                                                                                              \
            (void)S.Supprimer##B(Id);                                                                                  \
        }                                                                                                              \
        static std::unique_ptr<C> Depuis(Proxy* P)                                                                     \
        {                                                                                                              \
            return TConvertirClasseCT::QEL_COLLER_CT_I(From, QEL_NOM_CT(B), CT)(P);                                    \
        }                                                                                                              \
        static std::unique_ptr<Proxy> Vers(const C& E)                                                                 \
        {                                                                                                              \
            return TConvertirClasseCT::QEL_COLLER_CT_I(To, QEL_NOM_CT(B), CT)(&E);                                     \
        }                                                                                                              \
    };
// One full specialisation per row, so the same class on two rows would be a redefinition error.
// The helper macros are needed only during this expansion and are removed right after it.
QEL_GRILLE_COMPOSANT_CT(QEL_COMPOSANT_CT)
#undef QEL_COMPOSANT_CT
#undef QEL_SAUVER_CT_Copie
#undef QEL_SAUVER_CT_Simple
