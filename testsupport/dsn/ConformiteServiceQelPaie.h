/*
 * Turns the entity grid into compile-time tables and runs the same tests over each row and service
 * factory. The macros specialise TLigneGrille with member pointers and presence flags, which the
 * tests use to skip operations a kind lacks. Helpers in conformite fill, alter, copy and compare
 * entities through their property descriptors, so no test names a field of a grid entity. The grid
 * fixture creates a service, then two DSNs, and stores and rereads rows by whichever route the
 * kind offers. ConformiteService holds the remaining rules, written against named entities.
 */
#pragma once
// The conformance suite of the payroll/DSN data-service contract, for every
// concrete service: typed over the rows of the entity grid (add, save, list
// of the file, list of one DSN, removal, reading a missing Id), plus the
// rules outside the grid. A service's test file includes this header once
// and instantiates both suites with a factory:
//
//   struct TFabrique
//   {
//       static std::unique_ptr<TServiceQelPaieAbstrait> Creer();
//       // Stores a row of a kind the contract cannot add (company,
//       // establishment, reference lists...), giving it its Id.
//       template <class C> static void Semer(TServiceQelPaieAbstrait& S, C& E);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Memoire, ConformiteGrille, TTypesConformiteGrille<TFabrique>,
//                                  TNomsConformiteGrille);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Memoire, ConformiteService, ::testing::Types<TFabrique>);

#include "dsn/model/service/ServiceQelPaieAbstrait.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/dsn/LiensDsn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

// The operations of one grid row as member pointers (nil where the kind has
// none) and its not-found text.
template <class C>
struct TLigneGrille;

// Keeps the first argument and drops the rest; the two macros below put the wanted value in that
// place.
#define QEL_CONFORMITE_PREMIER(A, ...) A
// With a name, __VA_OPT__ emits the member address and a comma, which pushes nullptr to second
// place. With an empty argument nothing is emitted and nullptr comes first.
#define QEL_CONFORMITE_MEMBRE(...) QEL_CONFORMITE_PREMIER(__VA_OPT__(&TServiceQelPaieAbstrait::__VA_ARGS__, ) nullptr, )
#define QEL_CONFORMITE_PRESENT(...) QEL_CONFORMITE_PREMIER(__VA_OPT__(true, ) false, )
// One row of the grid becomes one specialisation. Each pointer has an explicit type, which selects
// the right overload when the service has several methods of that name. The arguments QS, PS, QA,
// PA, QR and PR are accepted because a row passes them, and the body ignores them.
#define QEL_CONFORMITE_LIGNE(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, Texte)     \
    template <>                                                                                                        \
    struct TLigneGrille<C>                                                                                             \
    {                                                                                                                  \
        using S = TServiceQelPaieAbstrait;                                                                             \
        static constexpr std::unique_ptr<C> (S::*PLire)(qint64) = QEL_CONFORMITE_MEMBRE(ParId);                        \
        static constexpr std::unique_ptr<TListeEntiteQelPaie<C>> (S::*PFichier)() = QEL_CONFORMITE_MEMBRE(Fichier);    \
        static constexpr std::unique_ptr<TListeEntiteQelPaie<C>> (S::*PDsn)(qint64) = QEL_CONFORMITE_MEMBRE(ParDsn);   \
        static constexpr void (S::*PSauver)(const C&) = QEL_CONFORMITE_MEMBRE(Sauver);                                 \
        static constexpr void (S::*PAjouter)(C&) = QEL_CONFORMITE_MEMBRE(Ajouter);                                     \
        static constexpr void (S::*PSupprimer)(const C&) = QEL_CONFORMITE_MEMBRE(Supprimer);                           \
        static constexpr bool ALire = QEL_CONFORMITE_PRESENT(ParId);                                                   \
        static constexpr bool AFichier = QEL_CONFORMITE_PRESENT(Fichier);                                              \
        static constexpr bool ADsn = QEL_CONFORMITE_PRESENT(ParDsn);                                                   \
        static constexpr bool ASauver = QEL_CONFORMITE_PRESENT(Sauver);                                                \
        static constexpr bool AAjouter = QEL_CONFORMITE_PRESENT(Ajouter);                                              \
        static constexpr bool ASupprimer = QEL_CONFORMITE_PRESENT(Supprimer);                                          \
        static constexpr const char* TexteAbsent = Texte;                                                              \
    };
