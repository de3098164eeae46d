#pragma once
// One logical database of the data layer: a named object holding one engine,
// the structure of the base read from its structure file, the datasets open
// on it, a cache of small index tables, and the state of its transactional
// and synchronisation blocks and of its cascades. Every table and query
// reaches its engine through a TQELDataBase, found by reference or by name in
// the process-wide registry.

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDAL.h"
#include "data/database/QELFichierStructure.h"
#include "foundation/runtime/FieldType.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TIntegritesBase;
class TQELDataSet;
class TQELMemTable;

// The kind of engine a database string calls for:
// - blank: the Access engine;
// - "http://" or "https://" (any case): the web service;
// - a path (it holds a folder separator "\" or "/"): SQLite for the
//   extension ".db" (any case), else Access, whether or not its folder can
//   be reached now;
// - anything else (a server name, host:port): MySQL.
TGenreMoteur ChoisirGenreMoteur(const QString& S);
// The engine class of that kind.
TTypeMoteurQEL ChoisirClasseMoteur(const QString& S);

class TQELDataBase : public QObject
{
    Q_OBJECT

public:
    explicit TQELDataBase(QObject* Owner = nullptr);
    ~TQELDataBase() override;

    QString ClassName() const { return QStringLiteral("TQELDataBase"); }
    QString Name() const { return objectName(); }
    void SetName(const QString& Nom) { setObjectName(Nom); }

    // ---- Engine ------------------------------------------------------------
    TQELDAL* Moteur() const { return FMoteur.data(); }
    // Links an engine made elsewhere (not owned). An engine already linked
    // to a database of another name is refused; none unlinks.
    void SetMoteur(TQELDAL* Moteur);
    // Creates this database's own engine of the class (the Access engine
    // when none) and configures it from the database string.
    void CreerMoteur(TTypeMoteurQEL TypeMoteurQEL, const QString& CheminBase = QString(),
                     const QString& Mdp = QString(), const QString& NomBase = QString(),
                     const QString& BaseReference = QString(), const QString& User = QString());
    // An engine configured like the reference database's.
    void CreerMoteurReference(TTypeMoteurQEL TypeMoteurQEL, TQELDataBase* QELDataBaseReference,
                              bool UtiliserMemeConnexion);
    // The database frees its engine when destroyed (set by CreerMoteur).
    bool DetruireMoteur() const { return FMoteurPossede != nullptr; }

    // ---- Properties -----------------------------------------------------------
    bool Connected() const { return FConnected; }
    void SetConnected(bool Connecte);
    QString DatabaseName() const { return FDatabaseName; }
    // Refused while the database is open.
    void SetDatabaseName(const QString& Nom);
    QString RepertoireStructure() const { return FRepertoireStructure; }
    // Kept without its trailing separator.
    void SetRepertoireStructure(const QString& Repertoire);
    // The structure file name: the name set, else one made from the database
    // name ("DB_" + its file name without extension when it has one); ".STRUCT"
    // is added when the result has no extension.
    QString NomFichierStruct() const;
    void SetNomFichierStruct(const QString& Nom);
    QString Password() const { return FPassword; }
    void SetPassword(const QString& Mdp) { FPassword = Mdp; }
    bool RafraichirBaseDeDonnees() const { return FRafraichirBaseDeDonnees; }
    void SetRafraichirBaseDeDonnees(bool Rafraichir) { FRafraichirBaseDeDonnees = Rafraichir; }
    // The version read from the structure file, -1 when none.
    int NumVersionFichierStruct() const { return FNumVersionFichierStruct; }
    QString NomTableVersion() const { return FNomTableVersion; }
    void SetNomTableVersion(const QString& Nom) { FNomTableVersion = Nom; }

    // Table lists, compared without regard to case; assigning copies.
    const QStringList& TablesPasMettreEnCache() const { return FTablesPasMettreEnCache; }
    void SetTablesPasMettreEnCache(const QStringList& Liste);
    const QStringList& TablesChargeesEnComplet() const { return FTablesChargeesEnComplet; }
    void SetTablesChargeesEnComplet(const QStringList& Liste);
    const QStringList& TablesSansFastOpen() const { return FTablesSansFastOpen; }
    void SetTablesSansFastOpen(const QStringList& Liste);

