// The in-memory table on 100,000 rows of 20 fields, each operation printed
// beside the same work in plain C++ in the same run: an index (built, then
// searched with FindKey, and on two fields) beside a vector of (key, row
// pointer) built from the rows and sorted with std::sort or searched with
// std::lower_bound; Locate and a filter beside std::find_if and a loop.
#include "bench/BancUnique.h"
#include "data/datasets/QELMemTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>

namespace {

// Times a table component against standard containers holding the same rows. Jeu builds one
// Donnees on its first call, and every benchmark calls it ahead of its timed loop, so neither the
// random draw nor the load is measured. The vector functions only read that set, while the table
// ones change the table's active index and filter, which stay as they were left; each therefore
// selects its own index first, and the filter is switched off after use. The counts checked inside
// the loops follow from how the rows are drawn, so changing the draw means changing those checks.
constexpr int NbLignes = 100000;
constexpr int NbRecherches = 100000;

struct Ligne
{
    int Id;
    QString Cle;
    int Code;
    int Categorie;
    double Montant;
    QString Textes[8];
    int Entiers[4];
    double Reels[3];
};

// The rows are kept twice, as structs and in the table, with the searches to run on both. The
// vector benchmarks take pointers to elements of Lignes, so it must not be resized after
// construction.
struct Donnees
{
    std::vector<Ligne> Lignes;
    std::vector<QString> ClesCherchees;
    std::vector<int> CodesCherches;
    TQELMemTable Table;

    Donnees()
    {
        std::mt19937 alea(42);
        std::vector<int> codes(NbLignes);
        for (int i = 0; i < NbLignes; ++i)
            codes[static_cast<size_t>(i)] = i;
        // Codes are a permutation of 0 to 99,999, each present once in random order. Any code
        // drawn below NbLignes is therefore found, and exactly 10,000 rows have a code under
        // 10,000.
        std::shuffle(codes.begin(), codes.end(), alea);
        Lignes.resize(NbLignes);
        for (int i = 0; i < NbLignes; ++i) {
            Ligne& l = Lignes[static_cast<size_t>(i)];
            l.Id = i;
            l.Code = codes[static_cast<size_t>(i)];
            // 7919 shares no factor with 100,000, so distinct codes give distinct keys, as the
            // unique index needs. Code 13 gives 102,947, then 2,947 after the modulo, hence
            // K002947. The largest product, 791,892,081, still fits an int.
            l.Cle = QStringLiteral("K%1").arg(l.Code * 7919 % NbLignes, 6, 10, QChar(u'0'));
            l.Categorie = static_cast<int>(alea() % 20);
            l.Montant = static_cast<double>(alea() % 1000000) / 100.0;
            for (auto& t : l.Textes)
                t = QStringLiteral("texte %1").arg(alea() % 1000);
            for (auto& e : l.Entiers)
                e = static_cast<int>(alea() % 1000);
            for (auto& r : l.Reels)
                r = static_cast<double>(alea() % 100000) / 10.0;
        }
        for (int i = 0; i < NbRecherches; ++i) {
            // Keys come from existing rows, so each search must succeed; the same key may be drawn
            // twice.
            ClesCherchees.push_back(Lignes[alea() % NbLignes].Cle);
            CodesCherches.push_back(static_cast<int>(alea() % NbLignes));
        }

        // Five fields here, then 8 texts, 4 integers and 3 reals. AppendRecord below receives its
        // values by position, so both orders must stay the same.
        Table.FieldDefs().Add("ID", ftInteger);
        Table.FieldDefs().Add("CLE", ftString, 10);
        Table.FieldDefs().Add("CODE", ftInteger);
        Table.FieldDefs().Add("CATEGORIE", ftInteger);
        Table.FieldDefs().Add("MONTANT", ftFloat);
        for (int i = 0; i < 8; ++i)
            Table.FieldDefs().Add(QStringLiteral("T%1").arg(i), ftString, 20);
        for (int i = 0; i < 4; ++i)
            Table.FieldDefs().Add(QStringLiteral("E%1").arg(i), ftInteger);
        for (int i = 0; i < 3; ++i)
            Table.FieldDefs().Add(QStringLiteral("R%1").arg(i), ftFloat);
        Table.Open();
        // Indexes are disabled around the bulk load and enabled again after the last row. None is
        // defined yet: the benchmarks add theirs later.
        Table.SetEnableIndexes(false);
        for (const Ligne& l : Lignes) {
            QVariantList v{l.Id, l.Cle, l.Code, l.Categorie, l.Montant};
            for (const auto& t : l.Textes)
                v << t;
            for (int e : l.Entiers)
                v << e;
            for (double r : l.Reels)
                v << r;
            Table.AppendRecord(v);
        }
        Table.SetEnableIndexes(true);
    }
};

Donnees& Jeu()
{
    static Donnees d;
    return d;
}

// ---- Building an index ----------------------------------------------------------

void Index_MemTable(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        // The previous round left the index active, so it is deselected before being deleted. The
        // first round may find none, hence the IndexOf test.
        d.Table.SetIndexName("");
        if (d.Table.IndexDefs().IndexOf("PAR_CLE") >= 0)
            d.Table.DeleteIndex("PAR_CLE");
        d.Table.AddIndex("PAR_CLE", "CLE", ixUnique);
        d.Table.SetIndexName("PAR_CLE"); // sorts now
        benchmark::DoNotOptimize(d.Table.RecordCount());
    }
}