#define QEL_CONFORMITE_LIGNE_R(C) QEL_GRILLE_##C(QEL_CONFORMITE_LIGNE)
// Has to follow the primary template and come before the first use of TLigneGrille for an entity,
// since a specialisation cannot be declared after an implicit instantiation.
QEL_LIGNES_GRILLE_SERVICE(QEL_CONFORMITE_LIGNE_R)

template <class F, class C>
struct TCasConformite
{
    using Fabrique = F;
    using Classe = C;
};

// Premier absorbs the void given below: the list macro writes a comma before each class, so
// something must stand ahead of the first one. For classes A and B the result is
// Types<TCasConformite<F, A>, TCasConformite<F, B>>.
template <class F, class Premier, class... C>
struct TConstruireTypesConformite
{
    using Type = ::testing::Types<TCasConformite<F, C>...>;
};
#define QEL_CONFORMITE_VIRGULE_CLASSE(C) , C
template <class F>
using TTypesConformiteGrille =
    typename TConstruireTypesConformite<F, void QEL_LIGNES_GRILLE_SERVICE(QEL_CONFORMITE_VIRGULE_CLASSE)>::Type;

// Test names after the entity class.
struct TNomsConformiteGrille
{
    template <class T>
    static std::string GetName(int)
    {
        // Taken from the class descriptor in place of googletest's running index, so a failing row
        // shows its entity.
        return T::Classe::Descripteur().Nom;
    }
};

namespace conformite {

// The properties of the class and of its ancestors, writable ones only.
inline std::vector<const TDescripteurPropriete*> ProprietesEcrivables(const TDescripteurClasse& Classe)
{
    std::vector<const TDescripteurPropriete*> proprietes;
    // The class comes first, then its parents upwards; this order sets the ranks used by TValeur.
    // The pointers lead into the descriptors and own nothing.
    for (const TDescripteurClasse* c = &Classe; c != nullptr; c = c->Parent)
        for (const TDescripteurPropriete& p : c->Proprietes)
            if (p.Ecrivable())
                proprietes.push_back(&p);
    return proprietes;
}

// A value of each property that differs from a new entity's; Autre gives a
// second one.
struct TValeur
{
    const TDescripteurPropriete& P;
    // Position in ProprietesEcrivables, counted from 1. It keeps the numbers of two properties
    // apart, so swapped fields show: rank 3 gives 1003, rank 4 gives 1004. Remplir and Modifier
    // must count it the same way.
    int Rang;
    bool Autre = false;

