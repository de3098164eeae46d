/*
 * Turns the macro rows of OperationsServicesDsn.def into constant arrays and answers lookups on
 * them. Each service gets its own array of operations, and the service table holds a span over
 * each of these. The functions only read the arrays, so the spans and pointers they return stay
 * valid while the program runs. Parameter names and types are kept as comma-separated texts until
 * Noms or Types splits them.
 */
#include "dsn/tables/TablesOperations.h"

#include "dsn/tables/OperationsServicesDsn.def"

#include <vector>

namespace {

#define QEL_APPEL_Programme true
#define QEL_APPEL_Jamais false
// The arguments after Noms are the C++ parameter types, turned into one text with their commas; a
// row without types gives an empty text.
#define QEL_LIGNE_OPERATION(Service, Membre, NomNet, Id, Appel, Resultat, Noms, ...)                                   \
    {#Service, #Membre, NomNet, Id, QEL_APPEL_##Appel, #Resultat, Noms, #__VA_ARGS__},
#define QEL_TABLE_SERVICE(Service, NomType)                                                                            \
    const TOperationServiceDsn Operations##Service[] = {                                                               \
        QEL_OPERATIONS_##Service(QEL_LIGNE_OPERATION) QEL_OPERATIONS_COMMUNES_DSN(QEL_LIGNE_OPERATION, Service)};
QEL_SERVICES_DSN(QEL_TABLE_SERVICE)
#undef QEL_TABLE_SERVICE

#define QEL_LIGNE_SERVICE(Service, NomType) {#Service, NomType, Operations##Service},
const TServiceDsn ToutServices[] = {QEL_SERVICES_DSN(QEL_LIGNE_SERVICE)};
#undef QEL_LIGNE_SERVICE

#define QEL_LIGNE_PROPRIETE(Service, Nom, Type) {#Service, #Nom, #Type},
const TProprieteServiceDsn ToutesProprietes[] = {QEL_PROPRIETES_SERVICES_DSN(QEL_LIGNE_PROPRIETE)};
#undef QEL_LIGNE_PROPRIETE
#undef QEL_LIGNE_OPERATION

// Stringized arguments can keep a blank after a comma, hence the trimming; an empty text gives an
// empty list, so an operation without parameters counts zero types.
QStringList Liste(const char* Texte)
{
    QStringList liste;
    for (const QString& t : QString::fromLatin1(Texte).split(u',', Qt::SkipEmptyParts))
        liste << t.trimmed();
    return liste;
}

} // namespace

QStringList TOperationServiceDsn::Noms() const
{
    return Liste(NomsParametres);
}

QStringList TOperationServiceDsn::Types() const
{
    return Liste(TypesParametres);
}

QString TOperationServiceDsn::Genre(const QString& TypeCpp)
{
    const QString t = TypeCpp.trimmed();
    if (t == u"QString")
        return QStringLiteral("string");
    if (t == u"qint64")
        return QStringLiteral("Int64");
    if (t == u"qint32")
        return QStringLiteral("Integer");
    if (t == u"bool")
        return QStringLiteral("Boolean");
    // What is left is an object pointer or void: "Dsn*" gives "Dsn", "void" gives an empty text.
    return Classe(t);
}

QString TOperationServiceDsn::Classe(const QString& TypeCpp)
{
    const QString t = TypeCpp.trimmed();
    return t.endsWith(u'*') ? t.chopped(1).trimmed() : QString();
}

std::span<const TServiceDsn> TablesOperationsDsn::Services()
{
    return ToutServices;
}

const TServiceDsn* TablesOperationsDsn::TrouverService(QStringView Nom)
{
    for (const TServiceDsn& s : ToutServices)
        if (QLatin1String(s.Nom) == Nom)
            return &s;
    return nullptr;
}

std::span<const TProprieteServiceDsn> TablesOperationsDsn::Proprietes()
{
    return ToutesProprietes;
}
