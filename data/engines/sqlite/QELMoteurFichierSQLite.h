#pragma once
// What the SQLite engine and the Access engine share: both keep their base in
// an SQLite file. The connection, the engine's lock on it, real transaction
// blocks, the statements that fill datasets and write their records, the
// primary key added by rebuilding a table, and the reading of a changed
// table's structure back from the SQLite catalogue into the logical database.
// Each engine adds its dialect, its column types and its own rules.

#include "data/sql/QELAdaptationMoteur.h"
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/database/QELDAL.h"
#include "foundation/runtime/FieldType.h"

#include <QRecursiveMutex>
#include <QStringList>

#include <functional>
#include <memory>

class TField;
class TIndexDefs;

class TQELMoteurFichierSQLite : public TQELDAL
{
    Q_OBJECT

public:
    explicit TQELMoteurFichierSQLite(QObject* Owner = nullptr);
    ~TQELMoteurFichierSQLite() override;

    // ---- Settings -------------------------------------------------------------
    QString Source() const { return FSource; }
    // A new path closes an open connection; the next use opens the new file.
    virtual void SetSource(const QString& Source);
    QString MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString& MotDePasse) { FMotDePasse = MotDePasse; }
    // Keep the connection open after each statement (true from creation).
    bool ConserverConnexion() const { return FConserverConnexion; }
    void SetConserverConnexion(bool Conserver) { FConserverConnexion = Conserver; }
    void Configurer(const TConfigurationMoteur& Configuration) override;

    // Creates an empty base file (SQLite makes its file on the first write);
    // refuses a file that exists.
    static void CreerBase(const QString& Chemin);

    // ---- Contract operations both engines do alike ---------------------------------
    void SetTimeOutMs(int Ms) override { }
    using TQELDAL::Executer;
    // Refused: neither engine fills a list from a statement.
    int Executer(const QString& Requete, QStringList& Liste) override;
    // The program's statements get the rewriting of the engine's dialect.
    void AdapterRequete(QString& Requete) override;
    void AdapterCondition(QString& Requete) override;
    void OuvrirConnexion() override;
    // A block is a real transaction: opened here, committed by
    // FinBlocTransactionnel (rolled back, closed and raised on failure),
    // rolled back by AnnulerBlocTransactionnel.
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;
    bool BaseDeDonneesExiste(const QString& NomBase) override;
    void ObtenirListeTables(QStringList& Liste) override;
    void Rafraichir() override;
    // The statement as it stands (no rewriting), under the engine's lock.
    void EnvoyerRequete(const QString& Requete) override;
    void OuvrirTable(TQELDataSet* DataSet) override;
    void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies, const QStringList& ChampsClePrimaireModifies,
                  const TValeursChamps& Valeurs) override;
    void Supprimer(TQELDataSet* DataSet) override;
    void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options) override;
    qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) override;
    void RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps) override;
    void RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle) override;
    bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs) override;
    TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle) override;
    void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                  const QStringList& ValeursCles) override;
    QVariant ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                int NumChampReference) override;
    int NbEnregFindKey(TQELDataSet* DataSet) override { return 1; }
    void DetruireTable(TQELDataSet* DataSet) override;
    // The table of Destination (Source when null) with Source's fields,
    // and its indexes when asked; refused when it exists already.
    void CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination) override;

    // ---- Structure --------------------------------------------------------------------
    // Tables whose structure changed and is to be read again by Rafraichir.
    const QStringList& ListeTablesModifie() const { return FListeTablesModifie; }
    // The field type of a declared column type (the size of a text type in
    // Taille); CleEntiere: the column is the table's single INTEGER key.
    virtual TFieldType TypeColonne(const QString& TypeDeclare, bool CleEntiere, int& Taille) const;

    // Whether the engine holds an open connection now.
    virtual bool ConnexionOuverte() const = 0;
    // The connection, opened when needed (tests and the procedural helpers).
    TQELConnexionSQLite& Connexion() { return ObtenirConnexion(); }