    QString operator()(TAccesseur<QString>) const
    {
        return QStringLiteral("valeur %1%2")
            .arg(QString::fromLatin1(P.Nom), Autre ? QStringLiteral(" bis") : QString());
    }
    qint32 operator()(TAccesseur<qint32>) const
    {
        // A title type reads back only as one of its three blocks.
        if (qstrcmp(P.NomGenre, "enumeration TTypeTitre") == 0)
            return Autre ? 89 : 88;
        // An enumeration or a byte cannot take the large numbers used for plain integers, so small
        // fixed values serve there and the rank plays no part.
        if (P.Genre == TGenre::Enumeration)
            return Autre ? 2 : 1;
        return P.Genre == TGenre::Octet ? (Autre ? 11 : 9) : 1000 + Rang + (Autre ? 500 : 0);
    }
    // Above 32 bits, so that a store which cuts the value is caught: rank 3 gives 1099511627779.
    qint64 operator()(TAccesseur<qint64>) const { return (qint64(1) << 40) + Rang + (Autre ? 500 : 0); }
    double operator()(TAccesseur<double>) const
    {
        // The value holds no more than the format keeps. A month is its first day, so the second
        // value has to change the month; the other formats change the day, from 29 to 28 February
        // 2024.
        if (P.Genre == TGenre::DateDsn)
            return P.FormatDsn == FormatDsnMois     ? EncodeDate(2024, Autre ? 3 : 2, 1)
                : P.FormatDsn == FormatDsnDateHeure ? EncodeDate(2024, 2, Autre ? 28 : 29) + EncodeTime(13, 14, 15, 0)
                                                    : EncodeDate(2024, 2, Autre ? 28 : 29);
        // Halves, like the quarters used for nullable doubles, are exact in binary, so values can
        // be compared with == after a round trip that keeps them.
        return 1234.5 + Rang + (Autre ? 500 : 0);
    }
    bool operator()(TAccesseur<bool>) const { return !Autre; }
    TDoubleNullable operator()(TAccesseur<TDoubleNullable>) const { return 12.25 + Rang + (Autre ? 500 : 0); }
    QChar operator()(TAccesseur<QChar>) const { return Autre ? u'O' : u'N'; }
};

inline void Remplir(TEntiteBase& E)
{
    int rang = 0;
    for (const TDescripteurPropriete* p : ProprietesEcrivables(E.DescripteurClasse())) {
        ++rang;
        // The type of the accessor held in the variant selects the overload of TValeur, so each
        // property gets a value of its own type.
        std::visit([&](const auto& Acces) { Acces.Ecrire(E, TValeur{*p, rang}(Acces)); }, p->Accesseurs);
    }
}

// The names of the properties whose values differ.
inline QStringList Differences(const TEntiteBase& A, const TEntiteBase& B)
{
    QStringList noms;
    // The walk follows A's descriptor for both entities, so B must be of the same class. Read-only
    // properties are compared too, unlike in ProprietesEcrivables.
    for (const TDescripteurClasse* c = &A.DescripteurClasse(); c != nullptr; c = c->Parent)
        for (const TDescripteurPropriete& p : c->Proprietes)
            std::visit(
                [&](const auto& Acces) {
                    if (!(Acces.Lire(A) == Acces.Lire(B)))
                        noms << QString::fromLatin1(p.Nom);
                },
                p.Accesseurs);
    return noms;
}

// Sets the first writable property under the setter rule (texts first) to
// another value that the entity still reads (a code held as text reads
// only as one of its codes); its name, empty when none.
inline QString Modifier(TEntiteBase& E)
{
    std::vector<std::pair<const TDescripteurPropriete*, int>> candidats;
    int rang = 0;
    // The rank advances for each writable property, kept or not, to stay in step with Remplir.
    // Otherwise a second value might equal the one already there.
    for (const TDescripteurPropriete* p : ProprietesEcrivables(E.DescripteurClasse()))
        if (++rang, p->Ecriture == TEcriture::Regle)
            candidats.emplace_back(p, rang);
    // Texts move to the front while each group keeps its order, and with it the same choice at
    // every run.
    std::stable_partition(candidats.begin(), candidats.end(), [](const auto& C) {
        return std::holds_alternative<TAccesseur<QString>>(C.first->Accesseurs);
    });
    for (const auto& [p, r] : candidats) {
        bool lisible = true;
        std::visit(
            [&](const auto& Acces) {
                // Kept so that a refused value can be undone; the entity then goes on to the next
                // candidate with its former content.
                const auto ancienne = Acces.Lire(E);
                Acces.Ecrire(E, TValeur{*p, r, true}(Acces));
                try {
                    // Called for its reads alone: comparing the entity with itself goes through
                    // each getter, and one that refuses the new value raises.
                    Differences(E, E);
                } catch (const Exception&) {
                    lisible = false;
                    Acces.Ecrire(E, ancienne);
                }
            },
            p->Accesseurs);
        // The search stops at the first change that holds, so exactly one property differs
        // afterwards, as the tests expect.
        if (lisible)
            return QString::fromLatin1(p->Nom);
    }
    return {};
}

template <class C>
std::unique_ptr<C> Copie(const C& E)
{
    auto copie = std::make_unique<C>();
    copie->Assigner(&E);
    return copie;
}

template <class C>
std::vector<qint64> Ids(const TListeEntiteQelPaie<C>& Liste)
{
    std::vector<qint64> ids;
    for (const auto& e : Liste)
        ids.push_back(e->Id());
    return ids;
}

template <class C>
std::set<qint64> EnsembleIds(const TListeEntiteQelPaie<C>& Liste)
{
    const std::vector<qint64> ids = Ids(Liste);
    // A set makes the comparison independent of the order of the list; a row listed twice counts
    // once.
    return {ids.begin(), ids.end()};
}

// Attaches E to the DSN: its DsnId, or its parent row (added through the
// service, itself attached) for a kind reached through a parent.
template <class K>
void Attacher(TServiceQelPaieAbstrait& S, K& E, qint64 DsnId)
{
    // A kind that carries a DsnId takes it directly; one with a declared parent goes through that
    // parent; a kind with neither is left alone.
    if constexpr (CPorteDsnId<K>)
        E.SetDsnId(DsnId);
    else if constexpr (TLienDsn<K>::Existe) {
        using P = typename TLienDsn<K>::Parent;
        P parent;
        // The parent is attached before it is added, so that it is stored with its link, and the
        // recursion climbs as many levels as needed. Its Id can be read only after the add. The
        // local object may then go, since E keeps just the Id.
        Attacher(S, parent, DsnId);
        (S.*TLigneGrille<P>::PAjouter)(parent);
        TLienDsn<K>::Ecrire(E, parent.Id());
    }
}

inline qint64 NouvelleDsn(TServiceQelPaieAbstrait& S)
{
    TDsnDossier dsn;
    dsn.SetNature(QStringLiteral("01"));
    dsn.SetEtat(10);
    S.AjouterDsnDossier(dsn);
    // Read after the add, which gives the entity its Id.
    return dsn.Id();
}

} // namespace conformite

