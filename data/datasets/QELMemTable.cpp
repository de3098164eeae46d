// The in-memory table: construction, the view, the cursor, opening and closing.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"
#include "data/datasets/FiltreTexte.h"
#include "foundation/runtime/GardeSortie.h"

// ---- Construction ----------------------------------------------------------------

TQELMemTable::TQELMemTable(QObject* Owner) : TDataSet(Owner), FVue(std::make_unique<Vue>())
{ }

TQELMemTable::~TQELMemTable()
{
    // The link holds a bare pointer to this table, so it leaves its source while the members its
    // notifications could touch still exist.
    FLienMaitre.SetDataSource(nullptr);
}

// ---- Views ---------------------------------------------------------------------------

void TQELMemTable::InvaliderVue()
{
    // The view is only marked stale. FCourant and FPosition keep their values, and the next
    // AssurerVue rebuilds once for all the changes made since, then finds the record again from
    // them.
    FVueValide = false;
    ++FGeneration;
}

void TQELMemTable::InvaliderDonnees()
{
    InvaliderVue();
}

void TQELMemTable::AssurerVue()
{
    // FVueValide rises only after ConstruireVue returns, so a filter that throws leaves the view
    // stale and the next call tries again. It rises before Repositionner, whose calculations would
    // otherwise start a second rebuild if they asked for the view.
    if (FVueValide)
        return;
    ConstruireVue();
    FVueValide = true;
    Repositionner();
}

bool TQELMemTable::Accepte(TEnregMem* Enreg)
{
    if (Filtered()) {
        // Calculated values are refreshed before either filter runs, since both may read them. The
        // text filter goes first, and a row it refuses never reaches the callback.
        if (ADesChampsCalcules())
            CalculerEnregistrement(Enreg);
        if (FFiltreTexte && !FFiltreTexte->Accepter(Enreg->Valeurs))
            return false;
        if (OnFilterRecord) {
            // During the callback, field reads go to Enreg through FEnregEvalue instead of the
            // cursor. The guard puts back the previous record, not null, so nested evaluations
            // work, and does so even when the handler throws.
            TEnregMem* precedent = FEnregEvalue;
            const TDataSetState etat = EchangerEtat(dsFilter);
            FEnregEvalue = Enreg;
            bool accepter = true;
            {
                const auto restaurer = GardeSortie([&] {
                    FEnregEvalue = precedent;
                    EchangerEtat(etat);
                });
                OnFilterRecord(*this, accepter);
            }
            if (!accepter)
                return false;
        }
    }
    return true;
}

