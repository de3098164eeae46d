#pragma once
// One MySQL base of the console, opened on the data layer at construction:
// the supervisor base, the common payroll base, a client file's payroll base
// or its DSN base. All SQL is written in the Access dialect that the data
// layer rewrites for MySQL.
//
// A value that comes from a user, a file or another program goes through
// the parameterised forms (":NAME" placeholders, each replaced by the data
// layer's literal of its value); the Format form is for the program's own
// numbers and fixed texts only.

#include "data/bdd/QELBddConnexion.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class TQELDataBase;
class TQELQuery;
class TQELTable;
class TParamCabinet;
class TParamDossier;

// Named values of a parameterised statement: a text, a whole number, a
// real number or a Boolean each.
using TParametresSQL = QList<QPair<QString, QVariant>>;

class TQELPaieDatabase
{
public:
    // Connects at once; the data layer's error propagates.
    TQELPaieDatabase(const QString& NomBase, const TQELBddConnexion& BddCnx, const QString& FichierStructBase);
    virtual ~TQELPaieDatabase();
    TQELPaieDatabase(const TQELPaieDatabase&) = delete;
    TQELPaieDatabase& operator=(const TQELPaieDatabase&) = delete;

    TQELDataBase* Base() const { return FDatabase.get(); }
    QString Schema() const;

    // An opened query; the caller owns it.
    std::unique_ptr<TQELQuery> CreerQuery(const QString& Requete) const;
    std::unique_ptr<TQELQuery> CreerQuery(const QString& Requete, const TParametresSQL& Params) const;
    // An opened table in partial-load mode on that index; the caller owns it.
    std::unique_ptr<TQELTable> CreerTable(const QString& Table, const QString& Index) const;
    void ExecuterSQL(const QString& Requete) const;
    // Format(Requete, Params) executed: the program's own values only.
    void ExecuterSQL(const QString& Requete, const TVarRecs& Params) const;
    void ExecuterSQLParametre(const QString& Requete, const TParametresSQL& Params) const;
    // An INSERT with its values bound; the new row's auto-increment value as
    // the engine gives it for this insert.
    int ExecuterSQLInsertParametre(const QString& Requete, const TParametresSQL& Params) const;
    int NbEnreg(const QString& Requete) const;

private:
    std::unique_ptr<TQELQuery> PreparerQuery(const QString& Requete, const TParametresSQL& Params) const;

    std::unique_ptr<TQELDataBase> FDatabase;
};

// The supervisor base "c_zovivivazud_paie".
class TCZovivivazud : public TQELPaieDatabase
{
public:
    static inline const QString NomBase = QStringLiteral("c_zovivivazud_paie");

    TCZovivivazud(const TQELBddConnexion& BddCnx, const QString& FichierStructBase, const QString& Prefixe = {});
    ~TCZovivivazud() override;

    // Made on first read.
    TParamCabinet& ParamCabinet();

private:
    std::unique_ptr<TParamCabinet> FParamCabinet;
};

// The payroll base "paie_" + code of a client file.
class TQELPaieDossier : public TQELPaieDatabase
{
public:
    TQELPaieDossier(const QString& CodeDossier, const TQELBddConnexion& BddCnx, const QString& FichierStructBase,
                    const QString& Prefixe = {});
    ~TQELPaieDossier() override;

    const QString& Code() const { return FCode; }
    // Made on first read.
    TParamDossier& ParamDossier();

private:
    QString FCode;
    std::unique_ptr<TParamDossier> FParamDossier;
};

// The DSN base "dsn_" + code of a client file.
class TQELPaieDossierDSN : public TQELPaieDatabase
{
public:
    TQELPaieDossierDSN(const QString& CodeDossier, const TQELBddConnexion& BddCnx, const QString& FichierStructBase,
                       const QString& Prefixe = {});

    const QString& Code() const { return FCode; }

private:
    QString FCode;
};
