#pragma once
// What the entity tables say of each class and property, kept at run time:
// a static descriptor per class with its properties in declaration order,
// each with its kind, access, DSN rubric, setter rule and typed accessors.
// Grids, converters, dumps and tests go through these instead of a copy of
// the tables of their own.

#include "dsn/model/entites/Genres.h"

#include <QChar>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

class TEntiteBase;

enum class TAcces
{
    Lecture,
    LectureEcriture
};

// Regle: the setter stores and marks only a different value; Direct: the
// value is written straight to its field and marks nothing; Vue: a property
// without a field of its own, read and written through others by accessors
// written by hand (a code over its text, a computed flag); Triple: the
// visible value of a produced/entered pair (XCalc, XSaisi): the entered value
// when present, else the produced one; Prod: the read-only flag of a line
// produced by payroll production, one of its listed produced values not 0.
enum class TEcriture
{
    Regle,
    Direct,
    Vue,
    Triple,
    Prod
};

// Reading and (for a writable property) writing one property of an entity of
// the descriptor's class. Enumerations go by their ordinal.
template <class V>
struct TAccesseur
{
    V (*Lire)(const TEntiteBase&) = nullptr;
    void (*Ecrire)(TEntiteBase&, const V&) = nullptr;
};

using TAccesseurs = std::variant<TAccesseur<QString>, TAccesseur<qint32>, TAccesseur<qint64>, TAccesseur<double>,
                                 TAccesseur<bool>, TAccesseur<TDoubleNullable>, TAccesseur<QChar>>;

struct TDescripteurPropriete
{
    const char* Nom = "";
    TGenre Genre = TGenre::Texte;
    // As the dumps print it ("date YYYYMMDD", "enumeration TFormatCtp").
    const char* NomGenre = "";
    // The DSN text form of a date held as text, else -1.
    int FormatDsn = -1;
    TAcces Acces = TAcces::LectureEcriture;
    // The DSN rubric the screens bind the property to; empty when none.
    const char* Rubrique = "";
    TEcriture Ecriture = TEcriture::Regle;
    // A value no label, trace or dump shows (a password).
    bool Secret = false;
    TAccesseurs Accesseurs;

    bool Ecrivable() const { return Acces == TAcces::LectureEcriture; }
};

struct TDescripteurClasse
{
    // The class name as labels and messages show it ("TContrat").
    const char* Nom = "";
    const TDescripteurClasse* Parent = nullptr;
    // The properties this class declares, in declaration order.
    std::vector<TDescripteurPropriete> Proprietes;
    // A new entity of the class, as its constructor without parameter makes it.
    std::unique_ptr<TEntiteBase> (*Creer)() = nullptr;

    const TDescripteurPropriete* Propriete(const QString& NomPropriete) const;
};
