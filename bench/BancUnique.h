#pragma once
// What the benches on one shared set-up have in common: the set-up made
// once, by the first measure that needs it, and dropped after the runs,
// while the application and the program's statics still exist (its bases
// go with it); a measure and its baselines registered in rounds, each going
// first in turn, so that a change of load touches all of them alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// TBanc: the bench's set-up, with Erreur (empty when it can run).
template <class TBanc>
class TBancUnique
{
public:
    TBancUnique() = delete;

    static TBanc& Obtenir()
    {
        std::unique_ptr<TBanc>& banc = Instance();
        if (!banc)
            banc = std::make_unique<TBanc>();
        return *banc;
    }
    // Whether the set-up can run; otherwise Etat is skipped with the reason.
    static bool Pret(benchmark::State& Etat)
    {
        const TBanc& banc = Obtenir();
        if (banc.Erreur.isEmpty())
            return true;
        Etat.SkipWithError(banc.Erreur.toStdString().c_str());
        return false;
    }
    static void Liberer() { Instance().reset(); }

private:
    static std::unique_ptr<TBanc>& Instance()
    {
        static std::unique_ptr<TBanc> banc;
        return banc;
    }
};

// A measure or one of its baselines, registered in rounds.
struct TMesureBanc
{
    const char* Nom;
    void (*F)(benchmark::State&);
    benchmark::TimeUnit Unite = benchmark::kMillisecond;
    // Timed by the wall clock: for a measure whose work runs in other
    // processes.
    bool TempsReel = false;
};

// Tours rounds of a measure and its baselines, each going first in turn;
// Iterations each (0: as many as the library decides); each given the size
// Argument when there is one.
inline void EnregistrerEnTours(std::vector<TMesureBanc> Groupe, int Iterations, int Tours = 3,
                               std::optional<int64_t> Argument = std::nullopt)
{
    for (int t = 0; t < Tours; ++t) {
        for (const TMesureBanc& m : Groupe) {
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(m.Nom, m.F)->Unit(m.Unite);
            if (Argument)
                b->Arg(*Argument);
            if (Iterations > 0)
                b->Iterations(Iterations);
            if (m.TempsReel)
                b->UseRealTime();
        }
        std::rotate(Groupe.begin(), Groupe.begin() + 1, Groupe.end());
    }
}

// Tours rounds of the measure and its baseline, Iterations each, in
// milliseconds, the baseline first in every other round.
inline void EnregistrerAlternes(const char* Mesure, void (*FMesure)(benchmark::State&), const char* Base,
                                void (*FBase)(benchmark::State&), int Iterations, int Tours = 3)
{
    EnregistrerEnTours({{Mesure, FMesure}, {Base, FBase}}, Iterations, Tours);
}

// A bench's main once its measures are registered: runs them; 1 for an
// argument the library does not know.
inline int LancerBancs(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A bench's main: the registered measures run, then the set-up goes.
template <class TBanc>
int ExecuterBancs(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TBancUnique<TBanc>::Liberer();
    benchmark::Shutdown();
    return 0;
}
