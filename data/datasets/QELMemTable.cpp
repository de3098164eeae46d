#include "data/datasets/QELMemTable.h"

#include "data/datasets/FiltreTexte.h"
#include "foundation/runtime/GardeSortie.h"

#include <algorithm>

// ---- Orderings ---------------------------------------------------------------

// One place in an ordering: the record and a copy of its first two key
// values, so that searches and sorts read the key from the ordering itself
// and touch the record only for further fields or ties.
struct EntreeIndex
{
    TEnregMem* E = nullptr;
    QVariant Cle;
    QVariant Cle2;
};

struct TQELMemTable::Index
{
    QString Nom;
    bool Auto = false; // made for IndexFieldNames, not in IndexDefs
    TIndexDef Definition;
    std::vector<int> Champs;
    std::vector<char> Desc, SansCasse;
    bool Unique = false;
    std::vector<EntreeIndex> Ordre;
    std::vector<TEnregMem*> EnAttente; // added since the last sort
    bool Invalide = true;

    int NbChamps() const { return static_cast<int>(Champs.size()); }

    // Compares two value rows on the first N fields of the index.
    int Comparer(const std::vector<QVariant>& A, const std::vector<QVariant>& B, int N) const
    {
        for (int k = 0; k < N; ++k) {
            const size_t f = static_cast<size_t>(Champs[static_cast<size_t>(k)]);
            const int c = ComparerValeursStockees(A[f], B[f], SansCasse[static_cast<size_t>(k)] != 0);
            if (c != 0)
                return Desc[static_cast<size_t>(k)] ? -c : c;
        }
        return 0;
    }

    bool Avant(const TEnregMem* A, const TEnregMem* B) const
    {
        const int c = Comparer(A->Valeurs, B->Valeurs, NbChamps());
        return c != 0 ? c < 0 : A->Id < B->Id;
    }

    EntreeIndex Entree(TEnregMem* E) const
    {
        return EntreeIndex{E, E->Valeurs[static_cast<size_t>(Champs[0])],
                           Champs.size() > 1 ? E->Valeurs[static_cast<size_t>(Champs[1])] : QVariant()};
    }

    const QVariant& ValeurEntree(const EntreeIndex& A, int K) const
    {
        if (K == 0)
            return A.Cle;
        if (K == 1)
            return A.Cle2;
        return A.E->Valeurs[static_cast<size_t>(Champs[static_cast<size_t>(K)])];
    }

    // An entry against a key (stored values by field index) on N fields.
    int ComparerCle(const EntreeIndex& A, const std::vector<QVariant>& Cle, int N) const
    {
        if (N <= 0)
            return 0;
        const int c = ComparerValeursStockees(A.Cle, Cle[static_cast<size_t>(Champs[0])], SansCasse[0] != 0);
        if (c != 0)
            return Desc[0] ? -c : c;
        for (int k = 1; k < N; ++k) {
            const size_t f = static_cast<size_t>(Champs[static_cast<size_t>(k)]);
            const int r = ComparerValeursStockees(ValeurEntree(A, k), Cle[f], SansCasse[static_cast<size_t>(k)] != 0);
            if (r != 0)
                return Desc[static_cast<size_t>(k)] ? -r : r;
        }
        return 0;
    }

    bool AvantEntree(const EntreeIndex& A, const EntreeIndex& B) const
    {
        int c = ComparerValeursStockees(A.Cle, B.Cle, SansCasse[0] != 0);
        if (c != 0)
            return Desc[0] ? c > 0 : c < 0;
        for (int k = 1; k < NbChamps(); ++k) {
            c = ComparerValeursStockees(ValeurEntree(A, k), ValeurEntree(B, k), SansCasse[static_cast<size_t>(k)] != 0);
            if (c != 0)
                return Desc[static_cast<size_t>(k)] ? c > 0 : c < 0;
        }
        return A.E->Id < B.E->Id;
    }

    void Trier()
    {
        std::sort(Ordre.begin(), Ordre.end(), [this](const EntreeIndex& a, const EntreeIndex& b) { return AvantEntree(a, b); });
    }

    // The position of a record in the ordering, or -1.
    qsizetype Position(TEnregMem* Enreg) const
    {
        const EntreeIndex cherche = Entree(Enreg);
        auto it = std::lower_bound(Ordre.begin(), Ordre.end(), cherche,
                                   [this](const EntreeIndex& a, const EntreeIndex& b) { return AvantEntree(a, b); });
        if (it != Ordre.end() && it->E == Enreg)
            return it - Ordre.begin();
        return -1;
    }

    // First entry not before the key (N fields).
    qsizetype BorneInf(const std::vector<QVariant>& Cle, int N, size_t Debut, size_t Fin) const
    {
        auto it = std::lower_bound(Ordre.begin() + static_cast<qsizetype>(Debut), Ordre.begin() + static_cast<qsizetype>(Fin), Cle,
                                   [&](const EntreeIndex& e, const std::vector<QVariant>& c) { return ComparerCle(e, c, N) < 0; });
        return it - Ordre.begin();
    }

