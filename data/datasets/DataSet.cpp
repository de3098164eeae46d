/*
 * Drives a data set through its states: opening, browsing, editing, inserting, entering a key,
 * computing fields and closing. FEtat decides which buffer or record a field's value is read from
 * and written to, so the order of state changes matters throughout. Edit or Insert begins a
 * change, SetFieldData fills the buffer, and Post or Cancel ends it, with the storage work left to
 * the Internal methods. CheckBrowseMode settles a pending change before another operation begins.
 * Linked sources hear of changes through DataEvent, which holds notices back while controls are
 * disabled.
 */
#include "data/datasets/DataSet.h"

#include "data/datasets/DataSource.h"

#include <algorithm>

TDataSet::TDataSet(QObject* Owner) : QObject(Owner)
{ }

// Sources may outlive the data set and must drop their pointer to it; the QPointer is null for a
// source already destroyed.
TDataSet::~TDataSet()
{
    for (auto& source : FDataSources)
        if (source)
            source->OublierDataSet();
}

QString TDataSet::NomPourMessage() const
{
    return objectName().isEmpty() ? ClassName() : objectName();
}

// ---- Fields ---------------------------------------------------------------------

TField* TDataSet::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        throw ERangeError(QStringLiteral("%1: indice de champ hors limites (%2)").arg(NomPourMessage()).arg(Index));
    return FFields[static_cast<size_t>(Index)].get();
}

// Names compare without regard to case, so two fields differing only in case count as duplicates
// in AjouterChamp.
TField* TDataSet::FindField(const QString& Nom) const
{
    for (const auto& champ : FFields)
        if (SameText(champ->FieldName(), Nom))
            return champ.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& Nom) const
{
    TField* champ = FindField(Nom);
    if (!champ)
        throw EDatabaseError(QStringLiteral("%1: Champ '%2' non trouvé.").arg(NomPourMessage(), Nom));
    return champ;
}

QStringList TDataSet::FieldNames() const
{
    QStringList noms;
    for (const auto& champ : FFields)
        noms << champ->FieldName();
    return noms;
}

// "A; B;" gives the fields A and B: blanks are trimmed and empty parts skipped. An unknown name
// raises through FieldByName.
std::vector<TField*> TDataSet::GetFieldList(const QString& Noms) const
{
    std::vector<TField*> champs;
    for (const QString& nom : Noms.split(u';')) {
        const QString n = Trim(nom);
        if (!n.isEmpty())
            champs.push_back(FieldByName(n));
    }
    return champs;
}

QVariant TDataSet::FieldValue(const QString& Nom) const
{
    return FieldByName(Nom)->Value();
}

void TDataSet::SetFieldValue(const QString& Nom, const QVariant& Valeur)
{
    FieldByName(Nom)->SetValue(Valeur);
}

TField* TDataSet::AjouterChamp(std::unique_ptr<TField> Champ)
{
    CheckInactive();
    if (FindField(Champ->FieldName()))
        throw EDatabaseError(
            QStringLiteral("%1: Nom de champ en double : '%2'").arg(NomPourMessage(), Champ->FieldName()));
    Champ->FDataSet = this;
    // FIndex must equal the field's place in FFields, because the value buffers are indexed by it.
    // Taken before the push: the fourth field gets 3.
    Champ->FIndex = FieldCount();
    FFields.push_back(std::move(Champ));
    // Marks the fields as set up by the caller, so closing keeps them.
    FDefaultFields = false;
    ChampsModifies();
    return FFields.back().get();
}

TField* TDataSet::AjouterChamp(TFieldType Type, const QString& Nom, int Taille, TFieldKind Genre)
{
    auto champ = CreerChampPourType(Type, Nom, Taille);
    champ->SetFieldKind(Genre);
    return AjouterChamp(std::move(champ));
}

// The new field takes over the place and index of the old one, which is destroyed here: pointers
// to Ancien are no longer valid afterwards. Unlike adding or removing, this does not require a
// closed data set.
void TDataSet::RemplacerChamp(TField* Ancien, std::unique_ptr<TField> Nouveau)
{
    const int i = IndexDuChamp(Ancien);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("%1: champ inconnu").arg(NomPourMessage()));
    Nouveau->FDataSet = this;
    Nouveau->FIndex = i;
    FFields[static_cast<size_t>(i)] = std::move(Nouveau);
    ChampsModifies();
}

