// The rewriting chains over the corpus of statements the program sends
// (data/tests/corpus-requetes.txt), beside the round trip of SELECT 1 to the
// private MariaDB server in the same run. Each iteration handles one
// statement (one query for SELECT 1): "items_per_second" is the number of
// statements rewritten per second, and the counter "mediane_us" the median
// time of one statement (one SELECT 1), in microseconds.
//
// Start the server first (bash scripts/mariadb start --dir <build>/mariadb)
// and point QEL_MARIADB_ENV at <build>/mariadb/server.env.
#include "bench/MedianeBanc.h"
#include "data/sql/QELAdaptationMoteur.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/CorpusRequetes.h"
#include "testsupport/MariaDbTestServer.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <utility>
#include <vector>

namespace {

using THorloge = std::chrono::steady_clock;

const QList<qeltest::TRequeteCorpus>& Corpus()
{
    static const QList<qeltest::TRequeteCorpus> corpus = qeltest::ChargerCorpusRequetes();
    return corpus;
}

void Reecriture(benchmark::State& Etat, TMoteurSQL Moteur)
{
    const QList<qeltest::TRequeteCorpus>& corpus = Corpus();
    std::vector<double> durees;
    durees.reserve(1 << 20);
    qsizetype i = 0;
    for (auto _ : Etat) {
        const qeltest::TRequeteCorpus& r = corpus.at(i);
        i = (i + 1) % corpus.size();
        QString s = r.Texte;
        const auto debut = THorloge::now();
        try {
            r.Generee ? QELAdaptationMoteur::AdapterCondition(Moteur, s)
                      : QELAdaptationMoteur::AdapterRequete(Moteur, s);
        } catch (const Exception&) {
            // A statement that the chain refuses (SQLite DATESERIAL over columns)
            // has cost its time all the same.
        }
        durees.push_back(std::chrono::duration<double, std::nano>(THorloge::now() - debut).count());
        benchmark::DoNotOptimize(s);
    }
    Etat.SetItemsProcessed(Etat.iterations());
    Etat.counters["mediane_us"] = Quantile(std::move(durees), 0.5) / 1000.0;
    Etat.counters["requetes_corpus"] = static_cast<double>(corpus.size());
}

void BM_ReecritureMySQL(benchmark::State& Etat)
{
    Reecriture(Etat, TMoteurSQL::MySQL);
}

void BM_ReecritureSQLite(benchmark::State& Etat)
{
    Reecriture(Etat, TMoteurSQL::SQLite);
}

void BM_ReecritureAccess(benchmark::State& Etat)
{
    Reecriture(Etat, TMoteurSQL::Access);
}

void BM_SelectUnMariaDb(benchmark::State& Etat)
{
    const qeltest::MariaDbServer serveur = qeltest::MariaDbServer::FromEnvironment();
    if (!serveur.Valid()) {
        Etat.SkipWithError("QEL_MARIADB_ENV ne désigne aucun serveur démarré");
        return;
    }
    QString erreur;
    MYSQL* m = serveur.Connect(QString(), &erreur);
    if (!m) {
        Etat.SkipWithError(erreur.toStdString().c_str());
        return;
    }
    std::vector<double> durees;
    durees.reserve(1 << 16);
    for (auto _ : Etat) {
        const auto debut = THorloge::now();
        if (mysql_query(m, "SELECT 1") != 0) {
            Etat.SkipWithError(mysql_error(m));
            break;
        }
        MYSQL_RES* r = mysql_store_result(m);
        benchmark::DoNotOptimize(mysql_fetch_row(r));
        mysql_free_result(r);
        durees.push_back(std::chrono::duration<double, std::nano>(THorloge::now() - debut).count());
    }
    mysql_close(m);
    Etat.SetItemsProcessed(Etat.iterations());
    Etat.counters["mediane_us"] = Quantile(std::move(durees), 0.5) / 1000.0;
}

} // namespace

BENCHMARK(BM_ReecritureMySQL)->MinTime(2.0);
BENCHMARK(BM_ReecritureSQLite)->MinTime(2.0);
BENCHMARK(BM_ReecritureAccess)->MinTime(2.0);
BENCHMARK(BM_SelectUnMariaDb)->MinTime(2.0);
