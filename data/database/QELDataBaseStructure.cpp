// The structure of a logical database: loading its structure file and the
// questions the data layer asks of it.
#include "data/database/QELDataBase.h"

#include "data/journal/QELDALJournal.h"
#include "foundation/runtime/SysUtils.h"

#include <QCoreApplication>
#include <QMutexLocker>

// ---- Structure file -----------------------------------------------------------------

void TQELDataBase::DefinirTablesStructure()
{
    // Opens both tables without reading a structure file. The index lock comes first, as elsewhere
    // when both are held.
    QMutexLocker index(&SCIndex);
    QMutexLocker structure(&SCStructure);
    TableStruct.Ouvrir();
    TableIndex.Ouvrir();
}

void TQELDataBase::FermerStructure()
{
    // After closing, the next call of ObtenirTableStruct or ObtenirTableIndex that finds its table
    // inactive loads the structure file again.
    QMutexLocker index(&SCIndex);
    QMutexLocker structure(&SCStructure);
    TableStruct.Fermer();
    TableIndex.Fermer();
    ListeTables.clear();
}

// Looks first for the file name set explicitly, then for a name derived from NomFichierStruct. The
// result is empty when neither search succeeds, which ChargerStructure takes as having no file.
QString TQELDataBase::CheminFichierStructure() const
{
    // Without a directory the explicit name is used as it stands, so it may carry a path of its
    // own. A failed search falls through to the derived name.
    if (!FNomFichierStruct.isEmpty()) {
        const QString chemin = FRepertoireStructure.isEmpty()
            ? FNomFichierStruct
            : IncludeTrailingPathDelimiter(FRepertoireStructure) + FNomFichierStruct;
        const QString trouve = QELFichierStructure::TrouverFichier(chemin);
        if (!trouve.isEmpty())
            return trouve;
    }
    // The derived name is looked for in the program's own directory when no structure directory is
    // set.
    const QString dossier = Trim(FRepertoireStructure).isEmpty()
        ? ExcludeTrailingPathDelimiter(QCoreApplication::applicationDirPath())
        : FRepertoireStructure;
    QString nom = NomFichierStruct();
    // A name such as PAIE becomes DB_PAIE, while db_paie already has the prefix and stays. Names
    // of three characters or fewer are not prefixed.
    if (nom.size() > 3 && !nom.startsWith(QStringLiteral("DB_"), Qt::CaseInsensitive))
        nom = QStringLiteral("DB_") + nom;
    return QELFichierStructure::TrouverFichier(IncludeTrailingPathDelimiter(dossier) + nom);
}

// Replaces the whole structure in memory. Pointers to earlier records become invalid, which is why
// readers keep the lock for as long as they use one.
void TQELDataBase::ChargerStructure()
{
    // ObtenirTableStruct and ObtenirTableIndex call this with both locks already held, so the
    // mutexes have to be recursive.
    QMutexLocker index(&SCIndex);
    QMutexLocker structure(&SCStructure);
    TableStruct.Vider();
    TableIndex.Vider();
    ListeTables.clear();
    // The tables are opened before the file is looked up, so a missing file leaves them open and
    // empty instead of raising an error.
    TableStruct.Ouvrir();
    TableIndex.Ouvrir();
    // This value remains when no file is found, or when reading fails before the version is
    // assigned.
    FNumVersionFichierStruct = -1;
    const QString chemin = CheminFichierStructure();
    if (chemin.isEmpty())
        return;
    FNumVersionFichierStruct =
        LireFichierStructure(QELFichierStructure::ChargerFichier(chemin), TableStruct, TableIndex, ListeTables);
}

// The parameters hide the members of the same names: the lines are read into the tables passed in,
// which need not be those of this database. Returns the version number of the file.
int TQELDataBase::LireFichierStructure(const QStringList& Lignes, TTableStructure& TableStruct,
                                       TTableIndexStructure& TableIndex, QStringList& ListeTables)
{
    return QELFichierStructure::Lire(Lignes, TableStruct, TableIndex, ListeTables);
}

