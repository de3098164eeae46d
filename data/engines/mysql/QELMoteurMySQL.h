#pragma once
// The engine of the data layer for bases held on a MySQL/MariaDB server (the
// console's payroll bases). Statements arrive in the program's Access
// dialect and are rewritten by the MySQL chain before they reach the server.
//
// Inside a transactional block, write statements are queued and sent in
// batches of at most 300 statements (and 4 MiB) per exchange, all inside one
// real transaction that the end of the block commits: a failing statement
// rolls the whole block back. A read inside a block sends the queued
// statements first, so that it sees the block's own changes; an insert
// whose new id is asked for goes at once, after them, inside the block's
// transaction. A new auto-increment value is the one the server gives the
// same connection for the insert (LAST_INSERT_ID).
//
// One connection object serves the engine (and the engines that share it);
// its lock, in the process-wide dictionary, serialises the use of the
// connection's shared query and direct reads.

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/database/QELDAL.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <mutex>

class TQELMoteurMySQL : public TQELDAL
{
    Q_OBJECT

public:
    explicit TQELMoteurMySQL(QObject* Owner = nullptr);
    ~TQELMoteurMySQL() override;

    // Lets the logical databases create this engine (start-up, tests).
    static void EnregistrerClasse();

    static constexpr int NbMaxRequetesParBloc = 300;
    static constexpr qsizetype TailleMaxBloc = 4 * 1024 * 1024;

    QString ClassName() const override { return QStringLiteral("TQELMoteurMySQL"); }
    TGenreMoteur Genre() const override { return gmMySQL; }
    QString NomMoteur() const override { return QStringLiteral("MySQL"); }
    void Configurer(const TConfigurationMoteur& Configuration) override;

    // ---- Connection properties (passed on at once to an existing
    // connection object) --------------------------------------------------
    QString Host() const { return FHost; }
    void SetHost(const QString& Host);
    // 0 stands for 3306.
    int Port() const { return FPort; }
    void SetPort(int Port);
    QString NomUtilisateur() const { return FNomUtilisateur; }
    void SetNomUtilisateur(const QString& Nom);
    void SetMotDePasse(const QString& MotDePasse);
    QString NomBaseDeDonnees() const { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString& Nom);

    // The connection object: the existing one when it serves the database
    // NomBaseDeDonnees, else a new one (not yet connected).
    TQELConnexionMySQL* MySQLDataBase();
    // Statements queued by the open block, not yet sent.
    int NbRequetesEnAttente() const { return static_cast<int>(ListeTransactions.size()); }

    // ---- The contract ------------------------------------------------------------
    void SetTimeOutMs(int Ms) override;
    int Executer(const QString& Requete) override;
    int Executer(const QString& Requete, QStringList& Liste) override;
    void AdapterRequete(QString& Requete) override;
    void RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps) override;
    void AdapterCondition(QString& Requete) override;
    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override;
    // The MySQL literals of DateHeureVersSQL (the web-service engine uses
    // them for its MySQL servers).
    static QString DateHeureMySQL(int Annee, int Mois, TDateTime DateHeure, int Jour);
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;
    void Rafraichir() override;
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination) override;
    void DetruireTable(TQELDataSet* DataSet) override;
    void OuvrirTable(TQELDataSet* DataSet) override;
    void ViderTable(const QString& NomTable) override;
    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override;
    void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies, const QStringList& ChampsClePrimaireModifies,
                  const TValeursChamps& Valeurs) override;
    void Supprimer(TQELDataSet* DataSet) override;
    void EnvoyerRequete(const QString& Requete) override;
    // As EnvoyerRequete, for a statement already written for MySQL: only
    // its literals are escaped, and nothing at all is done to it when
    // RequeteDejaAdaptee is set.
    void EnvoyerRequeteSansAdaptation(const QString& Requete);
    // Its literals are already escaped for MySQL and go as they are, else a
    // backslash in a default value would be doubled.
    void EnvoyerRequeteScript(const QString& Requete) override;
    void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) override;
    void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options) override;
    qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) override;
    TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle) override;
    bool BaseDeDonneesExiste(const QString& NomBase) override;
    void ObtenirListeTables(QStringList& Liste) override;
    void RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle) override;
    void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                  const QStringList& ValeursCles) override;
    bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs) override;
    QVariant ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                int NumChampReference) override;
    int NbEnregFindKey(TQELDataSet* DataSet) override;
    void PartagerConnexion(TQELDAL* Reference) override;

    // ---- Helpers (public for the procedural interface and the tests) ---------
    // A name (table, base; "base.table" allowed) between back-quotes, each
    // part on its own, inner back-quotes doubled. A name already between
    // back-quotes or brackets is taken as it is.
    static QString NomQuote(const QString& Nom);
    // The statement with its named parameters (":NAME", outside literals
    // and quoted names; "::" stands for one colon) turned into "?" markers;
    // Noms receives the names in order.
    static QString MarqueursParametres(const QString& Chaine, QStringList& Noms);
    // The tables a DROP TABLE statement names (without their quotes).
    static QStringList TablesDropTable(const QString& Requete);
    // The first statement of the text (written for MySQL, several allowed)
    // that makes the server commit the open transaction (DDL, LOCK, COMMIT,
    // ...); empty when none.
    static QString InstructionValidantTransaction(const QString& Requete);

