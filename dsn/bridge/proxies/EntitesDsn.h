#pragma once
// The proxies of the DSN component's sixty-seven entity classes, expanded
// from the rows of dsn/tables/ProxiesEntitesDsn.def: each class bears its
// .NET type name, creates its .NET object with the parameterless
// constructor, and has one member per property, read (and, unless
// read-only, written) through the bridge under the .NET property's exact
// name. A proxy holds no value: every access is one exchange with the bridge.
//
// They live in a namespace of their own: the client-management proxies
// already use some of the short names (Banque, Activite) in the program.
//
// An object read as one of these classes is checked against the class's
// .NET type name (TypeNetVerifie): an object of another type raises rather
// than being used through the wrong accessors.

#include "bridge/proxy/ObjetsSysteme.h"
#include "bridge/proxy/ProxyNet.h"
#include "dsn/tables/ProxiesEntitesDsn.def"

namespace NetQelDsn {

// The component's enumerations, read as their ordinal.
enum class FormatCtp : quint8
{
    Redution,
    Exoneration,
    Cotisation,
    MontantDansAssiette,
    Cloture
};

enum class UsageDsn : quint8
{
    UdObligatoire,
    UdNonPresent,
    UdInterdit,
    UdConditionnel,
    UdFacultatif
};

// The members every DSN proxy carries; Equals with the component's own
// signature id, the other three without parameters (id 0).
class TProxyDsn : public TCTBaseObject
{
public:
    static constexpr bool TypeNetVerifie = true;
    static constexpr quint32 IdEquals = 1923550299u;

    CT_METHODE_ID(Equals, IdEquals, bool(TCTObject*));
    CT_METHODE(GetHashCode, qint32());
    CT_METHODE(GetType, TypeNET*());
    CT_METHODE(ToString, QString());

protected:
    TProxyDsn() = default;
    explicit TProxyDsn(TCTLien Lien) : TCTBaseObject(Lien) { }
};

} // namespace NetQelDsn

#define QEL_TYPE_PROXY_DSN_String QString
#define QEL_TYPE_PROXY_DSN_Int64 qint64
#define QEL_TYPE_PROXY_DSN_Int32 qint32
#define QEL_TYPE_PROXY_DSN_Double double
#define QEL_TYPE_PROXY_DSN_Boolean bool
#define QEL_TYPE_PROXY_DSN_FormatCtp ::NetQelDsn::FormatCtp
#define QEL_TYPE_PROXY_DSN_UsageDsn ::NetQelDsn::UsageDsn
#define QEL_TYPE_PROXY_DSN_Objet ::Unreferenced*

#define QEL_MEMBRE_PROXY_DSN(Classe, Membre, NomNet, Type, Acces, Entite, Conversion)                                  \
    CT_PROPRIETE_NET(Membre, NomNet, QEL_TYPE_PROXY_DSN_##Type, ::TAccesCT::Acces);

#define QEL_CLASSE_PROXY_DSN(Classe, NomType, Entite)                                                                  \
    class Classe : public TProxyDsn                                                                                    \
    {                                                                                                                  \
        CT_PROXY(Classe, TProxyDsn, NomType)                                                                           \
        CT_CREATION(Classe)                                                                                            \
        QEL_PROXY_DSN_##Classe(QEL_MEMBRE_PROXY_DSN)                                                                   \
    };

namespace NetQelDsn {
QEL_PROXIES_ENTITES_DSN(QEL_CLASSE_PROXY_DSN)
} // namespace NetQelDsn

#undef QEL_CLASSE_PROXY_DSN
#undef QEL_MEMBRE_PROXY_DSN
