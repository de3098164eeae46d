#pragma once
// The base of every proxy class: the members every .NET object carries, and
// the declaration of a proxy class's .NET type name.

#include "bridge/proxy/AppelProxy.h"
#include "bridge/runtime/CTBaseObject.h"

class TCTObject;
class TypeNET;

class TProxyNet : public TCTBaseObject
{
public:
    CT_METHODE(Equals, bool(TCTObject*));
    CT_METHODE(GetHashCode, qint32());
    CT_METHODE(GetType, TypeNET*());
    CT_METHODE(ToString, QString());

protected:
    TProxyNet() = default;
    explicit TProxyNet(TCTLien Lien) : TCTBaseObject(Lien) { }

    // Creates the .NET object through its constructor taking P..., the
    // arguments written in declaration order as for a method.
    template <class... P>
    void CreerAvec(const QString& NomType, typename TraitCT<P>::Parametre... Arguments)
    {
        auto flux = std::make_unique<TCTStreamWriter>();
        (TraitCT<P>::Ecrire(*flux, Arguments), ...);
        Creer(NomType, IdSignatureCT<P...>, std::move(flux));
    }
};

// In a proxy class deriving from Base: its .NET type name, and the
// constructor by which the bridge links it to an object a member answered.
#define CT_PROXY(Classe, Base, NomType)                                                                                \
public:                                                                                                                \
    static QString NomTypeNet()                                                                                        \
    {                                                                                                                  \
        return QStringLiteral(NomType);                                                                                \
    }                                                                                                                  \
    QString TypeNetClasse() const override                                                                             \
    {                                                                                                                  \
        return NomTypeNet();                                                                                           \
    }                                                                                                                  \
    explicit Classe(TCTLien Lien) : Base(Lien)                                                                         \
    { }

// The parameterless constructor of a proxy class the program creates.
#define CT_CREATION(Classe)                                                                                            \
    Classe()                                                                                                           \
    {                                                                                                                  \
        Creer(NomTypeNet());                                                                                           \
    }