private:
    // The connection's lock, held with the connection it belongs to.
    struct TVerrouRequete
    {
        std::shared_ptr<TQELConnexionMySQL> Connexion;
        std::unique_lock<QELVerrousMySQL::TVerrou> Verrou;
    };
    // The connection object, connected, with its lock taken.
    TVerrouRequete ObtenirRequete();
    // The connection object, connected.
    std::shared_ptr<TQELConnexionMySQL> ObtenirConnexion();
    // A connection to the server alone (no database selected).
    std::unique_ptr<TQELConnexionMySQL> ConnexionServeur() const;

    // Sends the head of the queue as one multi-statement exchange.
    void EnvoyerBloc();
    // The same inside a block: a failure rolls the whole block back.
    void EnvoyerBlocOuAnnuler();
    // Every statement the open block queued, sent (nothing outside a block).
    void EnvoyerFileDuBloc();
    // One statement sent at once inside the open block, after its queue; a
    // failure rolls the whole block back.
    void ExecuterDansLeBloc(const QString& Requete);
    // Runs Envoi; its failure rolls the whole block back and is raised.
    void EnvoyerOuAnnuler(const std::function<void()>& Envoi);
    // A text sent on the connection of the open block's transaction.
    void EnvoyerDansLaTransaction(const QString& Texte);
    // Queues a statement of the open block; the queue is sent by 300.
    void MettreEnFile(const QString& Requete, TVerrouRequete& Verrou);
    // A statement that would commit the block's transaction halfway rolls
    // the whole block back and raises: a block is all or nothing.
    void RefuserValidationImplicite(const QString& Requete);
    // A block that met a failure has been rolled back: it accepts nothing
    // more and its end raises.
    [[noreturn]] void ErreurBlocAnnule() const;
    void AnnulerTransaction() noexcept;

    // The synchronisation database's engine receives the same change; its
    // failure is raised.
    void Synchroniser(const std::function<void(TQELDAL*)>& Envoi);
    void SynchroniserRequete(const QString& Requete);
    void Tracer(const QString& Operation, const QString& Detail = QString()) const;

    // What the statements of ExecuterSQL need of their dataset.
    // A query that is not live has its statement rewritten.
    static bool RequeteAAdapter(TQELDataSet* DataSet);
    // An INSERT for an open dataset that has its auto-increment field.
    static bool AutoIncARenseigner(TQELDataSet* DataSet);
    // The new value written into the current record's auto-increment field.
    static void EcrireAutoInc(TQELDataSet* DataSet, qint64 Id);
    // A dropped table's cached index table is forgotten.
    void OublierTable(const QString& Table);
    // The database whose structure serves a dataset: its own, else the
    // engine's.
    TQELDataBase* BaseDe(TQELDataSet* DataSet) const;
    // A forward-only read of a statement (rewritten by AdapterCondition)
    // for a dataset; with CreerChamps, the dataset gets one field per
    // column first.
    std::unique_ptr<TQELLectureMySQL> CreerRequeteDirecte(TQELConnexionMySQL& Connexion, TQELDataSet* DataSet,
                                                          QString Requete, bool CreerChamps);
    // Appends every row of the read to the dataset, each field taking the
    // column of its name.
    void RemplirDepuisRequeteDirecte(TQELLectureMySQL& Lecture, TQELDataSet* DataSet);

    QString FNomUtilisateur;
    QString FMotDePasse;
    QString FNomBaseDeDonnees;
    QString FHost;
    int FPort = TQELConnexionMySQL::PortParDefaut;
    std::shared_ptr<TQELConnexionMySQL> FMySQLDataBase;
    QStringList ListeTransactions;
    // The statement of the shared query (what RemplirDataSet reads).
    QString FTexteRequete;
    bool Createur = false;
    // The block's transaction was rolled back after a failure.
    bool FBlocAnnule = false;
    QString FErreurBloc;
    // The auto-increment value of this engine's last insert, read on the
    // connection while its lock was still held.
    qint64 FDernierIdInsere = 0;
    // ExecuterSQLInsert asked for the new row's id.
    bool FInsertionAvecId = false;
};