void TDataSet::SupprimerChamp(TField* Champ)
{
    CheckInactive();
    const int i = IndexDuChamp(Champ);
    if (i < 0)
        return;
    FFields.erase(FFields.begin() + i);
    // Only the fields after the gap have moved, so renumbering starts at i.
    for (int j = i; j < FieldCount(); ++j)
        FFields[static_cast<size_t>(j)]->FIndex = j;
    ChampsModifies();
}

void TDataSet::DetruireChamps()
{
    CheckInactive();
    FFields.clear();
    // With the list empty, the next opening builds the fields from the definitions again.
    FDefaultFields = false;
    ChampsModifies();
}

int TDataSet::IndexDuChamp(const TField* Champ) const
{
    // A field of another data set counts as unknown, since its index would point to an unrelated
    // field here.
    if (!Champ || Champ->FDataSet != this)
        return -1;
    return Champ->FIndex;
}

void TDataSet::DeplacerChamp(TField* Champ, int Position)
{
    CheckInactive();
    const int i = IndexDuChamp(Champ);
    if (i < 0)
        return;
    // Position is the field's final place: moving A to 2 in A, B, C first leaves B, C and then
    // gives B, C, A. The upper bound is the size after the removal, so the insertion stays within
    // the list.
    Position = std::clamp(Position, 0, FieldCount() - 1);
    auto p = std::move(FFields[static_cast<size_t>(i)]);
    FFields.erase(FFields.begin() + i);
    FFields.insert(FFields.begin() + Position, std::move(p));
    for (int j = 0; j < FieldCount(); ++j)
        FFields[static_cast<size_t>(j)]->FIndex = j;
    ChampsModifies();
}

void TDataSet::CreerChampsDepuisDefinitions()
{
    FFields.clear();
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        const TFieldDef& def = FFieldDefs[i];
        auto champ = CreerChampPourType(def.DataType, def.Name, def.Size);
        champ->SetRequired(def.Required);
        champ->FDataSet = this;
        champ->FIndex = i;
        FFields.push_back(std::move(champ));
    }
    // Fields built here belong to one opening: closing, or a failed opening, removes them.
    FDefaultFields = true;
    ChampsModifies();
}

// ---- State -------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState Etat)
{
    // Setting the same state again sends no event and leaves FModifie as it is.
    if (FEtat == Etat)
        return;
    FEtat = Etat;
    // A real change of state clears the flag, so code that needs it must read it first, as
    // CheckBrowseMode does.
    FModifie = false;
    DataEvent(deUpdateState);
}

void TDataSet::CheckInactive()
{
    if (Active())
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert !")
                .arg(NomPourMessage()));
}

void TDataSet::CheckActive()
{
    if (!Active())
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données fermé !")
                .arg(NomPourMessage()));
}

// Opens or closes; asking for the current state does nothing. An opening that fails undoes itself
// and rethrows.
void TDataSet::SetActive(bool Actif)
{
    if (Actif == Active())
        return;
    if (Actif) {
        DoBeforeOpen();
        // Set directly, so the sources are not told of this passing state.
        FEtat = dsOpening;
        try {
            if (FFields.empty())
                CreerChampsDepuisDefinitions();
            // Counts the fields that are not plain data, so that CalculerChamps can return at once
            // when there are none.
            FNbChampsCalcules = 0;
            for (const auto& champ : FFields)
                if (champ->FieldKind() != fkData)
                    ++FNbChampsCalcules;
            InternalOpen();
        } catch (...) {
            FEtat = dsInactive;
            // Releases what a partial opening holds. An error raised here is swallowed so that the
            // original one reaches the caller.
            try {
                InternalClose();
            } catch (...) { }
            if (FDefaultFields)
                FFields.clear();
            throw;
        }
        FEtat = dsInactive;
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        DoAfterOpen();
        DoAfterScroll();
    } else {
        DoBeforeClose();
        // Closing drops a pending edit or insertion; it does not post it.
        if (FEtat == dsEdit || FEtat == dsInsert)
            InternalCancel();
        // The state goes inactive before the storage closes, so a source reading a field from this
        // event gets an empty value instead of reaching a closing record.
        SetState(dsInactive);
        InternalClose();
        FTampon.clear();
        FTamponCle.clear();
        if (FDefaultFields) {
            FFields.clear();
            ChampsModifies();
        }
        DataEvent(deDataSetChange);
        DoAfterClose();
    }
}

