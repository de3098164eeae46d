// The demo firm generated at 1,000 employees and 12 periods (the benches'
// helper: every client file with its payroll base), beside the same bases
// written by the mariadb client from their own dump (the same rows, as the
// standard tool writes them: multi-row INSERTs over one connection), in the
// same run, alternating. The number of client files is QEL_BENCH_DOSSIERS
// (2 by default, as qeldemo gives a payroll base to its first two).
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/GenerationDemoBench
#include "bench/BancUnique.h"
#include "bench/DemoBanc.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct Banc
{
    TDemoBanc Demo{"GenerationDemoBench", false};
    QString& Erreur = Demo.Erreur;
    QTemporaryDir Dossier;
    QString Options;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        // The account in a 0600 option file, never on a command line.
        QFile f(Dossier.filePath(QStringLiteral("banc.cnf")));
        if (!f.open(QIODevice::WriteOnly)) {
            Erreur = QStringLiteral("fichier d'options impossible à écrire");
            return;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\n")
                    .arg(Demo.Serveur.Host)
                    .arg(Demo.Serveur.Port)
                    .arg(Demo.Serveur.User, Demo.Serveur.Password)
                    .toUtf8());
        Options = f.fileName();
    }

    bool Shell(const QString& Commande) const
    {
        return QProcess::execute(QStringLiteral("bash"),
                                 {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), Commande})
            == 0;
    }

    QStringList Bases(const QString& Prefixe)
    {
        QStringList r;
        for (const QStringList& l : Demo.Cnx.Lignes(
                 QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'")
                     .arg(Prefixe.toLower())))
            r << l[0];
        return r;
    }

    void Supprimer(const QStringList& Bases)
    {
        for (const QString& b : Bases)
            Demo.Serveur.DropDatabase(b);
    }

    qint64 LignesBulletin(const QStringList& Bases)
    {
        qint64 n = 0;
        for (const QString& b : Bases)
            if (b.contains(QStringLiteral("_paie_dos")))
                n += Demo.Cnx.Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNE_BULLETIN").arg(b))
                         .value(0)
                         .value(0)
                         .toLongLong();
        return n;
    }
};

using LeBanc = TBancUnique<Banc>;

void GenerationPuisRechargementDuDump(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& banc = LeBanc::Obtenir();
    const int dossiers =
        qEnvironmentVariableIntValue("QEL_BENCH_DOSSIERS") > 0 ? qEnvironmentVariableIntValue("QEL_BENCH_DOSSIERS") : 2;
    double pireGeneration = 0, pireRechargement = 0;
    qint64 lignes = 0;
    for (auto _ : Etat) {
        TOptionsDemo o;
        o.NbDossiers = dossiers;
        o.NbSalaries = 1000;
        o.NbPeriodes = 12;
        QElapsedTimer chrono;
        chrono.start();
        const QString prefixe = banc.Demo.Generer(o, u'g');
        const double generation = static_cast<double>(chrono.nsecsElapsed()) / 1e9;

        const QStringList bases = banc.Bases(prefixe);
        lignes = banc.LignesBulletin(bases);
        const QString dump = banc.Dossier.filePath(QStringLiteral("demo.sql"));
        if (!banc.Shell(QStringLiteral("mariadb-dump --defaults-extra-file='%1' --databases %2 > '%3'")
                            .arg(banc.Options, bases.join(u' '), dump))) {
            Etat.SkipWithError("mariadb-dump a échoué");
            return;
        }
        banc.Supprimer(bases);
        chrono.restart();
        const bool recharge =
            banc.Shell(QStringLiteral("mariadb --defaults-extra-file='%1' < '%2'").arg(banc.Options, dump));
        const double rechargement = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
        banc.Supprimer(bases);
        QFile::remove(dump);
        if (!recharge) {
            Etat.SkipWithError("mariadb n'a pas rechargé le dump");
            return;
        }
        Etat.SetIterationTime(generation);
        pireGeneration = std::max(pireGeneration, generation);
        pireRechargement = std::max(pireRechargement, rechargement);
    }
    Etat.counters["dossiers"] = dossiers;
    Etat.counters["lignes_bulletin"] = static_cast<double>(lignes);
    Etat.counters["generation_pire_s"] = pireGeneration;
    Etat.counters["rechargement_pire_s"] = pireRechargement;
    Etat.counters["rapport"] = pireGeneration / pireRechargement;
}
BENCHMARK(GenerationPuisRechargementDuDump)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs<Banc>(argc, argv);
}
