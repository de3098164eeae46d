/*
 * Stores each row in one block: a header, the values, then a kind byte per field. Numbers and
 * Booleans sit in place, while other values go to reference-counted cells. Blocks come from a
 * reserve of growing zones, or from malloc when there is no reserve or it declines the size. Rows
 * built by TPartageTextes reuse one cell for texts sharing a buffer, found by address and length.
 * The kind byte decides how a value is read and whether a cell must be released. Rows placed in a
 * reserve must be destroyed before it is emptied, since destroying them reads their blocks.
 */
#include "data/datasets/LigneMem.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- TReserveLignes -------------------------------------------------------------------

namespace {

// Zones double from the first size to the huge page size, so that a small
// table does not take a huge page.
constexpr size_t PremiereZone = 64 * 1024;
constexpr size_t GrandeZone = 2 * 1024 * 1024;

// A zone aligned on the huge page size, which the system may then back with
// one huge page.
void* ProjeterGrandeZone()
{
    // Twice the size is mapped so that an aligned zone fits wherever the mapping starts. From 3
    // MiB, for example, the range ends at 7 MiB: the zone is 4 to 6 MiB, and the 1 MiB on each
    // side is given back.
    void* p = mmap(nullptr, 2 * GrandeZone, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char* debut = static_cast<char*>(p);
    char* zone =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(debut) + GrandeZone - 1) & ~(GrandeZone - 1));
    if (zone > debut)
        munmap(debut, static_cast<size_t>(zone - debut));
    if (char* fin = zone + GrandeZone; fin < debut + 2 * GrandeZone)
        munmap(fin, static_cast<size_t>(debut + 2 * GrandeZone - fin));
    // Only a hint: if it is refused, the zone still works with ordinary pages, so the result is
    // not checked.
    madvise(zone, GrandeZone, MADV_HUGEPAGE);
    return zone;
}

} // namespace

// Moves a pointer through the current zone and opens a new zone when the rest is too small,
// abandoning that rest. Single allocations are not returned; Vider gives back everything at once.
void* TReserveLignes::Allouer(size_t Taille)
{
    // Rounding to 16 keeps the next block aligned: 20 becomes 32, and 32 stays 32.
    Taille = (Taille + 15) & ~size_t(15);
    if (Taille > FReste) {
        // Sizes run 64, 128, 256, 512 and 1024 KiB, then stay at 2 MiB. A request above the size
        // due next gets null and leaves the current zone untouched.
        const size_t taille = FZones.empty() ? PremiereZone : std::min(FZones.back().Taille * 2, GrandeZone);
        if (Taille > taille)
            return nullptr;
        // Room is reserved before the memory is obtained, so push_back cannot throw and leak the
        // new zone.
        FZones.reserve(FZones.size() + 1);
        Zone z{nullptr, taille, taille == GrandeZone};
        z.Debut = z.Projetee ? ProjeterGrandeZone() : std::malloc(taille);
        if (!z.Debut)
            throw std::bad_alloc();
        FZones.push_back(z);
        FLibre = static_cast<char*>(z.Debut);
        FReste = taille;
    }
    void* p = FLibre;
    FLibre += Taille;
    FReste -= Taille;
    return p;
}

void TReserveLignes::Vider()
{
    for (const Zone& z : FZones) {
        if (z.Projetee)
            munmap(z.Debut, z.Taille);
        else
            std::free(z.Debut);
    }
    FZones.clear();
    FLibre = nullptr;
    FReste = 0;
}

// ---- TValeurPartagee ------------------------------------------------------------------

TValeurPartagee::TValeurPartagee(QVariant Valeur) : FCellule(new Cellule)
{
    FCellule->Valeur = std::move(Valeur);
}

TValeurPartagee::TValeurPartagee(const TValeurPartagee& Autre) noexcept : FCellule(Autre.FCellule)
{
    if (FCellule)
        FCellule->References.fetch_add(1, std::memory_order_relaxed);
}