void TQELMemTable::ConstruireVue()
{
    SynchroniserIndex();
    Vue& v = *FVue;
    // By default the view copies nothing: it is the slice from Debut to Fin (excluded) of the
    // index order or of FEnregs. Propre is filled only when rows inside that slice must be tested
    // one by one.
    v.Propre.clear();
    v.UtilisePropre = false;
    Index* idx = FIndexActifs ? IndexCourant() : nullptr;
    if (idx)
        AssurerIndex(*idx);
    // This stays set even when Propre is used: the kept rows are still in index order, which lets
    // PositionDans and Repositionner search by halves.
    v.Ordre = idx;
    v.Base = idx ? nullptr : &FEnregs;
    v.BaseIndex = idx ? &idx->Ordre : nullptr;
    v.Debut = 0;
    v.Fin = idx ? idx->Ordre.size() : FEnregs.size();

    // Each call searches only between the current bounds, so the link and the range intersect. If
    // the link leaves rows 10 to 20 and the range starts at 15, 15 to 20 remain. Bounds that cross
    // give an empty view. It needs idx, so it is called only where an index is in use.
    auto resserrer = [&](const std::vector<QVariant>& Cle, int N, bool Debut) {
        if (Debut)
            v.Debut = static_cast<size_t>(idx->BorneInf(Cle, N, v.Debut, v.Fin));
        else
            v.Fin = static_cast<size_t>(idx->BorneSup(Cle, N, v.Debut, v.Fin));
        if (v.Fin < v.Debut)
            v.Fin = v.Debut;
    };

    // Master/detail: as a range when the detail fields lead the index.
    std::vector<int> champsDetail;
    std::vector<QVariant> cleMaitre;
    bool lienParPlage = false;
    bool lienVide = false;
    if (FLienActif) {
        std::vector<TField*> detail;
        if (!FDetailFields.isEmpty()) {
            detail = GetFieldList(FDetailFields);
        } else if (Index* courant = IndexCourant()) {
            // With an index on A, B, C and two master values, the detail fields are A and B. An
            // index with fewer fields than there are master values ends in the error below.
            for (int k = 0; k < courant->NbChamps() && k < static_cast<int>(FValeursMaitre.size()); ++k)
                detail.push_back(Fields(courant->Champs[static_cast<size_t>(k)]));
        } else {
            for (const QString& nom : FMasterFields.split(u';'))
                if (!Trim(nom).isEmpty())
                    detail.push_back(FieldByName(Trim(nom)));
        }
        if (detail.size() < FValeursMaitre.size())
            throw EDatabaseError(
                QStringLiteral("%1: le lien maître/détail a plus de champs maîtres que de champs de détail")
                    .arg(NomPourMessage()));
        cleMaitre.assign(static_cast<size_t>(FieldCount()), QVariant());
        // Surplus detail fields are ignored, as the loop follows the master values. cleMaitre has
        // one slot per field of the table and only the detail slots are filled.
        for (size_t k = 0; k < FValeursMaitre.size(); ++k) {
            champsDetail.push_back(detail[k]->Index());
            try {
                cleMaitre[static_cast<size_t>(detail[k]->Index())] =
                    detail[k]->ConvertirPourStockage(FValeursMaitre[k]);
            } catch (const Exception&) {
                lienVide = true; // a master value this field cannot hold matches nothing
            }
        }
        // The matching rows are contiguous only if the detail fields open the index in the same
        // order. Fields A, B on an index A, B, C give a range; on an index B, A each row is
        // compared instead. A field indexed without case also rules the range out, since its
        // neighbours may differ by case.
        if (idx && !lienVide) {
            lienParPlage = true;
            for (size_t k = 0; k < champsDetail.size(); ++k)
                if (k >= idx->Champs.size() || idx->Champs[k] != champsDetail[k] || idx->SansCasse[k])
                    lienParPlage = false;
        }
        if (lienVide) {
            v.Fin = v.Debut;
        } else if (lienParPlage) {
            const int n = static_cast<int>(champsDetail.size());
            resserrer(cleMaitre, n, true);
            resserrer(cleMaitre, n, false);
        }
    }
    // Applied after the link, so it narrows the master's rows further. An end with no key fields
    // stays open, and without an index in use the range has no effect.
    if (FPlageActive && idx) {
        if (FPlageNbDebut > 0)
            resserrer(FPlageDebut, FPlageNbDebut, true);
        if (FPlageNbFin > 0)
            resserrer(FPlageFin, FPlageNbFin, false);
    }
    const bool filtre = Filtered() && (FFiltreTexte || OnFilterRecord);
    const bool lienParFiltre = FLienActif && !lienParPlage && !lienVide;
    if (!filtre && !lienParFiltre)
        return;
    v.Propre.reserve(v.Fin - v.Debut);
    for (size_t i = v.Debut; i < v.Fin; ++i) {
        TEnregMem* e = v.BaseIndex ? (*v.BaseIndex)[i].E : (*v.Base)[i];
        // The link is tested before the filter, so the filter handler does not run for rows of
        // another master.
        if (lienParFiltre) {
            bool egal = true;
            for (int f : champsDetail)
                if (ComparerValeursStockees(e->Valeurs[static_cast<size_t>(f)], cleMaitre[static_cast<size_t>(f)])
                    != 0) {
                    egal = false;
                    break;
                }
            if (!egal)
                continue;
        }
        if (filtre && !Accepte(e))
            continue;
        v.Propre.push_back(e);
    }
    v.UtilisePropre = true;
}

// Returns -1 when the record is not in the view. Propre or a range may have left it out, so the
// place the binary search gives is checked against the record itself.
int TQELMemTable::PositionDans(const TEnregMem* Enreg)
{
    const Vue& v = *FVue;
    const int taille = v.Taille();
    if (!Enreg || taille == 0)
        return -1;
    // Where the record usually is: where it was, one step away, or at the
    // end where an append puts it; a load of many rows never scans.
    for (const int p : {FPosition, FPosition + 1, taille - 1, FPosition - 1})
        if (p >= 0 && p < taille && v.At(p) == Enreg)
            return p;
    if (v.Ordre) {
        const Index* idx = v.Ordre;
        const int p = v.BorneInf([&](const TEnregMem* e) { return idx->Avant(e, Enreg); });
        return p < taille && v.At(p) == Enreg ? p : -1;
    }
    for (int i = 0; i < taille; ++i)
        if (v.At(i) == Enreg)
            return i;
    return -1;
}

