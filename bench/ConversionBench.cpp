// QELChaine::ConvertirEnDouble over one million texts, beside the C library's
// strtod over the same values in the same run. The values are amounts and
// rates as the payroll writes them: ours read the French form (decimal comma),
// strtod the C form (decimal point) of the same number.
#include "foundation/text/QELChaine.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int NombreValeurs = 1'000'000;

struct Jeu
{
    QStringList Francais;
    std::vector<std::string> C;
};

const Jeu& Valeurs()
{
    static const Jeu jeu = [] {
        Jeu j;
        j.Francais.reserve(NombreValeurs);
        j.C.reserve(NombreValeurs);
        std::mt19937_64 alea(20240131);
        std::uniform_real_distribution<double> montant(-1e6, 1e6);
        std::uniform_int_distribution<int> decimales(0, 6);
        char tampon[64];
        for (int i = 0; i < NombreValeurs; ++i) {
            std::snprintf(tampon, sizeof tampon, "%.*f", decimales(alea), montant(alea));
            j.C.emplace_back(tampon);
            j.Francais << QString::fromLatin1(tampon).replace(u'.', u',');
        }
        return j;
    }();
    return jeu;
}

// Both readers must agree on every value, or the figures compare nothing.
bool MemesValeurs()
{
    const Jeu& j = Valeurs();
    for (int i = 0; i < NombreValeurs; ++i)
        if (QELChaine::ConvertirEnDouble(j.Francais.at(i), true) != std::strtod(j.C[i].c_str(), nullptr))
            return false;
    return true;
}

void BM_ConvertirEnDouble(benchmark::State& state)
{
    const Jeu& j = Valeurs();
    if (!MemesValeurs()) {
        state.SkipWithError("ConvertirEnDouble and strtod disagree");
        return;
    }
    for (auto _ : state) {
        double somme = 0;
        for (const QString& texte : j.Francais)
            somme += QELChaine::ConvertirEnDouble(texte, false);
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * NombreValeurs);
}
BENCHMARK(BM_ConvertirEnDouble)->Unit(benchmark::kMillisecond);

void BM_strtod(benchmark::State& state)
{
    const Jeu& j = Valeurs();
    for (auto _ : state) {
        double somme = 0;
        for (const std::string& texte : j.C)
            somme += std::strtod(texte.c_str(), nullptr);
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * NombreValeurs);
}
BENCHMARK(BM_strtod)->Unit(benchmark::kMillisecond);

} // namespace