// The parameter is already a copy or a moved value, so swapping is enough: the old cell is
// released when the parameter is destroyed, and self-assignment works.
TValeurPartagee& TValeurPartagee::operator=(TValeurPartagee Autre) noexcept
{
    std::swap(FCellule, Autre.FCellule);
    return *this;
}

TValeurPartagee::~TValeurPartagee()
{
    Liberer(FCellule);
}

const QVariant& TValeurPartagee::Valeur() const
{
    static const QVariant nul;
    return FCellule ? FCellule->Valeur : nul;
}

void TValeurPartagee::Liberer(Cellule* C) noexcept
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes other threads' earlier use of the cell visible before it is
    // deleted.
    if (C && C->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete C;
}

// ---- TLigneMem ----------------------------------------------------------------------------

TLigneMem::Bloc* TLigneMem::Allouer(size_t Nombre, TReserveLignes* Reserve)
{
    if (Nombre == 0)
        return nullptr;
    // Each field costs one value plus one kind byte. The kinds come after all the values, so the
    // values stay aligned.
    const size_t taille = sizeof(Bloc) + Nombre * (sizeof(Valeur) + 1);
    void* memoire = Reserve ? Reserve->Allouer(taille) : nullptr;
    const bool enZone = memoire != nullptr;
    if (!memoire)
        memoire = std::malloc(taille);
    if (!memoire)
        throw std::bad_alloc();
    Bloc* b = static_cast<Bloc*>(memoire);
    b->Nombre = static_cast<quint32>(Nombre);
    b->EnZone = enZone ? 1 : 0;
    // Null everywhere: kind Nul, whatever the value bytes hold.
    std::memset(reinterpret_cast<Valeur*>(b + 1) + Nombre, Nul, Nombre);
    return b;
}

TLigneMem::TLigneMem(size_t Nombre, TReserveLignes* Reserve) : FBloc(Allouer(Nombre, Reserve))
{ }

TLigneMem::TLigneMem(const std::vector<QVariant>& Valeurs) : FBloc(Allouer(Valeurs.size()))
{
    for (size_t i = 0; i < Valeurs.size(); ++i)
        Ecrire(i, Valeurs[i]);
}

TLigneMem::TLigneMem(const TLigneMem& Autre) : FBloc(Allouer(Autre.size()))
{
    if (!FBloc)
        return;
    // Values and kinds are contiguous, so one copy takes both. It also duplicates cell pointers
    // without counting them, which the loop below puts right.
    std::memcpy(static_cast<void*>(Valeurs()), Autre.Valeurs(), FBloc->Nombre * (sizeof(Valeur) + 1));
    const quint8* genres = Genres();
    for (size_t i = 0; i < FBloc->Nombre; ++i)
        if (genres[i] == Partage)
            Valeurs()[i].Cellule->References.fetch_add(1, std::memory_order_relaxed);
}

TLigneMem& TLigneMem::operator=(const TLigneMem& Autre)
{
    // The copy is built first, so a failed allocation leaves this row unchanged.
    if (this != &Autre)
        *this = TLigneMem(Autre);
    return *this;
}

TLigneMem& TLigneMem::operator=(TLigneMem&& Autre) noexcept
{
    if (this != &Autre) {
        Liberer();
        FBloc = Autre.FBloc;
        Autre.FBloc = nullptr;
    }
    return *this;
}

TLigneMem::~TLigneMem()
{
    Liberer();
}

void TLigneMem::Liberer() noexcept
{
    if (!FBloc)
        return;
    const quint8* genres = Genres();
    for (size_t i = 0; i < FBloc->Nombre; ++i)
        if (genres[i] == Partage)
            TValeurPartagee::Liberer(Valeurs()[i].Cellule);
    // A block from a zone only drops its cell references here; its bytes come back when the
    // reserve is emptied.
    if (!FBloc->EnZone)
        std::free(FBloc);
    FBloc = nullptr;
}

