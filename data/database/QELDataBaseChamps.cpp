// Fields, index definitions and default values of datasets, made from the
// structure of a logical database.
#include "data/database/QELDataBase.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/SysUtils.h"

#include <QMutexLocker>

namespace {

// Error texts name the dataset when it has a name and the table otherwise, so the message still
// tells where the failure arose.
QString NomPourMessage(const TDataSet* DataSet, const QString& Table)
{
    return DataSet->Name().isEmpty() ? Table : DataSet->Name();
}

} // namespace

// Builds the field in a local owner, applies its settings and then hands ownership to the dataset.
// The returned pointer therefore belongs to the dataset and must not be deleted by the caller.
TField* TQELDataBase::CreerChamp(TDataSet* DataSet, TFieldType TypeChamp, const QString& Libelle, const QString& Nom,
                                 int Taille, bool ChampVisible, bool Requis)
{
    std::unique_ptr<TField> champ;
    switch (TypeChamp) {
    case ftString:
    case ftWideString:
        // The declared length decides the class: a VARCHAR of 255 becomes a string field, one of
        // 256 a wide memo.
        if (Taille < 256)
            champ = std::make_unique<TStringField>(Nom);
        else
            champ = std::make_unique<TWideMemoField>(Nom);
        break;
    case ftSmallint: champ = std::make_unique<TSmallintField>(Nom); break;
    case ftInteger: champ = std::make_unique<TIntegerField>(Nom); break;
    case ftWord: champ = std::make_unique<TWordField>(Nom); break;
    case ftBoolean: champ = std::make_unique<TBooleanField>(Nom); break;
    case ftFloat:
    case ftBCD: champ = std::make_unique<TFloatField>(Nom); break;
    case ftCurrency: champ = std::make_unique<TCurrencyField>(Nom); break;
    case ftDate:
    case ftDateTime: champ = std::make_unique<TDateTimeField>(Nom); break;
    case ftAutoInc: champ = std::make_unique<TAutoIncField>(Nom); break;
    case ftBlob: champ = std::make_unique<TBlobField>(Nom); break;
    case ftLargeint: champ = std::make_unique<TLargeintField>(Nom); break;
    case ftWideMemo: champ = std::make_unique<TWideMemoField>(Nom); break;
    // A type without a case stops here, before the dataset has been touched, so this call adds no
    // half-made field.
    default: throw TQELDALException(QStringLiteral("Type de donnée non géré !"));
    }
    champ->SetRequired(Requis);
    champ->SetDisplayLabel(Libelle);
    // The test looks at the type asked for, not at the class built. A VARCHAR of 300 made into a
    // wide memo therefore still receives 300 as its size.
    if (TypeChamp == ftString || TypeChamp == ftMemo || TypeChamp == ftWideString || TypeChamp == ftWideMemo)
        champ->SetSize(Taille);
    champ->SetVisible(ChampVisible);
    return DataSet->AjouterChamp(std::move(champ));
}

// Turns one record of the structure into a field. The column name serves as both label and field
// name, and the field is not marked as required, whatever the record says about nulls.
TField* TQELDataBase::CreerChampStructure(TDataSet* DataSet, const TEnregStructureChamp& E, bool Visible)
{
    // A size that is blank or no number becomes 0 instead of raising an error, which suits types
    // that have no length.
    return CreerChamp(DataSet, ObtenirTypeChamp(E.Type), E.Champ, E.Champ, StrToIntDef(Trim(E.Taille), 0), Visible,
                      false);
}

// Creates a visible field for each column the structure knows of the table, in the order
// ChampsDeTable returns them. A table without columns is taken as unknown.
void TQELDataBase::CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table)
{
    // The structure is loaded before SCStructure is taken, because loading locks SCIndex first and
    // SCStructure second. Starting a load with SCStructure already held would reverse that order
    // and could deadlock with another thread.
    ObtenirTableStruct();
    // The list holds pointers to records inside TableStruct. The lock has to last until the last
    // one is used, since a reload empties that table.
    QMutexLocker verrou(&SCStructure);
    const auto champs = TableStruct.ChampsDeTable(UpperCase(Table));
    if (champs.empty())
        throw TQELDALException(QStringLiteral("Table \"%s\" inexistante dans la base de données !"), {Table});
    for (const TEnregStructureChamp* e : champs)
        CreerChampStructure(DataSet, *e, true);
}