// The lines are built under both locks, so that they show one consistent state, and the file is
// written after their release. A slow disk then does not hold up other threads.
void TQELDataBase::EcrireFichierStructure(const QString& Chemin)
{
    QStringList lignes;
    {
        QMutexLocker index(&SCIndex);
        QMutexLocker structure(&SCStructure);
        lignes = QELFichierStructure::Ecrire(TableStruct, TableIndex, ListeTables, FNumVersionFichierStruct);
    }
    QELFichierStructure::SauverFichier(Chemin, lignes);
}

// ---- Access to the structure tables ---------------------------------------------------

TTableStructure& TQELDataBase::ObtenirTableStruct()
{
    if (!TableStruct.Active()) {
        // Loading takes both locks, the index lock first.
        QMutexLocker index(&SCIndex);
        QMutexLocker structure(&SCStructure);
        // Tested again under the locks, because another thread may have finished loading while
        // this one waited. Loading twice would destroy records that thread already uses.
        if (!TableStruct.Active())
            ChargerStructure();
    }
    // No lock is held on return. Callers take SCStructure themselves before they read or change
    // the table.
    return TableStruct;
}

// Works like ObtenirTableStruct. Whichever of the two is called first loads both tables, as one
// file describes them.
TTableIndexStructure& TQELDataBase::ObtenirTableIndex()
{
    if (!TableIndex.Active()) {
        QMutexLocker index(&SCIndex);
        QMutexLocker structure(&SCStructure);
        if (!TableIndex.Active())
            ChargerStructure();
    }
    return TableIndex;
}

// Returns copies made under the lock, so the caller can go through them while the structure
// changes.
std::vector<TEnregStructureChamp> TQELDataBase::EnregistrementsStructure()
{
    TTableStructure& t = ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    return t.Enregistrements();
}

std::vector<TEnregStructureIndex> TQELDataBase::EnregistrementsIndex()
{
    TTableIndexStructure& t = ObtenirTableIndex();
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    return t.Enregistrements();
}

// ---- Field types ---------------------------------------------------------------------------

TFieldType TQELDataBase::ObtenirTypeChamp(const QString& TypeChampStr)
{
    // Names must match exactly, in upper case and without blanks. Several names share one type, so
    // the way back through NomTypeChamp can differ: DECIMAL becomes ftFloat, which is written as
    // FLOAT.
    static const QHash<QString, TFieldType> types = {
        {QStringLiteral("VARCHAR"), ftString},     {QStringLiteral("MEMO"), ftWideMemo},
        {QStringLiteral("SMALLINT"), ftSmallint},  {QStringLiteral("INTEGER"), ftInteger},
        {QStringLiteral("BIGINT"), ftLargeint},    {QStringLiteral("AUTOINC"), ftAutoInc},
        {QStringLiteral("BOOLEAN"), ftBoolean},    {QStringLiteral("FLOAT"), ftFloat},
        {QStringLiteral("DOUBLE"), ftFloat},       {QStringLiteral("DECIMAL"), ftFloat},
        {QStringLiteral("TIMESTAMP"), ftDateTime}, {QStringLiteral("DATETIME"), ftDateTime},
        {QStringLiteral("DATE"), ftDateTime},      {QStringLiteral("BLOB"), ftBlob},
    };
    const auto it = types.constFind(TypeChampStr);
    if (it == types.cend())
        throw TQELDALException(QStringLiteral("%s: %s"), {TypeChampStr, QStringLiteral("Type de donnée non géré !")});
    return it.value();
}

// Gives the name stored in the structure for a field type. Close types share a name, so ftWord
// comes back as ftSmallint after a round trip through SMALLINT. A type without a name raises an
// error.
QString TQELDataBase::NomTypeChamp(TFieldType Type)
{
    switch (Type) {
    case ftString:
    case ftWideString: return QStringLiteral("VARCHAR");
    case ftSmallint:
    case ftWord: return QStringLiteral("SMALLINT");
    case ftInteger: return QStringLiteral("INTEGER");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("FLOAT");
    case ftBCD: return QStringLiteral("DECIMAL");
    case ftDateTime: return QStringLiteral("TIMESTAMP");
    case ftAutoInc: return QStringLiteral("AUTOINC");
    case ftMemo:
    case ftWideMemo: return QStringLiteral("MEMO");
    case ftLargeint: return QStringLiteral("BIGINT");
    default: break;
    }
    throw TQELDALException(QStringLiteral("%s n'est pas un DataType connue !"), {FieldTypeName(Type)});
}

