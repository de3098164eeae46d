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
    auto indice = [](const Tableau& A, qint32 Indice) {
        if (Indice < 0 || Indice >= A.Valeurs().size())
            throw EExceptionNet(QStringLiteral("System.IndexOutOfRangeException"),
                                QStringLiteral("Index was outside the bounds of the array."));
        return Indice;
    };
    TDeclarationTypeNet<Tableau>(Composant.AjouterType(Tableau::NomType()))
        .template Constructeur<qint32>([](qint32 Longueur) {
            if (Longueur < 0)
                throw EExceptionNet(QStringLiteral("System.OverflowException"),
                                    QStringLiteral("Arithmetic operation resulted in an overflow."));
            return std::make_shared<Tableau>(QList<T>(Longueur));
        })
        .template Fonction<qint32(qint32)>(QStringLiteral("GetLength"),
                                           [](Tableau& A, qint32 Dimension) {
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

struct TSysteme
{
    TComposantNet Composant{QStringLiteral("System")};
    QHash<QString, std::shared_ptr<const TTypeNet>> Types;
    std::shared_ptr<const TTypeNet> Objet;

    TSysteme()
    {
        TDeclarationTypeNet<TObjetNet>(Composant.AjouterType(TypesSysteme::NomObjet))
            .Constructeur([] { return std::make_shared<TObjetSysteme>(); })
            .Fonction<bool(std::shared_ptr<TObjetNet>)>(
                QStringLiteral("Equals"),
                [](TObjetNet& O, const std::shared_ptr<TObjetNet>& Autre) { return Autre.get() == &O; })
            .Fonction<qint32()>(
                QStringLiteral("GetHashCode"),
                [](TObjetNet& O) { return static_cast<qint32>(std::hash<const void*>()(&O) & 0x7fffffff); })
            .Fonction<std::shared_ptr<TObjetNet>()>(QStringLiteral("GetType"),
                                                    [](TObjetNet& O) -> std::shared_ptr<TObjetNet> {
                                                        return std::make_shared<TTypeSysteme>(O.NomTypeNet());
                                                    })
            .Fonction<QString()>(QStringLiteral("ToString"), [](TObjetNet& O) { return O.NomTypeNet(); });
        TDeclarationTypeNet<TTypeSysteme>(Composant.AjouterType(TypesSysteme::NomType))
            .Propriete<QString>(QStringLiteral("FullName"), &TTypeSysteme::FullName);
        DeclarerTableau<QString>(Composant);
        DeclarerTableau<qint64>(Composant);
        for (const std::shared_ptr<TTypeNet>& type : Composant.Types())
            Types.insert(type->Nom(), type);
        Objet = Types.value(TypesSysteme::NomObjet);
    }
};

const TSysteme& Systeme()
{
    static const TSysteme systeme;
    return systeme;
}

} // namespace

std::shared_ptr<const TTypeNet> TypesSysteme::Trouver(const QString& NomType)
{
    return Systeme().Types.value(NomType);
}

const TTypeNet::TMethode* TypesSysteme::MembreDeBase(const QString& Nom, quint32 Signature)
{
    return Systeme().Objet->TrouverMethode(Nom, Signature);
}