// The index's own shape: one (key, row) pair per row, sorted.
std::vector<std::pair<QString, const Ligne*>> ClesEtLignes(const std::vector<Ligne>& Lignes)
{
    std::vector<std::pair<QString, const Ligne*>> cles;
    // The QString copies share their characters with the rows, so no text is duplicated.
    cles.reserve(Lignes.size());
    for (const Ligne& l : Lignes)
        cles.emplace_back(l.Cle, &l);
    return cles;
}

void Index_Vecteur(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        // Built inside the loop, so the time covers collecting the keys as well as sorting them.
        auto cles = ClesEtLignes(d.Lignes);
        std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(cles.data());
    }
}

// ---- 100,000 FindKey ----------------------------------------------------------------

void FindKey_MemTable(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    // Index_MemTable leaves PAR_CLE defined; it is added here only when this benchmark runs
    // without it, for example when selected by name alone.
    if (d.Table.IndexDefs().IndexOf("PAR_CLE") < 0)
        d.Table.AddIndex("PAR_CLE", "CLE", ixUnique);
    d.Table.SetIndexName("PAR_CLE");
    for (auto _ : Etat) {
        int trouves = 0;
        for (const QString& cle : d.ClesCherchees)
            trouves += d.Table.FindKey({cle}) ? 1 : 0;
        if (trouves != NbRecherches)
            Etat.SkipWithError("FindKey a manqué des clés");
    }
}

void FindKey_Vecteur(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    // Sorted once ahead of the loop, unlike in Index_Vecteur: only the searches are timed.
    auto tries = ClesEtLignes(d.Lignes);
    std::sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto _ : Etat) {
        int trouves = 0;
        for (const QString& cle : d.ClesCherchees) {
            auto it = std::lower_bound(tries.begin(), tries.end(), cle,
                                       [](const auto& e, const QString& c) { return e.first < c; });
            // lower_bound gives the first key not below cle, which may be a greater key or the
            // end, so the end is ruled out before the keys are compared.
            trouves += it != tries.end() && it->first == cle ? 1 : 0;
        }
        if (trouves != NbRecherches)
            Etat.SkipWithError("lower_bound a manqué des clés");
    }
}

// ---- 100,000 Locate on a field without index ------------------------------------------

void Locate_MemTable(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    // Another benchmark may have left PAR_CLE or TRI active.
    d.Table.SetIndexName("");
    for (auto _ : Etat) {
        int trouves = 0;
        for (int code : d.CodesCherches)
            trouves += d.Table.Locate("CODE", code) ? 1 : 0;
        if (trouves != NbRecherches)
            Etat.SkipWithError("Locate a manqué des codes");
    }
}

