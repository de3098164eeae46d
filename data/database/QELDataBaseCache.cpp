// The index-table cache of a logical database.
#include "data/database/QELDataBase.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/SysUtils.h"

#include <functional>

namespace {

using TEntreeCache = std::pair<QString, std::unique_ptr<TQELMemTable>>;

// Strict "less than" on the table name without regard to case. Every std::lower_bound on
// ListeTableIndexEnCache uses it, so entries must be inserted in this same order or the binary
// searches would miss tables that are present. It only gives a position: callers still compare the
// name found there for equality.
bool AvantSansCasse(const TEntreeCache& Entree, const QString& Nom)
{
    return Entree.first.compare(Nom, Qt::CaseInsensitive) < 0;
}

// Appends a record to the cache; each of its fields takes the value Valeur
// gives for the dataset's field of the same name.
void AjouterAuCache(TQELMemTable& Cache, TDataSet* DataSet, const std::function<QVariant(const TField&)>& Valeur)
{
    // The cache's own field list drives the copy, so columns that only the dataset has are
    // ignored, while each cache column must exist in the dataset because the result of FieldByName
    // is dereferenced at once.
    Cache.Append();
    for (int i = 0; i < Cache.FieldCount(); ++i) {
        TField* champ = Cache.Fields(i);
        champ->SetValue(Valeur(*DataSet->FieldByName(champ->FieldName())));
    }
    Cache.Post();
}

} // namespace

bool TQELDataBase::ChercherCle(TQELMemTable* Table, const QStringList& Valeurs)
{
    const int n = static_cast<int>(Valeurs.size());
    // An empty list of values is refused with the same message as five or more.
    if (n < 1 || n > 4)
        throw TQELDALException(
            QStringLiteral("La recherche d'enregistrement dépasse la limite de champs pour la clé primaire (%s)!"),
            {QString::number(n)});
    // Values are paired with the current index's fields by position: with the index "A;B", the
    // first value is looked for in A and the second in B. Callers must therefore give key values
    // in index order.
    const QStringList champs = Table->ChampsIndexCourant().split(u';');
    QVariantList cle;
    for (int i = 0; i < n; ++i) {
        const TField* champ = Table->FindField(champs.value(i));
        const QString texte = Valeurs[i];
        // Only Boolean fields have their text translated, so "vrai" becomes "TRUE" there but stays
        // "vrai" in a text field. Other texts pass through unchanged.
        if (champ && champ->DataType() == ftBoolean) {
            if (texte.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0)
                cle << QStringLiteral("TRUE");
            else if (texte.compare(QStringLiteral("FAUX"), Qt::CaseInsensitive) == 0)
                cle << QStringLiteral("FALSE");
            else
                cle << texte;
        } else {
            cle << texte;
        }
    }
    return Table->FindKey(cle);
}

void TQELDataBase::AjouterTableIndexEnCache(TDataSet* DataSet, const QString& Table, const QStringList& ListeIndex,
                                            const QString& ChampsClePrimaire)
{
    auto cache = std::make_unique<TQELMemTable>();
    cache->SetName(QStringLiteral("TableCache") + Table);
    cache->SetPerformance(pmPetiteMemoire);
    // The columns are created before Open because CreerChamp needs a closed dataset. ListeIndex
    // has to include the fields of ChampsClePrimaire, on which the index below is built.
    for (const QString& nom : ListeIndex) {
        const TField* source = DataSet->FieldByName(nom);
        CreerChamp(cache.get(), source->DataType(), source->DisplayLabel(), source->FieldName(), source->Size(), true,
                   false);
    }
    cache->Open();
    // This setting is on only during the bulk load; records added later through AjouterAuCache are
    // posted with it off.
    cache->SetIgnorerAjoutValeurParDefaut(true);
    // The caller's dataset is moved here, and its previous position is not restored.
    DataSet->First();
    cache->LoadFromDataSet(DataSet, 0);
    cache->SetIgnorerAjoutValeurParDefaut(false);
    cache->IndexDefs().Add(QStringLiteral("PrimaryKey"), ChampsClePrimaire, ixPrimary | ixUnique);
    // Making the key index current is what lets ChercherCle find records by primary key, since it
    // reads the field names from the current index.
    cache->SetIndexName(QStringLiteral("PrimaryKey"));

    // A table already cached under the same name, whatever its case, has its memory table
    // replaced, which destroys the old one and any pointer to it. Otherwise the entry goes in at
    // its sorted place: "Devis" lands between "Client" and "Facture".
    auto it = std::lower_bound(ListeTableIndexEnCache.begin(), ListeTableIndexEnCache.end(), Table, AvantSansCasse);
    if (it != ListeTableIndexEnCache.end() && it->first.compare(Table, Qt::CaseInsensitive) == 0)
        it->second = std::move(cache);
    else
        ListeTableIndexEnCache.emplace(it, Table, std::move(cache));
}

