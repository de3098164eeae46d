#pragma once
// The program's own in-memory table: every dataset of the program keeps its
// rows here. Typed rows with real nulls and a tag per record; named indexes
// (several fields, descending, unique, case-insensitive) kept sorted as rows
// change; the visible rows follow the current index and the active filter
// (text or callback), range and master/detail link; key searches, Locate and
// Lookup; bookmarks that stay valid while other rows come and go; copying
// another dataset; CSV files.

#include "data/datasets/DataSet.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/IndexDefs.h"
#include "data/datasets/LigneMem.h"

#include <QIODevice>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TFiltreTexte;
class TQELMemTable;

// Options of LoadFromDataSet.
enum TOptionCopie
{
    mtcpoStructure = 1,        // the source's fields replace ours
    mtcpoOnlyActiveFields = 2, // only the source's visible fields
    mtcpoProperties = 4,       // labels, widths, visibility, alignment, required
    mtcpoFieldIndex = 8,       // fields keep the source's order
    mtcpoLookup = 16,          // lookup fields are copied as data
    mtcpoCalculated = 32,      // calculated fields are copied as data
    mtcpoAppend = 64           // add to the rows already here
};
using TOptionsCopie = int;

enum TPerformanceMemoire
{
    pmRapide,
    pmEquilibre,
    pmPetiteMemoire
};

// One stored row.
struct TEnregMem
{
    quint64 Id = 0; // bookmark; never reused
    int Tag = 0;
    TLigneMem Valeurs;
};

class TQELMemTable : public TDataSet
{
    Q_OBJECT

public:
    explicit TQELMemTable(QObject* Owner = nullptr);
    ~TQELMemTable() override;
    QString ClassName() const override { return QStringLiteral("TQELMemTable"); }

    // ---- Cursor ------------------------------------------------------------
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    int MoveBy(int Distance) override;
    bool Eof() override;
    bool Bof() override;
    bool IsEmpty() override;
    int RecNo() override;
    void SetRecNo(int Numero) override;
    int GetRecordCount() override;
    // The stored row count, whatever the filter, range or link.
    int NombreEnregistrementsStockes() const { return static_cast<int>(FEnregs.size()); }

    // ---- Tag of the active record -------------------------------------------------
    int RecordTag();
    void SetRecordTag(int Tag);

    // ---- Indexes --------------------------------------------------------------
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    const TIndexDefs& IndexDefs() const { return FIndexDefs; }
    void AddIndex(const QString& Nom, const QString& Champs, TIndexOptions Options,
                  const QString& ChampsDesc = QString());
    void DeleteIndex(const QString& Nom);
    const QString& IndexName() const { return FIndexName; }
    virtual void SetIndexName(const QString& Nom);
    // Fields separated by ';', each optionally followed by ":D" (descending)
    // or ":N" (without case); an index on them is made when none fits.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    virtual void SetIndexFieldNames(const QString& Champs);
    // The fields of the current index, ';'-separated, without markers.
    QString ChampsIndexCourant() const;
    // Sorts on these fields (IndexFieldNames syntax).
    void SortOn(const QString& Champs) { SetIndexFieldNames(Champs); }
    // Switching maintenance off leaves the orderings stale until it is
    // switched on again, which rebuilds them (and checks unique keys).
    bool EnableIndexes() const { return FIndexActifs; }
    void SetEnableIndexes(bool Actifs);
    // Rebuilds every index from the rows.
    void UpdateIndexes();

    // ---- Key searches on the current index ------------------------------------
    // Exact search on the leading fields of the current index.
    bool FindKey(const QVariantList& Valeurs);
    void FindNearest(const QVariantList& Valeurs);
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();

