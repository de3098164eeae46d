#pragma once
// A value object of the stand-in component (a request, a filter, a progress
// value): its properties kept by name as the program sets them, so that a
// service can tell a property left unset from one set to zero.

#include "bridge/runtime/DeclarationTypeNet.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <type_traits>
#include <utility>

class TValeursNet : public TObjetNet
{
public:
    explicit TValeursNet(QString Type) : FType(std::move(Type)) { }
    QString NomTypeNet() const override { return FType; }

    bool EstDefinie(const QString& Nom) const { return FValeurs.contains(Nom); }
    QVariant Valeur(const QString& Nom) const { return FValeurs.value(Nom); }
    QString Texte(const QString& Nom) const { return FValeurs.value(Nom).toString(); }
    void Definir(const QString& Nom, const QVariant& Valeur) { FValeurs.insert(Nom, Valeur); }
    // The values of another object (the constructors that copy one).
    void CopierDe(const TValeursNet& Autre) { FValeurs = Autre.FValeurs; }

private:
    QString FType;
    QHash<QString, QVariant> FValeurs;
};

// Declares Type with a parameterless constructor and read-write properties
// of type T; further properties or members may be added to the answer.
template <class T>
TDeclarationTypeNet<TValeursNet>& AjouterProprietes(TDeclarationTypeNet<TValeursNet>& Declaration,
                                                    const QStringList& Noms)
{
    // Decimals are kept as doubles, which SQL statements bind.
    using Stockage = std::conditional_t<std::is_same_v<T, long double>, double, T>;
    for (const QString& nom : Noms)
        Declaration.template Propriete<T>(
            nom, [nom](TValeursNet& O) { return T(O.Valeur(nom).template value<Stockage>()); },
            [nom](TValeursNet& O, const T& V) { O.Definir(nom, QVariant::fromValue(Stockage(V))); });
    return Declaration;
}

// Declares Type with a parameterless constructor and one that copies an
// object of the same type (what .NET's copy constructors do).
inline TDeclarationTypeNet<TValeursNet> DeclarerValeurs(TComposantNet& Composant, const QString& Type)
{
    TDeclarationTypeNet<TValeursNet> declaration(Composant.AjouterType(Type));
    declaration.Constructeur([Type] { return std::make_shared<TValeursNet>(Type); })
        .template Constructeur<std::shared_ptr<TObjetNet>>([Type](const std::shared_ptr<TObjetNet>& Source) {
            const auto* valeurs = dynamic_cast<const TValeursNet*>(Source.get());
            if (!valeurs || valeurs->NomTypeNet() != Type)
                throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                                    QStringLiteral("Un objet %1 est attendu.").arg(Type));
            auto copie = std::make_shared<TValeursNet>(Type);
            copie->CopierDe(*valeurs);
            return copie;
        });
    return declaration;
}