    // First entry after the key (N fields).
    qsizetype BorneSup(const std::vector<QVariant>& Cle, int N, size_t Debut, size_t Fin) const
    {
        auto it = std::upper_bound(Ordre.begin() + static_cast<qsizetype>(Debut), Ordre.begin() + static_cast<qsizetype>(Fin), Cle,
                                   [&](const std::vector<QVariant>& c, const EntreeIndex& e) { return ComparerCle(e, c, N) > 0; });
        return it - Ordre.begin();
    }
};

struct TQELMemTable::Vue
{
    const std::vector<TEnregMem*>* Base = nullptr;  // physical order
    const std::vector<EntreeIndex>* BaseIndex = nullptr;
    size_t Debut = 0, Fin = 0;
    std::vector<TEnregMem*> Propre;
    bool UtilisePropre = false;
    Index* Ordre = nullptr; // the index giving the order; none: physical order

    int Taille() const { return static_cast<int>(UtilisePropre ? Propre.size() : Fin - Debut); }
    TEnregMem* At(int i) const
    {
        if (UtilisePropre)
            return Propre[static_cast<size_t>(i)];
        if (BaseIndex)
            return (*BaseIndex)[Debut + static_cast<size_t>(i)].E;
        return (*Base)[Debut + static_cast<size_t>(i)];
    }
    // First position whose record is not before the given one.
    template<typename Avant>
    int BorneInf(Avant&& Pred) const
    {
        int bas = 0, haut = Taille();
        while (bas < haut) {
            const int milieu = bas + (haut - bas) / 2;
            if (Pred(At(milieu)))
                bas = milieu + 1;
            else
                haut = milieu;
        }
        return bas;
    }
};

// Repeated Locate calls on the same fields against unchanged rows share one
// sorted copy of the view, so that a run of searches costs O(n log n) in all.
struct TQELMemTable::CacheRecherche
{
    QString Signature;
    quint64 Generation = 0;
    int Appels = 0;
    bool Construit = false;
    std::vector<std::pair<TEnregMem*, int>> Tries;
};

namespace {

QString NomsIndexDepuisDescription(const QString& Description, std::vector<char>& Desc, std::vector<char>& SansCasse)
{
    QStringList noms;
    for (const QString& element : Description.split(u';')) {
        QString nom = Trim(element);
        if (nom.isEmpty())
            continue;
        bool desc = false, sansCasse = false;
        for (;;) {
            const QString fin = UpperCase(nom.right(2));
            if (fin == u":D")
                desc = true;
            else if (fin == u":N")
                sansCasse = true;
            else
                break;
            nom.chop(2);
        }
        noms << Trim(nom);
        Desc.push_back(desc ? 1 : 0);
        SansCasse.push_back(sansCasse ? 1 : 0);
    }
    return noms.join(u';');
}

bool ListeContient(const QString& Liste, const QString& Nom)
{
    if (Liste.isEmpty())
        return true;
    for (const QString& n : Liste.split(u';'))
        if (SameText(Trim(n), Nom))
            return true;
    return false;
}

} // namespace

// ---- Construction ----------------------------------------------------------------

TQELMemTable::TQELMemTable(QObject* Owner) : TDataSet(Owner), FVue(std::make_unique<Vue>()) {}

TQELMemTable::~TQELMemTable()
{
    FLienMaitre.SetDataSource(nullptr);
}

// ---- Views ---------------------------------------------------------------------------

void TQELMemTable::InvaliderVue()
{
    FVueValide = false;
    ++FGeneration;
}

void TQELMemTable::InvaliderDonnees()
{
    InvaliderVue();
}

void TQELMemTable::AssurerVue()
{
    if (FVueValide)
        return;
    ConstruireVue();
    FVueValide = true;
    Repositionner();
}