    // ---- Ranges over the current index -------------------------------------------
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList& Debut, const QVariantList& Fin);
    bool RangeActive() const { return FPlageActive; }

    // ---- Searches ---------------------------------------------------------------
    // Values: one variant, or a QVariantList with one value per field.
    bool Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options = 0) override;
    QVariant Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat) override;

    // ---- Bookmarks ----------------------------------------------------------------
    TBookmark GetBookmark() override;
    void GotoBookmark(TBookmark Signet) override;
    bool BookmarkValid(TBookmark Signet) override;

    // ---- Filter -----------------------------------------------------------------------
    void SetFilterText(const QString& Texte) override;
    void SetFiltered(bool Filtre) override;
    void SetFilterOptions(TFilterOptions Options) override;

    // ---- Master/detail --------------------------------------------------------------
    TDataSource* MasterSource() const { return FLienMaitre.DataSource(); }
    virtual void SetMasterSource(TDataSource* Source);
    const QString& MasterFields() const { return FMasterFields; }
    virtual void SetMasterFields(const QString& Champs);
    // Detail fields matched against MasterFields; by default the leading
    // fields of the current index, else the same names.
    const QString& DetailFields() const { return FDetailFields; }
    virtual void SetDetailFields(const QString& Champs);

    // ---- Storage ---------------------------------------------------------------------
    void EmptyTable();
    // The table's own lock, for callers that share the table between
    // threads; the table itself does not take it.
    void Lock() { FVerrouTable.lock(); }
    void Unlock() { FVerrouTable.unlock(); }
    // Closes and forgets fields, definitions, indexes and rows.
    void Reset();
    // Creates the table from its field definitions (open and empty).
    void CreateTable();
    qint64 AutoIncMax() const { return FAutoIncMax; }
    void SetAutoIncMax(qint64 Valeur) { FAutoIncMax = Valeur; }
    bool AutoReposition() const { return FAutoReposition; }
    void SetAutoReposition(bool Auto) { FAutoReposition = Auto; }
    // New records take the fields' default expressions unless this is set.
    bool IgnorerAjoutValeurParDefaut() const { return FIgnorerAjoutValeurParDefaut; }
    void SetIgnorerAjoutValeurParDefaut(bool Ignorer) { FIgnorerAjoutValeurParDefaut = Ignorer; }
    TPerformanceMemoire Performance() const { return FPerformance; }
    void SetPerformance(TPerformanceMemoire P) { FPerformance = P; }

    void LoadFromDataSet(TDataSet* Source, TOptionsCopie Options);

    // For loads that fill an open table row by row: true while nothing would
    // see the difference between AjouterLigneChargee and Append, field
    // writes and Post (browsing; no event handler, data source, field
    // event, calculated field, filter, range, link or default value).
    virtual bool AjoutDirectPossible();
    // Appends a row of stored values, one per field as ConvertirPourStockage
    // gives them, at the end, and makes it current, without events; the
    // row moves into the table. False, with nothing changed, when Post
    // would refuse the row (a required field
    // empty, a unique key taken): Append and Post then say why.
    virtual bool AjouterLigneChargee(TLigneMem& Valeurs);
    // The table's own row for AjouterLigneChargee, nulls one per field: its
    // block comes from the zones where the table keeps loaded rows, one
    // allocation for many rows.
    TLigneMem& LigneChargee();
    // While set, by a load whose rows go through Append and Post, rows
    // posted as new take their block from those zones too, and share the
    // texts the loader repeats.
    void SetInsertionsEnZone(bool EnZone);
    bool InsertionsEnZone() const { return FInsertionsEnZone; }
    // The stored default of each field that has one, by field index, as a
    // new record takes them (none while IgnorerAjoutValeurParDefaut).
    std::vector<std::pair<int, QVariant>> ValeursParDefaut();
    // The stored values of the current record, for copies that read them
    // directly; null when not browsing, when the record has calculated
    // values, or when none is current.
    const TLigneMem* LigneCourante();
    // Writes into Ligne, at each pair's first field (of another table),
    // what setting it to the Value of the second (one of ours) on the
    // current record would store: values stored alike are shared, not
    // copied; the others are converted as Value and SetValue do, which may
    // raise their error. False, Ligne untouched, without LigneCourante.
    bool CopierValeursCourantes(TLigneMem& Ligne, const std::vector<std::pair<TField*, const TField*>>& Champs);

    // CSV: ';' between fields, '"' around texts (doubled inside), a first
    // line of field names, a second of types ("String(30)", "Integer" ...),
    // values in the program's French formats, an empty cell for null.
    void SaveToCSV(QIODevice& Flux);
    void SaveToCSVFile(const QString& Fichier);
    void LoadFromCSV(QIODevice& Flux);
    void LoadFromCSVFile(const QString& Fichier);

    // Called while loading, with the loaded values readable through the fields.
    TFilterRecordEvent OnLoadRecord;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalEdit() override;
    void InternalInsert(bool EnFin) override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    QVariant ValeurEnregistrement(int Index) override;
    void ChampsModifies() override;
    void DoOnNewRecord() override;

    // Positioning primitives (descendants may refuse them first).
    virtual void InternalFirst();
    virtual void InternalLast();
    virtual void InternalNext();
    virtual void InternalPrior();
    // The cursor has reached a record (VersArriere: moving backwards).
    virtual void EnregistrementLu(bool VersArriere) { }
    // The master moved or changed.
    virtual void MasterChanged();

    // Direct access to rows for descendants that complete records.
    TEnregMem* EnregistrementCourant();
    int PositionCourante();
    int TailleVue();
    TEnregMem* EnregistrementVue(int Position);
    void EcrireValeurDirecte(TEnregMem* Enreg, int Champ, const QVariant& Stocke);
    // Appends a row from stored values without events (filling).
    TEnregMem* AjouterEnregistrementDirect(std::vector<QVariant> Valeurs);

    void FinEditionCle(bool Valider) override;