QVariant TLigneMem::operator[](size_t I) const
{
    const Valeur& v = Valeurs()[I];
    switch (Genres()[I]) {
    case Entier: return QVariant(static_cast<int>(v.Entier));
    case GrandEntier: return QVariant(static_cast<qlonglong>(v.Entier));
    case Booleen: return QVariant(v.Entier != 0);
    case Reel: return QVariant(v.Reel);
    case Partage: return v.Cellule->Valeur;
    default: return QVariant();
    }
}

bool TLigneMem::EstNull(size_t I) const
{
    switch (Genres()[I]) {
    case Nul: return true;
    // A typed null is stored in a cell, so the kind alone does not tell and the variant must be
    // asked.
    case Partage: return Valeurs()[I].Cellule->Valeur.isNull();
    default: return false;
    }
}

void TLigneMem::Vider(size_t I)
{
    quint8& genre = Genres()[I];
    if (genre == Partage)
        TValeurPartagee::Liberer(Valeurs()[I].Cellule);
    // The value bytes stay as they were; with kind Nul nothing reads them or releases the cell a
    // second time.
    genre = Nul;
}

void TLigneMem::Ecrire(size_t I, const QVariant& V)
{
    Vider(I);
    if (!V.isValid())
        return;
    Valeur& v = Valeurs()[I];
    quint8& genre = Genres()[I];
    // A typed null (a variant of a type, flagged null) keeps its type: it
    // goes to a cell like any other value.
    if (!V.isNull()) {
        switch (V.typeId()) {
        case QMetaType::Int:
            v.Entier = *static_cast<const int*>(V.constData());
            genre = Entier;
            return;
        case QMetaType::LongLong:
            v.Entier = *static_cast<const qlonglong*>(V.constData());
            genre = GrandEntier;
            return;
        case QMetaType::Bool:
            v.Entier = *static_cast<const bool*>(V.constData()) ? 1 : 0;
            genre = Booleen;
            return;
        case QMetaType::Double:
            v.Reel = *static_cast<const double*>(V.constData());
            genre = Reel;
            return;
        default: break;
        }
    }
    v.Cellule = new TValeurPartagee::Cellule;
    v.Cellule->Valeur = V;
    // Set last: if creating the cell throws, the field is still Nul from Vider and no stale
    // pointer is taken for a cell.
    genre = Partage;
}

void TLigneMem::Ecrire(size_t I, const TValeurPartagee& V)
{
    if (!V.FCellule) {
        Vider(I);
        return;
    }
    V.FCellule->References.fetch_add(1, std::memory_order_relaxed);
    Vider(I);
    Valeurs()[I].Cellule = V.FCellule;
    Genres()[I] = Partage;
}

void TLigneMem::Copier(size_t I, const TLigneMem& Source, size_t J)
{
    const quint8 genre = Source.Genres()[J];
    const Valeur v = Source.Valeurs()[J];
    // Counted before Vider, and from local copies, so copying a field onto itself works: a count
    // of 1 goes to 2 and back to 1 instead of deleting the cell.
    if (genre == Partage)
        v.Cellule->References.fetch_add(1, std::memory_order_relaxed);
    Vider(I);
    Valeurs()[I] = v;
    Genres()[I] = genre;
}

int TLigneMem::TypeValeur(size_t I) const
{
    switch (Genres()[I]) {
    case Entier: return QMetaType::Int;
    case GrandEntier: return QMetaType::LongLong;
    case Booleen: return QMetaType::Bool;
    case Reel: return QMetaType::Double;
    case Partage: {
        const QVariant& v = Valeurs()[I].Cellule->Valeur;
        // Typed nulls report UnknownType too, in line with EstNull.
        return v.isNull() ? QMetaType::UnknownType : v.typeId();
    }
    default: return QMetaType::UnknownType;
    }
}