template <class T>
class ConformiteGrille : public ::testing::Test
{
protected:
    using F = typename T::Fabrique;
    using C = typename T::Classe;
    using L = TLigneGrille<C>;

    // Declared before the two DSNs because members are initialised in order and both are stored in
    // this service. Each test gets a fresh fixture, hence a new service.
    std::unique_ptr<TServiceQelPaieAbstrait> S = F::Creer();
    qint64 DsnA = conformite::NouvelleDsn(*S);
    // A second DSN, so that the tests can tell rows of one from rows of the other.
    qint64 DsnB = conformite::NouvelleDsn(*S);

    // A new row with a value in every writable property, attached to the
    // DSN when the kind has lists of one DSN.
    std::unique_ptr<C> Nouvelle(qint64 DsnId)
    {
        auto e = std::make_unique<C>();
        // Filled before being attached: Remplir writes each writable property and could overwrite
        // a link set earlier.
        conformite::Remplir(*e);
        if constexpr (L::ADsn)
            conformite::Attacher(*S, *e, DsnId);
        return e;
    }
    // Stored by the kind's add, or put in by the factory for a kind that
    // has none.
    void Stocker(C& E)
    {
        // A factory is asked to seed only where the contract has no add, so for the other kinds
        // the add itself is exercised by the tests that store rows.
        if constexpr (L::AAjouter)
            (S.get()->*L::PAjouter)(E);
        else
            F::Semer(*S, E);
    }
    std::unique_ptr<C> Stockee(qint64 DsnId)
    {
        auto e = Nouvelle(DsnId);
        Stocker(*e);
        return e;
    }
    // The kind's rows as a list reads them: the file's, else the DSN's.
    std::unique_ptr<TListeEntiteQelPaie<C>> Relire(qint64 DsnId)
    {
        // The file's list ignores DsnId and may hold rows of both DSNs. A kind without lists gets
        // an empty one, never null.
        if constexpr (L::AFichier)
            return (S.get()->*L::PFichier)();
        else if constexpr (L::ADsn)
            return (S.get()->*L::PDsn)(DsnId);
        else
            return std::make_unique<TListeEntiteQelPaie<C>>();
    }
    // One stored row read back: by a list, else by its Id (the company: the
    // file's one).
    std::unique_ptr<C> Relue(qint64 Id, qint64 DsnId)
    {
        if constexpr (L::AFichier || L::ADsn) {
            const auto liste = Relire(DsnId);
            const C* e = liste->Trouver(Id);
            // The row found belongs to the list, which is destroyed on return, hence the copy. A
            // missing row gives null.
            return e ? conformite::Copie(*e) : nullptr;
        } else if constexpr (L::ALire)
            return (S.get()->*L::PLire)(Id);
        else if constexpr (std::is_same_v<C, TEntreprise>)
            return S->RecupEntreprise();
        else
            return nullptr;
    }
};

TYPED_TEST_SUITE_P(ConformiteGrille);