void Locate_Vecteur(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        int trouves = 0;
        for (int code : d.CodesCherches) {
            // Codes lie in shuffled order, so a search visits about 50,000 rows on average, some
            // five billion comparisons for a round of 100,000.
            auto it = std::find_if(d.Lignes.begin(), d.Lignes.end(), [code](const Ligne& l) { return l.Code == code; });
            trouves += it != d.Lignes.end() ? 1 : 0;
        }
        if (trouves != NbRecherches)
            Etat.SkipWithError("find_if a manqué des codes");
    }
}

// ---- A filter keeping 10 % ----------------------------------------------------------

void Filtre_MemTable(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    d.Table.SetIndexName("");
    for (auto _ : Etat) {
        // Switched off first, so that no round starts from the table the previous one filtered.
        d.Table.SetFiltered(false);
        d.Table.SetFilter("CODE < 10000 AND MONTANT >= 0");
        d.Table.SetFiltered(true);
        // The rows kept are codes 0 to 9,999. Amounts are drawn from 0 to 9,999.99, so the second
        // condition rejects no row.
        if (d.Table.RecordCount() != NbLignes / 10)
            Etat.SkipWithError("filtre incorrect");
    }
    // The other benchmarks do not clear the filter; left on, it would hide nine rows in ten from
    // them.
    d.Table.SetFiltered(false);
}

void Filtre_Vecteur(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        std::vector<const Ligne*> gardees;
        for (const Ligne& l : d.Lignes)
            if (l.Code < 10000 && l.Montant >= 0)
                gardees.push_back(&l);
        if (gardees.size() != NbLignes / 10)
            Etat.SkipWithError("filtre incorrect");
    }
}

// ---- Sorting on two fields ------------------------------------------------------------

void Tri_MemTable(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        // The same sort as IndexFieldNames "CATEGORIE;MONTANT:D", rebuilt each round.
        d.Table.SetIndexName("");
        if (d.Table.IndexDefs().IndexOf("TRI") >= 0)
            d.Table.DeleteIndex("TRI");
        // The last argument limits the descending order to MONTANT; CATEGORIE stays ascending, as
        // in the comparator of Tri_Vecteur.
        d.Table.AddIndex("TRI", "CATEGORIE;MONTANT", ixDescending, "MONTANT");
        d.Table.SetIndexName("TRI");
        benchmark::DoNotOptimize(d.Table.RecordCount());
    }
}

void Tri_Vecteur(benchmark::State& Etat)
{
    Donnees& d = Jeu();
    for (auto _ : Etat) {
        std::vector<std::tuple<int, double, const Ligne*>> cles;
        cles.reserve(d.Lignes.size());
        for (const Ligne& l : d.Lignes)
            cles.emplace_back(l.Categorie, l.Montant, &l);
        // (3, 50.0) comes before (3, 20.0), and both before (4, 90.0). Rows equal on both fields
        // are equivalent and end in no set order; the pointer is not compared.
        std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) {
            if (std::get<0>(a) != std::get<0>(b))
                return std::get<0>(a) < std::get<0>(b);
            return std::get<1>(a) > std::get<1>(b);
        });
        benchmark::DoNotOptimize(cles.data());
    }
}

} // namespace

// With a fixed count the library runs exactly that many rounds instead of repeating until its
// minimum time is reached.
BENCHMARK(Locate_MemTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Locate_Vecteur)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each operation and its baseline in three rounds, each going first in turn.
int main(int argc, char** argv)
{
    EnregistrerAlternes("Index_MemTable", Index_MemTable, "Index_Vecteur", Index_Vecteur, 0);
    EnregistrerAlternes("FindKey_MemTable", FindKey_MemTable, "FindKey_Vecteur", FindKey_Vecteur, 0);
    EnregistrerAlternes("Filtre_MemTable", Filtre_MemTable, "Filtre_Vecteur", Filtre_Vecteur, 0);
    EnregistrerAlternes("Tri_MemTable", Tri_MemTable, "Tri_Vecteur", Tri_Vecteur, 0);
    return LancerBancs(argc, argv);
}