// Idx is written only on success. It stays valid until an entry is inserted or erased, since
// either shifts the positions after it; use it at once, as the methods below do.
bool TQELDataBase::TableIndexEnCache(const QString& Table, int& Idx)
{
    auto it = std::lower_bound(ListeTableIndexEnCache.begin(), ListeTableIndexEnCache.end(), Table, AvantSansCasse);
    if (it == ListeTableIndexEnCache.end() || it->first.compare(Table, Qt::CaseInsensitive) != 0)
        return false;
    if (!it->second->Active()) {
        ListeTableIndexEnCache.erase(it);
        return false;
    }
    Idx = static_cast<int>(it - ListeTableIndexEnCache.begin());
    return true;
}

TQELMemTable* TQELDataBase::ObtenirTableIndexEnCache(int Idx) const
{
    // The cache keeps ownership of the table returned. An index out of range raises
    // std::out_of_range, a negative one included, because the cast turns it into a huge value.
    return ListeTableIndexEnCache.at(static_cast<size_t>(Idx)).second.get();
}

void TQELDataBase::AjouterEnregTableEnCache(TDataSet* DataSet, const QString& Table)
{
    int idx = 0;
    if (!TableIndexEnCache(Table, idx))
        return;
    AjouterAuCache(*ObtenirTableIndexEnCache(idx), DataSet, [](const TField& Source) { return Source.Value(); });
}

void TQELDataBase::AjouterEnregTableEnCache(TDataSet* DataSet, const QString& Table, const TValeursChamps& Valeurs)
{
    int idx = 0;
    if (!TableIndexEnCache(Table, idx))
        return;
    // Valeurs is indexed by the field's position in the dataset, not in the cache, whose columns
    // may be fewer and in another order.
    AjouterAuCache(*ObtenirTableIndexEnCache(idx), DataSet,
                   [&](const TField& Source) { return Valeurs.value(Source.Index()); });
}

// Two kinds of absence are kept apart: a table without a cache gives nullptr, which callers treat
// as nothing to do, while a cached table lacking the record raises.
TQELMemTable* TQELDataBase::LocaliserEnregCache(const QString& Table, const QStringList& ValeurClePrimaire)
{
    int idx = 0;
    if (!TableIndexEnCache(Table, idx))
        return nullptr;
    TQELMemTable* cache = ObtenirTableIndexEnCache(idx);
    if (!ChercherCle(cache, ValeurClePrimaire))
        throw TQELDALException(QStringLiteral("Enregistrement introuvable dans la table \"%s\" du cache !\r\n"
                                              "L'enregistrement peut avoir été modifié/supprimé !"),
                               {Table});
    return cache;
}

void TQELDataBase::ModifierEnregTableEnCache(TDataSet* DataSet, const QString& Table,
                                             const QStringList& ValeurClePrimaire)
{
    // The key values must be those the cache holds now, so after a key change the old ones are
    // needed; the copy below then writes the new key along with the other columns.
    TQELMemTable* cache = LocaliserEnregCache(Table, ValeurClePrimaire);
    if (!cache)
        return;
    cache->Edit();
    for (int i = 0; i < cache->FieldCount(); ++i) {
        TField* champ = cache->Fields(i);
        // Unlike an addition, a cache column the dataset lacks is tolerated and keeps its cached
        // value.
        if (const TField* source = DataSet->FindField(champ->FieldName()))
            champ->SetValue(source->Value());
    }
    cache->Post();
}

void TQELDataBase::SupprimerEnregTableEnCache(const QString& Table, const QStringList& ValeurClePrimaire)
{
    if (TQELMemTable* cache = LocaliserEnregCache(Table, ValeurClePrimaire))
        cache->Delete();
}

void TQELDataBase::VerifierEnregCacheExiste(const QString& Table, const QStringList& ValeurClePrimaire)
{
    // The result is dropped because only the exception matters; a table with no cache passes
    // without error. A successful check also moves the cached table onto the record.
    LocaliserEnregCache(Table, ValeurClePrimaire);
}

void TQELDataBase::SupprimerTableIndexEnCache(const QString& Tables)
{
    for (const QString& brut : Tables.split(u',')) {
        // Spaces around the commas are accepted, so "CLIENT, FACTURE" drops both tables. Names
        // that are not cached are skipped.
        const QString table = Trim(brut);
        auto it = std::lower_bound(ListeTableIndexEnCache.begin(), ListeTableIndexEnCache.end(), table, AvantSansCasse);
        if (it != ListeTableIndexEnCache.end() && it->first.compare(table, Qt::CaseInsensitive) == 0)
            ListeTableIndexEnCache.erase(it);
    }
}

void TQELDataBase::ViderCache()
{
    ListeTableIndexEnCache.clear();
}
