#pragma once
// The stand-in DSN component's three services: every member of their
// operation tables is registered under its .NET name and signature id, and
// their properties keep what the program writes. The business and report
// services answer their set-up members only; until their work is served,
// any other operation raises "Membre inconnu" naming it
// (System.NotImplementedException).

#include "bridge/runtime/TypeNet.h"

#include <QHash>
#include <QVariant>

#include <memory>

class TServiceNet : public TObjetNet
{
public:
    explicit TServiceNet(QString Type) : FType(std::move(Type)) { }
    QString NomTypeNet() const override { return FType; }

    QVariant Valeur(const QString& Nom) const { return FValeurs.value(Nom); }
    void Definir(const QString& Nom, const QVariant& Valeur) { FValeurs.insert(Nom, Valeur); }
    std::shared_ptr<TObjetNet> Objet(const QString& Nom) const { return FObjets.value(Nom); }
    void DefinirObjet(const QString& Nom, std::shared_ptr<TObjetNet> Objet) { FObjets.insert(Nom, std::move(Objet)); }

private:
    QString FType;
    QHash<QString, QVariant> FValeurs;
    QHash<QString, std::shared_ptr<TObjetNet>> FObjets;
};

namespace ServicesNet {

// The three services' types, added to Composant.
void Declarer(TComposantNet& Composant);

} // namespace ServicesNet
