/*
 * Opens one MySQL base in the constructor and runs SQL on it through the data layer until the
 * object goes. Statements with named values pass through PreparerQuery, which fills a closed query
 * that its callers then open or execute. The derived classes only build the base name from prefix,
 * fixed part and code, and two of them add a settings store working on the same connection.
 */
#include "console/serveur/QELPaieDatabase.h"

#include "console/serveur/ParamCabinet.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"

#include <QFileInfo>

namespace {

// The variant's own type decides: 5 held as an Int gives ftInteger, as a LongLong ftLargeint, and
// the text "5" gives ftString. A type without a case, an invalid variant included, is treated as
// text.
TFieldType TypeParametre(const QVariant& Valeur)
{
    switch (Valeur.typeId()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: return ftFloat;
    default: return ftString;
    }
}

} // namespace

TQELPaieDatabase::TQELPaieDatabase(const QString& NomBase, const TQELBddConnexion& BddCnx,
                                   const QString& FichierStructBase)
    : FDatabase(std::make_unique<TQELDataBase>())
{
    FDatabase->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), BddCnx.GetAdresse(), BddCnx.MotDePasse, NomBase,
                           QString(), BddCnx.Utilisateur);
    // Name and structure file are set before SetConnected, which comes last. If connecting raises,
    // the constructor fails and FDatabase is freed with it.
    FDatabase->SetDatabaseName(NomBase);
    const QFileInfo fichier(FichierStructBase);
    FDatabase->SetRepertoireStructure(fichier.absolutePath());
    FDatabase->SetNomFichierStruct(fichier.fileName());
    FDatabase->SetConnected(true);
}

TQELPaieDatabase::~TQELPaieDatabase() = default;

QString TQELPaieDatabase::Schema() const
{
    return FDatabase->DatabaseName();
}

std::unique_ptr<TQELQuery> TQELPaieDatabase::CreerQuery(const QString& Requete) const
{
    return QELBdd::CreerRequete(FDatabase.get(), Requete, true);
}

std::unique_ptr<TQELQuery> TQELPaieDatabase::PreparerQuery(const QString& Requete, const TParametresSQL& Params) const
{
    // Left closed, unlike in CreerQuery, because the values must be in place before Open or
    // ExecSQL.
    auto query = QELBdd::CreerRequete(FDatabase.get(), Requete, false);
    for (const auto& [nom, valeur] : Params) {
        TParam& p = query->ParamByName(nom);
        p.DataType = TypeParametre(valeur);
        p.Value = valeur;
    }
    return query;
}

std::unique_ptr<TQELQuery> TQELPaieDatabase::CreerQuery(const QString& Requete, const TParametresSQL& Params) const
{
    auto query = PreparerQuery(Requete, Params);
    query->Open();
    return query;
}

std::unique_ptr<TQELTable> TQELPaieDatabase::CreerTable(const QString& Table, const QString& Index) const
{
    return QELBdd::CreerTable(FDatabase.get(), Table, Index, true, mcPartiel, false);
}

void TQELPaieDatabase::ExecuterSQL(const QString& Requete) const
{
    QELBdd::ExecuterSQL(FDatabase.get(), Requete);
}

void TQELPaieDatabase::ExecuterSQL(const QString& Requete, const TVarRecs& Params) const
{
    // Requete is read as a format string here, so a percent sign in a LIKE pattern is not plain
    // text as it is in the one-argument form.
    ExecuterSQL(Format(Requete, Params));
}

void TQELPaieDatabase::ExecuterSQLParametre(const QString& Requete, const TParametresSQL& Params) const
{
    PreparerQuery(Requete, Params)->ExecSQL();
}

int TQELPaieDatabase::ExecuterSQLInsertParametre(const QString& Requete, const TParametresSQL& Params) const
{
    return PreparerQuery(Requete, Params)->ExecSQLInsert(true);
}

int TQELPaieDatabase::NbEnreg(const QString& Requete) const
{
    return QELBdd::CompterNbEnregRequete(FDatabase.get(), Requete);
}

TCZovivivazud::TCZovivivazud(const TQELBddConnexion& BddCnx, const QString& FichierStructBase, const QString& Prefixe)
    : TQELPaieDatabase(Prefixe + NomBase, BddCnx, FichierStructBase)
{ }

// The parameter store closes its table before the database goes.
TCZovivivazud::~TCZovivivazud()
{
    FParamCabinet.reset();
}

TParamCabinet& TCZovivivazud::ParamCabinet()
{
    // Making the store sends no SQL, it only notes the connection and the table and column names.
    // The reference stays valid as long as this object.
    if (!FParamCabinet)
        FParamCabinet = std::make_unique<TParamCabinet>(Base());
    return *FParamCabinet;
}

// With prefix "t_" and code "0012" the base is "t_paie_0012", while Code() gives back "0012".
TQELPaieDossier::TQELPaieDossier(const QString& CodeDossier, const TQELBddConnexion& BddCnx,
                                 const QString& FichierStructBase, const QString& Prefixe)
    : TQELPaieDatabase(Prefixe + QStringLiteral("paie_") + CodeDossier, BddCnx, FichierStructBase), FCode(CodeDossier)
{ }

TQELPaieDossier::~TQELPaieDossier()
{
    // The store holds the raw pointer from Base(), whose owner FDatabase is destroyed by the
    // parent class after this body.
    FParamDossier.reset();
}

TParamDossier& TQELPaieDossier::ParamDossier()
{
    if (!FParamDossier)
        FParamDossier = std::make_unique<TParamDossier>(Base());
    return *FParamDossier;
}

TQELPaieDossierDSN::TQELPaieDossierDSN(const QString& CodeDossier, const TQELBddConnexion& BddCnx,
                                       const QString& FichierStructBase, const QString& Prefixe)
    : TQELPaieDatabase(Prefixe + QStringLiteral("dsn_") + CodeDossier, BddCnx, FichierStructBase), FCode(CodeDossier)
{ }