void TLigneMem::Redimensionner(size_t Nombre)
{
    if (Nombre == size())
        return;
    // Added fields start null. Going from 5 to 3, fields 0 to 2 are moved and marked Nul here, and
    // the final assignment releases the cells of fields 3 and 4.
    TLigneMem autre(Nombre);
    const size_t communs = std::min(Nombre, size());
    for (size_t i = 0; i < communs; ++i) {
        autre.Valeurs()[i] = Valeurs()[i];
        autre.Genres()[i] = Genres()[i];
        // The references move with the values.
        Genres()[i] = Nul;
    }
    *this = std::move(autre);
}

void TLigneMem::Effacer()
{
    for (size_t i = 0; i < size(); ++i)
        Vider(i);
}

std::vector<QVariant> TLigneMem::EnVecteur() const
{
    std::vector<QVariant> v;
    v.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        v.push_back((*this)[i]);
    return v;
}

// ---- TPartageTextes -------------------------------------------------------------------

TLigneMem TPartageTextes::Ligne(const std::vector<QVariant>& Valeurs, TReserveLignes* Reserve)
{
    // Sharing goes by buffer, not by content: equal texts held in different buffers get separate
    // cells.
    TLigneMem ligne(Valeurs.size(), Reserve);
    for (size_t i = 0; i < Valeurs.size(); ++i) {
        const QVariant& v = Valeurs[i];
        if (v.typeId() != QMetaType::QString || v.isNull()) {
            ligne.Ecrire(i, v);
            continue;
        }
        const QString& texte = *static_cast<const QString*>(v.constData());
        // A text no one else holds was made for this row: it repeats nothing.
        if (texte.isEmpty() || texte.isDetached()) {
            ligne.Ecrire(i, v);
            continue;
        }
        // Keeps the table at most half full, so a search always meets an empty slot. An empty
        // table gets 1024 slots before its first search, then doubles once it holds 512 entries.
        if (FNombre >= FEntrees.size() / 2 && FNombre < TailleMax)
            Agrandir();
        Entree& e = Place(texte.constData(), texte.size());
        if (e.Caracteres) {
            ligne.Ecrire(i, e.Cellule);
            continue;
        }
        TValeurPartagee cellule(v);
        ligne.Ecrire(i, cellule);
        if (FNombre < TailleMax) {
            // The stored cell holds the text and so keeps its buffer alive. Without that, the
            // address could be reused by another text and match wrongly. Once TailleMax is
            // reached, new texts still get cells but are not remembered.
            e = {texte.constData(), texte.size(), std::move(cellule)};
            ++FNombre;
        }
    }
    return ligne;
}

// Returns the matching entry, or the empty slot where it belongs. Collisions step to the next slot
// and wrap round. The size must be a power of two for the mask to work: 1024 slots give 1023.
TPartageTextes::Entree& TPartageTextes::Place(const QChar* Caracteres, qsizetype Taille)
{
    // Addresses differ in their middle bits: mixed into the high ones.
    const auto a = reinterpret_cast<quintptr>(Caracteres) ^ (static_cast<quintptr>(Taille) << 48);
    const size_t masque = FEntrees.size() - 1;
    for (size_t i = static_cast<size_t>((a * 0x9E3779B97F4A7C15ULL) >> 20) & masque;; i = (i + 1) & masque) {
        Entree& e = FEntrees[i];
        if (!e.Caracteres || (e.Caracteres == Caracteres && e.Taille == Taille))
            return e;
    }
}

// Every entry is placed again because its slot depends on the table size.
void TPartageTextes::Agrandir()
{
    std::vector<Entree> anciennes(std::max<size_t>(FEntrees.size() * 2, 1024));
    anciennes.swap(FEntrees);
    for (Entree& e : anciennes)
        if (e.Caracteres)
            Place(e.Caracteres, e.Taille) = std::move(e);
}

// Drops only the table's own references; rows keep the cells they share.
void TPartageTextes::Vider()
{
    FEntrees.clear();
    FNombre = 0;
}
