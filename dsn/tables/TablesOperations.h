#pragma once
// The DSN services' operation tables as data, read by DsnTables, the tests
// and the stand-in component (rows of OperationsServicesDsn.def), each
// service's operations followed by its constructor and the four members of
// every .NET object.

#include <QString>
#include <QStringList>

#include <span>

struct TOperationServiceDsn
{
    const char* Service;
    const char* Membre;
    const char* NomNet;
    quint32 Id;
    bool Appelee;
    // The C++ types, as written in the rows ("void" for none).
    const char* Resultat;
    const char* NomsParametres;
    const char* TypesParametres;

    QStringList Noms() const;
    QStringList Types() const;
    // The declared kinds as the component documents them: string, Int64,
    // Integer, Boolean, or the class name of an object; empty for void.
    static QString Genre(const QString& TypeCpp);
    // The proxy class of an object type ("Dsn" for "Dsn*"), else empty.
    static QString Classe(const QString& TypeCpp);
};

struct TServiceDsn
{
    const char* Nom;
    const char* NomTypeNet;
    std::span<const TOperationServiceDsn> Operations;
};

struct TProprieteServiceDsn
{
    const char* Service;
    const char* Nom;
    const char* Type;
};

namespace TablesOperationsDsn {

std::span<const TServiceDsn> Services();
const TServiceDsn* TrouverService(QStringView Nom);
std::span<const TProprieteServiceDsn> Proprietes();

} // namespace TablesOperationsDsn
