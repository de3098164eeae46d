#pragma once
// An object of one of the stand-in DSN component's services: its .NET type
// name and the values and objects its properties and set-up members keep.
// Each service derives from it for the state its own work needs. (Named
// apart from the client-management stand-in's service class: both are
// linked into the program, and one name for two classes would make their
// inline members one.)

#include "bridge/runtime/ObjetNet.h"

#include <QHash>
#include <QVariant>

#include <memory>

class TServiceNetDsn : public TObjetNet
{
public:
    explicit TServiceNetDsn(QString Type) : FType(std::move(Type)) { }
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
