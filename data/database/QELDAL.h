#pragma once
// The abstract database engine of the data layer. A logical database
// (TQELDataBase) holds one engine; tables, queries, the batch copy and the
// database itself call it. The program writes its SQL in the Access dialect;
// each engine rewrites it for its own server.
//
// Every engine keeps the state below. A transactional block is a real
// transaction: FinBlocTransactionnel sends and commits what the block holds
// (on failure it rolls everything back, closes the block and raises), and
// AnnulerBlocTransactionnel rolls an open block back.

#include "data/journal/QELDALException.h"
#include "foundation/runtime/SysUtils.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <optional>

class TField;
class TQELDataBase;
class TQELDataSet;

// Request time-out classes.
enum TTimeOut
{
    tmCourt,
    tmNormal,
    tmLong,
    tmTresLong
};
// 10000, 30000, 60000 or 90000 milliseconds.
int TimeOutEnMs(TTimeOut TimeOut);

// One bound parameter of a parameterised statement.
struct TChampValeur
{
    QString Parametre;
    QString Champ;
    QVariant Valeur;
};

struct TQELQueryInfos
{
    QString Chaine; // statement with named parameters
    QList<TChampValeur> ChampsValeurs;
    QStringList Tables;
};

// The record's values by field index (the dataset's pending new values). An
// empty list stands for none: the fields' current values are used instead.
using TValeursChamps = QVariantList;

// The four kinds of engine.
enum TGenreMoteur
{
    gmJet,
    gmMySQL,
    gmSQLite,
    gmWebService
};

// What the logical database hands an engine it creates. Each kind of engine
// reads the members it knows; a member left empty leaves the engine's own
// setting unchanged.
struct TConfigurationMoteur
{
    QString MotDePasse;
    QString Source;           // Access and SQLite: the base file
    QString Hote;             // MySQL
    std::optional<int> Port;  // MySQL
    QString NomBaseDeDonnees; // MySQL, SQLite, web service
    QString Utilisateur;      // MySQL
    QString Url;              // web service
    QString BaseReference;    // web service
};

// How ExecuterSQL runs a statement; each option is off unless named.
struct TOptionsExecution
{
    bool CreerChampsPersistants = false; // a SELECT makes the dataset's fields from its columns
    bool ForcerAdaptation = false;       // rewritten for the engine whatever the dataset
    bool ForcerSynchrone = false;        // a queued write is sent at once (web service)
    bool ForcerEnvoi = false;            // sent even when it repeats the last SELECT (web service)
};

class TQELDAL : public QObject
{
    Q_OBJECT

public:
    explicit TQELDAL(QObject* Owner = nullptr);
    ~TQELDAL() override;

    virtual QString ClassName() const = 0;
    QString Name() const { return objectName(); }
    void SetName(const QString& Nom) { setObjectName(Nom); }

    // The kind of engine (what the class tests of the program ask).
    virtual TGenreMoteur Genre() const = 0;
    // Takes the settings the logical database gives a new engine.
    virtual void Configurer(const TConfigurationMoteur& Configuration);
    const TConfigurationMoteur& Configuration() const { return FConfiguration; }