bool TQELMemTable::Accepte(TEnregMem* Enreg)
{
    if (Filtered()) {
        if (ADesChampsCalcules())
            CalculerEnregistrement(Enreg);
        if (FFiltreTexte && !FFiltreTexte->Accepter(Enreg->Valeurs))
            return false;
        if (OnFilterRecord) {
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
    v.Propre.clear();
    v.UtilisePropre = false;
    Index* idx = FIndexActifs ? IndexCourant() : nullptr;
    if (idx)
        AssurerIndex(*idx);
    v.Ordre = idx;
    v.Base = idx ? nullptr : &FEnregs;
    v.BaseIndex = idx ? &idx->Ordre : nullptr;
    v.Debut = 0;
    v.Fin = idx ? idx->Ordre.size() : FEnregs.size();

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
            for (int k = 0; k < courant->NbChamps() && k < static_cast<int>(FValeursMaitre.size()); ++k)
                detail.push_back(Fields(courant->Champs[static_cast<size_t>(k)]));
        } else {
            for (const QString& nom : FMasterFields.split(u';'))
                if (!Trim(nom).isEmpty())
                    detail.push_back(FieldByName(Trim(nom)));
        }
        if (detail.size() < FValeursMaitre.size())
            throw EDatabaseError(QStringLiteral("%1: le lien maître/détail a plus de champs maîtres que de champs de détail")
                                     .arg(NomPourMessage()));
        cleMaitre.assign(static_cast<size_t>(FieldCount()), QVariant());
        for (size_t k = 0; k < FValeursMaitre.size(); ++k) {
            champsDetail.push_back(detail[k]->Index());
            try {
                cleMaitre[static_cast<size_t>(detail[k]->Index())] = detail[k]->ConvertirPourStockage(FValeursMaitre[k]);
            } catch (const Exception&) {
                lienVide = true; // a master value this field cannot hold matches nothing
            }
        }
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
        if (lienParFiltre) {
            bool egal = true;
            for (int f : champsDetail)
                if (ComparerValeursStockees(e->Valeurs[static_cast<size_t>(f)], cleMaitre[static_cast<size_t>(f)]) != 0) {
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
            p = v.BorneInf([&](const TEnregMem* x) { return idx->Avant(x, e); });
        } else {
            p = FPosition < 0 ? 0 : FPosition;
        }
        if (p >= taille) {
            p = taille - 1;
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
    CalculerChamps(Enreg->Valeurs);
}

void TQELMemTable::AllerA(int Position, bool VersArriere)
{
    FPosition = Position;
    FCourant = Position >= 0 ? FVue->At(Position) : nullptr;
    if (FCourant) {
        CalculerEnregistrement(FCourant);
        EnregistrementLu(VersArriere);
    }
}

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
        throw EDatabaseError(QStringLiteral("%1: numéro d'enregistrement %2 hors limites").arg(NomPourMessage()).arg(Numero));
    Deplacer(Numero - 1, Numero - 1 < FPosition, true);
}

int TQELMemTable::RecordTag()
{
    CheckActive();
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
    if (cle)
        RetirerDesIndex(Enreg);
    Enreg->Valeurs[static_cast<size_t>(Champ)] = Stocke;
    if (cle) {
        AjouterAuxIndex(Enreg);
        InvaliderVue();
    }
}

// ---- Opening and closing --------------------------------------------------------------

void TQELMemTable::InternalOpen()
{
    FParId.clear();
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
    if (maitre && maitre->Active() && !Trim(FMasterFields).isEmpty()) {
        FValeursMaitre.clear();
        for (TField* f : maitre->GetFieldList(FMasterFields))
            FValeursMaitre.push_back(f->Value());
        FLienActif = true;
    }
    InvaliderVue();
    EchangerEtat(dsBrowse);
    const auto restaurer = GardeSortie([&] { EchangerEtat(dsOpening); });
    InternalFirst();
}

void TQELMemTable::InternalClose()
{
    FParId.clear();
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
    FVue = std::make_unique<Vue>();
    FVueValide = false;
}

void TQELMemTable::ChampsModifies()
{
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
    if (Active() && (State() == dsEdit || State() == dsInsert))
        Cancel();
    FParId.clear();
    FEnregs.clear();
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
    FAutoIncMax = 0;
}

// ---- Editing --------------------------------------------------------------------------------

void TQELMemTable::InternalEdit()
{
    AssurerVue();
    if (!FCourant)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement courant à modifier").arg(NomPourMessage()));
    FEnregEdite = FCourant;
    FTampon = FCourant->Valeurs;
}

void TQELMemTable::InternalInsert(bool EnFin)
{
    AssurerVue();
    FEnregEdite = nullptr;
    FInsertionAvant = EnFin ? nullptr : FCourant;
}

void TQELMemTable::DoOnNewRecord()
{
    if (!FIgnorerAjoutValeurParDefaut) {
        for (int i = 0; i < FieldCount(); ++i) {
            TField* champ = Fields(i);
            if (champ->FieldKind() != fkData || champ->DataType() == ftLargeint || champ->DefaultExpression().isEmpty())
                continue;
            const QString expression = champ->DefaultExpression();
            QVariant valeur;
            if (UpperCase(expression) != u"NULL")
                valeur = champ->ConvertirPourStockage(expression);
            FTampon[static_cast<size_t>(i)] = valeur;
        }
    }
    TDataSet::DoOnNewRecord();
}

void TQELMemTable::VerifierUnicite(const std::vector<QVariant>& Valeurs, const TEnregMem* Exclu)
{
    if (!FIndexActifs)
        return;
    SynchroniserIndex();
    for (auto& p : FIndex) {
        Index& idx = *p;
        if (!idx.Unique)
            continue;
        AssurerIndex(idx);
        const int n = idx.NbChamps();
        for (size_t i = static_cast<size_t>(idx.BorneInf(Valeurs, n, 0, idx.Ordre.size()));
             i < idx.Ordre.size() && idx.ComparerCle(idx.Ordre[i], Valeurs, n) == 0; ++i) {
            if (idx.Ordre[i].E == Exclu)
                continue;
            QStringList cle;
            for (int f : idx.Champs)
                cle << Fields(f)->TexteDeStockage(Valeurs[static_cast<size_t>(f)]);
            throw EDatabaseError(QStringLiteral("%1: Violation de clé : la valeur (%2) existe déjà dans l'index unique \"%3\"")
                                     .arg(NomPourMessage(), cle.join(QStringLiteral(", ")), idx.Nom));
        }
    }
}

TEnregMem* TQELMemTable::AjouterEnregistrementDirect(std::vector<QVariant> Valeurs)
{
    Valeurs.resize(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* champ = Fields(i);
        if (champ->DataType() != ftAutoInc || champ->FieldKind() != fkData)
            continue;
        QVariant& v = Valeurs[static_cast<size_t>(i)];
        if (v.isNull())
            v = static_cast<int>(++FAutoIncMax);
        else if (v.toLongLong() > FAutoIncMax)
            FAutoIncMax = v.toLongLong();
    }
    VerifierUnicite(Valeurs, nullptr);
    auto enreg = std::make_unique<TEnregMem>();
    enreg->Id = FProchainId++;
    enreg->Valeurs = std::move(Valeurs);
    TEnregMem* e = enreg.get();
    FParId.emplace(e->Id, std::move(enreg));
    FEnregs.push_back(e);
    AjouterAuxIndex(e);
    InvaliderDonnees();
    return e;
}

void TQELMemTable::InternalPost()
{
    if (State() == dsInsert) {
        std::vector<QVariant> valeurs = FTampon;
        valeurs.resize(static_cast<size_t>(FieldCount()));
        const qint64 autoIncAvant = FAutoIncMax;
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* champ = Fields(i);
            if (champ->DataType() != ftAutoInc || champ->FieldKind() != fkData)
                continue;
            QVariant& v = valeurs[static_cast<size_t>(i)];
            if (v.isNull())
                v = static_cast<int>(++FAutoIncMax);
            else if (v.toLongLong() > FAutoIncMax)
                FAutoIncMax = v.toLongLong();
        }
        try {
            VerifierUnicite(valeurs, nullptr);
        } catch (...) {
            FAutoIncMax = autoIncAvant;
            throw;
        }
        auto enreg = std::make_unique<TEnregMem>();
        enreg->Id = FProchainId++;
        enreg->Valeurs = std::move(valeurs);
        TEnregMem* e = enreg.get();
        FParId.emplace(e->Id, std::move(enreg));
        auto avant = FInsertionAvant && !FEnFin ? std::find(FEnregs.begin(), FEnregs.end(), FInsertionAvant) : FEnregs.end();
        FEnregs.insert(avant, e);
        AjouterAuxIndex(e);
        FTampon = e->Valeurs;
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
    VerifierUnicite(valeurs, e);
    const int position = FPosition;
    RetirerDesIndex(e);
    e->Valeurs = std::move(valeurs);
    AjouterAuxIndex(e);
    FEnregEdite = nullptr;
    InvaliderDonnees();
    if (FAutoReposition) {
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
    FParId.erase(Enreg->Id);
    InvaliderDonnees();
}

void TQELMemTable::InternalDelete()
{
    AssurerVue();
    TEnregMem* e = FCourant;
    if (!e)
        throw EDatabaseError(QStringLiteral("%1: aucun enregistrement courant à supprimer").arg(NomPourMessage()));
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
    FEof = position >= taille;
    FBof = false;
    AllerA(std::min(position, taille - 1), false);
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
            throw EDatabaseError(QStringLiteral("%1: Champ '%2' non trouvé dans l'index \"%3\".").arg(NomPourMessage(), nom, Nom));
        if (champ->FieldKind() != fkData && champ->FieldKind() != fkInternalCalc && champ->FieldKind() != fkCalculated)
            throw EDatabaseError(QStringLiteral("%1: le champ '%2' ne peut pas servir d'index").arg(NomPourMessage(), nom));
        idx->Champs.push_back(champ->Index());
        idx->Desc.push_back((Options & ixDescending) && ListeContient(ChampsDesc, nom) ? 1 : 0);
        idx->SansCasse.push_back((Options & ixCaseInsensitive) && ListeContient(ChampsSansCasse, nom) ? 1 : 0);
    }
    if (idx->Champs.empty())
        throw EDatabaseError(QStringLiteral("%1: l'index \"%2\" n'a aucun champ").arg(NomPourMessage(), Nom));
    FIndex.push_back(std::move(idx));
    return FIndex.back().get();
}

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
    for (auto& x : anciens)
        if (x && x->Auto) {
            if (x.get() == courant)
                FIndexCourant = x.get();
            FIndex.push_back(std::move(x));
        }
    FVersionIndexDefs = FIndexDefs.Version();
    InvaliderVue();
}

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
    if (Idx.Invalide) {
        Idx.Ordre.clear();
        Idx.Ordre.reserve(FEnregs.size());
        for (TEnregMem* e : FEnregs)
            Idx.Ordre.push_back(Idx.Entree(e));
        Idx.EnAttente.clear();
        Idx.Trier();
        Idx.Invalide = false;
        return;
    }
    if (Idx.EnAttente.empty())
        return;
    auto avant = [&Idx](const EntreeIndex& a, const EntreeIndex& b) { return Idx.AvantEntree(a, b); };
    if (Idx.EnAttente.size() <= 16) {
        for (TEnregMem* e : Idx.EnAttente) {
            EntreeIndex entree = Idx.Entree(e);
            auto ou = std::upper_bound(Idx.Ordre.begin(), Idx.Ordre.end(), entree, avant);
            Idx.Ordre.insert(ou, std::move(entree));
        }
    } else {
        std::vector<EntreeIndex> nouvelles;
        nouvelles.reserve(Idx.EnAttente.size());
        for (TEnregMem* e : Idx.EnAttente)
            nouvelles.push_back(Idx.Entree(e));
        std::sort(nouvelles.begin(), nouvelles.end(), avant);
        const auto milieu = static_cast<qsizetype>(Idx.Ordre.size());
        Idx.Ordre.insert(Idx.Ordre.end(), std::make_move_iterator(nouvelles.begin()), std::make_move_iterator(nouvelles.end()));
        std::inplace_merge(Idx.Ordre.begin(), Idx.Ordre.begin() + milieu, Idx.Ordre.end(), avant);
    }
    Idx.EnAttente.clear();
}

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
    return NomsIndexDepuisDescription(FIndexFieldNames, d, s);
}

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
        for (size_t i = 1; i < idx.Ordre.size(); ++i)
            if (idx.Comparer(idx.Ordre[i - 1].E->Valeurs, idx.Ordre[i].E->Valeurs, n) == 0) {
                QStringList cle;
                for (int f : idx.Champs)
                    cle << Fields(f)->TexteDeStockage(idx.Ordre[i].E->Valeurs[static_cast<size_t>(f)]);
                throw EDatabaseError(QStringLiteral("%1: Violation de clé : la valeur (%2) existe déjà dans l'index unique \"%3\"")
                                         .arg(NomPourMessage(), cle.join(QStringLiteral(", ")), idx.Nom));
            }
    }
    InvaliderVue();
}