// Keeps the cursor on its record across a rebuild, or picks a neighbour when that record is no
// longer visible. FCourant must be null or point to a live row, because the index comparison reads
// it.
void TQELMemTable::Repositionner()
{
    const Vue& v = *FVue;
    const int taille = v.Taille();
    if (taille == 0) {
        FPosition = -1;
        FCourant = nullptr;
        FBof = FEof = true;
        return;
    }
    int p = FCourant ? PositionDans(FCourant) : -1;
    if (p < 0) {
        // The record left the view (or is gone): take its neighbour.
        if (FCourant && v.Ordre) {
            const Index* idx = v.Ordre;
            const TEnregMem* e = FCourant;
            // The first row that does not sort before the lost record takes its place. Without an
            // order, the old position number is kept instead.
            p = v.BorneInf([&](const TEnregMem* x) { return idx->Avant(x, e); });
        } else {
            p = FPosition < 0 ? 0 : FPosition;
        }
        if (p >= taille) {
            p = taille - 1;
            // If the last of 5 rows goes, p is 4 in a view of 4: the cursor falls back to position
            // 3 and reports the end, so a loop that deletes as it goes stops there.
            FEof = FCourant != nullptr || FPosition >= taille;
        } else {
            FEof = false;
        }
        FBof = false;
        FPosition = p;
        FCourant = v.At(p);
        CalculerEnregistrement(FCourant);
        return;
    }
    FPosition = p;
    // With the record found, the flags can only fall here. If the cursor was at the end and a row
    // now follows it, FEof becomes false.
    if (FBof && p != 0)
        FBof = false;
    if (FEof && p != taille - 1)
        FEof = false;
}

void TQELMemTable::CalculerEnregistrement(TEnregMem* Enreg)
{
    if (!Enreg || !ADesChampsCalcules() || !AutoCalcFields())
        return;
    TEnregMem* precedent = FEnregEvalue;
    FEnregEvalue = Enreg;
    const auto restaurer = GardeSortie([&] { FEnregEvalue = precedent; });
    // Calculated on a copy. Only the fields that are not data can be set
    // while calculating: only they are written back, so that the data keep
    // their block and the texts they share.
    std::vector<QVariant> valeurs = Enreg->Valeurs.EnVecteur();
    CalculerChamps(valeurs);
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i)->FieldKind() != fkData)
            Enreg->Valeurs.Ecrire(static_cast<size_t>(i), valeurs[static_cast<size_t>(i)]);
}

// Leaves FBof and FEof to the caller, and expects the view to be up to date. -1 means no record.
// Calculated values are ready before EnregistrementLu is called.
void TQELMemTable::AllerA(int Position, bool VersArriere)
{
    FPosition = Position;
    FCourant = Position >= 0 ? FVue->At(Position) : nullptr;
    if (FCourant) {
        CalculerEnregistrement(FCourant);
        EnregistrementLu(VersArriere);
    }
}

// Position must already lie within the view, as SetRecNo checks. Both flags end false, even on the
// first or last row.
void TQELMemTable::Deplacer(int Position, bool VersArriere, bool Evenements)
{
    if (Evenements)
        DoBeforeScroll();
    AssurerVue();
    AllerA(Position, VersArriere);
    FBof = FEof = false;
    if (Evenements) {
        DataEvent(deDataSetScroll);
        DoAfterScroll();
    }
}

QVariant TQELMemTable::ValeurEnregistrement(int Index)
{
    // Comes before AssurerVue on purpose: a filter handler reads fields while the view is being
    // built, and asking for the view there would start the build again.
    if (FEnregEvalue)
        return FEnregEvalue->Valeurs[static_cast<size_t>(Index)];
    AssurerVue();
    if (!FCourant)
        return QVariant();
    return FCourant->Valeurs[static_cast<size_t>(Index)];
}

// ---- Cursor ---------------------------------------------------------------------------

void TQELMemTable::InternalFirst()
{
    AssurerVue();
    AllerA(FVue->Taille() > 0 ? 0 : -1, false);
    FBof = true;
    // Both flags are true only for an empty view. With a single row, FEof waits for a Next that
    // cannot move.
    FEof = FVue->Taille() == 0;
}

void TQELMemTable::InternalLast()
{
    AssurerVue();
    const int taille = FVue->Taille();
    AllerA(taille - 1, true);
    FEof = true;
    FBof = taille == 0;
}

void TQELMemTable::InternalNext()
{
    AssurerVue();
    const int taille = FVue->Taille();
    if (FPosition + 1 < taille) {
        AllerA(FPosition + 1, false);
        FBof = FEof = false;
    } else {
        // Reaching the last row does not raise FEof; the step after it does, and the cursor stays
        // put. With 3 rows, Next from position 2 keeps position 2 and sets FEof, so a loop until
        // Eof handles the last row too.
        FEof = true;
        FBof = taille == 0;
    }
}

