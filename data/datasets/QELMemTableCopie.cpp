// Copying another dataset into the in-memory table.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"
#include "foundation/runtime/GardeSortie.h"

// ---- Copying another dataset --------------------------------------------------------------------

void TQELMemTable::LoadFromDataSet(TDataSet* Source, TOptionsCopie Options)
{
    if (!Source || Source == this)
        throw EDatabaseError(QStringLiteral("%1: source de copie incorrecte").arg(NomPourMessage()));
    Source->CheckLoadFromDataSet();
    Source->CheckActive();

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
        if (!Active())
            Open();
        CheckBrowseMode();
    }
    if (!(Options & mtcpoAppend))
        EmptyTable();

    // Destination field -> source field, by name.
    std::vector<std::pair<int, const TField*>> correspondances;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* d = Fields(i);
        if (d->FieldKind() != fkData)
            continue;
        const TField* s = Source->FindField(d->FieldName());
        if (s && copiable(s))
            correspondances.emplace_back(i, s);
    }

    Source->DisableControls();
    const TBookmark signet = Source->GetBookmark();
    const bool indexActifs = FIndexActifs;
    FIndexActifs = false;
    for (auto& idx : FIndex)
        idx->Invalide = true;
    try {
        Source->First();
        while (!Source->Eof()) {
            std::vector<QVariant> valeurs(static_cast<size_t>(FieldCount()));
            for (const auto& [i, s] : correspondances) {
                const QVariant stocke = Source->LireValeurStockee(s);
                const TField* d = Fields(i);
                try {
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
            Source->Next();
        }
    } catch (...) {
        FIndexActifs = indexActifs;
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
    if (FIndexActifs)
        UpdateIndexes();
    InvaliderVue();
    First();
}