void TDataSet::VerifierNonLectureSeule()
{
    if (FReadOnly)
        throw EDatabaseError(
            QStringLiteral("%1: Impossible de modifier un ensemble de données en lecture seule").arg(NomPourMessage()));
}

// Decides by state whether a field may be written. While fields are being computed, plain data
// fields stay closed and computed ones are open.
void TDataSet::VerifierModeEdition(const TField* Champ)
{
    switch (FEtat) {
    case dsEdit:
    case dsInsert:
    case dsSetKey: return;
    case dsCalcFields:
        if (Champ->FieldKind() != fkData)
            return;
        break;
    default: break;
    }
    throw EDatabaseError(
        QStringLiteral("%1: L'ensemble de données n'est pas en mode édition ou insertion").arg(NomPourMessage()));
}

// Picks the value's origin from the state: edit buffer, key buffer, buffer being computed, or
// current record.
QVariant TDataSet::LireValeurStockee(const TField* Champ)
{
    const int i = Champ->FIndex;
    switch (FEtat) {
    case dsEdit:
    case dsInsert:
        // An empty buffer while posting an insertion was handed to the new
        // record, which is current.
        if (FTampon.empty() && FEtat == dsInsert)
            return ValeurEnregistrement(i);
        // An index beyond the buffer reads as null instead of failing.
        return i < static_cast<int>(FTampon.size()) ? FTampon[static_cast<size_t>(i)] : QVariant();
    case dsSetKey: return i < static_cast<int>(FTamponCle.size()) ? FTamponCle[static_cast<size_t>(i)] : QVariant();
    case dsCalcFields:
        // During a calculation the fields read the record being computed, which need not be the
        // current one.
        if (FTamponCalcul)
            return (*FTamponCalcul)[static_cast<size_t>(i)];
        return ValeurEnregistrement(i);
    case dsInactive: return QVariant();
    default: GetFieldData(Champ); return ValeurEnregistrement(i);
    }
}

// Stores a value in the buffer of the current state. Outside the key and calculation states it
// also validates, marks the record as modified and triggers recalculation.
void TDataSet::SetFieldData(TField* Champ, const QVariant& Stocke)
{
    VerifierModeEdition(Champ);
    // The read-only mark does not apply to key entry or to computed values, which do not edit the
    // record as a user would.
    if (Champ->ReadOnly() && !FIgnoreReadOnly && FEtat != dsSetKey && FEtat != dsCalcFields)
        throw EDatabaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(Champ->FieldName()));
    const size_t i = static_cast<size_t>(Champ->FIndex);
    std::vector<QVariant>* cible = nullptr;
    if (FEtat == dsSetKey)
        cible = &FTamponCle;
    else if (FEtat == dsCalcFields)
        cible = FTamponCalcul;
    else
        cible = &FTampon;
    if (!cible || i >= cible->size())
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement à modifier").arg(NomPourMessage()));
    // Returns without events: computing a field is not a modification, and going on could start
    // another calculation from within this one.
    if (FEtat == dsCalcFields) {
        (*cible)[i] = Stocke;
        return;
    }
    if (Champ->OnValidate && FEtat != dsSetKey) {
        // The handler must find the new value in the field, so it is stored first and the old one
        // put back if the handler throws.
        const QVariant ancienne = (*cible)[i];
        (*cible)[i] = Stocke;
        try {
            Champ->OnValidate(*Champ);
        } catch (...) {
            (*cible)[i] = ancienne;
            throw;
        }
    } else {
        (*cible)[i] = Stocke;
    }
    if (FEtat != dsSetKey) {
        FModifie = true;
        if (Champ->OnChange)
            Champ->OnChange(*Champ);
        // Runs after OnChange, so the computed fields also reflect what that handler changed.
        if (FAutoCalcFields && FNbChampsCalcules > 0 && Champ->FieldKind() == fkData)
            CalculerChamps(FTampon);
    }
    DataEvent(deFieldChange, Champ);
}