// ---- Key searches ----------------------------------------------------------------------

std::vector<QVariant> TQELMemTable::CleStockee(const Index& Idx, const QVariantList& Valeurs, int& Nombre) const
{
    if (Valeurs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: aucune valeur de clé").arg(NomPourMessage()));
    if (Valeurs.size() > Idx.NbChamps())
        throw EDatabaseError(QStringLiteral("%1: %2 valeurs pour une clé de %3 champ(s)")
                                 .arg(NomPourMessage())
                                 .arg(Valeurs.size())
                                 .arg(Idx.NbChamps()));
    std::vector<QVariant> cle(static_cast<size_t>(FieldCount()));
    for (qsizetype k = 0; k < Valeurs.size(); ++k) {
        const int f = Idx.Champs[static_cast<size_t>(k)];
        cle[static_cast<size_t>(f)] = Fields(f)->ConvertirPourStockage(Valeurs[k]);
    }
    Nombre = static_cast<int>(Valeurs.size());
    return cle;
}

int TQELMemTable::ChercherCle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte)
{
    AssurerVue();
    Index* idx = IndexCourant();
    const Vue& v = *FVue;
    if (v.Ordre == idx && idx && !v.UtilisePropre) {
        // Straight on the ordering's entries: the first key value is there.
        const int p = static_cast<int>(idx->BorneInf(Cle, Nombre, v.Debut, v.Fin) - static_cast<qsizetype>(v.Debut));
        if (Exacte)
            return p < v.Taille() && idx->ComparerCle(idx->Ordre[v.Debut + static_cast<size_t>(p)], Cle, Nombre) == 0 ? p : -1;
        return p < v.Taille() ? p : v.Taille() - 1;
    }
    if (v.Ordre == idx && idx) {
        const int p = v.BorneInf([&](const TEnregMem* e) { return idx->Comparer(e->Valeurs, Cle, Nombre) < 0; });
        if (Exacte)
            return p < v.Taille() && idx->Comparer(v.At(p)->Valeurs, Cle, Nombre) == 0 ? p : -1;
        return p < v.Taille() ? p : v.Taille() - 1;
    }
    // Index maintenance is off: the view is in storage order.
    int meilleur = -1;
    for (int i = 0; i < v.Taille(); ++i) {
        const int c = idx->Comparer(v.At(i)->Valeurs, Cle, Nombre);
        if (c == 0)
            return i;
        if (!Exacte && c > 0 && (meilleur < 0 || idx->Comparer(v.At(i)->Valeurs, v.At(meilleur)->Valeurs, Nombre) < 0))
            meilleur = i;
    }
    return Exacte ? -1 : (meilleur >= 0 ? meilleur : v.Taille() - 1);
}

