/*
 * Builds, on first use, a single component named System that holds the bridge's built-in types,
 * and answers lookups in it by type name or by base member. Each type is declared through
 * TDeclarationTypeNet with lambdas that work on the native object and report a failure by throwing
 * EExceptionNet with a .NET class name and message. Once declared, the types are indexed by name,
 * and System.Object is also kept apart so that its members can be searched directly. The table is
 * const after construction, so both lookups only read it.
 */
#include "bridge/runtime/TypesSysteme.h"

#include "bridge/runtime/DeclarationTypeNet.h"

#include <QHash>

#include <functional>

namespace {

class TObjetSysteme : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypesSysteme::NomObjet; }
};

// Carries a type's name and no link to its TTypeNet, so GetType can answer for an object even when
// the registry no longer knows its type.
class TTypeSysteme : public TObjetNet
{
public:
    explicit TTypeSysteme(const QString& Nom) : FNom(Nom) { }
    QString NomTypeNet() const override { return TypesSysteme::NomType; }
    QString FullName() const { return FNom; }

private:
    QString FNom;
};

template <class T>
void DeclarerTableau(TComposantNet& Composant)
{
    using Tableau = TTableauNet<T>;
    // Hands the index back so that Get and Set can check it inside the access itself. QList does
    // not throw on a bad index, so the test must come first: with 4 elements, 3 passes while 4 and
    // -1 throw.
    auto indice = [](const Tableau& A, qint32 Indice) {
        if (Indice < 0 || Indice >= A.Valeurs().size())
            throw EExceptionNet(QStringLiteral("System.IndexOutOfRangeException"),
                                QStringLiteral("Index was outside the bounds of the array."));
        return Indice;
    };
    TDeclarationTypeNet<Tableau>(Composant.AjouterType(Tableau::NomType()))
        .template Constructeur<qint32>([](qint32 Longueur) {
            // Tested before the list is built, because QList needs a size of zero or more. A
            // length of 0 gives an empty array; otherwise the elements start as null strings or
            // zeros.
            if (Longueur < 0)
                throw EExceptionNet(QStringLiteral("System.OverflowException"),
                                    QStringLiteral("Arithmetic operation resulted in an overflow."));
            return std::make_shared<Tableau>(QList<T>(Longueur));
        })
        .template Fonction<qint32(qint32)>(QStringLiteral("GetLength"),
                                           [](Tableau& A, qint32 Dimension) {
                                               // These arrays have one dimension, so 0 is the only
                                               // one that has a length.
                                               if (Dimension != 0)
                                                   throw EExceptionNet(
                                                       QStringLiteral("System.IndexOutOfRangeException"),
                                                       QStringLiteral("Index was outside the bounds of the array."));
                                               return static_cast<qint32>(A.Valeurs().size());
                                           })
        .template Fonction<T(qint32)>(QStringLiteral("Get"),
                                      [indice](Tableau& A, qint32 I) { return A.Valeurs().at(indice(A, I)); })
        .template Fonction<void(qint32, T)>(
            QStringLiteral("Set"), [indice](Tableau& A, qint32 I, const T& V) { A.Valeurs()[indice(A, I)] = V; });
}

// new DateTime(year, month, day[, hour, minute, second]), refused as .NET
// refuses a date it cannot represent.
std::shared_ptr<TDateTimeNet> NouvelleDate(qint32 Annee, qint32 Mois, qint32 Jour, qint32 Heure = 0, qint32 Minute = 0,
                                           qint32 Seconde = 0)
{
    // Neither constructor throws on bad values: 30 February or 24:00:00 gives an invalid object,
    // which the tests below turn into an exception.
    const QDate date(Annee, Mois, Jour);
    const QTime heure(Heure, Minute, Seconde);
    // The year needs its own test because QDate accepts years outside 1 to 9999, such as 10000 or
    // -5.
    if (Annee < 1 || Annee > 9999 || !date.isValid())
        throw EExceptionNet(QStringLiteral("System.ArgumentOutOfRangeException"),
                            QStringLiteral("Year, Month, and Day parameters describe an un-representable DateTime."));
    if (!heure.isValid())
        throw EExceptionNet(
            QStringLiteral("System.ArgumentOutOfRangeException"),
            QStringLiteral("Hour, Minute, and Second parameters describe an un-representable DateTime."));
    return std::make_shared<TDateTimeNet>(QDateTime(date, heure));
}

