// Editing the records of the in-memory table.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"

using namespace QELMemTableInterne;

// ---- Editing --------------------------------------------------------------------------------

void TQELMemTable::InternalEdit()
{
    // Changes to the rows only invalidate the view, so it has to be brought up to date before
    // FCourant is read.
    AssurerVue();
    if (!FCourant)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement courant à modifier").arg(NomPourMessage()));
    FEnregEdite = FCourant;
    // The edit works on a copy of the values. The stored record stays as it is until InternalPost,
    // so a cancel has nothing to undo in it.
    FTampon = FCourant->Valeurs.EnVecteur();
}

// Only notes where the record will go; nothing is stored before InternalPost. A null
// FInsertionAvant means at the end, which is also the case when there is no current record.
void TQELMemTable::InternalInsert(bool EnFin)
{
    AssurerVue();
    FEnregEdite = nullptr;
    FInsertionAvant = EnFin ? nullptr : FCourant;
}

// Returns pairs of field index and value already in storage form, just for the fields that have a
// default. A field without one is absent from the list, whereas a default of NULL, in any case of
// letters, gives a pair with a null value.
std::vector<std::pair<int, QVariant>> TQELMemTable::ValeursParDefaut()
{
    std::vector<std::pair<int, QVariant>> valeurs;
    if (FIgnorerAjoutValeurParDefaut)
        return valeurs;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* champ = Fields(i);
        if (champ->FieldKind() != fkData || champ->DataType() == ftLargeint || champ->DefaultExpression().isEmpty())
            continue;
        const QString expression = champ->DefaultExpression();
        QVariant valeur;
        if (UpperCase(expression) != u"NULL")
            valeur = champ->ConvertirPourStockage(expression);
        valeurs.emplace_back(i, std::move(valeur));
    }
    return valeurs;
}

// The defaults go into the edit buffer first, so anything the inherited step sets afterwards
// replaces them. FTampon must already have one entry per field.
void TQELMemTable::DoOnNewRecord()
{
    for (auto& [i, valeur] : ValeursParDefaut())
        FTampon[static_cast<size_t>(i)] = std::move(valeur);
    TDataSet::DoOnNewRecord();
}

// Gives direct access to the stored values of the current record, or null when they cannot be read
// that way: outside browse state, while another record is being evaluated, or with calculated
// fields. The pointer refers to the record itself and must not outlive it.
const TLigneMem* TQELMemTable::LigneCourante()
{
    if (State() != dsBrowse || FEnregEvalue || ADesChampsCalcules())
        return nullptr;
    // A table may have rows to fetch before its values are read.
    if (FieldCount() > 0)
        GetFieldData(Fields(0));
    AssurerVue();
    return FCourant ? &FCourant->Valeurs : nullptr;
}

// Each pair is destination field then source field. When false is returned, Ligne has not been
// touched and the caller has to copy by other means.
bool TQELMemTable::CopierValeursCourantes(TLigneMem& Ligne,
                                          const std::vector<std::pair<TField*, const TField*>>& Champs)
{
    const TLigneMem* source = LigneCourante();
    if (!source)
        return false;
    for (const auto& [cible, champ] : Champs) {
        const size_t i = static_cast<size_t>(cible->Index()), j = static_cast<size_t>(champ->Index());
        // The stored type picks the way: a null is written as null, a value the destination stores
        // unchanged is copied directly, and the rest is converted. Date fields are always
        // converted, even between equal types.
        const int type = source->TypeValeur(j);
        if (type == QMetaType::UnknownType)
            Ligne.Ecrire(i, QVariant());
        else if (!EstTypeDate(champ->DataType()) && cible->StockeTelQuel(type))
            Ligne.Copier(i, *source, j);
        else
            Ligne.Ecrire(i, cible->ConvertirPourStockage(champ->StockageVersVariant((*source)[j])));
    }
    return true;
}

template <typename Ligne>
void TQELMemTable::VerifierUnicite(const Ligne& Valeurs, const TEnregMem* Exclu)
{
    // With the indexes off nothing is checked, which is how the loads that clear this flag take in
    // their rows.
    if (!FIndexActifs)
        return;
    SynchroniserIndex();
    for (auto& p : FIndex) {
        Index& idx = *p;
        if (!idx.Unique)
            continue;
        AssurerIndex(idx);
        const int n = idx.NbChamps();
        // Starts at the first entry not below the key and stops at the first different one. In the
        // keys 3, 5, 5, 8, a search for 5 begins at position 1, looks at 1 and 2, and ends at 8.
        for (size_t i = static_cast<size_t>(idx.BorneInf(Valeurs, n, 0, idx.Ordre.size()));
             i < idx.Ordre.size() && idx.ComparerCle(idx.Ordre[i], Valeurs, n) == 0; ++i) {
            // A record being modified finds its own entry when its key has not changed; that is
            // not a duplicate.
            if (idx.Ordre[i].E == Exclu)
                continue;
            QStringList cle;
            for (int f : idx.Champs)
                cle << Fields(f)->TexteDeStockage(Valeurs[static_cast<size_t>(f)]);
            throw EDatabaseError(
                QStringLiteral("%1: Violation de clé : la valeur (%2) existe déjà dans l'index unique \"%3\"")
                    .arg(NomPourMessage(), cle.join(QStringLiteral(", ")), idx.Nom));
        }
    }
}

