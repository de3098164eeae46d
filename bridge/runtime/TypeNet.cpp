/*
 * Stores a component's types and their members under exact keys; adding a key again replaces its
 * entry. Lookups return pointers into the maps, which stay valid when other members are added but
 * not beyond the type's own life.
 */
#include "bridge/runtime/TypeNet.h"

void TTypeNet::AjouterConstructeur(quint32 Id, TConstructeur Constructeur)
{
    FConstructeurs[Id] = std::move(Constructeur);
}

void TTypeNet::AjouterMethode(const QString& Nom, quint32 Signature, TMethode Methode)
{
    FMethodes[{Nom, Signature}] = std::move(Methode);
}

void TTypeNet::AjouterPropriete(const QString& Nom, TPropriete Propriete)
{
    FProprietes[Nom] = std::move(Propriete);
}

const TTypeNet::TConstructeur* TTypeNet::TrouverConstructeur(quint32 Id) const
{
    const auto it = FConstructeurs.find(Id);
    return it == FConstructeurs.end() ? nullptr : &it->second;
}

const TTypeNet::TMethode* TTypeNet::TrouverMethode(const QString& Nom, quint32 Signature) const
{
    const auto it = FMethodes.find({Nom, Signature});
    return it == FMethodes.end() ? nullptr : &it->second;
}

const TTypeNet::TPropriete* TTypeNet::TrouverPropriete(const QString& Nom) const
{
    const auto it = FProprietes.find(Nom);
    return it == FProprietes.end() ? nullptr : &it->second;
}

TTypeNet& TComposantNet::AjouterType(const QString& NomType)
{
    // Each type has its own heap allocation, so the returned reference survives growth of the
    // vector.
    FTypes.push_back(std::make_shared<TTypeNet>(NomType));
    return *FTypes.back();
}