// Fills the lookup and calculated fields of one record held in Valeurs. The buffer, state and
// modified flag in force before are restored on both ways out, so it can run in the middle of an
// edit or inside another calculation.
void TDataSet::CalculerChamps(std::vector<QVariant>& Valeurs)
{
    if (FNbChampsCalcules == 0)
        return;
    std::vector<QVariant>* precedent = FTamponCalcul;
    const TDataSetState etat = FEtat;
    const bool modifie = FModifie;
    FTamponCalcul = &Valeurs;
    // Assigned directly because SetState would clear FModifie and notify the sources.
    FEtat = dsCalcFields;
    try {
        for (const auto& champ : FFields) {
            if (champ->FieldKind() == fkCalculated)
                Valeurs[static_cast<size_t>(champ->FIndex)] = QVariant();
            if (champ->FieldKind() != fkLookup || !champ->LookupDataSet())
                continue;
            QVariantList cles;
            // One null key part is enough to skip the lookup and leave the result null.
            bool complet = true;
            for (TField* c : GetFieldList(champ->KeyFields())) {
                const QVariant v = c->Value();
                complet = complet && !v.isNull();
                cles << v;
            }
            QVariant resultat;
            // A single key goes as a plain value, several as a list in the order of KeyFields.
            if (complet && champ->LookupDataSet()->Active())
                resultat = champ->LookupDataSet()->Lookup(champ->LookupKeyFields(),
                                                          cles.size() == 1 ? cles.first() : QVariant(cles),
                                                          champ->LookupResultField());
            // Written even when null, so a result from an earlier key does not linger.
            Valeurs[static_cast<size_t>(champ->FIndex)] = champ->ConvertirPourStockage(resultat);
        }
        // Comes last, so the handler finds the calculated fields cleared and the lookups resolved.
        DoOnCalcFields();
    } catch (...) {
        FTamponCalcul = precedent;
        FEtat = etat;
        FModifie = modifie;
        throw;
    }
    FTamponCalcul = precedent;
    FEtat = etat;
    FModifie = modifie;
}

// ---- Editing -----------------------------------------------------------------------