private:
    std::recursive_mutex FVerrouTable;
    struct Index;
    struct Vue;
    struct CacheRecherche;
    class LienMaitre : public TDataLink
    {
    public:
        explicit LienMaitre(TQELMemTable* Table) : FTable(Table) { }
        void DataEvent(TDataEvent Evenement, TField* Champ) override;

    private:
        TQELMemTable* FTable;
    };
    enum class CleEditee
    {
        Aucune,
        Recherche,
        DebutPlage,
        FinPlage
    };

    // Views and cursor.
    void InvaliderVue();
    void InvaliderDonnees();
    void AssurerVue();
    void ConstruireVue();
    void Repositionner();
    int PositionDans(const TEnregMem* Enreg);
    void AllerA(int Position, bool VersArriere);
    void Deplacer(int Position, bool VersArriere, bool Evenements);
    bool Accepte(TEnregMem* Enreg);
    void CalculerEnregistrement(TEnregMem* Enreg);

    // Indexes.
    void SynchroniserIndex();
    Index* IndexCourant();
    Index* CreerIndex(const QString& Nom, const QString& Champs, TIndexOptions Options, const QString& ChampsDesc,
                      const QString& ChampsSansCasse, bool Auto);
    Index* IndexPourChamps(const QString& Description);
    void AssurerIndex(Index& Idx);
    void RetirerDesIndex(TEnregMem* Enreg);
    void AjouterAuxIndex(TEnregMem* Enreg);
    template <typename Ligne>
    void VerifierUnicite(const Ligne& Valeurs, const TEnregMem* Exclu);
    std::vector<QVariant> CleStockee(const Index& Idx, const QVariantList& Valeurs, int& Nombre) const;
    int ChercherCle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte);
    // The current index; without one a search on a key is refused.
    Index& IndexDeRecherche();
    // Moves to the record of the key (exact, or the nearest); false when
    // there is none.
    bool AllerACle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte);
    std::vector<QVariant> CleDepuisTampon(const std::vector<QVariant>& Tampon, int& Nombre);
    // The search key being edited, posted; refused when it holds no value.
    std::vector<QVariant> CleDeRecherche(int& Nombre);
    // Closes and drops the fields, their definitions and the indexes.
    void OublierStructure();

    // Searches.
    struct CriteresRecherche;
    int Chercher(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options);
    CriteresRecherche CriteresDe(const std::vector<TField*>& Champs, const QVariant& Valeurs, TLocateOptions Options);
    int ChercherEnCalculant(const CriteresRecherche& Criteres);
    // The position found along the view's index, or none when the index
    // does not lead with the searched fields.
    std::optional<int> ChercherDansOrdre(const CriteresRecherche& Criteres);
    // The position found in the sorted copy kept for repeated searches, or
    // none while no copy is worth making.
    std::optional<int> ChercherParCache(const QString& Champs, TLocateOptions Options,
                                        const CriteresRecherche& Criteres);
    void RetirerEnregistrement(TEnregMem* Enreg);
    TEnregMem* EnregistrementDeSignet(TBookmark Signet) const;
    TEnregMem* Conserver(std::unique_ptr<TEnregMem> Enreg);
    void VerifierEditionCle();
    void EditerCle(CleEditee Cle, const std::vector<QVariant>* Depart);
    void LireCSV(QIODevice& Flux);

    TIndexDefs FIndexDefs;
    quint64 FVersionIndexDefs = ~0ULL;
    std::vector<std::unique_ptr<Index>> FIndex;
    QString FIndexName;
    QString FIndexFieldNames;
    Index* FIndexCourant = nullptr;
    bool FIndexActifs = true;

    std::vector<TEnregMem*> FEnregs; // physical order
    // Where loaded rows keep their values; declared before the rows, so
    // that it outlives them.
    TReserveLignes FReserveLignes;
    TLigneMem FLigneChargee;
    bool FInsertionsEnZone = false;
    TPartageTextes FTextesInseres;
    void OublierLignes();
    // Owns the rows, in creation order, so by increasing Id: a bookmark is
    // found by a binary search, with no node per row.
    std::vector<std::unique_ptr<TEnregMem>> FParId;
    quint64 FProchainId = 1;
    qint64 FAutoIncMax = 0;
    bool FAutoReposition = true;
    TPerformanceMemoire FPerformance = pmEquilibre;

    std::unique_ptr<Vue> FVue;
    bool FVueValide = false;
    quint64 FGeneration = 0;
    TEnregMem* FCourant = nullptr;
    int FPosition = -1;
    bool FBof = true;
    bool FEof = true;
    TEnregMem* FEnregEvalue = nullptr; // filter, calculation or load
    TEnregMem* FInsertionAvant = nullptr;
    TEnregMem* FEnregEdite = nullptr;
    bool FIgnorerAjoutValeurParDefaut = false;

    std::unique_ptr<TFiltreTexte> FFiltreTexte;
    bool FFiltreAnalyse = false;

    CleEditee FCleEditee = CleEditee::Aucune;
    std::vector<QVariant> FCleRecherche, FDebutPlage, FFinPlage;
    bool FPlageActive = false;
    std::vector<QVariant> FPlageDebut, FPlageFin; // stored keys in force
    int FPlageNbDebut = 0, FPlageNbFin = 0;

    LienMaitre FLienMaitre{this};
    QString FMasterFields;
    QString FDetailFields;
    std::vector<QVariant> FValeursMaitre;
    bool FLienActif = false;

    std::unique_ptr<CacheRecherche> FCache;
};