void TQELMemTable::InternalPrior()
{
    AssurerVue();
    const int taille = FVue->Taille();
    if (FPosition > 0) {
        AllerA(FPosition - 1, true);
        FBof = FEof = false;
    } else {
        FBof = true;
        FEof = taille == 0;
    }
}

void TQELMemTable::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TQELMemTable::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TQELMemTable::Next()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalNext();
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

void TQELMemTable::Prior()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalPrior();
    DataEvent(deDataSetScroll);
    DoAfterScroll();
}

// Returns the steps really made, negative when going back. From the fourth of 5 rows, MoveBy(3)
// makes one step, then a second that fails and raises FEof, and returns 1. The scroll events fire
// once for the whole move, even for 0.
int TQELMemTable::MoveBy(int Distance)
{
    CheckBrowseMode();
    DoBeforeScroll();
    int fait = 0;
    while (Distance > 0 && !(FEof && fait > 0)) {
        const int avant = FPosition;
        InternalNext();
        if (FPosition == avant)
            break;
        ++fait;
        --Distance;
    }
    while (Distance < 0) {
        const int avant = FPosition;
        InternalPrior();
        if (FPosition == avant)
            break;
        --fait;
        ++Distance;
    }
    DataEvent(deDataSetScroll);
    DoAfterScroll();
    return fait;
}

bool TQELMemTable::Eof()
{
    if (!Active())
        return true;
    // The rebuild may move the cursor and change the flag, so it comes before the read.
    AssurerVue();
    return FEof;
}

bool TQELMemTable::Bof()
{
    if (!Active())
        return true;
    AssurerVue();
    return FBof;
}

bool TQELMemTable::IsEmpty()
{
    if (!Active())
        return true;
    AssurerVue();
    return FVue->Taille() == 0;
}

int TQELMemTable::GetRecordCount()
{
    CheckActive();
    AssurerVue();
    return FVue->Taille();
}

int TQELMemTable::RecNo()
{
    // Record numbers start at 1; -1 stands for a closed table, a record being inserted or an empty
    // view.
    if (!Active() || State() == dsInsert)
        return -1;
    AssurerVue();
    return FPosition < 0 ? -1 : FPosition + 1;
}

void TQELMemTable::SetRecNo(int Numero)
{
    CheckBrowseMode();
    AssurerVue();
    if (Numero < 1 || Numero > FVue->Taille())
        throw EDatabaseError(
            QStringLiteral("%1: numéro d'enregistrement %2 hors limites").arg(NomPourMessage()).arg(Numero));
    Deplacer(Numero - 1, Numero - 1 < FPosition, true);
}

int TQELMemTable::RecordTag()
{
    CheckActive();
    // The record under evaluation comes first, then the one being edited, then the cursor's. The
    // tag reads as 0 when there is none, whereas SetRecordTag raises an error.
    TEnregMem* e = FEnregEvalue ? FEnregEvalue : (State() == dsEdit ? FEnregEdite : EnregistrementCourant());
    return e ? e->Tag : 0;
}

void TQELMemTable::SetRecordTag(int Tag)
{
    CheckActive();
    TEnregMem* e = FEnregEvalue ? FEnregEvalue : (State() == dsEdit ? FEnregEdite : EnregistrementCourant());
    if (!e)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement courant").arg(NomPourMessage()));
    e->Tag = Tag;
}

TEnregMem* TQELMemTable::EnregistrementCourant()
{
    if (!Active())
        return nullptr;
    AssurerVue();
    return FCourant;
}

int TQELMemTable::PositionCourante()
{
    AssurerVue();
    return FPosition;
}

int TQELMemTable::TailleVue()
{
    AssurerVue();
    return FVue->Taille();
}

TEnregMem* TQELMemTable::EnregistrementVue(int Position)
{
    AssurerVue();
    if (Position < 0 || Position >= FVue->Taille())
        return nullptr;
    return FVue->At(Position);
}

void TQELMemTable::EcrireValeurDirecte(TEnregMem* Enreg, int Champ, const QVariant& Stocke)
{
    // Index keys must not change under the orderings' feet.
    bool cle = false;
    for (const auto& idx : FIndex)
        if (std::find(idx->Champs.begin(), idx->Champs.end(), Champ) != idx->Champs.end())
            cle = true;
    // The row leaves the orderings while it still has its old key, and goes back in after the
    // write under the new one. A field no index uses leaves the view as it is, so the filter is
    // not run again.
    if (cle)
        RetirerDesIndex(Enreg);
    Enreg->Valeurs.Ecrire(static_cast<size_t>(Champ), Stocke);
    if (cle) {
        AjouterAuxIndex(Enreg);
        InvaliderVue();
    }
}

