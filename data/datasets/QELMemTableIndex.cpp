// The orderings of the in-memory table, one per index definition.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"

using namespace QELMemTableInterne;

// Fills the result from the high byte down, which lets a plain integer comparison order texts. For
// "é" (U+00E9) the bytes C3 and A9 go to shifts 56 and 48, giving 0xC3A9000000000000.
quint64 QELMemTableInterne::PrefixeTexte(const QString& Texte)
{
    quint64 prefixe = 0;
    int decalage = 56;
    const auto ajouter = [&](unsigned Octet) {
        // A unit of several bytes can start at the last slot; its remaining bytes are dropped
        // here, as a negative shift would be undefined.
        if (decalage >= 0)
            prefixe |= static_cast<quint64>(Octet) << decalage;
        decalage -= 8;
    };
    for (const QChar c : Texte) {
        if (decalage < 0)
            break;
        const unsigned u = c.unicode();
        if (u < 0x80) {
            ajouter(u);
        } else if (u < 0x800) {
            ajouter(0xC0 | (u >> 6));
            ajouter(0x80 | (u & 0x3F));
        } else {
            ajouter(0xE0 | (u >> 12));
            ajouter(0x80 | ((u >> 6) & 0x3F));
            ajouter(0x80 | (u & 0x3F));
        }
    }
    return prefixe;
}

// ---- Indexes ---------------------------------------------------------------------------

TQELMemTable::Index* TQELMemTable::CreerIndex(const QString& Nom, const QString& Champs, TIndexOptions Options,
                                              const QString& ChampsDesc, const QString& ChampsSansCasse, bool Auto)
{
    auto idx = std::make_unique<Index>();
    idx->Nom = Nom;
    idx->Auto = Auto;
    idx->Definition = TIndexDef{Nom, Champs, Options, ChampsDesc, ChampsSansCasse};
    idx->Unique = (Options & ixUnique) != 0;
    for (const QString& n : Champs.split(u';')) {
        const QString nom = Trim(n);
        if (nom.isEmpty())
            continue;
        const TField* champ = FindField(nom);
        if (!champ)
            throw EDatabaseError(
                QStringLiteral("%1: Champ '%2' non trouvé dans l'index \"%3\".").arg(NomPourMessage(), nom, Nom));
        if (champ->FieldKind() != fkData && champ->FieldKind() != fkInternalCalc && champ->FieldKind() != fkCalculated)
            throw EDatabaseError(
                QStringLiteral("%1: le champ '%2' ne peut pas servir d'index").arg(NomPourMessage(), nom));
        idx->Champs.push_back(champ->Index());
        // An empty name list counts as containing the field, so ixDescending without ChampsDesc
        // makes the whole key descending; with "A;B" and ChampsDesc "B", Desc becomes 0, 1. Case
        // insensitivity follows the same rule.
        idx->Desc.push_back((Options & ixDescending) && ListeContient(ChampsDesc, nom) ? 1 : 0);
        idx->SansCasse.push_back((Options & ixCaseInsensitive) && ListeContient(ChampsSansCasse, nom) ? 1 : 0);
    }
    if (idx->Champs.empty())
        throw EDatabaseError(QStringLiteral("%1: l'index \"%2\" n'a aucun champ").arg(NomPourMessage(), Nom));
    for (int f : idx->Champs)
        idx->TypesStockage.push_back(TField::TypeStockage(Fields(f)->DataType()));
    idx->DefinirGenres();
    // Reached only after the checks above, so a rejected definition leaves FIndex as it was. The
    // index starts out Invalide and is filled later by AssurerIndex. The returned pointer survives
    // growth of FIndex because the vector holds unique_ptr.
    FIndex.push_back(std::move(idx));
    return FIndex.back().get();
}