TYPED_TEST_P(ConformiteGrille, AjoutDonneUnIdEtGardeLesValeurs)
{
    using L = typename TestFixture::L;
    // The rest of the body is compiled for each kind, with a null pointer where the operation is
    // missing; GTEST_SKIP returns before that pointer is used. The tests below rely on the same
    // guard.
    if constexpr (!L::AAjouter)
        GTEST_SKIP() << "pas d'ajout";
    auto e = this->Nouvelle(this->DsnA);
    // Taken before the add, which writes to the entity it is given.
    const auto avant = conformite::Copie(*e);
    EXPECT_TRUE(e->EstModifie());
    (this->S.get()->*L::PAjouter)(*e);
    EXPECT_NE(e->Id(), 0);
    EXPECT_FALSE(e->EstModifie()) << "l'entité prend l'état de la copie relue";
    EXPECT_EQ(conformite::Differences(*e, *avant), QStringList());

    // The store keeps its own copy: a later change of the caller's object
    // is not stored.
    const QString modifiee = conformite::Modifier(*e);
    const auto stockee = this->Relue(e->Id(), this->DsnA);
    ASSERT_NE(stockee, nullptr);
    EXPECT_EQ(conformite::Differences(*stockee, *avant), QStringList());
    EXPECT_FALSE(stockee->EstModifie());
    if (!modifiee.isEmpty()) {
        // If the store had kept the caller's object, the two would be equal here; the changed
        // property must be the only difference.
        EXPECT_EQ(conformite::Differences(*stockee, *e), QStringList{modifiee});
    }
}

TYPED_TEST_P(ConformiteGrille, SauverGardeLeDrapeau)
{
    using L = typename TestFixture::L;
    if constexpr (!L::ASauver)
        GTEST_SKIP() << "pas d'enregistrement";
    auto e = this->Stockee(this->DsnA);
    const QString modifiee = conformite::Modifier(*e);
    // Without a property that can be changed, the test would save an unaltered row and prove
    // nothing.
    ASSERT_FALSE(modifiee.isEmpty());
    EXPECT_TRUE(e->EstModifie());
    // Saving takes a const reference and, unlike the add, must leave both the values and the
    // modified flag of the caller's object alone.
    const auto avant = conformite::Copie(*e);
    (this->S.get()->*L::PSauver)(*e);
    EXPECT_TRUE(e->EstModifie()) << "l'appelant efface le drapeau";
    EXPECT_EQ(conformite::Differences(*e, *avant), QStringList());
    const auto stockee = this->Relue(e->Id(), this->DsnA);
    ASSERT_NE(stockee, nullptr);
    EXPECT_EQ(stockee->Id(), e->Id());
    EXPECT_EQ(conformite::Differences(*stockee, *e), QStringList());
}

TYPED_TEST_P(ConformiteGrille, ListeDuFichier)
{
    using L = typename TestFixture::L;
    if constexpr (!L::AFichier)
        GTEST_SKIP() << "pas de liste du dossier";
    // Rows present before the test stores its own, from the factory for instance; their Ids are
    // taken out below so that only the two new ones are compared.
    const auto vide = (this->S.get()->*L::PFichier)();
    ASSERT_NE(vide, nullptr);
    const auto premiere = this->Stockee(this->DsnA);
    const auto seconde = this->Stockee(this->DsnB);
    const auto liste = (this->S.get()->*L::PFichier)();
    ASSERT_NE(liste, nullptr);
    const std::set<qint64> attendus{premiere->Id(), seconde->Id()};
    std::set<qint64> ids = conformite::EnsembleIds(*liste);
    for (const qint64 id : conformite::EnsembleIds(*vide))
        ids.erase(id);
    EXPECT_EQ(ids, attendus);
    // The caller receives a list that frees its rows.
    EXPECT_TRUE(liste->OwnsObjects());
}

TYPED_TEST_P(ConformiteGrille, ListeDeLaDsnSeulement)
{
    using L = typename TestFixture::L;
    if constexpr (!L::ADsn)
        GTEST_SKIP() << "pas de liste d'une DSN";
    EXPECT_EQ((this->S.get()->*L::PDsn)(this->DsnA)->Count(), 0);
    const auto a1 = this->Stockee(this->DsnA);
    // Stored between two rows of the first DSN, so a list that filters wrongly cannot pass by
    // returning neighbouring rows.
    const auto b1 = this->Stockee(this->DsnB);
    const auto a2 = this->Stockee(this->DsnA);
    const auto listeA = (this->S.get()->*L::PDsn)(this->DsnA);
    const auto listeB = (this->S.get()->*L::PDsn)(this->DsnB);
    EXPECT_EQ(conformite::EnsembleIds(*listeA), (std::set<qint64>{a1->Id(), a2->Id()}));
    EXPECT_EQ(conformite::EnsembleIds(*listeB), (std::set<qint64>{b1->Id()}));
    // A DSN without rows gives an empty list, not a null pointer.
    const auto autre = (this->S.get()->*L::PDsn)(conformite::NouvelleDsn(*this->S));
    ASSERT_NE(autre, nullptr);
    EXPECT_EQ(autre->Count(), 0);
}

