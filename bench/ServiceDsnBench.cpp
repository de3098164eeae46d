// The 44 lists of one DSN of a 300-employee declaration read through a new
// session cache over the bridge data service (bridge calls, the stand-in's
// statements, conversion to entities), beside the same rows read by the
// stand-in's own SELECT statements, taken from the server's general log and
// run again over one data-layer connection, in the same run, alternating.
// The declaration is made by the stand-in's builder (seed 1). Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/ServiceDsnBench
#include "bench/DsnBanc.h"
#include "dsn/model/cache/CacheQelPaie.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int NombreSalaries = 300;

struct Banc : TBancDsn
{
    // The stand-in's statements for the 44 lists, and the rows they read.
    QList<TInstructionRejeu> Lectures;

    Banc() : TBancDsn(NombreSalaries)
    {
        if (!Erreur.isEmpty())
            return;
        try {
            Lectures = Rejeu.Capturer([this] { Service.reset(); }, [this] { Ouvrir(); }, [this] { LireListes(); });
        } catch (const Exception& e) {
            Erreur = e.Message();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }

    // A new session cache, as a declaration window opening the DSN has.
    int LireListes()
    {
        TCacheQelPaie cache(Service.get(), false);
        TCacheDsnDossier& dsn = cache.TrouverCacheDsn(Declaration.DsnIds.value(0));
        int lignes = 0;
#define QEL_BANC_LIRE(Propriete, Classe, Operation) lignes += dsn.Propriete().Count();
        QEL_LISTES_CACHE_DSN(QEL_BANC_LIRE)
#undef QEL_BANC_LIRE
        return lignes;
    }

    int Rejouer() { return TBancDsn::Rejouer(Lectures); }
};

std::unique_ptr<Banc> banc;

Banc& LeBanc()
{
    if (!banc)
        banc = std::make_unique<Banc>();
    return *banc;
}

bool Pret(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return false;
    }
    return true;
}

void ListesDsnParLeCache(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    int lignes = 0;
    for (auto _ : Etat)
        lignes = b.LireListes();
    Etat.counters["lignes"] = double(lignes);
}

void ListesDsnRequetesDuComposant(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    int lignes = 0;
    try {
        for (auto _ : Etat)
            lignes = b.Rejouer();
    } catch (const Exception& e) {
        Etat.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    Etat.counters["lignes"] = double(lignes);
    Etat.counters["instructions"] = double(b.Lectures.size());
}

} // namespace

// The cache beside the component's own statements, alternating.
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);

// The bench's bases go while the program still runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    banc.reset();
    TMiddle::Reinitialiser();
    benchmark::Shutdown();
    return 0;
}