// Rebuilds the index list to match FIndexDefs when its version has moved, carrying over the
// orderings whose definition is unchanged so that they need no new sort.
void TQELMemTable::SynchroniserIndex()
{
    if (!Active() || FVersionIndexDefs == FIndexDefs.Version())
        return;
    std::vector<std::unique_ptr<Index>> anciens;
    anciens.swap(FIndex);
    Index* courant = FIndexCourant;
    FIndexCourant = nullptr;
    try {
        for (int i = 0; i < FIndexDefs.Count(); ++i) {
            const TIndexDef& def = FIndexDefs[i];
            auto it = std::find_if(anciens.begin(), anciens.end(), [&](const std::unique_ptr<Index>& x) {
                return x && !x->Auto && SameText(x->Nom, def.Name) && SameText(x->Definition.Fields, def.Fields)
                    && x->Definition.Options == def.Options && SameText(x->Definition.DescFields, def.DescFields)
                    && SameText(x->Definition.CaseInsFields, def.CaseInsFields);
            });
            if (it != anciens.end()) {
                if (it->get() == courant)
                    FIndexCourant = it->get();
                // The move leaves a null in anciens; the tests on x skip it, so two equal
                // definitions cannot claim the same index.
                FIndex.push_back(std::move(*it));
            } else {
                CreerIndex(def.Name, def.Fields, def.Options, def.DescFields, def.CaseInsFields, false);
            }
        }
    } catch (...) {
        FIndex.clear();
        FVersionIndexDefs = ~0ULL;
        throw;
    }
    // Automatic indexes have no definition to match and are kept here. What remains in anciens,
    // from deleted or altered definitions, is destroyed on return.
    for (auto& x : anciens)
        if (x && x->Auto) {
            if (x.get() == courant)
                FIndexCourant = x.get();
            FIndex.push_back(std::move(x));
        }
    FVersionIndexDefs = FIndexDefs.Version();
    InvaliderVue();
}

// Resolves the ordering in turn from the cached pointer, FIndexName and FIndexFieldNames; null
// means that no index applies. Synchronising comes first because it can discard the cached index.
TQELMemTable::Index* TQELMemTable::IndexCourant()
{
    SynchroniserIndex();
    if (FIndexCourant)
        return FIndexCourant;
    if (!Active())
        return nullptr;
    if (!FIndexName.isEmpty()) {
        for (auto& idx : FIndex)
            if (!idx->Auto && SameText(idx->Nom, FIndexName))
                return FIndexCourant = idx.get();
        throw EDatabaseError(QStringLiteral("%1: Index '%2' introuvable").arg(NomPourMessage(), FIndexName));
    }
    if (!Trim(FIndexFieldNames).isEmpty())
        return FIndexCourant = IndexPourChamps(FIndexFieldNames);
    return nullptr;
}

// For "Nom:D;Ville:N" the names are "Nom;Ville", desc is 1, 0 and sansCasse 0, 1. An index is
// reused when fields and flags match exactly; one with extra trailing fields does not qualify.
TQELMemTable::Index* TQELMemTable::IndexPourChamps(const QString& Description)
{
    std::vector<char> desc, sansCasse;
    const QString noms = NomsIndexDepuisDescription(Description, desc, sansCasse);
    std::vector<int> champs;
    for (const QString& n : noms.split(u';')) {
        const TField* champ = FindField(n);
        if (!champ)
            throw EDatabaseError(QStringLiteral("%1: Champ '%2' non trouvé.").arg(NomPourMessage(), n));
        champs.push_back(champ->Index());
    }
    // An index that already orders these fields this way serves.
    for (auto& idx : FIndex)
        if (idx->Champs == champs && idx->Desc == desc && idx->SansCasse == sansCasse)
            return idx.get();
    QStringList listeDesc, listeSansCasse;
    TIndexOptions options = 0;
    const QStringList liste = noms.split(u';');
    // An option is set only along with a name in its list, because CreerIndex reads an empty list
    // as covering the whole key.
    for (size_t k = 0; k < desc.size(); ++k) {
        if (desc[k]) {
            options |= ixDescending;
            listeDesc << liste[static_cast<qsizetype>(k)];
        }
        if (sansCasse[k]) {
            options |= ixCaseInsensitive;
            listeSansCasse << liste[static_cast<qsizetype>(k)];
        }
    }
    return CreerIndex(QStringLiteral("__") + Description, noms, options, listeDesc.join(u';'),
                      listeSansCasse.join(u';'), true);
}

