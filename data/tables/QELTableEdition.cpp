// Editing the table: re-reading the record, posting, cancelling.
#include "data/tables/QELTable.h"

#include "data/tables/QELTableInterne.h"
#include "data/journal/QELDALJournal.h"

#include <QElapsedTimer>

#include <map>

using namespace QELTableInterne;

// ---- Editing -----------------------------------------------------------------------------------------

bool TQELTable::RelireEnregistrement(const QString& CleTexte)
{
    // The reference dataset must be closed before the engine refills it. True means it came back
    // open with at least one row; it is then left open, and the caller reads it and closes it.
    TQELDataSet* reference = DataSetReference.get();
    if (reference->Active())
        reference->Close();
    Moteur()->RecupererEnregistrements(this, reference, ChampsClePrimaire(), QStringList{CleTexte});
    return reference->Active() && reference->RecordCount() > 0;
}

void TQELTable::EditAsync()
{
    // Lowered only for the duration of Edit; the guard raises it again even when Edit throws. With
    // no re-read, ValeursBaseEdition stays empty, so the later post skips its comparison with the
    // base.
    RecupDerniereVersionEnreg = false;
    const auto terminer = GardeSortie([&] { RecupDerniereVersionEnreg = true; });
    Edit();
}

// Brings the record up to date before the user types. The internal operation opened here stays
// open until DoAfterEdit, or until the catch block when something fails.
void TQELTable::DoBeforeEdit()
{
    if (EnAlimentation) {
        TQELDataSet::DoBeforeEdit();
        return;
    }
    DebutOperationInterne();
    try {
        TQELDataSet::DoBeforeEdit();
        TQELDataBase* base = DataBase();
        // Emptied first so that a snapshot from an earlier edit can't serve this one: DoBeforePost
        // takes an empty list to mean there is nothing to compare.
        ValeursBaseEdition.clear();
        CleEdition.clear();
        EnAlimentation = true;
        if (base && base->Moteur() && !Trim(ChampsClePrimaire()).isEmpty()) {
            TQELDAL* moteur = base->Moteur();
            const QString cle = ValeurCleEnreg();
            // Each key field's text is followed by the separator, so the split yields one empty
            // part too many: fields 12 and A give "12", "A", "". Only that last part is dropped,
            // so a key field that is itself empty keeps its place.
            QStringList parties = cle.split(SeparateurCle);
            if (!parties.isEmpty() && parties.last().isEmpty())
                parties.removeLast();
            int idx = -1;
            if (base->TableIndexEnCache(FTableName, idx))
                base->VerifierEnregCacheExiste(FTableName, parties);
            // Inside a transaction block, on SQLite, under EditAsync or without a reference
            // dataset, the record is edited as it stands in memory.
            if (!moteur->BlocTransactionnelActif() && RecupDerniereVersionEnreg && moteur->Genre() != gmSQLite
                && DataSetReference) {
                if (!RelireEnregistrement(cle))
                    throw TQELDALException(
                        QStringLiteral("Enregistrement/Clé de la table \"%s\" a été modifié/supprimé !"), {FTableName});
                TQELDataSet* reference = DataSetReference.get();
                ConstruireMappage(reference, true);
                TEnregMem* courant = EnregistrementCourant();
                for (int i = 0; i < FieldCount(); ++i) {
                    const int colonne = Mappage[static_cast<size_t>(i)];
                    if (colonne < 0)
                        continue;
                    TField* f = Fields(i);
                    // Converted to the stored form so that both sides compare alike; only values
                    // that differ are written. Inside this loop, base is the value read and hides
                    // the database pointer of the same name.
                    const QVariant base =
                        f->ConvertirPourStockage(reference->LireValeurStockee(reference->Fields(colonne)));
                    if (!ValeursEgales(f, base, courant->Valeurs[static_cast<size_t>(i)]))
                        EcrireValeurDirecte(courant, i, base);
                }
                courant->Tag = 1;
                reference->Close();
                // Taken after the differences are written, so the snapshot matches the base. The
                // key is kept with it because the user may change a key field: when 12 becomes 15,
                // the post must still look the record up under 12.
                ValeursBaseEdition = ValeursBaseCourantes();
                CleEdition = cle;
            }
        }
        NoterValeursMemo();
        EnAlimentation = false;
    } catch (...) {
        EnAlimentation = false;
        FinOperationInterne();
        throw;
    }
}

