#pragma once
// The bases of every entity of the DSN model: change tracking with an
// initialising mode, a free tag, a display label and a field-by-field copy;
// then the 64-bit identifier. An entity is a heap object with one owner: the
// caller that made it or received it, or the owning list that holds it.
//
// Entity classes are expanded from their rows in dsn/model/tables: in the
// class body QEL_ENTITE(Class) declares a field, a reader and (for a writable
// property) a setter per row; QEL_DEFINIR_ENTITE(Class, Parent) in the .cpp
// makes the class's descriptor. A setter under the setter rule stores and
// marks the entity modified only when the new value differs from the stored
// one, and marks nothing while the entity is being initialised.

#include "dsn/model/entites/Descripteurs.h"

#include <QString>

#include <memory>
#include <type_traits>

class TEntiteBase
{
public:
    TEntiteBase() = default;
    virtual ~TEntiteBase() = default;

    static const TDescripteurClasse& Descripteur();
    // The descriptor of the entity's own class.
    virtual const TDescripteurClasse& DescripteurClasse() const { return Descripteur(); }
    QString NomClasse() const { return QString::fromLatin1(DescripteurClasse().Nom); }

    // The class name; overridden by classes with a label of their own.
    virtual QString LibAffichage() const;

    virtual bool EstModifie() const { return FModifie; }
    // Ignored (True and False alike) while the entity is being initialised.
    virtual void SetEstModifie(bool Valeur);

    qint32 Tag() const { return FTag; }
    // Written straight: marks nothing.
    void SetTag(qint32 Valeur) { FTag = Valeur; }

    // True: clears the modified flag (unless already initialising), then
    // enters the initialising mode; False: leaves the mode, flag unchanged.
    virtual void Initialiser(bool B);

    // Makes this entity a copy of Entite, which must be of exactly the same
    // class: every field, the identifier, the modified flag and the mode
    // included. Nil raises EArgumentNilException, another class
    // EArgumentException; nothing is copied then.
    void Assigner(const TEntiteBase* Entite);

protected:
    TEntiteBase(const TEntiteBase&) = default;
    TEntiteBase& operator=(const TEntiteBase&) = default;
    // Copies the fields of Entite, of the same class, into this entity.
    virtual void CopierChamps(const TEntiteBase& Entite) { *this = Entite; }

private:
    bool FModifie = false;
    bool FInitalisationEnCours = false;
    qint32 FTag = 0;
};

class TEntiteId : public TEntiteBase
{
public:
    static const TDescripteurClasse& Descripteur();
    const TDescripteurClasse& DescripteurClasse() const override { return Descripteur(); }

    // The class name followed by "(Id: n)": TContrat(Id: 42).
    QString LibAffichage() const override;

    virtual qint64 Id() const { return FId; }
    // Never marks the entity modified.
    virtual void SetId(qint64 Valeur) { FId = Valeur; }

protected:
    void CopierChamps(const TEntiteBase& Entite) override { *this = static_cast<const TEntiteId&>(Entite); }

    qint64 FId = 0;
};

// ---- Expansion of the table rows --------------------------------------------

// A row: (Class, Property, kind, access, DSN rubric, write). The write token
// chooses the expansion: Regle and Direct hold a field; Vue declares the
// accessors, which the family writes by hand; Triple holds the produced and
// entered values of a visible Double (N, N##Calc, N##Saisi); Prod is the
// read-only produced-line flag, True when one of the produced values the
// class lists in QEL_ORIGINE_PROD_<Class> is not 0.
#define QEL_MEMBRES_PROPRIETE(C, N, G, A, R, E) QEL_MEMBRES_##E(C, N, G, A, R, E)

#define QEL_MEMBRES_Regle(C, N, G, A, R, E) QEL_MEMBRES_CHAMP(C, N, G, A, R, E)
#define QEL_MEMBRES_Direct(C, N, G, A, R, E) QEL_MEMBRES_CHAMP(C, N, G, A, R, E)
#define QEL_MEMBRES_CHAMP(C, N, G, A, R, E)                                                                            \
private:                                                                                                               \
    QEL_GENRE(G)::Stocke F##N{};                                                                                       \
                                                                                                                       \