TYPED_TEST_P(ConformiteGrille, SuppressionRetireLaLigne)
{
    using L = typename TestFixture::L;
    if constexpr (!L::ASupprimer)
        GTEST_SKIP() << "pas de suppression";
    const auto retiree = this->Stockee(this->DsnA);
    // A second row in the same DSN shows that the removal takes one row and not the whole group.
    const auto gardee = this->Stockee(this->DsnA);
    const qint64 id = retiree->Id();
    (this->S.get()->*L::PSupprimer)(*retiree);
    EXPECT_EQ(retiree->Id(), id) << "l'objet reste intact";
    const std::set<qint64> ids = conformite::EnsembleIds(*this->Relire(this->DsnA));
    EXPECT_EQ(ids.count(id), 0u);
    EXPECT_EQ(ids.count(gardee->Id()), 1u);
    if constexpr (L::ALire) {
        // An empty not-found text in the grid means the read returns null; with a text, it has to
        // raise.
        if (QString::fromUtf8(L::TexteAbsent).isEmpty())
            EXPECT_EQ((this->S.get()->*L::PLire)(id), nullptr);
        else
            EXPECT_THROW((this->S.get()->*L::PLire)(id), Exception);
    }
}

TYPED_TEST_P(ConformiteGrille, LectureParIdEtIdAbsent)
{
    using L = typename TestFixture::L;
    if constexpr (!L::ALire)
        GTEST_SKIP() << "pas de lecture par identifiant";
    const auto e = this->Stockee(this->DsnA);
    const auto lue = (this->S.get()->*L::PLire)(e->Id());
    ASSERT_NE(lue, nullptr);
    EXPECT_EQ(lue->Id(), e->Id());
    EXPECT_FALSE(lue->EstModifie());
    EXPECT_EQ(conformite::Differences(*lue, *e), QStringList());

    // Above 2^32: the whole Id in the message.
    const qint64 absent = (qint64(1) << 40) + 5;
    const QString texte = QString::fromUtf8(L::TexteAbsent);
    if (texte.isEmpty()) {
        EXPECT_EQ((this->S.get()->*L::PLire)(absent), nullptr);
        return;
    }
    try {
        (this->S.get()->*L::PLire)(absent);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        // The message must carry all 64 bits: 2^40 + 5 is 1099511627781, whereas an Id cut to 32
        // bits would read 5.
        EXPECT_EQ(E.Message(), QString(texte).replace(QStringLiteral("%d"), QStringLiteral("1099511627781")));
        EXPECT_EQ(E.ClassName(), QStringLiteral("Exception"));
    }
}

// Each TYPED_TEST_P of the suite has to be named here; googletest reports an error for one that is
// left out.
REGISTER_TYPED_TEST_SUITE_P(ConformiteGrille, AjoutDonneUnIdEtGardeLesValeurs, SauverGardeLeDrapeau, ListeDuFichier,
                            ListeDeLaDsnSeulement, SuppressionRetireLaLigne, LectureParIdEtIdAbsent);

// The rules outside the grid, typed over the factory.
template <class F>
class ConformiteService : public ::testing::Test
{
protected:
    std::unique_ptr<TServiceQelPaieAbstrait> S = F::Creer();
};

TYPED_TEST_SUITE_P(ConformiteService);

TYPED_TEST_P(ConformiteService, LecturesQuiNeDonnentRien)
{
    // These two reads answer an unknown key with null and do not raise.
    EXPECT_EQ(this->S->RecupRevenuNet((qint64(1) << 40) + 5), nullptr);
    EXPECT_EQ(this->S->RecupDeclarationContratParIndex((qint64(1) << 40) + 5, (qint64(1) << 40) + 6), nullptr);

    // Found when there is one: contract and DSN on all 64 bits.
    const qint64 dsn = conformite::NouvelleDsn(*this->S);
    TDeclarationContrat dc;
    dc.SetContratId((qint64(1) << 40) + 7);
    dc.SetDsnId(dsn);
    this->S->AjouterDeclarationContrat(dc);
    const auto trouvee = this->S->RecupDeclarationContratParIndex((qint64(1) << 40) + 7, dsn);
    ASSERT_NE(trouvee, nullptr);
    EXPECT_EQ(trouvee->Id(), dc.Id());
    // 7 is what remains of 2^40 + 7 on 32 bits, so a lookup that cuts the contract Id would
    // wrongly find the row.
    EXPECT_EQ(this->S->RecupDeclarationContratParIndex(7, dsn), nullptr);
}