// ---- Lookups on fields ------------------------------------------------------------------------

const TEnregStructureChamp* TQELDataBase::TrouverChamp(const QString& Table, const QString& Champ)
{
    // The result points into the structure table, or is null for an unknown field. It stays valid
    // while the caller holds SCStructure, which has to be taken before this call.
    return ObtenirTableStruct().Trouver(UpperCase(Table), UpperCase(Champ));
}

TFieldType TQELDataBase::ObtenirTypeChamp(const QString& Table, const QString& Champ)
{
    // The type name is copied under the lock, and its translation, which may raise an error,
    // happens after the release.
    QString type;
    {
        ObtenirTableStruct();
        QMutexLocker verrou(&SCStructure);
        const TEnregStructureChamp* e = TrouverChamp(Table, Champ);
        if (!e)
            throw TQELDALException(QStringLiteral("%s: type de champ non trouvé !"), {Champ});
        type = e->Type;
    }
    return ObtenirTypeChamp(type);
}

// An unknown field returns false and leaves both output parameters untouched. A known field with
// an unsupported type name still raises an error.
bool TQELDataBase::RenseignerInfosChamp(const QString& Table, const QString& Champ, TFieldType& TypeChamp,
                                        int& TailleChamp)
{
    QString type, taille;
    {
        ObtenirTableStruct();
        QMutexLocker verrou(&SCStructure);
        const TEnregStructureChamp* e = TrouverChamp(Table, Champ);
        if (!e)
            return false;
        type = e->Type;
        taille = e->Taille;
    }
    TypeChamp = ObtenirTypeChamp(type);
    // A blank size, as for a date or a number, is reported as 0.
    TailleChamp = StrToIntDef(Trim(taille), 0);
    return true;
}

bool TQELDataBase::ChaineVideAutorisee(const QString& Table, const QString& Champ)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const TEnregStructureChamp* e = TrouverChamp(Table, Champ);
    // A field the structure does not know counts as accepting empty texts.
    return !e || e->VideAutorise == QStringLiteral("O");
}

bool TQELDataBase::NullInterdit(const QString& Table, const QString& Champ)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const TEnregStructureChamp* e = TrouverChamp(Table, Champ);
    // An unknown field counts as refusing nulls, so callers get the stricter answer.
    return !e || e->NullInterdit == QStringLiteral("O");
}

// Takes the field first and the table second, the reverse of the neighbouring lookups. Both are
// strings, so swapped arguments compile and simply find nothing.
bool TQELDataBase::StructureChampExiste(const QString& Champ, const QString& Table)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    return TrouverChamp(Table, Champ) != nullptr;
}

bool TQELDataBase::StructureTableExiste(const QString& Table)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    return ObtenirTableStruct().TableExiste(UpperCase(Table));
}

// Returns the name of the table's first AUTOINC column as the structure spells it, or an empty
// text when there is none.
QString TQELDataBase::ObtenirChampAutoInc(const QString& Table)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const TEnregStructureChamp* e = ObtenirTableStruct().PremierDeType(UpperCase(Table), QStringLiteral("AUTOINC"));
    return e ? e->Champ : QString();
}