    // The integrity rules (owned), or none.
    TIntegritesBase* RelationsIntegrites() const { return FRelationsIntegrites.get(); }
    void SetRelationsIntegrites(std::unique_ptr<TIntegritesBase> Relations);

    // ---- State ------------------------------------------------------------------
    // Loads the structure and opens the engine's connection; a failure leaves
    // the database closed and is raised again.
    void Open();
    void Close();
    // Component loading: while it runs, Connected only stores its value;
    // Loaded ends it and opens the database when Connected was set.
    void DebutChargement() { FChargement = true; }
    bool Chargement() const { return FChargement; }
    void Loaded();

    // ---- Blocks ------------------------------------------------------------------
    // Opens a transactional block (the database first when closed). Blocks do
    // not nest: a second one raises and leaves the open one as it is.
    void DebutBlocTransactionnel(bool IgnorerRecupChampAuto = false);
    // Commits the block; a failure rolls it back, closes it and is raised.
    void FinBlocTransactionnel();
    // Rolls an open block back and closes it; nothing when none is open.
    void AnnulerBlocTransactionnel();
    bool BlocTransactionnelActif() const;
    // Runs Travail inside a block: committed when it returns, rolled back
    // when it raises (the exception goes on).
    void BlocTransactionnel(const std::function<void()>& Travail, bool IgnorerRecupChampAuto = false);

    // Opens a second database on the base file CheminBase on which the
    // MySQL engine repeats every statement it sends until the block ends.
    // Nothing happens when the file does not exist.
    void DebutBlocSynchronisation(const QString& CheminBase, const QString& MdpBase, const QString& CheminStruct,
                                  const QString& FichierStruct);
    void FinBlocSynchronisation();
    TQELDataBase* BaseSynchronisation() const { return FBaseSynchronisation.get(); }

    // ---- Statements -----------------------------------------------------------
    int Executer(const QString& Requete);
    int Executer(const QString& Requete, QStringList& Liste);
    // The names of the structure file's "#TABLES" section, or the engine's.
    void GetTableNames(QStringList& Liste, bool LireFichierStruct);

    // Runs a SELECT through the engine into a new dataset bound to this
    // database, positioned on its first row (the database opened first).
    std::unique_ptr<TQELDataSet> OuvrirLecture(const QString& Requete);

    // ---- Datasets open on this database -----------------------------------------
    // Each dataset once, the latest at the end.
    void AjouterQELDataSetRelie(TQELDataSet* QELDataSet);
    void RetirerQELDataSet(TQELDataSet* QELDataSet);
    // Closes every bound dataset.
    void SupprimerQELDataSetRelie();
    int NbQELDataSetRelies() const { return static_cast<int>(ListeQELDataSetRelie.size()); }

    // ---- Tables instantiated in one place only -----------------------------------
    void InterdireInstanciationTable(const QString& Table);
    void RetirerInterdireInstanciationTable(const QString& Table);
    bool InstanciationInterdite(const QString& Table) const;

    // ---- Index-table cache -----------------------------------------------------
    // False when the table or "*" is listed in TablesPasMettreEnCache.
    bool AutoriserCache(const QString& Table) const;

    // An index table is a small memory table holding, for one table, the
    // columns of its indexes for every row, keyed by the primary key.
    // Builds and registers one from the rows of DataSet (its table Table).
    void AjouterTableIndexEnCache(TDataSet* DataSet, const QString& Table, const QStringList& ListeIndex,
                                  const QString& ChampsClePrimaire);
    // Whether the table has a cached index table (its position in Idx); one
    // that was closed meanwhile is dropped and reported absent.
    bool TableIndexEnCache(const QString& Table, int& Idx);
    TQELMemTable* ObtenirTableIndexEnCache(int Idx) const;
    int NbTablesIndexEnCache() const { return static_cast<int>(ListeTableIndexEnCache.size()); }
    // Adds the dataset's current record (or these values by field index).
    void AjouterEnregTableEnCache(TDataSet* DataSet, const QString& Table);
    void AjouterEnregTableEnCache(TDataSet* DataSet, const QString& Table, const TValeursChamps& Valeurs);
    // The cached record of these key values takes the dataset's values.
    void ModifierEnregTableEnCache(TDataSet* DataSet, const QString& Table, const QStringList& ValeurClePrimaire);
    void SupprimerEnregTableEnCache(const QString& Table, const QStringList& ValeurClePrimaire);
    // Raises when the cached table lacks the record.
    void VerifierEnregCacheExiste(const QString& Table, const QStringList& ValeurClePrimaire);
    // Drops the index tables of the comma-separated tables.
    void SupprimerTableIndexEnCache(const QString& Tables);