// FParId owns the records; FEnregs, FCourant and the indexes use plain pointers to them. Growing
// FParId moves the owners, not the records, so these pointers stay valid until the record is
// erased.
TEnregMem* TQELMemTable::Conserver(std::unique_ptr<TEnregMem> Enreg)
{
    Enreg->Id = FProchainId++;
    FParId.push_back(std::move(Enreg));
    return FParId.back().get();
}

// Appends a row without going through the insert and post steps or moving FCourant. Missing values
// become null and extra ones are cut off. The automatic number is given before the uniqueness
// check because it may be part of a key, and a refused row throws before anything is stored.
TEnregMem* TQELMemTable::AjouterEnregistrementDirect(std::vector<QVariant> Valeurs)
{
    Valeurs.resize(static_cast<size_t>(FieldCount()));
    TLigneMem ligne(Valeurs);
    NumeroterAutoInc(*this, ligne, FAutoIncMax);
    VerifierUnicite(ligne, nullptr);
    auto enreg = std::make_unique<TEnregMem>();
    enreg->Valeurs = std::move(ligne);
    TEnregMem* e = Conserver(std::move(enreg));
    FEnregs.push_back(e);
    AjouterAuxIndex(e);
    InvaliderDonnees();
    return e;
}

// True when adding a row directly gives the same result as an insert and a post: no handler would
// miss its call, no default would be left out, and no filter, link, range or calculated field is
// involved.
bool TQELMemTable::AjoutDirectPossible()
{
    if (!Active() || State() != dsBrowse || AUneSource() || ADesChampsCalcules() || Filtered() || FLienActif
        || FPlageActive)
        return false;
    if (BeforeInsert || AfterInsert || OnNewRecord || BeforePost || AfterPost || BeforeScroll || AfterScroll
        || OnCalcFields)
        return false;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* champ = Fields(i);
        if (champ->OnValidate || champ->OnChange)
            return false;
        if (!FIgnorerAjoutValeurParDefaut && champ->FieldKind() == fkData && !champ->DefaultExpression().isEmpty())
            return false;
    }
    return true;
}

// Returns one shared row, emptied on each call, so the caller must fill it and hand it to
// AjouterLigneChargee before asking for the next.
TLigneMem& TQELMemTable::LigneChargee()
{
    const size_t n = static_cast<size_t>(FieldCount());
    // The block of a refused row serves again.
    if (FLigneChargee.size() == n)
        FLigneChargee.Effacer();
    else
        FLigneChargee = TLigneMem(n, &FReserveLignes);
    return FLigneChargee;
}

void TQELMemTable::SetInsertionsEnZone(bool EnZone)
{
    FInsertionsEnZone = EnZone;
    // The rows keep the texts they share; the table need not.
    if (!EnZone)
        FTextesInseres.Vider();
}

// Refuses a row by returning false, where AjouterEnregistrementDirect throws. A required field
// that is null is a reason, except if it is read-only or automatically numbered, and so is a
// duplicate key.
bool TQELMemTable::AjouterLigneChargee(TLigneMem& Valeurs)
{
    Valeurs.Redimensionner(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* champ = Fields(i);
        if (champ->Required() && champ->FieldKind() == fkData && !champ->ReadOnly()
            && Valeurs.EstNull(static_cast<size_t>(i)) && champ->DataType() != ftAutoInc)
            return false;
    }
    const qint64 autoIncAvant = FAutoIncMax;
    NumeroterAutoInc(*this, Valeurs, FAutoIncMax);
    try {
        VerifierUnicite(Valeurs, nullptr);
    } catch (const EDatabaseError&) {
        // Gives back the number taken by the refused row, so that it leaves no gap.
        FAutoIncMax = autoIncAvant;
        return false;
    }
    auto enreg = std::make_unique<TEnregMem>();
    // A row in the zones of another reserve is copied: they may go first.
    if (Valeurs.EnZone() && &Valeurs != &FLigneChargee)
        enreg->Valeurs = Valeurs;
    else
        enreg->Valeurs = std::move(Valeurs);
    TEnregMem* e = Conserver(std::move(enreg));
    FEnregs.push_back(e);
    AjouterAuxIndex(e);
    // Where Post leaves the cursor; the view is rebuilt when next read.
    FCourant = e;
    InvaliderDonnees();
    return true;
}

