// Bookmarks, the filter and the master/detail link of the in-memory table: what the view shows.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"
#include "data/datasets/FiltreTexte.h"

using namespace QELMemTableInterne;

// ---- Bookmarks ---------------------------------------------------------------------------------

TBookmark TQELMemTable::GetBookmark()
{
    TEnregMem* e = EnregistrementCourant();
    return e ? e->Id : 0;
}

// Tests existence among the rows, not visibility: a bookmark on a row hidden by the filter is
// valid here, yet GotoBookmark throws for it.
bool TQELMemTable::BookmarkValid(TBookmark Signet)
{
    return Active() && EnregistrementDeSignet(Signet);
}

void TQELMemTable::GotoBookmark(TBookmark Signet)
{
    CheckBrowseMode();
    TEnregMem* e = EnregistrementDeSignet(Signet);
    if (!e)
        throw EDatabaseError(
            QStringLiteral("%1: Signet invalide : l'enregistrement n'existe plus").arg(NomPourMessage()));
    AssurerVue();
    const int p = PositionDans(e);
    if (p < 0)
        throw EDatabaseError(
            QStringLiteral("%1: l'enregistrement du signet n'est pas visible (filtre, plage ou lien maître/détail)")
                .arg(NomPourMessage()));
    Deplacer(p, p < FPosition, true);
}

// Binary search, so FParId must stay sorted by increasing Id. It stops at the first Id not below
// the one asked for, hence the equality test: with rows 1, 2 and 5, bookmark 3 lands on 5 and
// gives null.
TEnregMem* TQELMemTable::EnregistrementDeSignet(TBookmark Signet) const
{
    const auto it = PlaceDeId(FParId, Signet);
    return it != FParId.end() && (*it)->Id == Signet ? it->get() : nullptr;
}

// ---- Filter -----------------------------------------------------------------------------------------

void TQELMemTable::SetFilterText(const QString& Texte)
{
    if (Texte == Filter())
        return;
    // The new filter is built before anything is stored, so an exception while building it leaves
    // the old text and filter in force. It stays null while Filtered is off; SetFiltered then
    // builds it from the stored text.
    std::unique_ptr<TFiltreTexte> filtre;
    if (Active()) {
        CheckBrowseMode();
        if (Filtered() && !Trim(Texte).isEmpty())
            filtre = std::make_unique<TFiltreTexte>(Texte, *this, FilterOptions());
    }
    TDataSet::SetFilterText(Texte);
    if (!Active())
        return;
    FFiltreTexte = std::move(filtre);
    InvaliderVue();
    if (Filtered())
        First();
}

void TQELMemTable::SetFiltered(bool Filtre)
{
    if (Filtre == Filtered())
        return;
    if (!Active()) {
        TDataSet::SetFiltered(Filtre);
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<TFiltreTexte> filtre;
    if (Filtre && !Trim(Filter()).isEmpty())
        filtre = std::make_unique<TFiltreTexte>(Filter(), *this, FilterOptions());
    TDataSet::SetFiltered(Filtre);
    FFiltreTexte = std::move(filtre);
    InvaliderVue();
    First();
}

void TQELMemTable::SetFilterOptions(TFilterOptions Options)
{
    if (Options == FilterOptions())
        return;
    std::unique_ptr<TFiltreTexte> filtre;
    // Built from the Options argument because FilterOptions() still returns the old ones here.
    if (Active() && Filtered() && !Trim(Filter()).isEmpty())
        filtre = std::make_unique<TFiltreTexte>(Filter(), *this, Options);
    TDataSet::SetFilterOptions(Options);
    if (!Active())
        return;
    FFiltreTexte = std::move(filtre);
    InvaliderVue();
    if (Filtered())
        First();
}

// ---- Master/detail ------------------------------------------------------------------------------

void TQELMemTable::LienMaitre::DataEvent(TDataEvent Evenement, TField* Champ)
{
    switch (Evenement) {
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
    case deRecordChange: FTable->MasterChanged(); break;
    case deUpdateState:
        // A master in dsSetKey has fields holding a search key being typed rather than a record,
        // so the detail does not follow it.
        if (DataSet() && DataSet()->State() != dsSetKey)
            FTable->MasterChanged();
        break;
    case deFieldChange:
        // ListeContient answers true for an empty list, so the emptiness test keeps an edit in the
        // master from counting when no link is defined.
        if (Champ && ListeContient(FTable->FMasterFields, Champ->FieldName()) && !FTable->FMasterFields.isEmpty())
            FTable->MasterChanged();
        break;
    default: break;
    }
}

void TQELMemTable::MasterChanged()
{
    if (!Active())
        return;
    TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    std::vector<QVariant> valeurs;
    const bool actif = maitre && maitre->Active() && !Trim(FMasterFields).isEmpty();
    if (actif)
        for (TField* f : maitre->GetFieldList(FMasterFields))
            valeurs.push_back(f->Value());
    // Master events that leave the link values alone stop here and keep the detail's cursor in
    // place: moving from a master row with key 7 to another with 7 does nothing, moving to 8 drops
    // the view and returns to the first row.
    if (actif == FLienActif && valeurs == FValeursMaitre)
        return;
    CheckBrowseMode();
    FLienActif = actif;
    FValeursMaitre = std::move(valeurs);
    InvaliderVue();
    First();
}

void TQELMemTable::SetMasterSource(TDataSource* Source)
{
    if (Source && Source->DataSet() == this)
        throw EDatabaseError(
            QStringLiteral("%1: un ensemble de données ne peut pas être son propre maître").arg(NomPourMessage()));
    FLienMaitre.SetDataSource(Source);
    if (Active()) {
        // Forgetting the old link makes MasterChanged see a difference when the new master is
        // usable. Otherwise it finds inactive and empty on both sides and returns early, which is
        // why First is called below.
        FLienActif = false;
        FValeursMaitre.clear();
        InvaliderVue();
        MasterChanged();
        if (!FLienActif)
            First();
    }
}

void TQELMemTable::SetMasterFields(const QString& Champs)
{
    FMasterFields = Champs;
    if (Active()) {
        // Needed even when values agree: switching from one master field holding 7 to another
        // holding 7 would otherwise look unchanged to MasterChanged.
        FLienActif = false;
        FValeursMaitre.clear();
        InvaliderVue();
        MasterChanged();
    }
}

void TQELMemTable::SetDetailFields(const QString& Champs)
{
    FDetailFields = Champs;
    if (Active()) {
        // The master's values do not depend on the detail fields, so MasterChanged would see no
        // difference; the view is dropped directly.
        InvaliderVue();
        First();
    }
}