void TQELTable::DoAfterEdit()
{
    TQELDataSet::DoAfterEdit();
    FinOperationInterne();
}

// Writes to the base before the record is posted in memory, so an exception here stops the post.
// DoAfterPost then brings the cached index table into line.
void TQELTable::DoBeforePost()
{
    TQELDataSet::DoBeforePost();
    if (EnAlimentation)
        return;
    if (OperationInterneEnCours())
        throw TQELDALException(QStringLiteral("Opération interne en cours !"));
    TQELDataBase* base = DataBase();
    if (!base)
        return;
    VerifierConnexion();
    if (!AutoReposition())
        throw TQELDALException(
            QStringLiteral("Impossible d'exécuter cette action, la propriété AutoReposition a été modifié !"));
    TQELDAL* moteur = Moteur();
    PostEnCours = true;
    // Kept for DoAfterPost, which needs to know whether an insert or an edit was posted.
    StatePrecedent = State();
    try {
        AjouterMemosModifies();
        if (State() == dsEdit && !ValeursBaseEdition.empty() && !moteur->BlocTransactionnelActif()) {
            // Someone else may have changed or deleted the record since the
            // edit began: nothing is written over their change, and the
            // record stays in edit with what the user typed.
            bool intact = RelireEnregistrement(CleEdition);
            if (intact) {
                TQELDataSet* reference = DataSetReference.get();
                ConstruireMappage(reference, true);
                for (int i = 0; i < FieldCount() && intact; ++i) {
                    const int colonne = Mappage[static_cast<size_t>(i)];
                    if (colonne < 0)
                        continue;
                    TField* f = Fields(i);
                    const QVariant v =
                        f->ConvertirPourStockage(reference->LireValeurStockee(reference->Fields(colonne)));
                    // Compared with the snapshot, not with what the user typed. If the edit began
                    // on 10 and the user typed 12, a base still holding 10 passes and one holding
                    // 11 is refused.
                    intact = ValeursEgales(f, v, ValeursBaseEdition[static_cast<size_t>(i)]);
                }
                reference->Close();
            }
            if (!intact)
                throw TQELDALException(QStringLiteral("Enregistrement/Clé de la table \"%s\" a été modifié/supprimé !"),
                                       {FTableName});
        }
        if (NouvellesValeurChamps.isEmpty()) {
            PreparerNouvellesValeurs(true);
            SauverAnciennesValeursCle(true);
        }
        for (int i = 0; i < FieldCount(); ++i)
            NouvellesValeurChamps[i] = Fields(i)->IsNull() ? QVariant() : Fields(i)->Value();
        int idx = -1;
        if (State() == dsInsert) {
            // Written before the memory post, so that a refusal of the base
            // leaves the record being inserted as typed.
            moteur->Ajouter(this, NouvellesValeurChamps);
            // Read again after the add, since the engine may have set the number during it.
            if (!ChampAutoInc().isEmpty())
                if (TField* f = FindField(ChampAutoInc()))
                    NouvellesValeurChamps[IndexDuChamp(f)] = f->IsNull() ? QVariant() : f->Value();
            // Covers only auto-increment keys that are not forced; DoAfterPost handles the other
            // inserts under the opposite condition, so no row is added twice.
            if (!ChampAutoInc().isEmpty() && !ChampAutoIncForce() && base->TableIndexEnCache(FTableName, idx))
                base->AjouterEnregTableEnCache(this, FTableName, NouvellesValeurChamps);
        } else if (State() == dsEdit && !ListeChampsModifies.isEmpty()) {
            // Through the integrity rules: a changed key follows in the
            // tables that refer to it.
            base->ModificationCascade(this, ListeChampsModifies, ListeChampsClePrimaireModifies, NouvellesValeurChamps);
        }
        if (MasterSource() && !FDesactiverChargementDetail) {
            FDesactiverChargementDetail = true;
            // Remembers that this post switched detail loading off, so TerminerPost doesn't switch
            // it back on when a caller had disabled it.
            DetailDesactivePourPost = true;
        }
    } catch (...) {
        // The snapshot and the lists of changes are kept, so a second attempt at posting is
        // checked against the base again.
        PostEnCours = false;
        throw;
    }
}