void TDataSet::ExecuterAvecErreur(const TDataSetErrorEvent& Gestionnaire, const std::function<void()>& Action)
{
    // Repeats the action until it succeeds or an exception leaves. The handler chooses: daFail,
    // the default, rethrows; daAbort calls Abort; another value tries again. EAbort passes
    // straight through without asking the handler.
    for (;;) {
        try {
            Action();
            return;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            TDataAction action = daFail;
            if (Gestionnaire)
                Gestionnaire(*this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

void TDataSet::Edit()
{
    if (FEtat == dsEdit || FEtat == dsInsert)
        return;
    CheckActive();
    // With no record to edit, an insertion starts instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    // Settles a key entry still open before the edit begins.
    CheckBrowseMode();
    VerifierNonLectureSeule();
    DoBeforeEdit();
    // The state changes only after this succeeds, so a refused edit leaves the data set browsing.
    ExecuterAvecErreur(OnEditError, [this] { InternalEdit(); });
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    DebuterInsertion(false);
}

void TDataSet::Append()
{
    DebuterInsertion(true);
}

// Shared by Insert and Append, which differ in EnFin alone. A pending record is posted or
// cancelled before the new one starts.
void TDataSet::DebuterInsertion(bool EnFin)
{
    CheckActive();
    CheckBrowseMode();
    VerifierNonLectureSeule();
    DoBeforeInsert();
    DoBeforeScroll();
    FEnFin = EnFin;
    InternalInsert(EnFin);
    // One null per field, in place before the state changes: SetFieldData refuses an index outside
    // the buffer, and OnNewRecord may assign fields at once.
    FTampon.assign(static_cast<size_t>(FieldCount()), QVariant());
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        // A failing OnNewRecord undoes the insertion and returns to browsing.
        InternalCancel();
        SetState(dsBrowse);
        throw;
    }
    // Values set by OnNewRecord do not count as modifications, so CheckBrowseMode cancels an
    // insertion nobody touched instead of posting it.
    FModifie = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

// Reads the edit buffer, so it must run before the buffer is handed over. Read-only and
// auto-increment fields are exempt, as the user cannot be asked to fill them.
void TDataSet::VerifierChampsRequis()
{
    for (const auto& champ : FFields)
        if (champ->Required() && champ->FieldKind() == fkData && !champ->ReadOnly()
            && FTampon[static_cast<size_t>(champ->FIndex)].isNull() && champ->DataType() != ftAutoInc)
            throw EDatabaseError(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(champ->DisplayLabel()));
}

void TDataSet::Post()
{
    // Lets the sources hand over input they still hold before anything is checked or stored.
    UpdateRecord();
    switch (FEtat) {
    case dsEdit:
    case dsInsert: {
        DataEvent(deCheckBrowseMode);
        DoBeforePost();
        // The required-field check is inside the retried action, so an OnPostError handler can
        // supply a missing value and ask for another try.
        ExecuterAvecErreur(OnPostError, [this] {
            VerifierChampsRequis();
            InternalPost();
        });
        // Reached only on success; after a failed post the record is still being edited and can be
        // corrected or cancelled.
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        DoAfterPost();
        break;
    }
    case dsSetKey:
        FinEditionCle(true);
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        break;
    default: break;
    }
}

void TDataSet::Cancel()
{
    switch (FEtat) {
    case dsEdit:
    case dsInsert: {
        DataEvent(deCheckBrowseMode);
        DoBeforeCancel();
        // Remembered now because SetState overwrites the state that tells an insertion from an
        // edit.
        const bool insertion = FEtat == dsInsert;
        InternalCancel();
        SetState(dsBrowse);
        FTampon.clear();
        DataEvent(deDataSetChange);
        DoAfterCancel();
        // Giving up an insertion makes another record current; cancelling an edit stays on the
        // same one.
        if (insertion)
            DoAfterScroll();
        break;
    }
    case dsSetKey:
        FinEditionCle(false);
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        break;
    default: break;
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted is not stored yet, so deleting it means cancelling the insertion.
    if (FEtat == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError(
            QStringLiteral("%1: Opération impossible sur un ensemble de données vide").arg(NomPourMessage()));
    // Sends the event alone instead of calling CheckBrowseMode, which could post changes to a
    // record about to be deleted.
    DataEvent(deCheckBrowseMode);
    VerifierNonLectureSeule();
    DoBeforeDelete();
    DoBeforeScroll();
    ExecuterAvecErreur(OnDeleteError, [this] { InternalDelete(); });
    // Ends an edit that was in progress; when already browsing it has no effect.
    SetState(dsBrowse);
    FTampon.clear();
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

// Returns the data set to browsing: a modified record is posted, an untouched one cancelled, a key
// entry completed. Errors from Post reach the caller, which stops the operation that was about to
// begin.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (FEtat) {
    case dsEdit:
    case dsInsert:
        // Must come before the test, because input handed over here can set FModifie.
        UpdateRecord();
        if (FModifie)
            Post();
        else
            Cancel();
        break;
    case dsSetKey: Post(); break;
    default: break;
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    InternalRefresh();
    DataEvent(deDataSetChange);
    DoAfterRefresh();
}

// Values go to fields by position; surplus ones are ignored. A null is skipped, so a default given
// by OnNewRecord remains. A failure while assigning or posting cancels the insertion and rethrows.
void TDataSet::AppendRecord(const QVariantList& Valeurs)
{
    Append();
    try {
        for (int i = 0; i < Valeurs.size() && i < FieldCount(); ++i)
            if (!Valeurs[i].isNull() && Fields(i)->FieldKind() == fkData)
                Fields(i)->SetValue(Valeurs[i]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::UpdateRecord()
{
    if (FEtat == dsEdit || FEtat == dsInsert)
        DataEvent(deUpdateRecord);
}

// ---- Filter ----------------------------------------------------------------------------

void TDataSet::SetFilterText(const QString& Texte)
{
    FFilter = Texte;
}

void TDataSet::SetFiltered(bool Filtre)
{
    FFiltered = Filtre;
}

void TDataSet::SetFilterOptions(TFilterOptions Options)
{
    FFilterOptions = Options;
}

// ---- Display controls and data sources -------------------------------------------------

void TDataSet::DisableControls()
{
    ++FDesactivationControles;
}

void TDataSet::EnableControls()
{
    // A surplus call is ignored, so the counter does not go below zero. Calls nest: after two
    // DisableControls, the second EnableControls sends one change event for everything held back.
    if (FDesactivationControles == 0)
        return;
    if (--FDesactivationControles == 0 && FChangementDiffere) {
        FChangementDiffere = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::EnregistrerDataSource(TDataSource* Source)
{
    // Removing first keeps a source from being listed twice and also clears out destroyed sources.
    RetirerDataSource(Source);
    FDataSources.emplace_back(Source);
}

void TDataSet::RetirerDataSource(TDataSource* Source)
{
    FDataSources.erase(std::remove_if(FDataSources.begin(), FDataSources.end(),
                                      [Source](const QPointer<TDataSource>& s) { return !s || s == Source; }),
                       FDataSources.end());
}

void TDataSet::DataEvent(TDataEvent Evenement, TField* Champ)
{
    // Requests to hand over input or settle an edit are dropped while controls are disabled; other
    // events are remembered as one pending change.
    if (FDesactivationControles > 0) {
        if (Evenement != deUpdateRecord && Evenement != deCheckBrowseMode)
            FChangementDiffere = true;
        return;
    }
    if (FDataSources.empty())
        return;
    // One source, the usual case, needs no copy: nothing is read from the
    // list after its handler, which may change it.
    if (FDataSources.size() == 1) {
        if (TDataSource* source = FDataSources.front().data())
            source->DataEvent(Evenement, Champ);
        return;
    }
    // Works on a copy because a handler may add or remove sources. The QPointers in it turn null
    // if a source is destroyed along the way, hence the test.
    for (auto source : std::vector<QPointer<TDataSource>>(FDataSources))
        if (source)
            source->DataEvent(Evenement, Champ);
}

// ---- Event slots ---------------------------------------------------------------------------

#define QEL_EVENEMENT(Methode, Evenement)                                                                              \
    void TDataSet::Methode()                                                                                           \
    {                                                                                                                  \
        if (Evenement)                                                                                                 \
            Evenement(*this);                                                                                          \
    }
// An event without a handler is skipped; otherwise the handler receives the data set by reference.
// An exception from a Before handler leaves the calling method, which stops the operation before
// its Internal step.
QEL_EVENEMENT(DoBeforeOpen, BeforeOpen)
QEL_EVENEMENT(DoAfterOpen, AfterOpen)
QEL_EVENEMENT(DoBeforeClose, BeforeClose)
QEL_EVENEMENT(DoAfterClose, AfterClose)
QEL_EVENEMENT(DoBeforeInsert, BeforeInsert)
QEL_EVENEMENT(DoAfterInsert, AfterInsert)
QEL_EVENEMENT(DoBeforeEdit, BeforeEdit)
QEL_EVENEMENT(DoAfterEdit, AfterEdit)
QEL_EVENEMENT(DoBeforePost, BeforePost)
QEL_EVENEMENT(DoAfterPost, AfterPost)
QEL_EVENEMENT(DoBeforeCancel, BeforeCancel)
QEL_EVENEMENT(DoAfterCancel, AfterCancel)
QEL_EVENEMENT(DoBeforeDelete, BeforeDelete)
QEL_EVENEMENT(DoAfterDelete, AfterDelete)
QEL_EVENEMENT(DoBeforeScroll, BeforeScroll)
QEL_EVENEMENT(DoAfterScroll, AfterScroll)
QEL_EVENEMENT(DoBeforeRefresh, BeforeRefresh)
QEL_EVENEMENT(DoAfterRefresh, AfterRefresh)
QEL_EVENEMENT(DoOnNewRecord, OnNewRecord)
QEL_EVENEMENT(DoOnCalcFields, OnCalcFields)
#undef QEL_EVENEMENT