void TQELMemTable::AssurerIndex(Index& Idx)
{
    if (!Idx.Invalide && Idx.EnAttente.empty())
        return;
    std::vector<EntreeIndex> nouvelles;
    const auto entrees = [&](const std::vector<TEnregMem*>& Enregs) {
        nouvelles.clear();
        nouvelles.reserve(Enregs.size());
        for (TEnregMem* e : Enregs) {
            EntreeIndex entree;
            if (!Idx.Entree(e, entree))
                return false;
            nouvelles.push_back(std::move(entree));
        }
        return true;
    };
    if (!Idx.Invalide && !entrees(Idx.EnAttente))
        Idx.Invalide = true; // a value of another type: typed keys are dropped
    if (Idx.Invalide) {
        // Typed kinds are tried again at each full rebuild, so an index that fell back to Valeur
        // recovers once its values fit their types. The second pass below cannot fail, since Typer
        // accepts any value under Valeur.
        Idx.DefinirGenres();
        if (!entrees(FEnregs)) {
            Idx.AbandonnerGenres();
            entrees(FEnregs);
        }
        Idx.Ordre = std::move(nouvelles);
        Idx.EnAttente.clear();
        Idx.Trier();
        Idx.Invalide = false;
        return;
    }
    Idx.Selon([&](auto Cmp) {
        auto avant = [&Cmp](const EntreeIndex& a, const EntreeIndex& b) { return Cmp.Avant(a, b); };
        // A batch of up to 16 rows is inserted one by one, each insertion shifting the tail; a
        // larger one is sorted and merged in one go to avoid repeated shifting.
        if (nouvelles.size() <= 16) {
            for (EntreeIndex& entree : nouvelles) {
                auto ou = std::upper_bound(Idx.Ordre.begin(), Idx.Ordre.end(), entree, avant);
                Idx.Ordre.insert(ou, std::move(entree));
            }
            // Leaves the lambda, not the method: EnAttente is still cleared below.
            return;
        }
        std::sort(nouvelles.begin(), nouvelles.end(), avant);
        // Kept as an offset because the insertion can reallocate Ordre and invalidate iterators.
        const auto milieu = static_cast<qsizetype>(Idx.Ordre.size());
        Idx.Ordre.insert(Idx.Ordre.end(), std::make_move_iterator(nouvelles.begin()),
                         std::make_move_iterator(nouvelles.end()));
        std::inplace_merge(Idx.Ordre.begin(), Idx.Ordre.begin() + milieu, Idx.Ordre.end(), avant);
    });
    Idx.EnAttente.clear();
}

// Has to run while the record still holds the values it was sorted under: Position searches by
// key, and changed values would lead to the wrong place.
void TQELMemTable::RetirerDesIndex(TEnregMem* Enreg)
{
    for (auto& p : FIndex) {
        Index& idx = *p;
        if (idx.Invalide)
            continue;
        if (!FIndexActifs) {
            idx.Invalide = true;
            continue;
        }
        // A pending row is not in Ordre yet, so dropping it from the queue is enough.
        auto attente = std::find(idx.EnAttente.begin(), idx.EnAttente.end(), Enreg);
        if (attente != idx.EnAttente.end()) {
            idx.EnAttente.erase(attente);
            continue;
        }
        const qsizetype pos = idx.Position(Enreg);
        if (pos >= 0)
            idx.Ordre.erase(idx.Ordre.begin() + pos);
        else
            idx.Invalide = true; // should not happen: rebuild rather than keep a stale entry
    }
}

// Queues the row without sorting; AssurerIndex later absorbs the whole batch at once. Duplicates
// on a unique index are not detected here but in UpdateIndexes.
void TQELMemTable::AjouterAuxIndex(TEnregMem* Enreg)
{
    for (auto& p : FIndex) {
        Index& idx = *p;
        if (idx.Invalide)
            continue;
        if (!FIndexActifs)
            idx.Invalide = true;
        else
            idx.EnAttente.push_back(Enreg);
    }
}

void TQELMemTable::AddIndex(const QString& Nom, const QString& Champs, TIndexOptions Options, const QString& ChampsDesc)
{
    TIndexDef& def = FIndexDefs.Add(Nom, Champs, Options);
    def.DescFields = ChampsDesc;
    if (Active()) {
        // CreerIndex throws for an unknown field, for instance; the definition is withdrawn so
        // that later synchronisations do not fail on it again.
        try {
            SynchroniserIndex();
        } catch (...) {
            FIndexDefs.Delete(FIndexDefs.IndexOf(Nom));
            throw;
        }
    }
}