TQELMemTable::Index& TQELMemTable::IndexDeRecherche()
{
    Index* idx = IndexCourant();
    if (!idx)
        throw EDatabaseError(QStringLiteral("%1: aucun index courant : recherche par clé impossible").arg(NomPourMessage()));
    return *idx;
}

bool TQELMemTable::AllerACle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte)
{
    const int p = ChercherCle(Cle, Nombre, Exacte);
    if (p < 0)
        return false;
    Deplacer(p, p < FPosition, true);
    return true;
}

bool TQELMemTable::FindKey(const QVariantList& Valeurs)
{
    CheckBrowseMode();
    int n = 0;
    const std::vector<QVariant> cle = CleStockee(IndexDeRecherche(), Valeurs, n);
    return AllerACle(cle, n, true);
}

void TQELMemTable::FindNearest(const QVariantList& Valeurs)
{
    CheckBrowseMode();
    int n = 0;
    const std::vector<QVariant> cle = CleStockee(IndexDeRecherche(), Valeurs, n);
    AllerACle(cle, n, false);
}

void TQELMemTable::VerifierEditionCle()
{
    CheckBrowseMode();
    if (!IndexCourant())
        throw EDatabaseError(QStringLiteral("%1: aucun index courant : recherche par clé impossible").arg(NomPourMessage()));
}