    // ---- Operations every engine implements ------------------------------
    // Applies a request time-out (only the web-service engine uses it).
    virtual void SetTimeOutMs(int Ms) = 0;
    // A statement run outside any selected database; rows affected or found.
    virtual int Executer(const QString& Requete) = 0;
    // The same, the result rows going into Liste.
    virtual int Executer(const QString& Requete, QStringList& Liste) = 0;
    // Rewrites a whole Access-dialect statement for the engine.
    virtual void AdapterRequete(QString& Requete) = 0;
    // Moves the rows of the last result into the dataset, creating the
    // fields first when asked. Always called through RemplirDataSetProtege.
    virtual void RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps) = 0;
    // Rewrites a generated statement or a condition; the base turns "= NULL"
    // into "IS NULL". Engines add their rewrites and call the base.
    virtual void AdapterCondition(QString& Requete);
    // The engine's literal for a date or date-time; year, month and day are
    // all 0 for a time alone.
    virtual QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) = 0;
    // Opens a block: engines call ActiverBlocTransactionnel first.
    virtual void DebutBlocTransactionnel() = 0;
    // Sends and commits what the block holds and closes it; on failure the
    // block is rolled back and closed, and the failure raised.
    virtual void FinBlocTransactionnel() = 0;
    // "MySQL", "SQLite", "Jet" or "WS".
    virtual QString NomMoteur() const = 0;
    virtual void Rafraichir() = 0;
    virtual void OuvrirConnexion() = 0;
    virtual void FermerConnexion() = 0;
    // Creates the table named by Destination (Source when none) from the
    // fields of Source, with its key and indexes when asked.
    virtual void CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination) = 0;
    virtual void DetruireTable(TQELDataSet* DataSet) = 0;
    virtual void OuvrirTable(TQELDataSet* DataSet) = 0;
    virtual void ViderTable(const QString& NomTable) = 0;
    virtual void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) = 0;
    // ChampsModifies: comma text; ChampsClePrimaireModifies: name=old value
    // of each key field changed.
    virtual void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                          const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs) = 0;
    virtual void Supprimer(TQELDataSet* DataSet) = 0;
    // A statement that returns no rows (adapted unless RequeteDejaAdaptee);
    // inside a block it may be queued until the block ends.
    virtual void EnvoyerRequete(const QString& Requete) = 0;
    virtual void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) = 0;
    // A statement of a script written for this engine's server (a dump, a
    // structure script); by default sent as EnvoyerRequete sends it.
    virtual void EnvoyerRequeteScript(const QString& Requete) { EnvoyerRequete(Requete); }
    // Any statement for a dataset: a SELECT fills it, others are sent.
    virtual void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options) = 0;
    // An INSERT; the new auto-increment value of the table when asked.
    virtual qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) = 0;
    virtual TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle) = 0;
    virtual bool BaseDeDonneesExiste(const QString& NomBase) = 0;
    virtual void ObtenirListeTables(QStringList& Liste) = 0;
    virtual void RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                       const QVariantList& ValeursCle) = 0;
    virtual void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                          const QStringList& ValeursCles) = 0;
    virtual bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                       const QVariantList& Valeurs) = 0;
    virtual QVariant ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                        int NumChampReference) = 0;
    // How many records a key search fetches at once.
    virtual int NbEnregFindKey(TQELDataSet* DataSet) = 0;
    // Rolls back an open block and closes it; nothing when none is open.
    virtual void AnnulerBlocTransactionnel() = 0;
    // Uses the connection of another engine of the same kind (the MySQL
    // engine); the others refuse.
    virtual void PartagerConnexion(TQELDAL* Reference);

    // ---- Shared state and operations --------------------------------------
    int NbEnregLecture() const { return FNbEnregLecture; }
    void SetNbEnregLecture(int Nb) { FNbEnregLecture = Nb; }
    TTimeOut TimeOut() const { return FTimeOut; }
    // Another class than the current one applies its milliseconds.
    void SetTimeOut(TTimeOut TimeOut);
    bool GestionCaractereEchappement() const { return FGestionCaractereEchappement; }
    void SetGestionCaractereEchappement(bool Gestion) { FGestionCaractereEchappement = Gestion; }
    bool BlocTransactionnelActif() const { return FBlocTransactionnelActif; }
    bool BlocSynchronisationActif() const { return FBlocSynchronisationActif; }
    bool RequeteDejaAdaptee() const { return FRequeteDejaAdaptee; }
    void SetRequeteDejaAdaptee(bool DejaAdaptee) { FRequeteDejaAdaptee = DejaAdaptee; }

    // The database this engine is linked to (set by the database).
    TQELDataBase* QELDataBaseReliee() const;
    void SetQELDataBaseReliee(TQELDataBase* DataBase);
    // The second database of a synchronisation block, or none.
    TQELDataBase* QELDatabaseSynchro() const;
    void SetQELDatabaseSynchro(TQELDataBase* DataBase);

    // Inside the current block, auto-increment values are not read back.
    bool ChampAutoAIgnorer = false;
    // State of the MySQL engine's synchronisation.
    bool SynchroEffectuee = false;

    // Raises "Bloc transactionnel est déjà actif !" when a block is open,
    // else marks one open.
    void ActiverBlocTransactionnel();

    // Fills the dataset through RemplirDataSet with its events detached,
    // its master source, index maintenance and read-only flag put aside,
    // and everything restored whatever happens.
    void RemplirDataSetProtege(TQELDataSet* DataSet, bool CreerChamps);

    // The three rewriting chains the engines run.
    static void AdapterRequeteJet(QString& Requete);
    static void AdapterRequeteSQLite(QString& Requete);
    void AdapterRequeteMySQL(QString& Requete, bool Convertir);

    // Names quoted for the engine: back-quotes on MySQL bases, else brackets.
    QString NomTableMotReserve(const QString& NomTable) const;
    QString NomChampMotReserve(const QString& NomChamp) const;

    // Engine side of the synchronisation blocks (the MySQL engine only).
    void ActiverBlocSynchronisation();
    void DesactiverBlocSynchronisation();

    // ---- Statements built from a dataset's fields (shared by every engine) -----
    // Every value reaches the statement through QELValSQL.ValeurChamp, the
    // engine's date literal or, on MySQL, the MySQL escaping of texts.
    // The SQL literal of the text Valeur for the field F.
    QString ValeurChamp(TField* F, const QString& Valeur, bool GererCaractereEchap);
    // The literal of the field's current value.
    QString RecupererValeurChamp(TField* F, bool GererCaractereEchap);
    // "null" for a null variant, else the literal of its text.
    QString ValeurChampVariant(TField* F, const QVariant& V, bool GererCaractereEchap);
    // Stores a value received as text (web service, batch copy) into a field.
    void AttribuerValeurChamp(TField* Field, const QString& Valeur);
    // "sELECT fields FROM table" (every data field, or "*" without persistent fields).
    QString RequeteSelect(TQELDataSet* DataSet, const QString& Champs, bool Adapter);
    // The select of the records whose ';'-separated key fields equal the values.
    QString RequeteSelectCle(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle);
    // The select of the record whose ';'-separated index fields equal the
    // values (each as the field's literal), not adapted; raises when a field
    // is missing.
    QString RequeteSelectIndex(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs);
    // The select of several records, one line of "£¤"-joined key values each.
    QString RequeteSelectCles(TQELDataSet* DataSet, const QString& ChampsClePrimaire,
                              const QStringList& ValeurClesPrimaires);
    // Values: by field index; empty: the fields' current values.
    QString RequeteInsert(TQELDataSet* DataSet, const TValeursChamps& Valeurs);
    QString RequeteUpdate(TQELDataSet* DataSet, const QString& ChampsModifies, const TValeursChamps& Valeurs,
                          const QStringList& ChampsClePrimaireModifies);
    QString RequeteDelete(TQELDataSet* DataSet);
    // Fills chosen columns of the dataset's rows from its table.
    void RemplirChamps(TQELDataSet* DataSet, const QString& ChampsARemplir);
    void EnvoyerRequeteInsert(TQELDataSet* DataSet, const TValeursChamps& Valeurs);
    void EnvoyerRequeteUpdate(TQELDataSet* DataSet, const QString& ChampsModifies,
                              const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs);
    void EnvoyerRequeteDelete(TQELDataSet* DataSet);

protected:
    // The web-service engine tells whether it is connected and whether its
    // server base is a MySQL base; other engines answer from their kind.
    virtual bool EstConnecte() const { return true; }
    virtual bool EstSurBaseMySQL() const { return Genre() == gmMySQL; }
    // Clears the block flag (engines, when the block ends either way).
    void DesactiverBlocTransactionnel() { FBlocTransactionnelActif = false; }

    TConfigurationMoteur FConfiguration;

private:
    int FNbEnregLecture = 50;
    TTimeOut FTimeOut = tmCourt;
    bool FGestionCaractereEchappement = true;
    QPointer<TQELDataBase> FQELDataBaseReliee;
    QPointer<TQELDataBase> FQELDatabaseSynchro;
    bool FBlocTransactionnelActif = false;
    bool FBlocSynchronisationActif = false;
    bool FRequeteDejaAdaptee = false;
};