void TQELMemTable::DeleteIndex(const QString& Nom)
{
    const int i = FIndexDefs.IndexOf(Nom);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("%1: Index '%2' introuvable").arg(NomPourMessage(), Nom));
    // A name left behind would make IndexCourant throw once the definition is gone.
    if (SameText(FIndexName, Nom)) {
        FIndexName.clear();
        FIndexCourant = nullptr;
    }
    FIndexDefs.Delete(i);
    InvaliderVue();
    SynchroniserIndex();
}

void TQELMemTable::SetIndexName(const QString& Nom)
{
    if (Active()) {
        CheckBrowseMode();
        if (!Nom.isEmpty())
            FIndexDefs.Find(Nom);
    }
    FIndexName = Nom;
    // Name and field list exclude each other: setting one clears the other. The range goes too, as
    // it was set under the old ordering.
    FIndexFieldNames.clear();
    FIndexCourant = nullptr;
    FPlageActive = false;
    InvaliderVue();
    if (Active()) {
        IndexCourant();
        AssurerVue();
        DataEvent(deDataSetChange);
    }
}

void TQELMemTable::SetIndexFieldNames(const QString& Champs)
{
    if (Active())
        CheckBrowseMode();
    const QString ancien = FIndexFieldNames;
    const QString ancienNom = FIndexName;
    FIndexFieldNames = Champs;
    FIndexName.clear();
    FIndexCourant = nullptr;
    FPlageActive = false;
    InvaliderVue();
    if (Active()) {
        try {
            IndexCourant();
        } catch (...) {
            // An unknown field makes IndexPourChamps throw. The former names come back, and the
            // null pointer makes the next IndexCourant resolve them afresh.
            FIndexFieldNames = ancien;
            FIndexName = ancienNom;
            FIndexCourant = nullptr;
            throw;
        }
        AssurerVue();
        DataEvent(deDataSetChange);
    }
}

QString TQELMemTable::ChampsIndexCourant() const
{
    // IndexCourant may synchronise or create indexes, hence the cast in a const method.
    auto* self = const_cast<TQELMemTable*>(this);
    if (Active()) {
        if (Index* idx = self->IndexCourant()) {
            QStringList noms;
            for (int f : idx->Champs)
                noms << Fields(f)->FieldName();
            return noms.join(u';');
        }
        return QString();
    }
    if (!FIndexName.isEmpty()) {
        const int i = FIndexDefs.IndexOf(FIndexName);
        return i >= 0 ? FIndexDefs[i].Fields : QString();
    }
    std::vector<char> d, s;
    // Strips the suffixes while the table is closed: "Nom:D;Ville" gives "Nom;Ville".
    return NomsIndexDepuisDescription(FIndexFieldNames, d, s);
}

// While off, added and removed rows merely mark the indexes Invalide, so bulk changes cost no
// upkeep. Turning it on rebuilds them together and can throw on a duplicate in a unique index,
// with FIndexActifs already true.
void TQELMemTable::SetEnableIndexes(bool Actifs)
{
    if (Actifs == FIndexActifs)
        return;
    FIndexActifs = Actifs;
    InvaliderVue();
    if (Actifs && Active())
        UpdateIndexes();
}

void TQELMemTable::UpdateIndexes()
{
    if (!Active())
        return;
    SynchroniserIndex();
    for (auto& p : FIndex) {
        Index& idx = *p;
        idx.Invalide = true;
        AssurerIndex(idx);
        if (!idx.Unique)
            continue;
        const int n = idx.NbChamps();
        // Sorting puts equal keys side by side, so comparing neighbours finds duplicates in one
        // pass. The comparison leaves out the Id that breaks ties in the sort: rows 4 and 9 with
        // the same key compare as 0 and raise the violation.
        for (size_t i = 1; i < idx.Ordre.size(); ++i)
            if (idx.Comparer(idx.Ordre[i - 1].E->Valeurs, idx.Ordre[i].E->Valeurs, n) == 0) {
                QStringList cle;
                for (int f : idx.Champs)
                    cle << Fields(f)->TexteDeStockage(idx.Ordre[i].E->Valeurs[static_cast<size_t>(f)]);
                throw EDatabaseError(
                    QStringLiteral("%1: Violation de clé : la valeur (%2) existe déjà dans l'index unique \"%3\"")
                        .arg(NomPourMessage(), cle.join(QStringLiteral(", ")), idx.Nom));
            }
    }
    InvaliderVue();
}
