#pragma once
// The bridge's own .NET types, which answer without any component:
// System.Object, the arrays of strings and of 64-bit integers (what the
// proxies StringArray and Int64Array stand for), System.Type and
// System.DateTime. The members
// every .NET object carries (Equals, GetHashCode, GetType, ToString) are
// System.Object's and answer for the objects of every type.

#include "bridge/runtime/TypeNet.h"

#include <QDateTime>
#include <QList>

#include <memory>

// A .NET array as a component receives or answers it.
template <class T>
class TTableauNet : public TObjetNet
{
public:
    static QString NomType();
    explicit TTableauNet(QList<T> Valeurs = {}) : FValeurs(std::move(Valeurs)) { }
    QString NomTypeNet() const override { return NomType(); }
    QList<T>& Valeurs() { return FValeurs; }
    const QList<T>& Valeurs() const { return FValeurs; }

private:
    QList<T> FValeurs;
};
using TTableauChainesNet = TTableauNet<QString>;
using TTableauInt64Net = TTableauNet<qint64>;

template <>
inline QString TTableauNet<QString>::NomType()
{
    return QStringLiteral("System.String[]");
}
template <>
inline QString TTableauNet<qint64>::NomType()
{
    return QStringLiteral("System.Int64[]");
}

// A .NET date and time (System.DateTime), as a component receives it.
class TDateTimeNet : public TObjetNet
{
public:
    static inline const QString NomType = QStringLiteral("System.DateTime");
    explicit TDateTimeNet(const QDateTime& Valeur) : FValeur(Valeur) { }
    QString NomTypeNet() const override { return NomType; }
    const QDateTime& Valeur() const { return FValeur; }

private:
    QDateTime FValeur;
};

class TypesSysteme
{
public:
    TypesSysteme() = delete;

    static inline const QString NomObjet = QStringLiteral("System.Object");
    static inline const QString NomType = QStringLiteral("System.Type");
    // Equals answers under its computed identifier and under this one.
    static constexpr quint32 IdEqualsDsn = 1923550299u;

    // The built-in type of that name, or null.
    static std::shared_ptr<const TTypeNet> Trouver(const QString& NomType);
    // One of the members every object carries, or null.
    static const TTypeNet::TMethode* MembreDeBase(const QString& Nom, quint32 Signature);
};
