/*
 * Connects a dataset to its followers and relays its events to them. A source registers with one
 * dataset, links join the source's list, and an event sent to the source goes to the links first,
 * then to OnDataChange or OnStateChange. Neither side owns the other: both pointers must be cut
 * when a link or a source goes away, which the destructors do.
 */
#include "data/datasets/DataSource.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* Source)
{
    if (Source == FDataSource)
        return;
    // Leaves the old source's list before joining the new one, so a link is never listed by two
    // sources.
    if (FDataSource) {
        auto& liens = FDataSource->FLiens;
        liens.erase(std::remove(liens.begin(), liens.end(), this), liens.end());
    }
    FDataSource = Source;
    if (FDataSource)
        FDataSource->FLiens.push_back(this);
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    TDataSet* ds = DataSet();
    return FDataSource && FDataSource->Enabled() && ds && ds->Active();
}

TDataSource::TDataSource(QObject* Owner) : QObject(Owner)
{ }

TDataSource::~TDataSource()
{
    // Detaching comes first: its deLayoutChange still reaches the links while they point to this
    // source.
    SetDataSet(nullptr);
    for (TDataLink* lien : std::vector<TDataLink*>(FLiens))
        lien->FDataSource = nullptr;
}

void TDataSource::SetDataSet(TDataSet* DataSet)
{
    if (FDataSet == DataSet)
        return;
    if (FDataSet)
        FDataSet->RetirerDataSource(this);
    FDataSet = DataSet;
    if (FDataSet)
        FDataSet->EnregistrerDataSource(this);
    DataEvent(deLayoutChange, nullptr);
}

void TDataSource::OublierDataSet()
{
    FDataSet = nullptr;
}

void TDataSource::SetEnabled(bool Actif)
{
    if (FEnabled == Actif)
        return;
    FEnabled = Actif;
    DataEvent(deDataSetChange, nullptr);
}

TDataSetState TDataSource::State() const
{
    return FDataSet && FEnabled ? FDataSet->State() : dsInactive;
}

void TDataSource::DataEvent(TDataEvent Evenement, TField* Champ)
{
    if (!FEnabled)
        return;
    // A link may leave while it reacts: walk a copy.
    for (TDataLink* lien : std::vector<TDataLink*>(FLiens))
        if (std::find(FLiens.begin(), FLiens.end(), lien) != FLiens.end())
            lien->DataEvent(Evenement, Champ);
    // deUpdateRecord and deCheckBrowseMode reach the links only; no handler runs for them.
    if (Evenement == deUpdateState && OnStateChange)
        OnStateChange(*this);
    if ((Evenement == deFieldChange || Evenement == deRecordChange || Evenement == deDataSetChange
         || Evenement == deDataSetScroll || Evenement == deLayoutChange)
        && OnDataChange)
        OnDataChange(*this, Champ);
}
