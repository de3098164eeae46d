#pragma once
// Procedural helpers over the program's logical databases.

#include "foundation/Exception.h"
#include "foundation/SysUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

class TQELDataBase;

// A temporary-table name refused: temporary tables are named "TMP_...".
class EDetruireTableTemp : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDetruireTableTemp"); }
};

class QELBdd
{
public:
    QELBdd() = delete;

    // ---- Connections (the objects belong to the caller) --------------------
    // A logical database named Nom on the base DataBase (a file, a server
    // "host[:port]" or a URL: the engine follows), with its structure file
    // FichStruct, else "DB_" and DataBase's file name up to its first ".".
    static std::unique_ptr<TQELDataBase> CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                                        const QString& Mdp = QString(),
                                                        const QString& RepFichStruct = QString(),
                                                        const QString& FichStruct = QString(),
                                                        const QString& Utilisateur = QString());
    // A database on the MySQL base NomConnexion of a server; the port is
    // read as a whole number (EConvertError otherwise). Structure file
    // NomFicStruct, else "DB_<NomConnexion>.STRUCT".
    static std::unique_ptr<TQELDataBase> CreerConnexionMariaDB(const QString& NomConnexion,
                                                               const QString& HostConnexion,
                                                               const QString& PortConnexion,
                                                               const QString& UtilConnexion,
                                                               const QString& MdpConnexion, const QString& RepBase,
                                                               const QString& NomFicStruct, bool Connecter);
    // The same on the SQL web service at UrlConnexion (long time-out).
    static std::unique_ptr<TQELDataBase> CreerConnexionWebService(const QString& UrlConnexion,
                                                                  const QString& NomConnexion,
                                                                  const QString& RepBase,
                                                                  const QString& NomFicStruct, bool Connecter);
    // The registered database of that name, which must exist, have an
    // engine and run on the Access engine.
    static TQELDataBase* ObtenirDataBase(const QString& Base);
    // Closed and opened again.
    static void RafraichirDataBase(TQELDataBase* DataBase);
    // Creates the MySQL base Base (lower case, utf8mb4) through the first
    // database, then runs the script FichierSQL, when given, on the second.
    // The script's errors, one per line; empty when none.
    static QString CreerBase(TQELDataBase* MySQLDataBasePourCreation, TQELDataBase* MySQLDataBaseDestination,
                             const QString& Base, const QString& FichierSQL);

    // ---- Statements ------------------------------------------------------------
    // Sent at once by the engine (no query object).
    static void ExecuterSQL(TQELDataBase* Base, const QString& Requete);
    // Runs a script file statement by statement (see DecouperScript). Each
    // failing statement adds its message to Erreurs (CR LF between them)
    // and the script goes on; a missing file gives its own message only.
    static void ExecuterRequeteFichier(TQELDataBase* Base, const QString& Fichier, QString& Erreurs);
    // Drops a temporary table when it exists. Only names beginning with
    // "TMP_" are accepted (EDetruireTableTemp otherwise).
    static void DetruireTableTemp(TQELDataBase* Base, const QString& NomTable);
    // The name checked as a temporary table's and quoted for the engine.
    static QString NomTableTemp(TQELDataBase* Base, const QString& NomTable);

    // The order word of a statement: leading blanks and control characters
    // removed, then each leading "(", then the text up to the first blank,
    // upper-cased (a to z). An empty statement gives an empty word.
    static QString ExtraireOrdre(const QString& Requete);

    // The wildcard escapes "[#]", "[?]" and "[*]" of an INSERT or UPDATE
    // undone (the statement must begin with the word, no blank before):
    // everywhere in an INSERT; in an UPDATE only before its WHERE, in the
    // whole statement when it has none, nowhere when it has several. Such a
    // statement loses its leading blanks; any other comes back unchanged.
    static QString DesEchapperJokers(const QString& Requete);

    // The statements of a script, one per ";" that ends a line: lines are
    // trimmed, empty lines and lines starting with "--" skipped, the others
    // joined by one blank. A last statement without its ";" is kept too.
    static QStringList DecouperScript(const QStringList& Lignes);

    // "DATE('y-m-d')" without leading zeros.
    static QString TDateTimeToStr(TDateTime D);
};