// Judges a field by its name alone, across the tables of the structure. It counts as boolean when
// it is BOOLEAN wherever it occurs, and an unknown name gives false.
bool TQELDataBase::ChampBoolean(const QString& NomChamp)
{
    // The types are copied so that the journal is called without the lock.
    QStringList types;
    {
        ObtenirTableStruct();
        QMutexLocker verrou(&SCStructure);
        for (const TEnregStructureChamp* e : ObtenirTableStruct().ParNomDeChamp(UpperCase(NomChamp)))
            types << e->Type;
    }
    if (types.isEmpty())
        return false;
    // Reports names whose type differs between tables. With BOOLEAN in two tables and INTEGER in a
    // third, the message is logged and the answer is false.
    if (types.count(types.first()) != types.size())
        QELDALJournal::Signaler(Format(QStringLiteral("Champ \"%s\" peut être de plusieurs types !"), {NomChamp}));
    return types.count(QStringLiteral("BOOLEAN")) == types.size();
}

// ---- Lookups on indexes --------------------------------------------------------------------------

QString TQELDataBase::ObtenirIndexClePrimaire(const QString& Table)
{
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    const TEnregStructureIndex* e = ObtenirTableIndex().PremierDeProp(UpperCase(Table), QStringLiteral("P"));
    return e ? e->Index : QString();
}

// Returns the key columns as one text separated by semicolons, such as "CODE;JOUR", or an empty
// text when the table has no primary index.
QString TQELDataBase::ObtenirChampsClePrimaire(const QString& Table)
{
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    const TEnregStructureIndex* e = ObtenirTableIndex().PremierDeProp(UpperCase(Table), QStringLiteral("P"));
    return e ? e->Champs : QString();
}

bool TQELDataBase::ChampClePrimaire(const QString& Table, const QString& Champ)
{
    // The key is split and compared name by name, so that CODE is not found inside CODE_SAL.
    const QStringList cles = ObtenirChampsClePrimaire(Table).split(u';', Qt::SkipEmptyParts);
    for (const QString& cle : cles)
        if (Trim(cle).compare(Trim(Champ), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TQELDataBase::ExisteIndexUnique(const QString& Table)
{
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    // Looks for indexes marked U. A primary key, marked P, does not count here although it is
    // unique as well.
    return ObtenirTableIndex().PremierDeProp(UpperCase(Table), QStringLiteral("U")) != nullptr;
}

// ---- Upkeep by the engines -------------------------------------------------------------------------

void TQELDataBase::AjouterStructureTable(const QString& Table, const QString& Champ, int Taille, TFieldType DataType,
                                         bool VideAutorise, bool NullInterdit)
{
    // The record is completed before the lock is taken. NomTypeChamp may refuse the type, and then
    // nothing has been added.
    TEnregStructureChamp e;
    e.Table = UpperCase(Table);
    // Upper-cased like the file's names, so that the lookups find it.
    e.Champ = UpperCase(Champ);
    e.Type = NomTypeChamp(DataType);
    e.Taille = QString::number(Taille);
    e.VideAutorise = VideAutorise ? QStringLiteral("O") : QStringLiteral("N");
    e.NullInterdit = NullInterdit ? QStringLiteral("O") : QStringLiteral("N");
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    // Changes the structure in memory; the file follows when EcrireFichierStructure is called.
    ObtenirTableStruct().Ajouter(std::move(e));
}

// Champs and Tri are parallel lists separated by semicolons, where D marks a descending field.
// Prop is compared exactly with P and U by the lookups, so it has to be in upper case.
void TQELDataBase::AjouterStructureIndex(const QString& Table, const QString& NomIndex, const QString& Prop,
                                         const QString& Tri, const QString& Champs)
{
    TEnregStructureIndex e;
    e.Table = UpperCase(Table);
    e.Index = NomIndex;
    e.Prop = Prop;
    e.Tri = Tri;
    e.Champs = Champs;
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    ObtenirTableIndex().Ajouter(std::move(e));
}

// Removes the column records of the table. Its index records remain until SupprimerStructureIndex
// is called as well.
void TQELDataBase::SupprimerStructureTable(const QString& Table)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    ObtenirTableStruct().SupprimerTable(UpperCase(Table));
}

void TQELDataBase::SupprimerStructureIndex(const QString& Table)
{
    ObtenirTableIndex();
    QMutexLocker verrou(&SCIndex);
    ObtenirTableIndex().SupprimerTable(UpperCase(Table));
}