void DeclarerDateTime(TComposantNet& Composant)
{
    using D = TDateTimeNet;
    TDeclarationTypeNet<D> d(Composant.AjouterType(D::NomType));
    // The short form needs a lambda: default arguments are not part of a function's type, so
    // &NouvelleDate can serve only the six-argument constructor.
    d.Constructeur<qint32, qint32, qint32>(
         [](qint32 Annee, qint32 Mois, qint32 Jour) { return NouvelleDate(Annee, Mois, Jour); })
        .Constructeur<qint32, qint32, qint32, qint32, qint32, qint32>(&NouvelleDate)
        .Propriete<qint32>(QStringLiteral("Year"), [](D& O) { return O.Valeur().date().year(); })
        .Propriete<qint32>(QStringLiteral("Month"), [](D& O) { return O.Valeur().date().month(); })
        .Propriete<qint32>(QStringLiteral("Day"), [](D& O) { return O.Valeur().date().day(); })
        .Propriete<qint32>(QStringLiteral("Hour"), [](D& O) { return O.Valeur().time().hour(); })
        .Propriete<qint32>(QStringLiteral("Minute"), [](D& O) { return O.Valeur().time().minute(); })
        .Propriete<qint32>(QStringLiteral("Second"), [](D& O) { return O.Valeur().time().second(); })
        // The French culture's general form.
        .Fonction<QString()>(QStringLiteral("ToString"),
                             [](D& O) { return O.Valeur().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); });
}

// Compares identity, not content. A null Autre answers false, since the address of O is never
// null.
bool EgalA(TObjetNet& O, const std::shared_ptr<TObjetNet>& Autre)
{
    return Autre.get() == &O;
}

struct TSysteme
{
    TComposantNet Composant{QStringLiteral("System")};
    QHash<QString, std::shared_ptr<const TTypeNet>> Types;
    std::shared_ptr<const TTypeNet> Objet;

    TSysteme()
    {
        // GetHashCode hashes the object's address and keeps the low 31 bits, so the result is
        // never negative and stays the same while the object lives.
        TDeclarationTypeNet<TObjetNet>(Composant.AjouterType(TypesSysteme::NomObjet))
            .Constructeur([] { return std::make_shared<TObjetSysteme>(); })
            .Fonction<bool(std::shared_ptr<TObjetNet>)>(QStringLiteral("Equals"), EgalA)
            // The identifier the DSN component's proxies give Equals.
            .FonctionId<bool(std::shared_ptr<TObjetNet>)>(QStringLiteral("Equals"), TypesSysteme::IdEqualsDsn, EgalA)
            .Fonction<qint32()>(
                QStringLiteral("GetHashCode"),
                [](TObjetNet& O) { return static_cast<qint32>(std::hash<const void*>()(&O) & 0x7fffffff); })
            .Fonction<std::shared_ptr<TObjetNet>()>(QStringLiteral("GetType"),
                                                    [](TObjetNet& O) -> std::shared_ptr<TObjetNet> {
                                                        // NomTypeNet is virtual, so the name is that of the
                                                        // object's real class, not System.Object.
                                                        return std::make_shared<TTypeSysteme>(O.NomTypeNet());
                                                    })
            .Fonction<QString()>(QStringLiteral("ToString"), [](TObjetNet& O) { return O.NomTypeNet(); });
        TDeclarationTypeNet<TTypeSysteme>(Composant.AjouterType(TypesSysteme::NomType))
            .Propriete<QString>(QStringLiteral("FullName"), &TTypeSysteme::FullName);
        DeclarerTableau<QString>(Composant);
        DeclarerTableau<qint64>(Composant);
        DeclarerDateTime(Composant);
        // Must follow the declarations above: a type added to the component after this loop would
        // not be found by name.
        for (const std::shared_ptr<TTypeNet>& type : Composant.Types())
            Types.insert(type->Nom(), type);
        // MembreDeBase dereferences this pointer without a test, so System.Object must be declared
        // and indexed before this line.
        Objet = Types.value(TypesSysteme::NomObjet);
    }
};

// Built by the first caller and kept until the program ends. The language guarantees that
// concurrent first calls build it once.
const TSysteme& Systeme()
{
    static const TSysteme systeme;
    return systeme;
}

} // namespace

// An unknown name gives a null pointer, the default of QHash::value: "System.Int64[]" is found,
// "Test.Echo" is not.
std::shared_ptr<const TTypeNet> TypesSysteme::Trouver(const QString& NomType)
{
    return Systeme().Types.value(NomType);
}

// Searches System.Object alone, so a member declared on another built-in type, such as Get on an
// array, is not found here.
const TTypeNet::TMethode* TypesSysteme::MembreDeBase(const QString& Nom, quint32 Signature)
{
    return Systeme().Objet->TrouverMethode(Nom, Signature);
}
