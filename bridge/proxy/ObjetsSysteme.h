#pragma once
// The bridge's own proxies: a plain .NET object, the .NET arrays of strings
// and of 64-bit integers, a .NET type object, a .NET date, and the placeholder for an
// object whose class has no proxy.

#include "bridge/proxy/ProxyNet.h"

#include <QList>
#include <QStringList>

class TCTObject : public TProxyNet
{
    CT_PROXY(TCTObject, TProxyNet, "System.Object")
    CT_CREATION(TCTObject)
};

class TypeNET : public TProxyNet
{
    CT_PROXY(TypeNET, TProxyNet, "System.Type")
    CT_PROPRIETE(FullName, QString, TAccesCT::Lecture);
};

// A .NET date and time, passed as an object.
class DateTime : public TProxyNet
{
    CT_PROXY(DateTime, TProxyNet, "System.DateTime")
    DateTime(qint32 Annee, qint32 Mois, qint32 Jour)
    {
        CreerAvec<qint32, qint32, qint32>(NomTypeNet(), Annee, Mois, Jour);
    }
    DateTime(qint32 Annee, qint32 Mois, qint32 Jour, qint32 Heure, qint32 Minute, qint32 Seconde)
    {
        CreerAvec<qint32, qint32, qint32, qint32, qint32, qint32>(NomTypeNet(), Annee, Mois, Jour, Heure, Minute,
                                                                  Seconde);
    }
    CT_LECTURE(Year, qint32);
    CT_LECTURE(Month, qint32);
    CT_LECTURE(Day, qint32);
    CT_LECTURE(Hour, qint32);
    CT_LECTURE(Minute, qint32);
    CT_LECTURE(Second, qint32);
};

class Unreferenced : public TProxyNet
{
    CT_PROXY(Unreferenced, TProxyNet, "System.Object")
};

// A .NET array of T; its members follow .NET's array (GetLength of
// dimension 0, Get and Set by 0-based index; Set is SetMethod here).
template <class T, class Proxy>
class TTableauCT : public TProxyNet
{
public:
    CT_METHODE(GetLength, qint32(qint32));
    CT_METHODE(Get, T(qint32));
    CT_METHODE_NET(SetMethod, "Set", void(qint32, T));

    QList<T> Valeurs() const
    {
        QList<T> valeurs;
        const qint32 n = GetLength(0);
        valeurs.reserve(n);
        for (qint32 i = 0; i < n; ++i)
            valeurs << Get(i);
        return valeurs;
    }
    static std::unique_ptr<Proxy> Depuis(const QList<T>& Valeurs)
    {
        auto tableau = std::make_unique<Proxy>(static_cast<qint32>(Valeurs.size()));
        for (qint32 i = 0; i < Valeurs.size(); ++i)
            tableau->SetMethod(i, Valeurs.at(i));
        return tableau;
    }

protected:
    explicit TTableauCT(TCTLien Lien) : TProxyNet(Lien) { }
    // Create with the length.
    TTableauCT(const QString& NomType, qint32 Longueur)
    {
        auto arguments = std::make_unique<TCTStreamWriter>();
        arguments->Write(Longueur);
        Creer(NomType, IdSignatureCT<qint32>, std::move(arguments));
    }
};

class StringArray : public TTableauCT<QString, StringArray>
{
    CT_PROXY(StringArray, TTableauCT, "System.String[]")
    explicit StringArray(qint32 Longueur) : TTableauCT(NomTypeNet(), Longueur) { }
};

class Int64Array : public TTableauCT<qint64, Int64Array>
{
    CT_PROXY(Int64Array, TTableauCT, "System.Int64[]")
    explicit Int64Array(qint32 Longueur) : TTableauCT(NomTypeNet(), Longueur) { }
};
