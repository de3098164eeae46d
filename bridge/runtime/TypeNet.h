#pragma once
// What a component registers with the bridge: its types by .NET type name,
// each with its constructors (by constructor identifier), its methods (by
// name and signature identifier) and its properties (by name). The entries
// work on argument and result streams; DeclarationTypeNet.h builds them from
// typed C++ functions.

#include "bridge/runtime/CTStream.h"
#include "bridge/runtime/ObjetNet.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TTypeNet
{
public:
    // Arguments is null for a constructor without parameters.
    using TConstructeur = std::function<std::shared_ptr<TObjetNet>(TCTStreamReader* Arguments)>;
    using TMethode = std::function<void(TObjetNet& Objet, TCTStreamReader& Arguments, TCTStreamWriter& Resultat)>;
    struct TPropriete
    {
        std::function<void(TObjetNet& Objet, TCTStreamWriter& Valeur)> Lire;
        // Empty for a read-only property.
        std::function<void(TObjetNet& Objet, TCTStreamReader& Valeur)> Ecrire;
    };

    explicit TTypeNet(const QString& Nom) : FNom(Nom) { }

    const QString& Nom() const { return FNom; }

    void AjouterConstructeur(quint32 Id, TConstructeur Constructeur);
    void AjouterMethode(const QString& Nom, quint32 Signature, TMethode Methode);
    void AjouterPropriete(const QString& Nom, TPropriete Propriete);

    // Null when absent.
    const TConstructeur* TrouverConstructeur(quint32 Id) const;
    const TMethode* TrouverMethode(const QString& Nom, quint32 Signature) const;
    const TPropriete* TrouverPropriete(const QString& Nom) const;

private:
    // Members are found by hash: a call looks its member up every time.
    struct THachageMethode
    {
        std::size_t operator()(const std::pair<QString, quint32>& Cle) const noexcept
        {
            return qHash(Cle.first, Cle.second);
        }
    };
    struct THachageNom
    {
        std::size_t operator()(const QString& Nom) const noexcept { return qHash(Nom); }
    };

    QString FNom;
    std::map<quint32, TConstructeur> FConstructeurs;
    std::unordered_map<std::pair<QString, quint32>, TMethode, THachageMethode> FMethodes;
    std::unordered_map<QString, TPropriete, THachageNom> FProprietes;
};

// A component: a name (the one its assembly manifest gives) and its types.
class TComposantNet
{
public:
    explicit TComposantNet(const QString& Nom) : FNom(Nom) { }

    const QString& Nom() const { return FNom; }
    TTypeNet& AjouterType(const QString& NomType);
    const std::vector<std::shared_ptr<TTypeNet>>& Types() const { return FTypes; }

private:
    QString FNom;
    std::vector<std::shared_ptr<TTypeNet>> FTypes;
};