void TQELMemTable::EditerCle(CleEditee Cle, const std::vector<QVariant>* Depart)
{
    VerifierEditionCle();
    FCleEditee = Cle;
    if (Depart)
        FTamponCle = *Depart;
    FTamponCle.resize(static_cast<size_t>(FieldCount()));
    if (!Depart)
        std::fill(FTamponCle.begin(), FTamponCle.end(), QVariant());
    SetState(dsSetKey);
}

void TQELMemTable::SetKey()
{
    EditerCle(CleEditee::Recherche, nullptr);
}

void TQELMemTable::EditKey()
{
    EditerCle(CleEditee::Recherche, &FCleRecherche);
}

void TQELMemTable::SetRangeStart()
{
    EditerCle(CleEditee::DebutPlage, nullptr);
}

void TQELMemTable::SetRangeEnd()
{
    EditerCle(CleEditee::FinPlage, nullptr);
}

void TQELMemTable::EditRangeStart()
{
    EditerCle(CleEditee::DebutPlage, &FDebutPlage);
}

void TQELMemTable::EditRangeEnd()
{
    EditerCle(CleEditee::FinPlage, &FFinPlage);
}

void TQELMemTable::FinEditionCle(bool Valider)
{
    if (Valider) {
        switch (FCleEditee) {
        case CleEditee::Recherche: FCleRecherche = FTamponCle; break;
        case CleEditee::DebutPlage: FDebutPlage = FTamponCle; break;
        case CleEditee::FinPlage: FFinPlage = FTamponCle; break;
        case CleEditee::Aucune: break;
        }
    }
    FCleEditee = CleEditee::Aucune;
}

std::vector<QVariant> TQELMemTable::CleDepuisTampon(const std::vector<QVariant>& Tampon, int& Nombre)
{
    const Index& idx = IndexDeRecherche();
    std::vector<QVariant> cle(static_cast<size_t>(FieldCount()));
    Nombre = 0;
    // The key is made of the leading index fields that were given a value.
    for (int f : idx.Champs) {
        if (static_cast<size_t>(f) >= Tampon.size() || Tampon[static_cast<size_t>(f)].isNull())
            break;
        cle[static_cast<size_t>(f)] = Tampon[static_cast<size_t>(f)];
        ++Nombre;
    }
    return cle;
}

std::vector<QVariant> TQELMemTable::CleDeRecherche(int& Nombre)
{
    if (State() == dsSetKey)
        Post();
    std::vector<QVariant> cle = CleDepuisTampon(FCleRecherche, Nombre);
    if (Nombre == 0)
        throw EDatabaseError(QStringLiteral("%1: aucune valeur de clé").arg(NomPourMessage()));
    return cle;
}

bool TQELMemTable::GotoKey()
{
    int n = 0;
    const std::vector<QVariant> cle = CleDeRecherche(n);
    return AllerACle(cle, n, true);
}

void TQELMemTable::GotoNearest()
{
    int n = 0;
    const std::vector<QVariant> cle = CleDeRecherche(n);
    AllerACle(cle, n, false);
}

// ---- Ranges --------------------------------------------------------------------------------

void TQELMemTable::ApplyRange()
{
    if (State() == dsSetKey)
        Post();
    CheckBrowseMode();
    FPlageDebut = CleDepuisTampon(FDebutPlage, FPlageNbDebut);
    FPlageFin = CleDepuisTampon(FFinPlage, FPlageNbFin);
    FPlageActive = true;
    InvaliderVue();
    First();
}

