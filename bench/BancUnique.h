#pragma once
// What the benches on one shared set-up have in common: the set-up made
// once, by the first measure that needs it, and dropped after the runs,
// while the application and the program's statics still exist (its bases
// go with it); a measure and its baseline registered in alternating rounds,
// so that a change of load touches both alike.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

// Tours rounds of the measure then its baseline, Iterations each, in
// milliseconds.
inline void EnregistrerAlternes(const char* Mesure, void (*FMesure)(benchmark::State&), const char* Base,
                                void (*FBase)(benchmark::State&), int Iterations, int Tours = 3)
{
    for (int t = 0; t < Tours; ++t) {
        benchmark::RegisterBenchmark(Mesure, FMesure)->Unit(benchmark::kMillisecond)->Iterations(Iterations);
        benchmark::RegisterBenchmark(Base, FBase)->Unit(benchmark::kMillisecond)->Iterations(Iterations);
    }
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