    // The key search on a memory table: the texts match the fields of its
    // current index in order ("VRAI"/"FAUX" for Boolean fields); 1 to 4
    // values. True when found (the table is then on the record).
    static bool ChercherCle(TQELMemTable* Table, const QStringList& Valeurs);

    // ---- Integrity ----------------------------------------------------------------
    // After a post: the modified fields go to the engine, and a changed key
    // goes through the table's integrity rules to every table that refers
    // to it, all inside one transactional block (opened here unless one is
    // open). A failure rolls the whole block back and leaves none open.
    // ChampsModifies: names of the modified fields; ChampsClePrimaireModifies:
    // name=old value of each modified key field; ValeurChamps: the record's
    // new values by field index.
    void ModificationCascade(TQELDataSet* Table, QStringList ChampsModifies, QStringList ChampsClePrimaireModifies,
                             const TValeursChamps& ValeurChamps);
    // On delete: the table's rules delete the record and what refers to it,
    // inside one block as above; without rules, the engine deletes it.
    void SuppressionCascade(TQELDataSet* Table);
    // True when connected, else raises "La base de données n'est pas connectée !".
    bool AutoriserGestionRelations() const;

    // ---- Structure file ----------------------------------------------------------
    // Opens both structure tables, finds the structure file and reads it.
    void ChargerStructure();
    // The path of the structure file that ChargerStructure reads (its name
    // matched without regard to case); empty when there is none.
    QString CheminFichierStructure() const;
    static int LireFichierStructure(const QStringList& Lignes, TTableStructure& TableStruct,
                                    TTableIndexStructure& TableIndex, QStringList& ListeTables);
    // Writes the loaded structure as a structure file.
    void EcrireFichierStructure(const QString& Chemin);

    // ---- Structure dictionary -------------------------------------------------
    // Names are compared upper-cased.
    TFieldType ObtenirTypeChamp(const QString& Table, const QString& Champ);
    static TFieldType ObtenirTypeChamp(const QString& TypeChampStr);
    // The structure type name of a field type ("VARCHAR"...).
    static QString NomTypeChamp(TFieldType Type);
    bool RenseignerInfosChamp(const QString& Table, const QString& Champ, TFieldType& TypeChamp, int& TailleChamp);
    bool ChaineVideAutorisee(const QString& Table, const QString& Champ);
    bool NullInterdit(const QString& Table, const QString& Champ);
    bool StructureChampExiste(const QString& Champ, const QString& Table);
    bool StructureTableExiste(const QString& Table);
    QString ObtenirChampAutoInc(const QString& Table);
    bool ChampBoolean(const QString& NomChamp);
    QString ObtenirIndexClePrimaire(const QString& Table);
    QString ObtenirChampsClePrimaire(const QString& Table);
    // Whether Champ is one of the key fields (whole names, without regard to case).
    bool ChampClePrimaire(const QString& Table, const QString& Champ);
    bool ExisteIndexUnique(const QString& Table);
    // Structure upkeep by the Access and SQLite engines.
    void AjouterStructureTable(const QString& Table, const QString& Champ, int Taille, TFieldType DataType,
                               bool VideAutorise, bool NullInterdit);
    void AjouterStructureIndex(const QString& Table, const QString& NomIndex, const QString& Prop, const QString& Tri,
                               const QString& Champs);
    void SupprimerStructureTable(const QString& Table);
    void SupprimerStructureIndex(const QString& Table);
    // Every loaded field and index record (copies, read under the locks).
    std::vector<TEnregStructureChamp> EnregistrementsStructure();
    std::vector<TEnregStructureIndex> EnregistrementsIndex();

