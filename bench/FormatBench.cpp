// Format and FormatFloat against std::snprintf on the same million values.
// Each benchmark runs exactly one call per value, so "Time" is the cost of
// one call in nanoseconds.
#include "foundation/runtime/SysUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the runtime's formatting functions in pairs with snprintf, both sides reading one shared
// set of values. LesValeurs builds that set before the timed loop, Parcourir hands out one index
// per iteration, and the lambda formats the value at that index. Results go through DoNotOptimize
// so that the calls are not removed.
constexpr int NbValeurs = 1000000;

// Textes and TextesC hold the same words in the same order, so one index picks the same word for
// both sides of a pair.
struct Valeurs
{
    std::vector<int> Entiers;
    std::vector<double> Reels;
    std::vector<QString> Textes;
    std::vector<std::string> TextesC;

    Valeurs()
    {
        // The fixed seed gives the same sequence on each run of the same build.
        std::mt19937_64 alea(42);
        std::uniform_int_distribution<int> entier(-1000000, 1000000);
        std::uniform_real_distribution<double> reel(-1e7, 1e7);
        const char* mots[] = {"salaire", "prime", "cotisation", "net", "brut", "acompte", "indemnité", "heures"};
        Entiers.reserve(NbValeurs);
        Reels.reserve(NbValeurs);
        for (int i = 0; i < NbValeurs; ++i) {
            Entiers.push_back(entier(alea));
            Reels.push_back(reel(alea));
        }
        for (const char* m : mots) {
            Textes.push_back(QString::fromUtf8(m));
            TextesC.emplace_back(m);
        }
    }
};

const Valeurs& LesValeurs()
{
    // Built on the first call, which each benchmark makes before its loop, then shared read-only.
    static const Valeurs v;
    return v;
}

// One call of Appel per value, cycling over the million values.
template <typename F>
void Parcourir(benchmark::State& state, F Appel)
{
    size_t i = 0;
    for (auto _ : state) {
        Appel(i);
        // Wraps from 999999 to 0, so an index stays valid whatever the iteration count.
        i = (i + 1) % NbValeurs;
    }
}

// snprintf into a local buffer, kept from being optimised away.
template <typename... A>
void Imprimer(const char* Masque, A... Args)
{
    // The longest text, such as "-1000000 cotisation -10000000.00", takes 32 characters, well
    // within the buffer.
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, Masque, Args...);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
}

void BM_Format(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    const QString masque = QStringLiteral("%d %s %.2f");
    Parcourir(state, [&](size_t i) {
        // The eight words repeat: value 10 takes word 10 % 8 = 2, "cotisation".
        QString r = Format(masque, {v.Entiers[i], v.Textes[i % v.Textes.size()], v.Reels[i]});
        benchmark::DoNotOptimize(r);
    });
}

void BM_Format_snprintf(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    Parcourir(state, [&](size_t i) {
        Imprimer("%d %s %.2f", v.Entiers[i], v.TextesC[i % v.TextesC.size()].c_str(), v.Reels[i]);
    });
}

void BM_FormatFloat(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    const QString masque = QStringLiteral("# ##0.00");
    Parcourir(state, [&](size_t i) {
        QString r = FormatFloat(masque, v.Reels[i]);
        benchmark::DoNotOptimize(r);
    });
}

void BM_FormatFloat_snprintf(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    // Prints the same two decimals, but without the space that the FormatFloat mask contains.
    Parcourir(state, [&](size_t i) { Imprimer("%.2f", v.Reels[i]); });
}

void BM_FloatToStr(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    Parcourir(state, [&](size_t i) {
        QString r = FloatToStr(v.Reels[i]);
        benchmark::DoNotOptimize(r);
    });
}

void BM_FloatToStr_snprintf(benchmark::State& state)
{
    const Valeurs& v = LesValeurs();
    Parcourir(state, [&](size_t i) { Imprimer("%.15g", v.Reels[i]); });
}

} // namespace

// The count equals the number of values, so each value is formatted exactly once.
BENCHMARK(BM_Format)->Iterations(NbValeurs);
BENCHMARK(BM_Format_snprintf)->Iterations(NbValeurs);
BENCHMARK(BM_FormatFloat)->Iterations(NbValeurs);
BENCHMARK(BM_FormatFloat_snprintf)->Iterations(NbValeurs);
BENCHMARK(BM_FloatToStr)->Iterations(NbValeurs);
BENCHMARK(BM_FloatToStr_snprintf)->Iterations(NbValeurs);