void TQELMemTable::CancelRange()
{
    CheckBrowseMode();
    if (!FPlageActive)
        return;
    FPlageActive = false;
    InvaliderVue();
    First();
}

void TQELMemTable::SetRange(const QVariantList& Debut, const QVariantList& Fin)
{
    VerifierEditionCle();
    Index* idx = IndexCourant();
    int n = 0;
    FDebutPlage = Debut.isEmpty() ? std::vector<QVariant>(static_cast<size_t>(FieldCount())) : CleStockee(*idx, Debut, n);
    FFinPlage = Fin.isEmpty() ? std::vector<QVariant>(static_cast<size_t>(FieldCount())) : CleStockee(*idx, Fin, n);
    ApplyRange();
}

// ---- Locate and Lookup ---------------------------------------------------------------------

int TQELMemTable::Chercher(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    CheckActive();
    const std::vector<TField*> champs = GetFieldList(Champs);
    if (champs.empty())
        throw EDatabaseError(QStringLiteral("%1: aucun champ de recherche").arg(NomPourMessage()));
    QVariantList liste;
    if (Valeurs.typeId() == QMetaType::QVariantList)
        liste = Valeurs.toList();
    else
        liste << Valeurs;
    if (liste.size() != static_cast<qsizetype>(champs.size()))
        throw EDatabaseError(QStringLiteral("%1: %2 valeur(s) pour %3 champ(s) de recherche")
                                 .arg(NomPourMessage())
                                 .arg(liste.size())
                                 .arg(champs.size()));
    const bool sansCasse = Options & loCaseInsensitive;
    const bool partiel = Options & loPartialKey;
    struct Critere
    {
        int Champ;
        QVariant Valeur;
        bool Texte;
    };
    std::vector<Critere> criteres;
    for (size_t k = 0; k < champs.size(); ++k) {
        const TField* f = champs[k];
        const bool texte = EstTypeTexte(f->DataType()) || EstTypeMemo(f->DataType());
        const QVariant& v = liste[static_cast<qsizetype>(k)];
        QVariant stocke;
        if (!v.isNull())
            stocke = texte ? QVariant(f->ConvertirPourStockage(v).toString()) : f->ConvertirPourStockage(v);
        criteres.push_back({f->Index(), stocke, texte});
    }
    auto comparer = [&](const TEnregMem* e, const Critere& c) {
        const QVariant& rv = e->Valeurs[static_cast<size_t>(c.Champ)];
        if (c.Valeur.isNull() || rv.isNull())
            return c.Valeur.isNull() == rv.isNull() ? 0 : (rv.isNull() ? -1 : 1);
        if (c.Texte && partiel) {
            const QString& a = *static_cast<const QString*>(rv.constData());
            const QString& b = *static_cast<const QString*>(c.Valeur.constData());
            const int r = QStringView(a).left(b.size()).compare(b, sansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        return ComparerValeursStockees(rv, c.Valeur, c.Texte && sansCasse);
    };
    auto correspond = [&](const TEnregMem* e) {
        for (const Critere& c : criteres)
            if (comparer(e, c) != 0)
                return false;
        return true;
    };

    AssurerVue();
    const Vue& v = *FVue;
    const int taille = v.Taille();
    if (ADesChampsCalcules())
        for (const TField* f : champs)
            if (f->FieldKind() != fkData) {
                // Calculated values are only fresh on the records visited.
                for (int i = 0; i < taille; ++i) {
                    CalculerEnregistrement(v.At(i));
                    if (correspond(v.At(i)))
                        return i;
                }
                return -1;
            }

    // The view's own order serves when its index leads with these fields.
    if (const Index* idx = v.Ordre) {
        bool utilisable = idx->NbChamps() >= static_cast<int>(criteres.size());
        for (size_t k = 0; utilisable && k < criteres.size(); ++k)
            utilisable = idx->Champs[k] == criteres[k].Champ
                         && (!criteres[k].Texte || (idx->SansCasse[k] != 0) == sansCasse)
                         && (!partiel || !criteres[k].Texte || k + 1 == criteres.size());
        if (utilisable) {
            auto ordre = [&](const TEnregMem* e) {
                for (size_t k = 0; k < criteres.size(); ++k) {
                    const int c = comparer(e, criteres[k]);
                    if (c != 0)
                        return (idx->Desc[k] ? -c : c) < 0;
                }
                return false;
            };
            const int p = v.BorneInf(ordre);
            return p < taille && correspond(v.At(p)) ? p : -1;
        }
    }

    QString signature = Champs.toUpper() + QChar(u'|') + QString::number(Options);
    if (!FCache)
        FCache = std::make_unique<CacheRecherche>();
    CacheRecherche& cache = *FCache;
    if (cache.Signature != signature || cache.Generation != FGeneration) {
        cache.Signature = signature;
        cache.Generation = FGeneration;
        cache.Appels = 0;
        cache.Construit = false;
        cache.Tries.clear();
    }
    ++cache.Appels;
    if (!cache.Construit && cache.Appels >= 2 && taille > 64) {
        cache.Tries.reserve(static_cast<size_t>(taille));
        for (int i = 0; i < taille; ++i)
            cache.Tries.emplace_back(v.At(i), i);
        // Full keys in order, then view position: the first of equal keys is
        // the first in the view.
        std::sort(cache.Tries.begin(), cache.Tries.end(), [&](const auto& a, const auto& b) {
            for (const Critere& c : criteres) {
                const QVariant& x = a.first->Valeurs[static_cast<size_t>(c.Champ)];
                const QVariant& y = b.first->Valeurs[static_cast<size_t>(c.Champ)];
                const int r = ComparerValeursStockees(x, y, c.Texte && sansCasse);
                if (r != 0)
                    return r < 0;
            }
            return a.second < b.second;
        });
        cache.Construit = true;
    }
    if (cache.Construit) {
        auto it = std::lower_bound(cache.Tries.begin(), cache.Tries.end(), 0, [&](const auto& e, int) {
            for (const Critere& c : criteres) {
                const int r = comparer(e.first, c);
                if (r != 0)
                    return r < 0;
            }
            return false;
        });
        int meilleur = -1;
        // With a partial key the matching texts are contiguous but not in view order.
        for (; it != cache.Tries.end() && correspond(it->first); ++it) {
            if (meilleur < 0 || it->second < meilleur)
                meilleur = it->second;
            if (!partiel)
                break;
        }
        return meilleur;
    }
    for (int i = 0; i < taille; ++i)
        if (correspond(v.At(i)))
            return i;
    return -1;
}

bool TQELMemTable::Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    CheckBrowseMode();
    const int p = Chercher(Champs, Valeurs, Options);
    if (p < 0)
        return false;
    Deplacer(p, p < FPosition, true);
    return true;
}

QVariant TQELMemTable::Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat)
{
    if (!Active())
        return QVariant();
    const int p = Chercher(ChampsCle, Valeurs, 0);
    if (p < 0)
        return QVariant();
    TEnregMem* e = FVue->At(p);
    const std::vector<TField*> resultats = GetFieldList(ChampsResultat);
    CalculerEnregistrement(e);
    if (resultats.size() == 1)
        return resultats[0]->StockageVersVariant(e->Valeurs[static_cast<size_t>(resultats[0]->Index())]);
    QVariantList liste;
    for (const TField* f : resultats)
        liste << f->StockageVersVariant(e->Valeurs[static_cast<size_t>(f->Index())]);
    return liste;
}