// Creates the named columns in the order given. An unknown name raises an error, and the fields
// made before it stay in the dataset.
void TQELDataBase::CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table,
                                               const std::vector<QString>& Champs)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const QString table = UpperCase(Table);
    for (const QString& nom : Champs) {
        const TEnregStructureChamp* e = TableStruct.Trouver(table, UpperCase(nom));
        if (!e)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."), {NomPourMessage(DataSet, Table), nom});
        CreerChampStructure(DataSet, *e, true);
    }
}

// Forgiving counterpart of the overload above: names the structure does not know are skipped
// without an error.
void TQELDataBase::CreerChampsPersistantsTable(TDataSet* DataSet, const QString& Table, const QStringList& ListeChamps)
{
    // Joining and splitting again lets one entry hold several names, parted by commas or
    // semicolons. The list "code;nom", "ville" becomes CODE, NOM and VILLE.
    const QStringList noms = UpperCase(ListeChamps.join(u',')).replace(u';', u',').split(u',');
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const QString table = UpperCase(Table);
    for (const QString& brut : noms) {
        const QString nom = Trim(brut);
        if (nom.isEmpty())
            continue;
        if (const TEnregStructureChamp* e = TableStruct.Trouver(table, nom))
            CreerChampStructure(DataSet, *e, true);
    }
}

// Adds the columns used by the table's indexes that the dataset lacks, as hidden fields, so that
// AjouterIndex later finds the fields it needs.
void TQELDataBase::AjouterChampsIndexInvisible(TDataSet* DataSet, const QString& Table)
{
    const QString table = UpperCase(Table);
    ObtenirTableIndex();
    ObtenirTableStruct();
    // Both locks are needed, as index records and column records are read together. They are taken
    // in the order ChargerStructure uses, index first.
    QMutexLocker index(&SCIndex);
    QMutexLocker structure(&SCStructure);
    for (const TEnregStructureIndex* idx : TableIndex.IndexDeTable(table))
        for (const QString& nom : idx->Champs.split(u';', Qt::SkipEmptyParts)) {
            // Also covers a column shared by two indexes: the first index adds the field and the
            // second finds it already there.
            if (DataSet->FindField(nom))
                continue;
            if (const TEnregStructureChamp* e = TableStruct.Trouver(table, UpperCase(nom)))
                CreerChampStructure(DataSet, *e, false);
        }
}

// Adds the missing key columns as hidden fields. Unlike the index variant it is strict: a table
// without a primary key, or a key column absent from the structure, raises an error.
void TQELDataBase::AjouterChampsClePrimaireInvisible(TDataSet* DataSet, const QString& Table)
{
    // The key comes back as a copied text, with SCIndex already released, so the two locks are not
    // nested here.
    const QString cle = ObtenirChampsClePrimaire(Table);
    if (cle.isEmpty())
        throw TQELDALException(QStringLiteral("Pas de clé primaire trouvée dans la table: \"%s\" !"), {Table});
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    for (const QString& nom : cle.split(u';', Qt::SkipEmptyParts)) {
        if (DataSet->FindField(nom))
            continue;
        const TEnregStructureChamp* e = TableStruct.Trouver(UpperCase(Table), UpperCase(nom));
        if (!e)
            throw TQELDALException(
                QStringLiteral("Le champ \"%s\" de la table \"%s\" n'existe pas dans la structure !"), {nom, Table});
        CreerChampStructure(DataSet, *e, false);
    }
}