public:                                                                                                                \
    QEL_GENRE(G)::Valeur N() const                                                                                     \
    {                                                                                                                  \
        return QEL_GENRE(G)::Lire(F##N);                                                                               \
    }                                                                                                                  \
    QEL_SETTER_##A(N, G, E)

#define QEL_MEMBRES_Vue(C, N, G, A, R, E)                                                                              \
public:                                                                                                                \
    QEL_GENRE(G)::Valeur N() const;                                                                                    \
    QEL_SETTER_VUE_##A(N, G)
#define QEL_SETTER_VUE_Lecture(N, G)
#define QEL_SETTER_VUE_LectureEcriture(N, G) void Set##N(const QEL_GENRE(G)::Valeur& Valeur);

// Reading the visible value gives the entered value when present, else the
// produced one. Writing the produced value clears the entered one; writing
// the entered value present changes nothing; any other value is entered.
// Either change goes through the entered value's setter, which marks.
#define QEL_MEMBRES_Triple(C, N, G, A, R, E)                                                                           \
    QEL_MEMBRES_CHAMP(C, N##Calc, Double, LectureEcriture, "", Regle)                                                  \
    QEL_MEMBRES_CHAMP(C, N##Saisi, DoubleNullable, LectureEcriture, "", Regle)                                         \
public:                                                                                                                \
    double N() const                                                                                                   \
    {                                                                                                                  \
        const TDoubleNullable saisi = N##Saisi();                                                                      \
        return saisi.ContientValeur() ? saisi.EnDouble() : N##Calc();                                                  \
    }                                                                                                                  \
    QEL_SETTER_TRIPLE_##A(N)
#define QEL_SETTER_TRIPLE_Lecture(N)
#define QEL_SETTER_TRIPLE_LectureEcriture(N)                                                                           \
    void Set##N(const double& Valeur)                                                                                  \
    {                                                                                                                  \
        if (Valeur == N##Calc())                                                                                       \
            Set##N##Saisi(TDoubleNullable());                                                                          \
        else if (!(N##Saisi().ContientValeur() && N##Saisi().EnDouble() == Valeur))                                    \
            Set##N##Saisi(TDoubleNullable(Valeur));                                                                    \
    }

// A NaN compares unequal to 0, so it counts as produced.
#define QEL_MEMBRES_Prod(C, N, G, A, R, E)                                                                             \
public:                                                                                                                \
    bool N() const                                                                                                     \
    {                                                                                                                  \
        return false QEL_ORIGINE_PROD_##C(QEL_PRODUIT_NON_NUL);                                                        \
    }
#define QEL_PRODUIT_NON_NUL(X) || X() != 0

#define QEL_SETTER_Lecture(N, G, E)
#define QEL_SETTER_LectureEcriture(N, G, E)                                                                            \
    void Set##N(const QEL_GENRE(G)::Valeur& Valeur)                                                                    \
    {                                                                                                                  \
        QEL_ECRIRE_##E(N, G)                                                                                           \
    }
#define QEL_ECRIRE_Regle(N, G)                                                                                         \
    if (EcrireSelonRegle<QEL_GENRE(G)>(F##N, Valeur))                                                                  \
        SetEstModifie(true);
#define QEL_ECRIRE_Direct(N, G) F##N = QEL_GENRE(G)::Stocker(Valeur);

// In the body of an entity class whose rows are QEL_PROPRIETES_<Class>.
#define QEL_ENTITE(C)                                                                                                  \
public:                                                                                                                \
    static const TDescripteurClasse& Descripteur();                                                                    \
    const TDescripteurClasse& DescripteurClasse() const override                                                       \
    {                                                                                                                  \
        return Descripteur();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    void CopierChamps(const TEntiteBase& Entite) override                                                              \
    {                                                                                                                  \
        *this = static_cast<const C&>(Entite);                                                                         \
    }                                                                                                                  \
    QEL_PROPRIETES_##C(QEL_MEMBRES_PROPRIETE)                                                                          \
                                                                                                                       \
        public:

// The typed accessors of one property; enumerations go by their ordinal.
template <class C, class G, auto Lecteur, auto Ecrivain>
TAccesseurs QelAccesseurs()
{
    using V = typename G::Valeur;
    using T = std::conditional_t<std::is_enum_v<V> || std::is_same_v<V, quint8>, qint32, V>;
    TAccesseur<T> accesseur;
    accesseur.Lire = [](const TEntiteBase& Entite) -> T {
        return static_cast<T>((static_cast<const C&>(Entite).*Lecteur)());
    };
    if constexpr (!std::is_null_pointer_v<decltype(Ecrivain)>)
        accesseur.Ecrire = [](TEntiteBase& Entite, const T& Valeur) {
            (static_cast<C&>(Entite).*Ecrivain)(static_cast<V>(Valeur));
        };
    return accesseur;
}

#define QEL_ECRIVAIN_Lecture(C, N) nullptr
#define QEL_ECRIVAIN_LectureEcriture(C, N) &C::Set##N

#define QEL_DESCRIPTEUR_PROPRIETE(C, N, G, A, R, E) QEL_DESCRIPTEUR_##E(C, N, G, A, R, E)
#define QEL_DESCRIPTEUR_Regle(C, N, G, A, R, E) QEL_DESCRIPTEUR_UNE(C, N, G, A, R, E)
#define QEL_DESCRIPTEUR_Direct(C, N, G, A, R, E) QEL_DESCRIPTEUR_UNE(C, N, G, A, R, E)
#define QEL_DESCRIPTEUR_Vue(C, N, G, A, R, E) QEL_DESCRIPTEUR_UNE(C, N, G, A, R, E)
#define QEL_DESCRIPTEUR_Prod(C, N, G, A, R, E) QEL_DESCRIPTEUR_UNE(C, N, G, A, R, E)
// The visible value, then the produced and the entered ones.
#define QEL_DESCRIPTEUR_Triple(C, N, G, A, R, E)                                                                       \
    QEL_DESCRIPTEUR_UNE(C, N, Double, A, R, Triple)                                                                    \
    QEL_DESCRIPTEUR_UNE(C, N##Calc, Double, LectureEcriture, "", Regle)                                                \
    QEL_DESCRIPTEUR_UNE(C, N##Saisi, DoubleNullable, LectureEcriture, "", Regle)
#define QEL_DESCRIPTEUR_UNE(C, N, G, A, R, E)                                                                          \
    TDescripteurPropriete{#N,                                                                                          \
                          QEL_GENRE(G)::Genre,                                                                         \
                          QEL_NOM_GENRE(G),                                                                            \
                          QEL_GENRE(G)::FormatDsn,                                                                     \
                          TAcces::A,                                                                                   \
                          R,                                                                                           \
                          TEcriture::E,                                                                                \
                          QEL_GENRE(G)::Secret,                                                                        \
                          QelAccesseurs<C, QEL_GENRE(G), &C::N, QEL_ECRIVAIN_##A(C, N)>()},

// In the .cpp of a family, once per class row (Class, Parent) of its table.
#define QEL_DEFINIR_ENTITE(C, P)                                                                                       \
    static_assert(std::is_base_of_v<P, C>, #C " ne dérive pas de " #P);                                                \
    const TDescripteurClasse& C::Descripteur()                                                                         \
    {                                                                                                                  \
        static const TDescripteurClasse descripteur{                                                                   \
            #C,                                                                                                        \
            &P::Descripteur(),                                                                                         \
            {QEL_PROPRIETES_##C(QEL_DESCRIPTEUR_PROPRIETE)},                                                           \
            []() -> std::unique_ptr<TEntiteBase> { return std::make_unique<C>(); }};                                   \
        return descripteur;                                                                                            \
    }

// The descriptor of a class row, for the lists of every class.
#define QEL_ADRESSE_DESCRIPTEUR(C, P) &C::Descripteur(),
