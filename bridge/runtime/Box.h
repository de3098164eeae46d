#pragma once
// A property value boxed for SetPropValue: the bridge writes it into the
// argument stream and frees it. Object values are not boxed: the proxy is
// passed itself and stays its owner's.

#include "bridge/runtime/CTStream.h"

#include <QString>

class TCTBox
{
public:
    virtual ~TCTBox() = default;
    virtual void Ecrire(TCTStreamWriter& Flux) const = 0;
};

template <class T>
class TBoxCT : public TCTBox
{
public:
    explicit TBoxCT(T Valeur) : FValeur(std::move(Valeur)) { }
    void Ecrire(TCTStreamWriter& Flux) const override { Flux.Write(FValeur); }
    const T& Valeur() const { return FValeur; }

private:
    T FValeur;
};

using TBoxString = TBoxCT<QString>;
using TBoxInt32 = TBoxCT<qint32>;
using TBoxInt64 = TBoxCT<qint64>;
using TBoxDouble = TBoxCT<double>;
using TBoxBoolean = TBoxCT<bool>;
using TBoxDecimal = TBoxCT<long double>;
