/*
 * Turns one table of child-to-parent links into compile-time traits, so that generic code can
 * climb from a row to its parent without a case per kind. Each table entry becomes a
 * specialisation of TLienDsn that names the parent type and reads or writes the identifier
 * pointing to it, while kinds outside the table fall back on the primary template. A climb repeats
 * the step through Parent: TBaseAssujRetraiteATort leads to TPerAffilRetraiteATort, then to
 * TVersement, where the table has no further link. CPorteDsnId is the separate test for a kind
 * that can be asked for its DsnId directly.
 */
#pragma once
// How a row of a kind without a DsnId of its own belongs to a DSN: through
// the identifier of its parent row, up to a kind that carries the DsnId
// (a remuneration line through its payment, a fee through its beneficiary).
// The in-memory service files its rows by DSN with it, and the conformance
// suite builds the parents of the rows it attaches to a DSN.

#include "dsn/model/service/ServiceQelPaieAbstrait.h"

// (kind, identifier of the parent, parent kind)
#define QEL_LIENS_DSN(L)                                                                                               \
    L(TActivite, RemunerationId, TRemuneration)                                                                        \
    L(TBaseAssujettie, VersementId, TVersement)                                                                        \
    L(TCpltBaseAssujettie, BaseAssujettieId, TBaseAssujettie)                                                          \
    L(TBordereauCotisation, DeclarationContratCaisseId, TDeclarationContratCaisse)                                     \
    L(TCotisationAgregee, BordereauCotisationId, TBordereauCotisation)                                                 \
    L(TCotisationProportionnelle, BaseAssujettieId, TBaseAssujettie)                                                   \
    L(TPrime, VersementId, TVersement)                                                                                 \
    L(TRemuneration, VersementId, TVersement)                                                                          \
    L(TRevenuBrut, VersementId, TVersement)                                                                            \
    L(TVersementOps, DeclarationCaisseId, TDeclarationCaisse)                                                          \
    L(TAffiliationPrev, DeclarationContratId, TDeclarationContrat)                                                     \
    L(TAnciennete, DeclarationContratId, TDeclarationContrat)                                                          \
    L(TTempsPartielThera, DeclarationArretId, TDeclarationArretTravail)                                                \
    L(TCotisationEtablissement, DeclarationContratCaisseId, TDeclarationContratCaisse)                                 \
    L(TComposantVersement, VersementOpsId, TVersementOps)                                                              \
    L(TPenibilite, DeclarationContratId, TDeclarationContrat)                                                          \
    L(TDeclarationContratCaisse, DeclarationCaisseId, TDeclarationCaisse)                                              \
    L(TTitre, DeclarationSalarieId, TDeclarationSalarie)                                                               \
    L(TRegularisationPas, VersementId, TVersement)                                                                     \
    L(THonoraire, BeneficiaireHonoraireId, TBeneficiaireHonoraire)                                                     \
    L(TAffilRetraiteATort, AffiliationPrevId, TAffiliationPrev)                                                        \
    L(TPerAffilRetraiteATort, VersementId, TVersement)                                                                 \
    L(TBaseAssujRetraiteATort, PerAffilRetraiteATortId, TPerAffilRetraiteATort)                                        \
    L(TBaseAssujRegVieillATort, VersementId, TVersement)                                                               \
    L(TLigneService, DeclarationContratId, TDeclarationContrat)                                                        \
    L(TDonneesPreceDecl, DeclarationContratId, TDeclarationContrat)                                                    \
    L(TRevenuNet, VersementId, TVersement)

// The answer for a kind the table doesn't list. It has no Parent, Lire or Ecrire, so generic code
// must test Existe with if constexpr before naming them, or it won't compile for such a kind.
template <class C>
struct TLienDsn
{
    // TVersement and TDeclarationCaisse, for example, appear in the table only as parents, so they
    // keep this value and end the climb.
    static constexpr bool Existe = false;
};

// Propriete is pasted after Set, so it must be the bare getter name, and the kind needs both
// accessors: the TPrime entry makes Lire call E.VersementId() and Ecrire call E.SetVersementId(V).
#define QEL_LIEN_DSN(C, Propriete, P)                                                                                  \
    template <>                                                                                                        \
    struct TLienDsn<C>                                                                                                 \
    {                                                                                                                  \
        static constexpr bool Existe = true;                                                                           \
        using Parent = P;                                                                                              \
        static qint64 Lire(const C& E) { return E.Propriete(); }                                                       \
        static void Ecrire(C& E, qint64 V) { E.Set##Propriete(V); }                                                    \
    };
// A kind may have only one entry, since a second would redefine its specialisation and stop the
// build. The order of entries is free. The table macro stays defined after this, so other code can
// expand it with its own L.
QEL_LIENS_DSN(QEL_LIEN_DSN)
#undef QEL_LIEN_DSN

// Whether the kind carries the DsnId itself.
template <class C>
concept CPorteDsnId = requires(const C& E)
{
    // Only checks that the call compiles on a const object; it is never run, so an identifier of 0
    // makes no difference. The table isn't consulted either.
    E.DsnId();
};