// Brings the memory table's index definitions in line with the structure. A definition with the
// same name and fields is kept, one with other fields is replaced, and a new one is added if the
// dataset has its fields.
void TQELDataBase::AjouterIndex(TQELMemTable* DataSet, const QString& Table, bool DeclarerPropUnique)
{
    // The records are copied so that the index lock is released before the memory table's
    // definitions and indexes are changed.
    std::vector<TEnregStructureIndex> index;
    {
        ObtenirTableIndex();
        QMutexLocker verrou(&SCIndex);
        for (const TEnregStructureIndex* e : TableIndex.IndexDeTable(UpperCase(Table)))
            index.push_back(*e);
    }
    TIndexDefs& defs = DataSet->IndexDefs();
    for (const TEnregStructureIndex& e : index) {
        int i = defs.IndexOf(e.Index);
        // The field lists are compared as texts, ignoring case: "CODE;NOM" equals "code;nom" but
        // differs from "NOM;CODE", because the order of fields decides the sorting.
        if (i >= 0 && defs[i].Fields.compare(e.Champs, Qt::CaseInsensitive) != 0) {
            defs[i].Options = 0;
            DataSet->DeleteIndex(e.Index);
            // Whatever the memory table kept, the structure's definition replaces it.
            if ((i = defs.IndexOf(e.Index)) >= 0)
                defs.Delete(i);
        }
        // A definition that survived the comparison is left whole, including its options and
        // descending fields.
        if (defs.IndexOf(e.Index) >= 0)
            continue;
        // Empty parts are kept here, so that a field has the same position in this list as its
        // direction has in Tri.
        const QStringList champs = e.Champs.split(u';');
        bool tousPresents = !e.Champs.isEmpty();
        for (const QString& nom : champs)
            tousPresents = tousPresents && DataSet->FindField(nom) != nullptr;
        // An index over a field the dataset lacks could not be built, so it is left out silently.
        if (!tousPresents)
            continue;

        // Directions go with fields by position. Champs "CODE;JOUR" with Tri "A;D" gives JOUR as
        // the descending field. A Tri shorter than the field list yields empty entries, which
        // count as ascending, and boolean fields stay ascending even when marked D.
        const QStringList tris = e.Tri.split(u';');
        QStringList descendants;
        for (qsizetype k = 0; k < champs.size(); ++k)
            if (tris.value(k) == QStringLiteral("D") && DataSet->FindField(champs[k])->DataType() != ftBoolean)
                descendants << champs[k];
        TIndexOptions options = 0;
        if (!descendants.isEmpty())
            options |= ixDescending;
        if (e.Prop == QStringLiteral("P"))
            options |= ixPrimary;
        // Uniqueness is declared on request, for primary and unique indexes alike. Without it a
        // primary index keeps its primary option but not the unique one.
        if (DeclarerPropUnique && (e.Prop == QStringLiteral("P") || e.Prop == QStringLiteral("U")))
            options |= ixUnique;
        TIndexDef& def = defs.Add(e.Index, e.Champs, options);
        def.DescFields = descendants.join(u';');
    }
}

// Translates the defaults of the structure into default expressions of the fields. Fields without
// a column of that name keep what they have.
void TQELDataBase::AjouterValeursParDefaut(TDataSet* DataSet, const QString& Table)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const QString table = UpperCase(Table);
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* champ = DataSet->Fields(i);
        const TEnregStructureChamp* e = TableStruct.Trouver(table, UpperCase(champ->FieldName()));
        if (!e)
            continue;
        // A boolean does not get a NULL default: VRAI in upper or lower case gives True, and
        // anything else, even an empty default, gives False. For other types an empty default
        // becomes NULL, while a pair of double quotes becomes an empty expression, which
        // TQELDataSet::DoOnNewRecord turns into an empty text.
        if (champ->DataType() == ftBoolean)
            champ->SetDefaultExpression(UpperCase(e->Defaut) == QStringLiteral("VRAI") ? QStringLiteral("True")
                                                                                       : QStringLiteral("False"));
        else if (e->Defaut.isEmpty() || UpperCase(e->Defaut) == QStringLiteral("NULL"))
            champ->SetDefaultExpression(QStringLiteral("NULL"));
        else if (e->Defaut == QStringLiteral("\"\""))
            champ->SetDefaultExpression(QString());
        else
            champ->SetDefaultExpression(e->Defaut);
    }
}