TYPED_TEST_P(ConformiteService, LecturesParCode)
{
    TEtablissement etab;
    etab.SetCode(QStringLiteral("ETA 01"));
    // Seeded by the factory, which gives each entity the Id compared below.
    TypeParam::Semer(*this->S, etab);
    TSalarie salarie;
    salarie.SetCode(QStringLiteral("S0042"));
    TypeParam::Semer(*this->S, salarie);
    EXPECT_EQ(this->S->RecupEtablissement(QStringLiteral("ETA 01"))->Id(), etab.Id());
    EXPECT_EQ(this->S->RecupSalarie(QStringLiteral("S0042"))->Id(), salarie.Id());
    try {
        this->S->RecupEtablissement(QStringLiteral("ETA 02"));
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        // The exact wording is part of the contract, and it differs between the two kinds.
        EXPECT_EQ(E.Message(), QStringLiteral("Aucun Etablissement existant avec le code ETA 02"));
    }
    try {
        this->S->RecupSalarie(QStringLiteral("S0043"));
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Aucun salarié existant avec le code S0043"));
    }
}

TYPED_TEST_P(ConformiteService, MillesimesDeLEtablissementSeulement)
{
    TEtablissement un, deux;
    TypeParam::Semer(*this->S, un);
    TypeParam::Semer(*this->S, deux);
    std::set<qint64> deUn;
    // Two yearly rows go to the first establishment with one for the second between them. The
    // first must list exactly its two, and the whole file three, which supposes a service that
    // starts without any.
    for (const TEtablissement* etab : {&un, &deux, &un}) {
        TEtablissementMillesime m;
        m.SetEtablissementId(etab->Id());
        this->S->AjouterEtablissementMillesime(m);
        if (etab == &un)
            deUn.insert(m.Id());
    }
    EXPECT_EQ(conformite::EnsembleIds(*this->S->RecupEtablissementMillesimes(un.Id())), deUn);
    EXPECT_EQ(this->S->RecupEtablissementsMillesimes()->Count(), 3);
    EXPECT_EQ(this->S->RecupEtablissementMillesimes((qint64(1) << 40) + 5)->Count(), 0);
}

// The second of three histories cannot be saved: its error reaches the
// caller (who shows it), the first is saved, the third is not.
TYPED_TEST_P(ConformiteService, HistoriquesArretesAuPremierEchec)
{
    const qint64 dsn = conformite::NouvelleDsn(*this->S);
    TDeclarationContrat dc;
    dc.SetDsnId(dsn);
    this->S->AjouterDeclarationContrat(dc);
    TQelListe<TListeDeclarationModifContrat> historiques(true);
    // The middle history points to a declaration that was not stored, which makes it fail. The
    // third is valid, so its absence afterwards proves that saving stopped.
    for (const qint64 declaration : {dc.Id(), (qint64(1) << 40) + 5, dc.Id()}) {
        auto h = std::make_unique<TListeDeclarationModifContrat>();
        h->SetDeclarationContratId(declaration);
        // The list is empty only for the first history, so .013 marks the one that must be saved
        // and .014 the two that must not.
        h->SetRubrique(historiques.Count() == 0 ? QStringLiteral("S21.G00.40.013") : QStringLiteral("S21.G00.40.014"));
        h->SetDateValeurs(QStringLiteral("20240101=A;"));
        historiques.Add(std::move(h));
    }
    try {
        this->S->SauverListeDeclarationModifContrats(historiques);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        // Only the presence of a message is required, as its text may vary from one service to
        // another.
        EXPECT_FALSE(E.Message().isEmpty());
    }
    const auto relus = this->S->RecupListeDeclarationModifContratsParDsnId(dsn);
    ASSERT_EQ(relus->Count(), 1);
    EXPECT_EQ(relus->Items(0)->Rubrique(), QStringLiteral("S21.G00.40.013"));
    EXPECT_EQ(relus->Items(0)->DateValeurs(), QStringLiteral("20240101=A;"));

    // Sent again without values, the history goes; the other rubric stays.
    TQelListe<TListeDeclarationModifContrat> vide(true);
    for (const char* rubrique : {"S21.G00.40.013", "S21.G00.40.014"}) {
        auto h = std::make_unique<TListeDeclarationModifContrat>();
        h->SetDeclarationContratId(dc.Id());
        h->SetRubrique(QString::fromLatin1(rubrique));
        // The rubric ending in 4 gets values and the other a null text, so one call covers both a
        // creation and a removal.
        h->SetDateValeurs(QString::fromLatin1(rubrique).endsWith(u'4') ? QStringLiteral("20240201=B") : QString());
        vide.Add(std::move(h));
    }
    this->S->SauverListeDeclarationModifContrats(vide);
    const auto restants = this->S->RecupListeDeclarationModifContratsParDsnId(dsn);
    ASSERT_EQ(restants->Count(), 1);
    EXPECT_EQ(restants->Items(0)->Rubrique(), QStringLiteral("S21.G00.40.014"));

    // Removal goes by declaration, not by rubric: the history that remained under .014 disappears
    // too.
    this->S->SupprimerListeDeclarationModifContrat(dc);
    EXPECT_EQ(this->S->RecupListeDeclarationModifContratsParDsnId(dsn)->Count(), 0);
}