// ---- Bookmarks ---------------------------------------------------------------------------------

TBookmark TQELMemTable::GetBookmark()
{
    TEnregMem* e = EnregistrementCourant();
    return e ? e->Id : 0;
}

bool TQELMemTable::BookmarkValid(TBookmark Signet)
{
    return Active() && FParId.count(Signet) > 0;
}

void TQELMemTable::GotoBookmark(TBookmark Signet)
{
    CheckBrowseMode();
    auto it = FParId.find(Signet);
    if (it == FParId.end())
        throw EDatabaseError(QStringLiteral("%1: Signet invalide : l'enregistrement n'existe plus").arg(NomPourMessage()));
    AssurerVue();
    const int p = PositionDans(it->second.get());
    if (p < 0)
        throw EDatabaseError(QStringLiteral("%1: l'enregistrement du signet n'est pas visible (filtre, plage ou lien maître/détail)")
                                 .arg(NomPourMessage()));
    Deplacer(p, p < FPosition, true);
}

// ---- Filter -----------------------------------------------------------------------------------------

void TQELMemTable::SetFilterText(const QString& Texte)
{
    if (Texte == Filter())
        return;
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
    case deRecordChange:
        FTable->MasterChanged();
        break;
    case deUpdateState:
        if (DataSet() && DataSet()->State() != dsSetKey)
            FTable->MasterChanged();
        break;
    case deFieldChange:
        if (Champ && ListeContient(FTable->FMasterFields, Champ->FieldName()) && !FTable->FMasterFields.isEmpty())
            FTable->MasterChanged();
        break;
    default:
        break;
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
        throw EDatabaseError(QStringLiteral("%1: un ensemble de données ne peut pas être son propre maître").arg(NomPourMessage()));
    FLienMaitre.SetDataSource(Source);
    if (Active()) {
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
        InvaliderVue();
        First();
    }
}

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
        Close();
        DetruireChamps();
        FieldDefs().Clear();
        FIndexDefs.Clear();
        FIndexName.clear();
        FIndexFieldNames.clear();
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
                    valeurs[static_cast<size_t>(i)] = stocke.typeId() == TField::TypeStockage(d->DataType()) || stocke.isNull()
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
            } catch (...) {
            }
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