    // ---- Fields and indexes of datasets, from the structure ------------------------
    // Table: the dataset's table. Fields are named and labelled by their
    // structure name and sized by its TAILLE.
    // One field of the class serving the type (a string of 256 characters
    // or more is a wide memo); it joins the (closed) dataset.
    TField* CreerChamp(TDataSet* DataSet, TFieldType TypeChamp, const QString& Libelle, const QString& Nom, int Taille,
                       bool ChampVisible, bool Requis);
    // Every field of the table, in file order.
    void CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table);
    // The named fields in that order; an unknown name raises.
    void CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table, const std::vector<QString>& Champs);
    // The names of the list (';' or ',' separated lines); unknown ones are skipped.
    void CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table, const QStringList& ListeChamps);
    // Hidden fields for the index (or key) fields the dataset lacks.
    void AjouterChampsIndexInvisible(TDataSet* DataSet, const QString& Table);
    void AjouterChampsClePrimaireInvisible(TDataSet* DataSet, const QString& Table);
    // Index definitions of the table's indexes whose fields the dataset has.
    void AjouterIndex(TQELMemTable* DataSet, const QString& Table, bool DeclarerPropUnique);
    // Default expressions from DEFAUT.
    void AjouterValeursParDefaut(TDataSet* DataSet, const QString& Table);
    // Text fields sized by TAILLE: a wrong size raises unless AutoTailleChamp,
    // which takes TAILLE.
    void AttribuerTailleChamps(TDataSet* DataSet, const QString& Table, bool AutoTailleChamp);
    void VerifierNomChampsCalcule(TDataSet* DataSet, const QString& Table);
    // The distinct fields of the primary and unique indexes (of every index)
    // that the dataset has.
    QStringList ObtenirListeCleUnique(TDataSet* DataSet, const QString& Table);
    QStringList ObtenirListeChampsIndex(TDataSet* DataSet, const QString& Table);

    // ---- Called by engines -------------------------------------------------------
    // An engine linked to this database is being destroyed.
    void MoteurDetruit(TQELDAL* Moteur);

private:
    [[noreturn]] void ErreurSansMoteur() const;
    void LibererMoteur();
    void DefinirTablesStructure();
    void FermerStructure();
    // The structure tables, loaded first when closed; call under their lock.
    TTableStructure& ObtenirTableStruct();
    TTableIndexStructure& ObtenirTableIndex();
    const TEnregStructureChamp* TrouverChamp(const QString& Table, const QString& Champ);
    TField* CreerChampStructure(TDataSet* DataSet, const TEnregStructureChamp& E, bool Visible);
    QStringList ChampsDesIndex(TDataSet* DataSet, const QString& Table, bool ClesSeulement);
    // The cached table positioned on these key values (raises when absent).
    TQELMemTable* LocaliserEnregCache(const QString& Table, const QStringList& ValeurClePrimaire);
    void ViderCache();
    // Runs Travail inside the open block or one opened here; a failure rolls
    // back the whole block.
    void DansUnBloc(const std::function<void()>& Travail);
    // Rolls the open block back after a failure, logging a second failure.
    void AnnulerApresEchec() noexcept;

    QPointer<TQELDAL> FMoteur;
    // The engine made by CreerMoteur, freed with the database; none when the
    // engine was given.
    std::unique_ptr<TQELDAL> FMoteurPossede;
    bool FConnected = false;
    bool FChargement = false;
    bool FRafraichirBaseDeDonnees = false;
    QString FDatabaseName;
    QString FRepertoireStructure;
    QString FPassword;
    QString FNomFichierStruct;
    TTableStructure TableStruct;
    TTableIndexStructure TableIndex;
    QStringList ListeTables;
    QStringList FTablesPasMettreEnCache;
    QStringList FTablesChargeesEnComplet;
    QStringList FTablesSansFastOpen;
    QRecursiveMutex SCStructure;
    QRecursiveMutex SCIndex;
    QStringList ListeInstanciationsInterdites;
    std::unique_ptr<TIntegritesBase> FRelationsIntegrites;
    int FNumVersionFichierStruct = -1;
    QString FNomTableVersion = QStringLiteral("VERSION");
    std::unique_ptr<TQELDataBase> FBaseSynchronisation;
    QList<QPointer<TQELDataSet>> ListeQELDataSetRelie;
    bool FDestruction = false;
    // Sorted by table name without regard to case.
    std::vector<std::pair<QString, std::unique_ptr<TQELMemTable>>> ListeTableIndexEnCache;
};

// The registry of logical databases, in order of creation.
QList<TQELDataBase*> ListeQELDataBase();
// The first database whose name equals Nom without regard to case, or none.
TQELDataBase* TrouverBaseParNom(const QString& Nom);
