// Backup and restore of a client file's payroll base through the SQL
// maintenance wrapper and the stand-in (mariadb-dump gzipped in-process;
// the gzip stream unzipped into mariadb as a temporary account), beside the
// shell pipelines "mariadb-dump --single-transaction base | gzip -6 > f"
// and "gunzip -c f | mariadb base" on the same base, in the same run. The
// base is generated to QEL_BENCH_MO megabytes of data (50 by default).
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/SauvegardeBench
#include "bench/ComposantBanc.h"
#include "clientbridge/standin/outils/SauvegardeMariaDb.h"
#include "clientbridge/wrappers/QELOutilsBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Generates one MariaDB base, then times its backup and restore by the wrapper and by shell
// commands. The four benchmarks share a single Banc, obtained from LeBanc; Preparer passes on a
// set-up error, which keeps the timed loops from running. The backups leave their archives in
// Dossier and the restores read them there, making them first if absent. Restored copies are
// dropped outside the timing, and the generated base is dropped by the destructor.
struct Banc
{
    qeltest::MariaDbServer Serveur;
    QTemporaryDir Dossier;
    // Eight random hexadecimal digits put in the names of the bases, so that runs on one server do
    // not collide.
    QString Id;
    QString Base;
    // Path of the options file through which the shell's clients get the server's address and
    // account.
    QString Options;
    // Empty when the set-up succeeded. Code outside the timed loops must test it before using
    // Outils.
    QString Erreur;
    TQELConnexionMySQL Cnx;
    // Stays null when no server is configured, because the constructor returns before creating it.
    std::unique_ptr<TQELOutilsBase> Outils;
    qint64 OctetsDonnees = 0;

    Banc()
    {
        // Without a server the constructor stops here, with Base still empty, so the destructor
        // has nothing to drop.
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            return;
        }
        Id = QUuid::createUuid().toString(QUuid::Id128).left(8);
        Base = QStringLiteral("paie_B") + Id;
        qeltest::ReglerConnexion(Cnx, Serveur);
        Cnx.Connecter();
        // An unset, non-numeric, zero or negative variable falls back to 50, which gives 50 * 1024
        // * 1024 / 400 = 131072 rows.
        const qint64 mo =
            qEnvironmentVariableIntValue("QEL_BENCH_MO") > 0 ? qEnvironmentVariableIntValue("QEL_BENCH_MO") : 50;
        // About 400 bytes of data a row.
        const qint64 lignes = mo * 1024 * 1024 / 400;
        Cnx.Executer(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(Base));
        Cnx.Executer(QStringLiteral("CREATE TABLE `%1`.LIGNE (ID INT PRIMARY KEY, CODE VARCHAR(40), LIBELLE TEXT, "
                                    "MONTANT DECIMAL(19,4), JOUR DATE, NOTE VARCHAR(100))")
                         .arg(Base));
        // MariaDB's seq_1_to_N table supplies the numbers, so a single statement fills the table.
        // The hashes differ from row to row and keep gzip from shrinking the data to almost
        // nothing; the quotes, the backslash and the accents make the dump escape and encode text.
        Cnx.Executer(QString::fromUtf8(R"(INSERT INTO `%1`.LIGNE SELECT seq, MD5(seq),
            CONCAT(SHA2(seq, 256), ' l''été "', SHA2(seq + 1, 256), '\\', SHA2(seq + 2, 512)), seq * 1.2345,
            '2024-01-01' + INTERVAL (seq % 365) DAY, REPEAT('é', seq % 40) FROM `%1`.seq_1_to_%2)")
                         .arg(Base)
                         .arg(lignes));
        // Fresh statistics, so that the size read is the table's.
        Cnx.Lignes(QStringLiteral("ANALYZE TABLE `%1`.LIGNE").arg(Base));
        // The name is looked up in lower case although Base holds a capital B. If no row comes
        // back, value(0) yields an empty value and the size is 0.
        OctetsDonnees = Cnx.Lignes(QStringLiteral("SELECT DATA_LENGTH FROM information_schema.TABLES WHERE "
                                                  "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'LIGNE'")
                                       .arg(Base.toLower()))
                            .value(0)
                            .value(0)
                            .toLongLong();
        QFile options(Dossier.filePath(QStringLiteral("banc.cnf")));
        options.open(QIODevice::WriteOnly);
        // The permissions are narrowed to the owner before the password is written, not after.
        options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        options.write(
            SauvegardeMariaDb::TexteFichierOptions({Serveur.Host, Serveur.Port, Serveur.User, Serveur.Password}));
        // Closing flushes the text to disk, where the client programs will read it.
        options.close();
        Options = options.fileName();

        ChargerComposantBanc(Dossier);
        Outils = std::make_unique<TQELOutilsBase>();
        // A refused connection is kept in Erreur. The base exists by now, and the destructor still
        // drops it.
        if (!Outils->ConnectMaintenance(Serveur.User, Serveur.Password,
                                        Serveur.Host + u':' + QString::number(Serveur.Port)))
            Erreur = Outils->MessageErreurComplet();
    }
    // The wrapper goes first, so that it is gone when the base is dropped. The files follow with
    // Dossier.
    ~Banc()
    {
        Outils.reset();
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }
    // The shell pipeline, timed by the caller.
    bool Shell(const QString& Commande) const
    {
        // With pipefail a failed mariadb-dump fails the whole pipeline; otherwise gzip's success
        // would hide it. execute waits for the end and returns a negative value if bash cannot
        // start, hence the test against 0.
        return QProcess::execute(QStringLiteral("bash"),
                                 {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), Commande})
            == 0;
    }
    QString Fichier(const QString& Nom) const { return Dossier.filePath(Nom); }
};

