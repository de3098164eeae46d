// A client file's whole backup archive and its restore, beside the shell
// doing the same work in the same shape, in the same run, alternating:
// - the backup (payroll and DSN bases dumped and gzipped, progress rows and
//   version file written, all zipped into the ".aps") beside
//   "mariadb-dump --single-transaction | gzip" for each base then "zip" of
//   the two dumps at the same level;
// - the restore of that archive into the same file (the archive extracted,
//   both bases replaced, the progress rows put back) beside "unzip" then
//   "gunzip -c | mariadb" into each base made afresh.
// The payroll base is the demo's file DOS001 grown to QEL_BENCH_MO megabytes
// of data (200 by default). Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/SauvegardeDossierBench
//       --benchmark_enable_random_interleaving=true (on the same line)
#include "bench/ComposantBanc.h"
#include "bench/DemoBanc.h"
#include "bench/FacadeBanc.h"
#include "clientbridge/standin/outils/SauvegardeMariaDb.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/Restaure.h"
#include "console/gestion/Sauvegarde.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "demo/generateur/PartieDsnDemo.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace {

const QString Code = QStringLiteral("DOS001");

struct Banc
{
    TBancComposant Composant;
    TDemoBanc Demo{"SauvegardeDossierBench", false};
    QString& Erreur = Demo.Erreur;
    QString Prefixe;
    int AdrId = 0;
    qint64 OctetsDonnees = 0;
    QString Options;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = 20;
        o.NbPeriodes = 3;
        std::vector<std::unique_ptr<TPartieDemo>> autres;
        autres.push_back(std::make_unique<TPartieDsnDemo>());
        Prefixe = Demo.Generer(o, u'a', std::move(autres));
        AdrId = DossiersDemo(o).front().AdrId;
        Grossir();

        QFile options(Composant.Dossier.filePath(QStringLiteral("banc.cnf")));
        options.open(QIODevice::WriteOnly);
        options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const qeltest::MariaDbServer& s = Demo.Serveur;
        options.write(SauvegardeMariaDb::TexteFichierOptions({s.Host, s.Port, s.User, s.Password}));
        options.close();
        Options = options.fileName();

        // The component reaches only the bases under the bench's prefix.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, ReglagesAnnuaire::ValeurPrefixeBases,
                            Prefixe);
        ChargerComposantBanc(Composant.Dossier);
        TQELMoteurMySQL::EnregistrerClasse();
        InstallerFacadeBanc(Demo.Serveur, Prefixe, {{Code, QString::number(AdrId), QStringLiteral("Dossier 1"),
                                                      QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            Erreur = QStringLiteral("bases communes");
    }
    ~Banc()
    {
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
    }

    QString BasePaie() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code)); }
    QString BaseDsn() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDsn(Code)); }
    QString Fichier(const QString& Nom) const { return Composant.Dossier.filePath(Nom); }

    // A table of payslip-like lines in the payroll base, about 400 bytes
    // of data a row, up to the size asked.
    void Grossir()
    {
        const qint64 mo =
            qEnvironmentVariableIntValue("QEL_BENCH_MO") > 0 ? qEnvironmentVariableIntValue("QEL_BENCH_MO") : 200;
        TQELConnexionMySQL& cnx = Demo.Cnx;
        cnx.Executer(QStringLiteral("CREATE TABLE `%1`.LIGNE_BANC (ID INT PRIMARY KEY, CODE VARCHAR(40), LIBELLE "
                                    "TEXT, MONTANT DECIMAL(19,4), JOUR DATE, NOTE VARCHAR(100))")
                         .arg(BasePaie()));
        cnx.Executer(QString::fromUtf8(R"(INSERT INTO `%1`.LIGNE_BANC SELECT seq, MD5(seq),
            CONCAT(SHA2(seq, 256), ' l''été "', SHA2(seq + 1, 256), '\\', SHA2(seq + 2, 512)), seq * 1.2345,
            '2024-01-01' + INTERVAL (seq % 365) DAY, REPEAT('é', seq % 40) FROM `%1`.seq_1_to_%2)")
                         .arg(BasePaie())
                         .arg(mo * 1024 * 1024 / 400));
        cnx.Lignes(QStringLiteral("ANALYZE TABLE `%1`.LIGNE_BANC").arg(BasePaie()));
        OctetsDonnees = cnx.Lignes(QStringLiteral("SELECT SUM(DATA_LENGTH) FROM information_schema.TABLES WHERE "
                                                  "TABLE_SCHEMA IN ('%1', '%2')")
                                       .arg(BasePaie(), BaseDsn()))
                            .value(0)
                            .value(0)
                            .toLongLong();
    }

    // The shell's pipeline, timed by the caller.
    bool Shell(const QString& Commande) const
    {
        return QProcess::execute(QStringLiteral("bash"),
                                 {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), Commande})
            == 0;
    }
    QString Dump(const QString& Base, const QString& Gz) const
    {
        return QStringLiteral("mariadb-dump --defaults-extra-file='%1' --single-transaction %2 | gzip -6 > '%3'")
            .arg(Options, Base, Gz);
    }
    QString Charger(const QString& Base, const QString& Gz) const
    {
        return QStringLiteral("mariadb --defaults-extra-file='%1' -e 'DROP DATABASE IF EXISTS %2; CREATE DATABASE %2' "
                              "&& gunzip -c '%3' | mariadb --defaults-extra-file='%1' %2")
            .arg(Options, Base, Gz);
    }
};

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

