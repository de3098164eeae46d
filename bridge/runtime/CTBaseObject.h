#pragma once
// The base of every proxy: a native object that stands for one .NET object.
// The proxy holds its link to the .NET object, which only the bridge sets,
// reads and drops: a call finds its object without a table shared by every
// thread (a proxy is used by one thread at a time). A proxy the program
// creates asks the bridge to create its .NET object; a proxy read from a
// result is linked to the object the component answered. Freeing a linked
// proxy drops its link; the .NET object lives on while the component or
// another proxy still refers to it.

#include "bridge/runtime/CTStream.h"

#include <QString>

#include <memory>

class TCTBaseObject
{
public:
    TCTBaseObject(const TCTBaseObject&) = delete;
    TCTBaseObject& operator=(const TCTBaseObject&) = delete;
    virtual ~TCTBaseObject();

    // The .NET type name of the proxy's class; empty for the base.
    virtual QString TypeNetClasse() const { return QString(); }
    // Events raised by the .NET object; none are used.
    virtual void CTFireEvent(qint32 Evenement, TCTStreamReader& Resultats) { }

    bool EstLie() const { return FNet != nullptr; }

protected:
    // A proxy not linked yet: the derived constructor calls Creer, or the
    // bridge links it to an object read from a result.
    TCTBaseObject() = default;
    explicit TCTBaseObject(TCTLien) { }

    // Creates the .NET object (constructor 0 = parameterless) and links it.
    void Creer(const QString& NomType, quint32 IdConstructeur = 0,
               std::unique_ptr<TCTStreamWriter> Arguments = nullptr);

private:
    friend class TRight;
    void Release() noexcept;

    std::shared_ptr<TObjetNet> FNet;
};