protected:
    // The engine's connection, opened when needed.
    virtual TQELConnexionSQLite& ObtenirConnexion() = 0;
    // The dialect the engine's statements are rewritten for.
    virtual TMoteurSQL DialecteSQL() const = 0;
    // Runs one statement of the engine's dialect on the file.
    virtual void ExecuterStockage(const QString& Requete);
    // A statement that reads rows, as the file runs it (each engine's
    // provider; SQLite's own statements as they are).
    virtual QString TexteLecture(const QString& Requete) const { return Requete; }
    // A statement of the program that reads or writes values, with its
    // double-quoted literals written between apostrophes.
    static QString LitterauxSimples(QString Requete);
    // A DDL statement of ExecuterSQL, before it is run (rules of each engine).
    virtual void PreparerDDL(QString& Requete) { }
    // What the INSERT of ExecuterSQL needs to read the new key back.
    virtual bool LireAutoIncApresInsert(TQELDataSet* DataSet) const;
    // Names in ListeTablesModifie: as given, or upper-cased.
    virtual QString CleTableModifiee(const QString& Table) const { return Table; }

    // Raises "<Operation> - n'est pas géré par le moteur <ClassName()>".
    [[noreturn]] void NonGere(const QString& Operation) const;

    // The engine's lock: every use of the connection by the engine holds it.
    QRecursiveMutex& Verrou() { return ObtenirConnexion().Verrou(); }

    void Tracer(const QString& Operation, const QString& Detail) const;
    // The table a DDL statement acts on, else the dataset's table, else
    // the first table the statement names.
    static QString TableDe(TQELDataSet* DataSet, const QString& Requete);
    // What the statements of ExecuterSQL need of their dataset.
    // The dataset's table (several allowed or not), empty without one.
    static QString NomTableDe(TQELDataSet* DataSet, bool PlusieursTables);
    // A query that is not live has its statement rewritten.
    static bool RequeteAAdapter(TQELDataSet* DataSet);
    // The new value written into the record's auto-increment field.
    static void EcrireAutoInc(TQELDataSet* DataSet, qint64 Id);
    static QString ChampAutoIncDe(TQELDataSet* DataSet);
    void MarquerTableModifiee(const QString& Table);
    // A dropped table: its cached index table and its mark go.
    void OublierTable(const QString& Table);
    void RelireStructureTable(const QString& Table);
    void RelireStructureIndex(const QString& Table);
    // The columns of a table as the catalogue declares them.
    struct TColonneCatalogue
    {
        QString Nom;
        TFieldType Type = ftUnknown;
        int Taille = 0;
    };
    QList<TColonneCatalogue> ColonnesCatalogue(const QString& Table);
    // The table's auto-increment column as its declaration says (a COUNTER,
    // or the single INTEGER key); empty when none.
    QString ChampAutoIncCatalogue(const QString& Table);
    // The value of the auto-increment field of the row just inserted.
    qint64 ObtenirDernierId(const QString& Champ, const QString& Table);
    // Gives Table the primary key Nom on Champs (comma text) by rebuilding
    // it; the other indexes and triggers are made again. Inside a savepoint:
    // a failure leaves the table as it was. With ExigerTableVide a table
    // that holds a row is refused; otherwise its rows are copied.
    void ReconstruireAvecClePrimaire(const QString& Table, const QString& Nom, const QString& Champs,
                                     bool ExigerTableVide);
    // The clause of a column of a new table (each engine's types).
    virtual QString DefinitionColonne(const QString& Nom, TFieldType Type, int Taille) const = 0;
    // Creates the table with those column clauses, and the indexes when
    // asked, all or nothing.
    virtual void CreerTableEtIndex(const QString& Table, const QStringList& Colonnes, const TIndexDefs& Index,
                                   bool AjouterIndex) = 0;
    // Runs a statement under a savepoint: all of it or nothing.
    void ExecuterAtomique(const std::function<void()>& Travail);
    // Closes the connection when it is not to be kept.
    void FermerSiNonConservee();
    // Calls FermerSiNonConservee when the scope ends, however it ends; a
    // failure to close is logged, not raised.
    class TFermetureEnFin
    {
    public:
        explicit TFermetureEnFin(TQELMoteurFichierSQLite* Moteur) : FMoteur(Moteur) { }
        ~TFermetureEnFin();
        TFermetureEnFin(const TFermetureEnFin&) = delete;
        TFermetureEnFin& operator=(const TFermetureEnFin&) = delete;

    private:
        TQELMoteurFichierSQLite* FMoteur;
    };

    // ---- Filling datasets --------------------------------------------------------------
    // Prepares a statement (rewritten by AdapterCondition when asked), reads
    // its first row (Ligne: there is one) and creates the dataset's fields
    // from its columns when asked.
    std::unique_ptr<TQELRequeteSQLite> CreerRequeteLite(TQELDataSet* DataSet, QString Requete, bool CreerChamps,
                                                        bool Adapter, bool& Ligne);
    // Appends the current row and every following one to the dataset.
    void RemplirDepuisRequeteLite(TQELRequeteSQLite& Requete, TQELDataSet* DataSet, bool Ligne);
    // The value read from the file as the field stores it: dates read from
    // their text, numbers from texts with a point, trailing blanks of texts
    // removed unless the dataset keeps them.
    QVariant ValeurPourChamp(const QVariant& Brute, TField* Champ, TQELDataSet* DataSet) const;
    // The reference dataset's statement could not be read: each engine
    // tells it its own way (by default, SQLite's error as it is).
    virtual void SignalerEchecReference(const QString& Requete, const QString& Table, const ESQLiteErreur& Erreur);
    // "A = 1 AND B = 'x'" on key values.
    QString ConditionCle(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs);

    QString FSource;
    QString FMotDePasse;
    bool FConserverConnexion = true;
    // The statement ExecuterSQL is running (what RemplirDataSet reads).
    QString FRequeteCourante;

private:
    QStringList FListeTablesModifie;
};