bool Preparer(benchmark::State& State, Banc& B)
{
    if (!B.Erreur.isEmpty()) {
        Echec(State, B.Erreur);
        return false;
    }
    State.counters["Mo_donnees"] = double(B.OctetsDonnees) / (1024 * 1024);
    return true;
}

const QString ArchiveNous = QStringLiteral("nous.aps");
const QString ArchiveShell = QStringLiteral("shell.zip");

void BM_SauvegardeDossier(benchmark::State& State)
{
    Banc& b = LeBanc();
    if (!Preparer(State, b))
        return;
    for (auto _ : State) {
        TSauve sv;
        if (!sv.CreerFichierAps(Code, b.Fichier(ArchiveNous), b.AdrId))
            State.SkipWithError("la sauvegarde a échoué");
    }
    State.counters["Mo_archive"] = double(QFileInfo(b.Fichier(ArchiveNous)).size()) / (1024 * 1024);
}

// The shell's archive: both dumps gzipped, then zipped together.
bool ArchiverShell(Banc& B)
{
    const QString paie = B.Fichier(TSauve::NomDumpPaie(Code) + TSauve::Gz);
    const QString dsn = B.Fichier(TSauve::NomDumpDsn(Code) + TSauve::Gz);
    QFile::remove(B.Fichier(ArchiveShell));
    return B.Shell(B.Dump(B.BasePaie(), paie) + QStringLiteral(" && ") + B.Dump(B.BaseDsn(), dsn)
                   + QStringLiteral(" && zip -q -j -6 '%1' '%2' '%3'").arg(B.Fichier(ArchiveShell), paie, dsn));
}

void BM_SauvegardeDossierShell(benchmark::State& State)
{
    Banc& b = LeBanc();
    if (!Preparer(State, b))
        return;
    for (auto _ : State)
        if (!ArchiverShell(b))
            State.SkipWithError("mariadb-dump | gzip puis zip a échoué");
    State.counters["Mo_archive"] = double(QFileInfo(b.Fichier(ArchiveShell)).size()) / (1024 * 1024);
}

void BM_RestaureDossier(benchmark::State& State)
{
    Banc& b = LeBanc();
    if (!Preparer(State, b))
        return;
    if (!QFile::exists(b.Fichier(ArchiveNous)) && !TSauve().CreerFichierAps(Code, b.Fichier(ArchiveNous), b.AdrId))
        return Echec(State, QStringLiteral("la sauvegarde a échoué"));
    const QString extraction = b.Fichier(QStringLiteral("restauration/"));
    for (auto _ : State) {
        QDir().mkpath(extraction);
        TRestaure r;
        if (!r.RestaurationDossier(b.Fichier(ArchiveNous), extraction, Code, QString::number(b.AdrId)))
            State.SkipWithError("la restauration a échoué");
        r.SupprimerFichierDansTemp(b.Fichier(ArchiveNous), extraction);
    }
}

void BM_RestaureDossierShell(benchmark::State& State)
{
    Banc& b = LeBanc();
    if (!Preparer(State, b))
        return;
    if (!QFile::exists(b.Fichier(ArchiveShell)) && !ArchiverShell(b))
        return Echec(State, QStringLiteral("mariadb-dump | gzip puis zip a échoué"));
    const QString extraction = b.Fichier(QStringLiteral("shell/"));
    const QString paie = extraction + TSauve::NomDumpPaie(Code) + TSauve::Gz;
    const QString dsn = extraction + TSauve::NomDumpDsn(Code) + TSauve::Gz;
    for (auto _ : State) {
        // The server's connections to the bases go first, as the restore's do.
        State.PauseTiming();
        TServeurQELPaie::Liberer();
        State.ResumeTiming();
        if (!b.Shell(QStringLiteral("unzip -q -o '%1' -d '%2' && ").arg(b.Fichier(ArchiveShell), extraction)
                     + b.Charger(b.BasePaie(), paie) + QStringLiteral(" && ") + b.Charger(b.BaseDsn(), dsn)
                     + QStringLiteral(" && rm -f '%1' '%2'").arg(paie, dsn)))
            State.SkipWithError("unzip puis gunzip | mariadb a échoué");
        State.PauseTiming();
        InstallerFacadeBanc(b.Demo.Serveur, b.Prefixe,
                            {{Code, QString::number(b.AdrId), QStringLiteral("Dossier 1"), QStringLiteral("SARL")}},
                            true);
        ObtenirServeurQELPaie().ControlerBaseApresConnexion();
        State.ResumeTiming();
    }
}

} // namespace

// One iteration a repetition, three repetitions; run with
// --benchmark_enable_random_interleaving=true so that ours and the shell's
// alternate.
BENCHMARK(BM_SauvegardeDossier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SauvegardeDossierShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RestaureDossier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RestaureDossierShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