// Checks that the data fields exist in the structure and that string sizes agree with it.
// AutoTailleChamp decides whether a differing size is corrected or reported.
void TQELDataBase::AttribuerTailleChamps(TDataSet* DataSet, const QString& Table, bool AutoTailleChamp)
{
    ObtenirTableStruct();
    QMutexLocker verrou(&SCStructure);
    const QString table = UpperCase(Table);
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* champ = DataSet->Fields(i);
        // Calculated and lookup fields have no column behind them, so looking them up would raise
        // a false error.
        if (champ->FieldKind() != fkData)
            continue;
        const TEnregStructureChamp* e = TableStruct.Trouver(table, UpperCase(champ->FieldName()));
        if (!e)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."),
                                   {NomPourMessage(DataSet, Table), champ->FieldName()});
        // Only texts carry a size of their own; numbers and dates have none.
        if (champ->DataType() != ftString && champ->DataType() != ftWideString)
            continue;
        const int taille = StrToIntDef(Trim(e->Taille), 0);
        if (champ->Size() == taille)
            continue;
        if (!AutoTailleChamp)
            throw TQELDALException(QStringLiteral("Champ persistant \"%s\" a une taille incorrecte !"),
                                   {champ->FieldName()});
        champ->SetSize(taille);
    }
}

// Rejects a calculated field that bears the name of a real column, since the two could not be told
// apart by name. StructureChampExiste takes its own lock, so none is held here.
void TQELDataBase::VerifierNomChampsCalcule(TDataSet* DataSet, const QString& Table)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* champ = DataSet->Fields(i);
        if (champ->FieldKind() == fkCalculated && StructureChampExiste(champ->FieldName(), Table))
            throw TQELDALException(
                QStringLiteral("Champ calculé \"%s\" a le même nom que un champ de la table \"%s\" !"),
                {champ->FieldName(), Table});
    }
}

// Collects the fields covered by the table's indexes that are present in the dataset, leaving out
// repeated names. ClesSeulement restricts the search to primary and unique indexes.
QStringList TQELDataBase::ChampsDesIndex(TDataSet* DataSet, const QString& Table, bool ClesSeulement)
{
    std::vector<TEnregStructureIndex> index;
    {
        ObtenirTableIndex();
        QMutexLocker verrou(&SCIndex);
        for (const TEnregStructureIndex* e : TableIndex.IndexDeTable(UpperCase(Table)))
            if (!ClesSeulement || e->Prop == QStringLiteral("P") || e->Prop == QStringLiteral("U"))
                index.push_back(*e);
    }
    // In the order of the structure's index on TABLE and PROP.
    std::stable_sort(index.begin(), index.end(),
                     [](const TEnregStructureIndex& a, const TEnregStructureIndex& b) { return a.Prop < b.Prop; });
    // The first index naming a field fixes its place. With P on ID and U on CODE;ID the result is
    // ID, CODE.
    QStringList r;
    for (const TEnregStructureIndex& e : index)
        for (const QString& nom : e.Champs.split(u';', Qt::SkipEmptyParts))
            if (DataSet->FindField(nom) && !r.contains(nom, Qt::CaseInsensitive))
                r << nom;
    return r;
}

QStringList TQELDataBase::ObtenirListeCleUnique(TDataSet* DataSet, const QString& Table)
{
    return ChampsDesIndex(DataSet, Table, true);
}

QStringList TQELDataBase::ObtenirListeChampsIndex(TDataSet* DataSet, const QString& Table)
{
    return ChampsDesIndex(DataSet, Table, false);
}