TYPED_TEST_P(ConformiteService, ValidationsSansIdEnMemoire)
{
    TListeEntiteQelPaie<TValidationVersementOps> validations;
    for (int i = 0; i < 2; ++i) {
        auto v = std::make_unique<TValidationVersementOps>();
        v->SetOps(QStringLiteral("OPS %1").arg(i));
        validations.Add(std::move(v));
    }
    this->S->AjouterValidationVersementOps(validations);
    // The entities handed in keep Id 0: this add, unlike those of the grid, does not write Ids
    // back to the caller's objects.
    EXPECT_EQ(validations.Items(0)->Id(), 0);
    EXPECT_EQ(validations.Items(1)->Id(), 0);
}

// The headers of a year are those of its twelve months and of December of
// the year before (the fiscal offsets of the annual reports need it).
TYPED_TEST_P(ConformiteService, DsnsDeLAnneeAvecDecembrePrecedent)
{
    // November 2023 and January 2025 stand just outside the window for 2024; Gardee tells whether
    // the row must come back.
    const struct
    {
        int Annee, Mois;
        bool Gardee;
    } Cas[] = {{2023, 11, false}, {2023, 12, true}, {2024, 1, true},
               {2024, 6, true},   {2024, 12, true}, {2025, 1, false}};
    std::set<qint64> attendues;
    for (const auto& c : Cas) {
        TDsnDossier dsn;
        dsn.SetNature(QStringLiteral("01"));
        // December is dated on its last day and the other months on their first, so both edges are
        // tested: 31 December 2024 belongs to the year, 1 January 2025 does not.
        dsn.SetDateMois(EncodeDate(c.Annee, c.Mois, c.Mois == 12 ? 31 : 1));
        this->S->AjouterDsnDossier(dsn);
        if (c.Gardee)
            attendues.insert(dsn.Id());
    }
    EXPECT_EQ(conformite::EnsembleIds(*this->S->RecupDsnDossiersAnnee(2024)), attendues);
    // The window for 2026 opens in December 2025, for which nothing is stored.
    EXPECT_EQ(this->S->RecupDsnDossiersAnnee(2026)->Count(), 0);
}

TYPED_TEST_P(ConformiteService, ControleSansFichier)
{
    try {
        // An empty list of files must raise rather than pass as a check without errors.
        this->S->ControlerFichiersDsn(QStringList());
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Aucun fichier à contrôler."));
    }
}

REGISTER_TYPED_TEST_SUITE_P(ConformiteService, LecturesQuiNeDonnentRien, LecturesParCode,
                            MillesimesDeLEtablissementSeulement, HistoriquesArretesAuPremierEchec,
                            ValidationsSansIdEnMemoire, DsnsDeLAnneeAvecDecembrePrecedent, ControleSansFichier);
