#pragma once
// Declares the members of one of the stand-in's services that its work
// serves: each a C++ function over the service object, registered under the
// member's .NET name with the signature id of the service's operation table
// (dsn/tables/OperationsServicesDsn.def). The function's parameter and
// result types must be those the table declares (an entity object is a
// std::shared_ptr<TEntiteNet>): a name the table lacks or a type that
// differs is a programming error, raised when the component is built.
//
//     TMembresService<TServiceMetierDsn>(Type, "MetierDSNCT")
//         .Membre<QString(qint64, QString)>("PointDepotParDefaut", &PointDepot::ParDefaut);

#include "bridge/runtime/DeclarationTypeNet.h"
#include "dsn/tables/TablesOperations.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace DetailMembresService {

template <class T>
struct Genre;
template <>
struct Genre<void>
{
    static bool Convient(const QString& Type) { return Type == u"void"; }
};
template <>
struct Genre<QString>
{
    static bool Convient(const QString& Type) { return Type == u"QString"; }
};
template <>
struct Genre<qint64>
{
    static bool Convient(const QString& Type) { return Type == u"qint64"; }
};
template <>
struct Genre<qint32>
{
    static bool Convient(const QString& Type) { return Type == u"qint32"; }
};
template <>
struct Genre<bool>
{
    static bool Convient(const QString& Type) { return Type == u"bool"; }
};
template <class T>
struct Genre<std::shared_ptr<T>>
{
    static bool Convient(const QString& Type) { return Type.endsWith(u'*'); }
};

template <class Sig>
struct Signature;
template <class R, class... P>
struct Signature<R(P...)>
{
    static bool Convient(const TOperationServiceDsn& O)
    {
        const QStringList types = O.Types();
        if (types.size() != qsizetype(sizeof...(P)) || !Genre<R>::Convient(QString::fromLatin1(O.Resultat)))
            return false;
        [[maybe_unused]] qsizetype i = 0;
        return (Genre<std::decay_t<P>>::Convient(types[i++]) && ...);
    }
    // A function, a lambda or a member function of the service alike.
    template <class S, class F>
    static auto Envelopper(F Corps)
    {
        return [Corps = std::move(Corps)](S& Service, const std::decay_t<P>&... A) -> R {
            return std::invoke(Corps, Service, A...);
        };
    }
};

} // namespace DetailMembresService

template <class S>
class TMembresService
{
public:
    TMembresService(TTypeNet& Type, const char* Service) : FType(Type), FService(Service) { }

    // Corps(S&, P...) -> R, Sig = R(P...): a function, a lambda or a
    // member function of S.
    template <class Sig, class F>
    TMembresService& Membre(const char* Nom, F Corps)
    {
        const TOperationServiceDsn& o = Operation(Nom);
        if (!DetailMembresService::Signature<Sig>::Convient(o))
            throw std::logic_error(std::string(FService) + "." + Nom + " : types autres que ceux de la table");
        TDeclarationTypeNet<S>(FType).template FonctionId<Sig>(
            QString::fromLatin1(Nom), o.Id,
            DetailMembresService::Signature<Sig>::template Envelopper<S>(std::move(Corps)));
        return *this;
    }

private:
    const TOperationServiceDsn& Operation(const char* Nom) const
    {
        const TServiceDsn* s = TablesOperationsDsn::TrouverService(QString::fromLatin1(FService));
        if (s)
            for (const TOperationServiceDsn& o : s->Operations)
                if (QLatin1StringView(o.NomNet) == QLatin1StringView(Nom))
                    return o;
        throw std::logic_error(std::string(FService) + "." + Nom + " : absent de la table des opérations");
    }

    TTypeNet& FType;
    const char* FService;
};
