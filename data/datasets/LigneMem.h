#pragma once
// The stored values of one row of the in-memory table, packed: one block
// per row holding 8 bytes a value and a kind byte. Whole numbers, booleans
// and reals (dates included) sit in their 8 bytes; any other value (texts,
// bytes, a value of a type no field stores) sits in a shared, reference
// counted cell, so that rows holding the same text share one copy. Values
// leave as the QVariant they came in as.

#include <QVariant>

#include <atomic>
#include <cstddef>
#include <vector>

// Blocks for the rows a table loads, carved from zones the table frees all
// at once: one allocation per zone instead of one per row, and, for the
// larger zones, huge pages that the system maps in one fault instead of
// 512. A block given back is not reused: a table that deletes or rewrites
// loaded rows keeps their first blocks until it is emptied.
class TReserveLignes
{
public:
    TReserveLignes() = default;
    TReserveLignes(const TReserveLignes&) = delete;
    TReserveLignes& operator=(const TReserveLignes&) = delete;
    ~TReserveLignes() { Vider(); }

    // Null when the block is larger than a zone.
    void* Allouer(size_t Taille);
    // Frees every zone: no row may still use one.
    void Vider();

private:
    struct Zone
    {
        void* Debut;
        size_t Taille;
        bool Projetee; // mapped, not allocated
    };
    std::vector<Zone> FZones;
    char* FLibre = nullptr;
    size_t FReste = 0;
};

// A stored value that several rows can hold without copying it.
class TValeurPartagee
{
public:
    TValeurPartagee() = default;
    explicit TValeurPartagee(QVariant Valeur);
    TValeurPartagee(const TValeurPartagee& Autre) noexcept;
    TValeurPartagee(TValeurPartagee&& Autre) noexcept : FCellule(Autre.FCellule) { Autre.FCellule = nullptr; }
    TValeurPartagee& operator=(TValeurPartagee Autre) noexcept;
    ~TValeurPartagee();

    // A null variant when empty.
    const QVariant& Valeur() const;

private:
    friend class TLigneMem;
    struct Cellule
    {
        std::atomic<int> References{1};
        QVariant Valeur;
    };
    static void Liberer(Cellule* C) noexcept;
    Cellule* FCellule = nullptr;
};

class TLigneMem
{
public:
    TLigneMem() = default;
    // Nombre null values; in Reserve's zones when given: the row must then
    // be dropped before they are freed.
    explicit TLigneMem(size_t Nombre, TReserveLignes* Reserve = nullptr);
    explicit TLigneMem(const std::vector<QVariant>& Valeurs);
    TLigneMem(const TLigneMem& Autre);
    TLigneMem(TLigneMem&& Autre) noexcept : FBloc(Autre.FBloc) { Autre.FBloc = nullptr; }
    TLigneMem& operator=(const TLigneMem& Autre);
    TLigneMem& operator=(TLigneMem&& Autre) noexcept;
    TLigneMem& operator=(const std::vector<QVariant>& Valeurs) { return *this = TLigneMem(Valeurs); }
    ~TLigneMem();

    size_t size() const { return FBloc ? FBloc->Nombre : 0; }
    QVariant operator[](size_t I) const;
    bool EstNull(size_t I) const;
    void Ecrire(size_t I, const QVariant& Valeur);
    void Ecrire(size_t I, const TValeurPartagee& Valeur);
    // Value J of Source, shared when it sits in a cell.
    void Copier(size_t I, const TLigneMem& Source, size_t J);
    // The QMetaType id of value I; UnknownType when null.
    int TypeValeur(size_t I) const;
    // Keeps the first values; added ones are null.
    void Redimensionner(size_t Nombre);
    // Every value null.
    void Effacer();
    // Whether the block belongs to a TReserveLignes.
    bool EnZone() const { return FBloc && FBloc->EnZone; }
    std::vector<QVariant> EnVecteur() const;

private:
    enum Genre : quint8
    {
        Nul,
        Entier,      // int
        GrandEntier, // qlonglong
        Booleen,
        Reel,
        Partage
    };
    union Valeur
    {
        qint64 Entier;
        double Reel;
        TValeurPartagee::Cellule* Cellule;
    };
    // One allocation: this header, the values, then their kinds.
    struct Bloc
    {
        quint32 Nombre;
        quint32 EnZone; // belongs to a TReserveLignes, not to malloc
    };
    static Bloc* Allouer(size_t Nombre, TReserveLignes* Reserve = nullptr);
    Valeur* Valeurs() const { return reinterpret_cast<Valeur*>(FBloc + 1); }
    quint8* Genres() const { return reinterpret_cast<quint8*>(Valeurs() + FBloc->Nombre); }
    void Vider(size_t I);
    void Liberer() noexcept;

    Bloc* FBloc = nullptr;
};

// Rows posted one by one during a load: the loader hands the same QString
// for a text a column repeats, and the rows holding it then share one
// cell, as rows loaded directly do, instead of a cell each. A text is
// known by the address and length of its characters; the kept cell holds
// them, so they cannot change or go. A bounded number is kept.
class TPartageTextes
{
public:
    // The row of Valeurs, in Reserve's zones when given.
    TLigneMem Ligne(const std::vector<QVariant>& Valeurs, TReserveLignes* Reserve);
    void Vider();

private:
    // Open addressing, probed in sequence: one look for most texts.
    struct Entree
    {
        const QChar* Caracteres = nullptr; // none: a free slot
        qsizetype Taille = 0;
        TValeurPartagee Cellule;
    };
    Entree& Place(const QChar* Caracteres, qsizetype Taille);
    void Agrandir();
    static constexpr size_t TailleMax = 65536;
    std::vector<Entree> FEntrees; // a power of two, at most half full
    size_t FNombre = 0;
};