// ---- Opening and closing --------------------------------------------------------------

void TQELMemTable::OublierLignes()
{
    // The order matters: rows and FLigneChargee may have their blocks in the zones, so they go
    // before the zones are freed. FEnregs then points to destroyed rows, and the caller must clear
    // it at once.
    FParId.clear();
    // Nothing holds a block of the zones any more.
    FLigneChargee = TLigneMem();
    FReserveLignes.Vider();
}

void TQELMemTable::InternalOpen()
{
    OublierLignes();
    FEnregs.clear();
    FIndex.clear();
    FIndexCourant = nullptr;
    FVersionIndexDefs = ~0ULL;
    FCache.reset();
    FFiltreTexte.reset();
    if (Filtered() && !Trim(Filter()).isEmpty())
        FFiltreTexte = std::make_unique<TFiltreTexte>(Filter(), *this, FilterOptions());
    SynchroniserIndex();
    IndexCourant();
    FCourant = nullptr;
    FPosition = -1;
    FLienActif = false;
    TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    // The master's values are read at opening. If the master is closed or no master field is
    // named, the link stays off and does not restrict the rows.
    if (maitre && maitre->Active() && !Trim(FMasterFields).isEmpty()) {
        FValeursMaitre.clear();
        for (TField* f : maitre->GetFieldList(FMasterFields))
            FValeursMaitre.push_back(f->Value());
        FLienActif = true;
    }
    InvaliderVue();
    // Positioning can filter and calculate records, so it runs in browse state; the guard returns
    // to dsOpening even if it throws.
    EchangerEtat(dsBrowse);
    const auto restaurer = GardeSortie([&] { EchangerEtat(dsOpening); });
    InternalFirst();
}

void TQELMemTable::InternalClose()
{
    OublierLignes();
    FEnregs.clear();
    FIndex.clear();
    FIndexCourant = nullptr;
    FVersionIndexDefs = ~0ULL;
    FFiltreTexte.reset();
    FCache.reset();
    FCourant = nullptr;
    FEnregEdite = nullptr;
    FInsertionAvant = nullptr;
    FEnregEvalue = nullptr;
    FPosition = -1;
    FBof = FEof = true;
    FLienActif = false;
    FPlageActive = false;
    FCleEditee = CleEditee::Aucune;
    // The old view points into FEnregs and into index orders that no longer exist, so it is
    // replaced, not just marked stale.
    FVue = std::make_unique<Vue>();
    FVueValide = false;
}

void TQELMemTable::ChampsModifies()
{
    // An open table keeps its indexes and filter. A closed one drops them, because indexes refer
    // to fields by position and the filter was built on the old fields; opening builds them again.
    if (Active())
        return;
    FIndex.clear();
    FIndexCourant = nullptr;
    FVersionIndexDefs = ~0ULL;
    FFiltreTexte.reset();
}

void TQELMemTable::CreateTable()
{
    Close();
    Open();
}

void TQELMemTable::EmptyTable()
{
    // A pending edit or insertion is cancelled first, while the rows its pointers refer to still
    // exist.
    if (Active() && (State() == dsEdit || State() == dsInsert))
        Cancel();
    OublierLignes();
    FEnregs.clear();
    // The indexes themselves survive, only their entries go. An empty order is correct for an
    // empty table, so nothing is left to rebuild.
    for (auto& idx : FIndex) {
        idx->Ordre.clear();
        idx->EnAttente.clear();
        idx->Invalide = false;
    }
    FCourant = nullptr;
    FEnregEdite = nullptr;
    FInsertionAvant = nullptr;
    FPosition = -1;
    FBof = FEof = true;
    InvaliderDonnees();
    if (Active())
        DataEvent(deDataSetChange);
}

void TQELMemTable::OublierStructure()
{
    // Closed first, so that no row remains whose values were laid out by the fields destroyed
    // next.
    Close();
    DetruireChamps();
    FieldDefs().Clear();
    FIndexDefs.Clear();
    FIndexName.clear();
    FIndexFieldNames.clear();
}

void TQELMemTable::Reset()
{
    OublierStructure();
    // EmptyTable and closing leave this counter alone, so numbering goes on after them; Reset
    // starts it over.
    FAutoIncMax = 0;
}