void TQELMemTable::InternalPost()
{
    if (State() == dsInsert) {
        FTampon.resize(static_cast<size_t>(FieldCount()));
        const qint64 autoIncAvant = FAutoIncMax;
        std::vector<size_t> autoIncDonnes;
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* champ = Fields(i);
            if (champ->DataType() != ftAutoInc || champ->FieldKind() != fkData)
                continue;
            QVariant& v = FTampon[static_cast<size_t>(i)];
            if (v.isNull()) {
                // With a maximum of 7, a null field receives 8 and the maximum becomes 8. A value
                // of 20 entered by hand is kept and raises the maximum to 20, so the next number
                // is 21.
                v = static_cast<int>(++FAutoIncMax);
                autoIncDonnes.push_back(static_cast<size_t>(i));
            } else if (v.toLongLong() > FAutoIncMax) {
                FAutoIncMax = v.toLongLong();
            }
        }
        try {
            VerifierUnicite(FTampon, nullptr);
        } catch (...) {
            // The record stays as the user left it.
            FAutoIncMax = autoIncAvant;
            // Only the numbers given here are cleared; those that came with the buffer stay, and a
            // new attempt to post numbers the empty ones again.
            for (size_t i : autoIncDonnes)
                FTampon[i] = QVariant();
            throw;
        }
        // The buffer becomes the record: until the post ends, its fields
        // read from the record (see LireValeurStockee).
        auto enreg = std::make_unique<TEnregMem>();
        enreg->Valeurs = FInsertionsEnZone ? FTextesInseres.Ligne(FTampon, &FReserveLignes) : TLigneMem(FTampon);
        FTampon.clear();
        TEnregMem* e = Conserver(std::move(enreg));
        // If the record to insert before is no longer in the list, the search ends at end() and
        // the new one is simply appended.
        auto avant =
            FInsertionAvant && !FEnFin ? std::find(FEnregs.begin(), FEnregs.end(), FInsertionAvant) : FEnregs.end();
        FEnregs.insert(avant, e);
        AjouterAuxIndex(e);
        FInsertionAvant = nullptr;
        FCourant = e;
        InvaliderDonnees();
        AssurerVue();
        CalculerEnregistrement(FCourant);
        return;
    }
    TEnregMem* e = FEnregEdite;
    if (!e)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement en cours de modification").arg(NomPourMessage()));
    std::vector<QVariant> valeurs = FTampon;
    valeurs.resize(static_cast<size_t>(FieldCount()));
    // Checked before anything changes: on a duplicate, the record, its index entries and the edit
    // in progress stay as they were.
    VerifierUnicite(valeurs, e);
    const int position = FPosition;
    // The record leaves the indexes while it still holds its old key and enters them again with
    // the new one. Changing the values first would leave entries sorted under a key that no longer
    // exists.
    RetirerDesIndex(e);
    e->Valeurs = valeurs;
    AjouterAuxIndex(e);
    FEnregEdite = nullptr;
    InvaliderDonnees();
    if (FAutoReposition) {
        // The cursor follows the record, even if its new values give it another place in the view.
        FCourant = e;
        AssurerVue();
    } else {
        // The cursor keeps its place; whatever record now stands there is current.
        FCourant = nullptr;
        FPosition = position;
        AssurerVue();
    }
}

void TQELMemTable::InternalCancel()
{
    FEnregEdite = nullptr;
    FInsertionAvant = nullptr;
    InvaliderVue();
}

// The order matters: the indexes need the key of a record that still exists, and every pointer to
// it is cleared before the erase from FParId, which destroys it.
void TQELMemTable::RetirerEnregistrement(TEnregMem* Enreg)
{
    RetirerDesIndex(Enreg);
    FEnregs.erase(std::remove(FEnregs.begin(), FEnregs.end(), Enreg), FEnregs.end());
    if (FCourant == Enreg)
        FCourant = nullptr;
    if (FEnregEdite == Enreg)
        FEnregEdite = nullptr;
    if (FInsertionAvant == Enreg)
        FInsertionAvant = nullptr;
    const auto it = PlaceDeId(FParId, Enreg->Id);
    if (it != FParId.end() && it->get() == Enreg)
        FParId.erase(it);
    InvaliderDonnees();
}

void TQELMemTable::InternalDelete()
{
    AssurerVue();
    TEnregMem* e = FCourant;
    if (!e)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement courant à supprimer").arg(NomPourMessage()));
    // Kept aside because the removal clears FCourant; the position is then the one thing left that
    // says where the cursor stood.
    const int position = FPosition;
    RetirerEnregistrement(e);
    FPosition = position;
    AssurerVue();
    const int taille = FVue->Taille();
    if (taille == 0) {
        AllerA(-1, false);
        FBof = FEof = true;
        return;
    }
    // The next record takes the place of the deleted one. Of 5 rows, deleting position 2 leaves
    // the cursor at 2, on the former row 3. Deleting position 4 leaves 4 rows, so FEof is set and
    // the cursor goes back to 3.
    FEof = position >= taille;
    FBof = false;
    AllerA(std::min(position, taille - 1), false);
}