// The base is generated on the first call, which comes before a benchmark's timed loop, and is
// reused by the later ones.
Banc& LeBanc()
{
    static Banc banc;
    return banc;
}

// Google Benchmark keeps the message's pointer: the text lives on.
void Echec(benchmark::State& State, const QString& Message)
{
    static std::string texte;
    texte = Message.toStdString();
    State.SkipWithError(texte.c_str());
}

// Does not stop its caller. After SkipWithError the loop over State runs no iteration, so a null
// Outils is not reached there.
void Preparer(benchmark::State& State, Banc& B)
{
    if (!B.Erreur.isEmpty())
        Echec(State, B.Erreur);
    State.counters["Mo_donnees"] = double(B.OctetsDonnees) / (1024 * 1024);
}

// The name passed is nous.sql, while the file measured is nous.sql.gz, the compressed output.
void BM_Sauvegarde(benchmark::State& State)
{
    Banc& b = LeBanc();
    Preparer(State, b);
    for (auto _ : State)
        if (!b.Outils->SauvegarderBase(b.Base, b.Dossier.path(), QStringLiteral("nous.sql")))
            Echec(State, b.Outils->MessageErreurComplet());
    State.counters["Mo_gz"] = double(QFileInfo(b.Fichier(QStringLiteral("nous.sql.gz"))).size()) / (1024 * 1024);
}

void BM_SauvegardeShell(benchmark::State& State)
{
    Banc& b = LeBanc();
    Preparer(State, b);
    // The clients accept --defaults-extra-file only as their first option. The gzip size reported
    // below can be compared with the wrapper's.
    for (auto _ : State)
        if (!b.Shell(QStringLiteral("mariadb-dump --defaults-extra-file='%1' --single-transaction %2 | gzip -6 > '%3'")
                         .arg(b.Options, b.Base, b.Fichier(QStringLiteral("shell.sql.gz")))))
            State.SkipWithError("mariadb-dump | gzip a échoué");
    State.counters["Mo_gz"] = double(QFileInfo(b.Fichier(QStringLiteral("shell.sql.gz"))).size()) / (1024 * 1024);
}

void BM_Restaure(benchmark::State& State)
{
    Banc& b = LeBanc();
    Preparer(State, b);
    const QString fichier = b.Fichier(QStringLiteral("nous.sql.gz"));
    // Lets the restore run alone under a filter: the missing archive is made before the timing
    // starts. Erreur is tested first because Outils may be null.
    if (b.Erreur.isEmpty() && !QFile::exists(fichier))
        b.Outils->SauvegarderBase(b.Base, b.Dossier.path(), QStringLiteral("nous.sql"));
    int n = 0;
    for (auto _ : State) {
        // A new target for each iteration, such as paie_R0f3a9c12x1 and then x2. The shell's
        // targets start with paie_S, so the two sides do not meet.
        const QString cible = QStringLiteral("paie_R%1x%2").arg(b.Id).arg(++n);
        if (!b.Outils->RestaurerBase(fichier, cible))
            Echec(State, b.Outils->MessageErreurComplet());
        // The copy is dropped with the clock stopped, so the disk does not fill up and the removal
        // is not counted.
        State.PauseTiming();
        b.Serveur.DropDatabase(cible);
        State.ResumeTiming();
    }
}

void BM_RestaureShell(benchmark::State& State)
{
    Banc& b = LeBanc();
    Preparer(State, b);
    const QString fichier = b.Fichier(QStringLiteral("shell.sql.gz"));
    if (b.Erreur.isEmpty() && !QFile::exists(fichier))
        b.Shell(QStringLiteral("mariadb-dump --defaults-extra-file='%1' --single-transaction %2 | gzip -6 > '%3'")
                    .arg(b.Options, b.Base, fichier));
    int n = 0;
    for (auto _ : State) {
        const QString cible = QStringLiteral("paie_S%1x%2").arg(b.Id).arg(++n);
        // The target does not exist yet, so creating it is part of the time here as in
        // RestaurerBase. The && keeps the load from starting if the creation failed.
        if (!b.Shell(QStringLiteral("mariadb --defaults-extra-file='%1' -e 'CREATE DATABASE %2' && "
                                    "gunzip -c '%3' | mariadb --defaults-extra-file='%1' %2")
                         .arg(b.Options, cible, fichier)))
            State.SkipWithError("gunzip | mariadb a échoué");
        State.PauseTiming();
        b.Serveur.DropDatabase(cible);
        State.ResumeTiming();
    }
}

} // namespace

// Real time is used because the work is largely done by the server and child processes, which this
// process's CPU time leaves out. The backups are registered ahead of the restores, which then find
// their archives.
BENCHMARK(BM_Sauvegarde)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SauvegardeShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Restaure)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RestaureShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
