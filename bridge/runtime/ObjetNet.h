#pragma once
// The component side of the bridge: an object living in a component (what a
// .NET object is to the real bridge), and the exception a component raises.
// A component object says its .NET type name; the bridge finds its members
// in the type registered under that name.

#include "bridge/flux/CTRightException.h"
#include "foundation/runtime/Exception.h"

#include <QList>
#include <QString>

class TObjetNet
{
public:
    TObjetNet() = default;
    TObjetNet(const TObjetNet&) = delete;
    TObjetNet& operator=(const TObjetNet&) = delete;
    virtual ~TObjetNet() = default;

    virtual QString NomTypeNet() const = 0;
};

// A .NET exception raised by a component member, with the chain of its inner
// exceptions (outermost first).
class EExceptionNet : public Exception
{
public:
    EExceptionNet(const QString& ClasseNet, const QString& Message);
    EExceptionNet(const QString& ClasseNet, const QString& Message, const EExceptionNet& Interne);

    QString ClassName() const override { return QStringLiteral("EExceptionNet"); }
    const QList<ECTRightException::TMaillon>& Chaine() const { return FChaine; }

private:
    QList<ECTRightException::TMaillon> FChaine;
};