// Shared end of a post and of a cancel: drops all the pending state, so the next post prepares its
// values afresh.
void TQELTable::TerminerPost()
{
    if (DetailDesactivePourPost) {
        FDesactiverChargementDetail = false;
        DetailDesactivePourPost = false;
    }
    PostEnCours = false;
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    ListeValeursChampsMemo.clear();
    NouvellesValeurChamps.clear();
    ValeursBaseEdition.clear();
    CleEdition.clear();
}

void TQELTable::DoAfterPost()
{
    if (EnAlimentation || !DataBase()) {
        TQELDataSet::DoAfterPost();
        if (!EnAlimentation)
            TerminerPost();
        return;
    }
    TQELDataBase* base = DataBase();
    // Worked out before the block because TerminerPost clears ListeChampsModifies, while the test
    // after the block still needs the answer.
    const bool modification = StatePrecedent == dsEdit && !ListeChampsModifies.isEmpty();
    const bool insertion = StatePrecedent == dsInsert && (ChampAutoInc().isEmpty() || ChampAutoIncForce());
    const QStringList anciennesCles = AnciennesValeurClePrimaire;
    const TValeursChamps valeurs = NouvellesValeurChamps;
    {
        // Runs at the end of the block, even when the inherited call or a cache update throws.
        const auto terminer = GardeSortie([&] { TerminerPost(); });
        TQELDataSet::DoAfterPost();
        int idx = -1;
        if (modification && base->TableIndexEnCache(FTableName, idx))
            base->ModifierEnregTableEnCache(this, FTableName, anciennesCles);
        if (insertion && base->TableIndexEnCache(FTableName, idx))
            base->AjouterEnregTableEnCache(this, FTableName, valeurs);
    }
    // Placed after the block, once TerminerPost has restored detail loading.
    if (MasterSource() && (modification || insertion) && MasterSource()->DataSet())
        MasterChanged();
}

void TQELTable::DoAfterCancel()
{
    TQELDataSet::DoAfterCancel();
    TerminerPost();
}

void TQELTable::InternalDelete()
{
    if (!EnAlimentation) {
        if (OperationInterneEnCours())
            throw TQELDALException(QStringLiteral("Opération interne en cours !"));
        if (TQELDataBase* base = DataBase()) {
            VerifierConnexion();
            // The base goes first: if it refuses, the record stays in memory. The cached row is
            // removed next, while the current record can still supply its key.
            base->SuppressionCascade(this);
            int idx = -1;
            if (base->TableIndexEnCache(FTableName, idx))
                base->SupprimerEnregTableEnCache(FTableName, ObtenirValeursClePrimaire());
        }
    }
    TQELDataSet::InternalDelete();
}

void TQELTable::CheckLoadFromDataSet()
{
    // RemplissageCache exempts the load that fills the cache. Outside a debugger nothing is
    // checked.
    if (SousDebogueur() && FModeChargement != mcComplet && !RemplissageCache)
        throw TQELDALException(
            QStringLiteral("Source QELTable \"%s\" du LoadFromDataSet doit être en ModeChargement complet !"),
            {Name().isEmpty() ? FTableName : Name()});
}

QString TQELTable::ChampsPourRetrouver() const
{
    return ChampsClePrimaire();
}
