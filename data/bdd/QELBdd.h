#pragma once
// Procedural helpers over the program's logical databases.

#include "data/database/QELDAL.h"
#include "data/tables/QELTable.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TQELDAL;
class TQELDataBase;
class TQELDataSet;
class TQELQuery;

// A temporary-table name refused: temporary tables are named "TMP_...".
class EDetruireTableTemp : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDetruireTableTemp"); }
};

// The settings of a query made by QELBdd::CreerRequete, beside its opening.
struct TOptionsRequete
{
    bool PCheck = true;              // the statement's ":NAME" parameters are read
    bool VolImportant = false;       // a large result: the web service waits its long delay
    bool ForcerSynchrone = false;    // its writes are sent at once (web service)
    bool ForcerEnvoiRequete = false; // sent even when it repeats the last SELECT (web service)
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
                                                                  const QString& NomConnexion, const QString& RepBase,
                                                                  const QString& NomFicStruct, bool Connecter);
    // A database on a new engine of the kind, set by Regler. Structure file
    // NomFicStruct, else "DB_<NomStructure>.STRUCT"; connected when asked.
    static std::unique_ptr<TQELDataBase> CreerConnexionMoteur(TGenreMoteur Genre, const QString& RepBase,
                                                              const QString& NomFicStruct, const QString& NomStructure,
                                                              bool Connecter,
                                                              const std::function<void(TQELDAL&)>& Regler);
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

    // ---- Queries and tables (the objects belong to the caller) ----------------
    // A query on the named database. Its wildcard escapes are undone as
    // DesEchapperJokers says. When Ouvrir, it is opened; a failure is
    // written to the log (base and statement, then the message) and raised.
    static std::unique_ptr<TQELQuery> CreerRequete(const QString& BDD, const QString& Requete, bool Ouvrir,
                                                   TOptionsRequete Options = {});
    // The same bound to the database object (parameters checked).
    static std::unique_ptr<TQELQuery> CreerRequete(TQELDataBase* Base, const QString& Requete, bool Ouvrir);
    // A table of the database with that index, load mode and volume flag;
    // with Champs (not empty), only those fields in that order; opened when
    // Ouvrir.
    static std::unique_ptr<TQELTable> CreerTable(TQELDataBase* Base, const QString& Table, const QString& Index,
                                                 bool Ouvrir, TQELModeChargement MChargement = mcPartiel,
                                                 bool VolImportant = false);
    static std::unique_ptr<TQELTable> CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                                 bool Ouvrir, TQELModeChargement MChargement = mcPartiel,
                                                 bool VolImportant = false);
    static std::unique_ptr<TQELTable> CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                                 const std::vector<QString>& Champs, bool Ouvrir,
                                                 TQELModeChargement MChargement = mcPartiel, bool VolImportant = false);
    // Each table read again from its base (TQELTable::RafraichirDepuisBase).
    static void RafraichirTables(const QList<TQELTable*>& Tables);
    // Each open dataset refreshed, each closed one opened.
    static void RafraichirDataSets(const QList<TQELDataSet*>& DataSets);
    // Each dataset closed and bound to the database.
    static void AssignerDataBase(TQELDataBase* Base, const QList<TQELDataSet*>& DataSets);
    // Closed and opened again, back on the record whose Champ held the same
    // text (the first record when none is given).
    static void RafraichirRequete(TQELQuery* Query, const QString& Champ);

    // ---- Statements ------------------------------------------------------------
    // Through a query on the named database (parameters not checked).
    static void ExecuterSQL(const QString& BDD, const QString& Requete, bool ForcerSynchrone);
    static void Executer(const QString& BDD, const QString& Requete, bool ForcerSynchrone = false);
    // Sent at once by the engine (no query object).
    static void ExecuterSQL(TQELDataBase* Base, const QString& Requete);
    // Runs a script file statement by statement (see DecouperScript). Each
    // failing statement adds its message to Erreurs (CR LF between them)
    // and the script goes on; a missing file gives its own message only.
    static void ExecuterRequeteFichier(TQELDataBase* Base, const QString& Fichier, QString& Erreurs);
    // Drops a temporary table when it exists. Only names beginning with
    // "TMP_" are accepted (EDetruireTableTemp otherwise).
    static void DetruireTableTemp(TQELDataBase* Base, const QString& NomTable);
    // By the database's name: False when the drop failed.
    static bool DetruireTableTemp(const QString& NomBDD, const QString& NomTable);
    // The name checked as a temporary table's and quoted for the engine.
    static QString NomTableTemp(TQELDataBase* Base, const QString& NomTable);
    // Runs an INSERT on the named database through a temporary query (its
    // parameters, its cached index tables dropped); with RenvoyerAutoInc,
    // the auto-increment value the engine gave this very insert (refused
    // for a table without auto-increment field), else -1.
    static int ExecuterSQLInsert(const QString& BDD, const QString& Requete, bool RenvoyerAutoInc);

    // ---- Existence tests, counts, single values -----------------------------
    // Table, field and index names reach the statement quoted for the
    // engine (a name holding quotes or brackets is refused); values reach it
    // as literals. ExisteClause's clause is SQL by intent and goes as given.
    // By name: the table opens without error (any error gives False).
    static bool ExisteTable(const QString& Base, const QString& Table);
    static bool ExisteTable(TQELDataBase* Base, const QString& Table);
    static bool ExisteChamp(TQELDataBase* Base, const QString& Table, const QString& Champ);
    static bool ExisteIndex(TQELDataBase* Base, const QString& Table, const QString& Index);
    static bool ExisteClause(const QString& Base, const QString& Table, const QString& ClauseWhere);
    static bool ExisteClause(TQELDataBase* Base, const QString& Table, const QString& ClauseWhere);
    static bool ExisteValeur(TQELDataBase* Base, const QString& Table, const QString& Champ, const QString& Valeur);
    static bool ExisteValeur(const QString& Base, const QString& Table, const QString& Champ, const QString& Valeur);
    static bool ExisteValeur(TQELDataBase* Base, const QString& Table, const QString& Champ, int Valeur);
    static bool ExisteValeur(const QString& Base, const QString& Table, const QString& Champ, int Valeur);

    // Rows of the table: by name, the record count of its cached index
    // table when it has one, else counted by the server.
    static int CompterNbEnregTable(const QString& BDD, const QString& Table);
    static int CompterNbEnregTable(TQELDataBase* Base, const QString& Table);
    // Rows the statement returns.
    static int CompterNbEnregRequete(TQELDataBase* Base, const QString& Requete);
    static int CompterNbEnregRequete(const QString& BDD, const QString& Requete);

    // The text of field Champ in the first row whose key field Cle holds
    // ValeurCle; empty when there is none.
    static QString RecupererValeurChampStr(TQELDataBase* Base, const QString& Table, const QString& Cle,
                                           const QString& ValeurCle, const QString& Champ);
    static QString RecupererValeurChampStr(TQELDataBase* Base, const QString& Table, const QString& Cle, int ValeurCle,
                                           const QString& Champ);
    static QString RecupererValeurChampStr(const QString& Base, const QString& Table, const QString& Cle,
                                           const QString& ValeurCle, const QString& Champ);
    static QString RecupererValeurChampStr(const QString& Base, const QString& Table, const QString& Cle, int ValeurCle,
                                           const QString& Champ);
    // The same read as an amount (0 for an empty text).
    static Currency RecupererValeurChampCurr(const QString& Base, const QString& Table, const QString& Cle,
                                             const QString& ValeurCle, const QString& Champ);
    // The same read as a whole number (0 for an empty text; another text
    // that is no number raises EConvertError).
    static int RecupererValeurChampInteger(const QString& Base, const QString& Table, const QString& Cle,
                                           const QString& ValeurCle, const QString& Champ);
    // The field's text, upper-cased, is "VRAI".
    static bool ValeurEstChampBoolean(const QString& Base, const QString& Table, const QString& Cle,
                                      const QString& ValeurCle, const QString& Champ);
    static bool ValeurEstChampBoolean(const QString& Base, const QString& Table, const QString& Cle, int ValeurCle,
                                      const QString& Champ);

    // Server connections working on the base (sleeping ones left out).
    static int CompterNbUtilisateurConnecteDossierWeb(TQELDataBase* Base);
    // Someone besides this connection works on the base.
    static bool UtilisateurEstConnecteWeb(TQELDataBase* Base);

    // The open table's record count, else counted by the server.
    static int CompterNbEnregTable(TQELTable* Table);
    static bool EstTableVide(TQELTable* Table);
    // Every row of the table deleted (nothing sent for an empty one).
    static void ViderTable(TQELTable* Table);

    // Under its own process-wide lock, waits (looking every 25 ms) until
    // each table is browsing, then takes the table's lock.
    static void BloquerTables(const QList<TQELMemTable*>& Tables);
    // Under another process-wide lock, releases each table's lock.
    static void DebloquerTables(const QList<TQELMemTable*>& Tables);

    // ---- Records ------------------------------------------------------------------
    // Insert on a filtered table or a detail table (when NbEnregTables is 0,
    // or -1 and the table is empty), Append otherwise.
    static void AjouterEnreg(TQELTable* Table, int NbEnregTables = -1);
    // Post when editing or inserting; a failure is logged and raised.
    static void ValiderEnreg(TDataSet* Table);
    // Cancel while inserting, else Delete.
    static void SupprimerEnreg(TDataSet* Table);
    static void AllerDernierEnreg(TDataSet* Table);
    // Next until the end: a deferred load completes.
    static void ForcerDernierEnreg(TDataSet* Table);
    // Edit unless the dataset is editing or inserting already.
    static void EditerEnreg(TDataSet* DataSet);
    // Up to NbEssais attempts of Edit, Delai milliseconds apart; the
    // failure of the last attempt is raised (nothing when NbEssais <= 0 or
    // the dataset is editing or inserting already).
    static void EditerEnreg(TDataSet* DataSet, int NbEssais, int Delai);

    // A name given by a caller, quoted for the base's engine ("base.table"
    // allowed, each part quoted). A name holding a quote, a back-quote, a
    // bracket, a semicolon or a control character is refused.
    static QString NomSQL(TQELDAL* Moteur, const QString& Nom, bool EstChamp = false);

    // QELTexteSQL::ExtraireOrdre, for the callers of the procedural interface.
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
