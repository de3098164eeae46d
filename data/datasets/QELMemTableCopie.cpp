// Copying another dataset into the in-memory table.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"
#include "foundation/runtime/GardeSortie.h"

// ---- Copying another dataset --------------------------------------------------------------------

void TQELMemTable::LoadFromDataSet(TDataSet* Source, TOptionsCopie Options)
{
    // The table cannot be its own source: the steps below may drop its structure and rows before
    // they are read.
    if (!Source || Source == this)
        throw EDatabaseError(QStringLiteral("%1: source de copie incorrecte").arg(NomPourMessage()));
    Source->CheckLoadFromDataSet();
    Source->CheckActive();

    // Decides whether a source field takes part, both for the structure and for the values.
    // Visibility is tested first, so with mtcpoOnlyActiveFields a hidden field is left out even if
    // its kind is asked for by another option.
    auto copiable = [&](const TField* f) {
        if ((Options & mtcpoOnlyActiveFields) && !f->Visible())
            return false;
        if (f->FieldKind() == fkLookup)
            return (Options & mtcpoLookup) != 0;
        if (f->FieldKind() == fkCalculated)
            return (Options & mtcpoCalculated) != 0;
        return true;
    };

    if (Options & mtcpoStructure) {
        // The definitions take name, type and size from the source, not the kind of field. They
        // must be complete before Open, and the properties can be set only afterwards, on the
        // fields themselves.
        OublierStructure();
        for (int i = 0; i < Source->FieldCount(); ++i) {
            const TField* f = Source->Fields(i);
            if (copiable(f))
                FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), false);
        }
        Open();
        if (Options & mtcpoProperties)
            for (int i = 0; i < FieldCount(); ++i) {
                TField* d = Fields(i);
                const TField* s = Source->FindField(d->FieldName());
                d->SetDisplayLabel(s->DisplayLabel());
                d->SetDisplayWidth(s->DisplayWidth());
                d->SetVisible(s->Visible());
                d->SetAlignment(s->Alignment());
                d->SetRequired(s->Required());
                d->SetDefaultExpression(s->DefaultExpression());
                d->SetTag(s->Tag());
            }
    } else {
        // Without mtcpoStructure the table keeps its own fields, and the values are matched to
        // them by name further down.
        if (!Active())
            Open();
        CheckBrowseMode();
    }
    // Without mtcpoAppend the copy replaces the rows already there.
    if (!(Options & mtcpoAppend))
        EmptyTable();

    // Destination field -> source field, by name.
    std::vector<std::pair<int, const TField*>> correspondances;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* d = Fields(i);
        // Only data fields receive values. One with no source field of its name, or whose source
        // field is not copiable, gets no pair here and starts as null in the copy field by field.
        if (d->FieldKind() != fkData)
            continue;
        const TField* s = Source->FindField(d->FieldName());
        if (s && copiable(s))
            correspondances.emplace_back(i, s);
    }

    // An in-memory source of the same fields, read in its stored order,
    // has its rows copied whole (what a query does with the rows the engine
    // read): their values are shared, not read and converted one by one.
    // Only table classes whose cursor walks the stored rows as they are (a
    // table of the base may still have rows to fetch when they are read).
    static const QStringList classesEntieres = {QStringLiteral("TQELMemTable"), QStringLiteral("TQELDataSet"),
                                                QStringLiteral("TQELQuery")};
    auto* memoire = dynamic_cast<TQELMemTable*>(Source);
    // The whole-row copy walks FEnregs directly, without moving the source's cursor. So whatever
    // hides or reorders rows (filter, range, link, index), or expects to be called for each row
    // (OnLoadRecord, the scroll events), sends the copy through the slower loop.
    bool lignesEntieres = memoire && memoire != this && !OnLoadRecord && classesEntieres.contains(memoire->ClassName())
        && memoire->State() == dsBrowse && !memoire->Filtered() && !memoire->FPlageActive && !memoire->FLienActif
        && memoire->FIndexName.isEmpty() && memoire->FIndexFieldNames.isEmpty() && !memoire->BeforeScroll
        && !memoire->AfterScroll && memoire->FieldCount() == FieldCount()
        && static_cast<int>(correspondances.size()) == FieldCount();
    // Equal counts are not enough, as whole rows are copied by position. With source fields A, B
    // and destination fields B, A, every name matches, but the first pair holds B while the source
    // has A in first place, so the test fails.
    for (const auto& [i, s] : correspondances)
        if (lignesEntieres)
            lignesEntieres =
                s == memoire->Fields(i) && s->FieldKind() == fkData && s->DataType() == Fields(i)->DataType();
    // A whole row keeps its values; one not stored as its field stores it
    // is converted, as the copy field by field does.
    const auto copierLignesEntieres = [&] {
        std::vector<int> types;
        // The storage type of each field is worked out once, not again for every row.
        for (int i = 0; i < FieldCount(); ++i)
            types.push_back(TField::TypeStockage(Fields(i)->DataType()));
        for (const TEnregMem* source : memoire->FEnregs) {
            auto enreg = std::make_unique<TEnregMem>();
            enreg->Valeurs = source->Valeurs;
            TLigneMem& ligne = enreg->Valeurs;
            for (size_t i = 0; i < types.size(); ++i) {
                const QVariant stocke = ligne[i];
                // Nulls and values already of the storage type stay as they were copied; only the
                // others are rewritten in the new row, and the source row is not touched.
                if (stocke.isNull() || stocke.typeId() == types[i])
                    continue;
                const TField* d = Fields(static_cast<int>(i));
                try {
                    ligne.Ecrire(
                        i, d->ConvertirPourStockage(memoire->Fields(static_cast<int>(i))->StockageVersVariant(stocke)));
                } catch (const Exception& e) {
                    throw EDatabaseError(QStringLiteral("%1: valeur du champ '%2' impossible à copier : %3")
                                             .arg(NomPourMessage(), d->FieldName(), e.Message()));
                }
            }
            // Follows AjouterEnregistrementDirect, but without the uniqueness check, and with
            // InvaliderDonnees called once after the last row instead of for each one.
            QELMemTableInterne::NumeroterAutoInc(*this, ligne, FAutoIncMax);
            TEnregMem* e = Conserver(std::move(enreg));
            FEnregs.push_back(e);
            AjouterAuxIndex(e);
        }
        InvaliderDonnees();
    };

    Source->DisableControls();
    const TBookmark signet = Source->GetBookmark();
    const bool indexActifs = FIndexActifs;
    FIndexActifs = false;
    // The indexes are marked invalid rather than kept up row by row; UpdateIndexes is called once
    // at the end if they were active.
    for (auto& idx : FIndex)
        idx->Invalide = true;
    try {
        if (lignesEntieres)
            copierLignesEntieres();
        else
            Source->First();
        // Not entered at all when the rows were copied whole.
        while (!lignesEntieres && !Source->Eof()) {
            std::vector<QVariant> valeurs(static_cast<size_t>(FieldCount()));
            for (const auto& [i, s] : correspondances) {
                const QVariant stocke = Source->LireValeurStockee(s);
                const TField* d = Fields(i);
                try {
                    // A value that is null or already of the destination's storage type is taken
                    // as it is. Otherwise it is first turned back from the source's stored form,
                    // then converted to the form of the destination field.
                    valeurs[static_cast<size_t>(i)] =
                        stocke.typeId() == TField::TypeStockage(d->DataType()) || stocke.isNull()
                        ? stocke
                        : d->ConvertirPourStockage(s->StockageVersVariant(stocke));
                } catch (const Exception& e) {
                    throw EDatabaseError(QStringLiteral("%1: valeur du champ '%2' impossible à copier : %3")
                                             .arg(NomPourMessage(), d->FieldName(), e.Message()));
                }
            }
            bool accepter = true;
            if (OnLoadRecord) {
                // The handler is called before the row exists in the table: FEnregEvalue points to
                // this local record while the state is dsFilter. The guard is declared after the
                // record, so it clears the pointer before the record is destroyed, even if the
                // handler throws.
                TEnregMem provisoire;
                provisoire.Valeurs = valeurs;
                FEnregEvalue = &provisoire;
                const TDataSetState etat = EchangerEtat(dsFilter);
                const auto restaurer = GardeSortie([&] {
                    FEnregEvalue = nullptr;
                    EchangerEtat(etat);
                });
                OnLoadRecord(*this, accepter);
            }
            if (accepter)
                AjouterEnregistrementDirect(std::move(valeurs));
            // The source moves on whether the row was accepted or not.
            Source->Next();
        }
    } catch (...) {
        FIndexActifs = indexActifs;
        // An error while going back to the bookmark is swallowed here, so that the caller gets the
        // exception that stopped the copy. Rows added before it stay in the table.
        if (Source->BookmarkValid(signet)) {
            try {
                Source->GotoBookmark(signet);
            } catch (...) { }
        }
        Source->EnableControls();
        InvaliderVue();
        throw;
    }
    if (Source->BookmarkValid(signet)) {
        try {
            Source->GotoBookmark(signet);
        } catch (const EDatabaseError&) {
            // The record the source stood on is no longer visible there.
        }
    }
    Source->EnableControls();
    FIndexActifs = indexActifs;
    // Tested after the former value is restored, so a table whose indexes were off does not have
    // them rebuilt.
    if (FIndexActifs)
        UpdateIndexes();
    InvaliderVue();
    First();
}
