// The MySQL engine on the private server, beside the command-line client in
// the same run:
// - 10,000 inserts sent one by one, sent as one transactional block, and
//   `mariadb < inserts.sql` (the same statements);
// - a 100,000-row, 20-column table loaded into an in-memory dataset by the
//   engine and into a table dataset (complete load), and
//   `mariadb -N -e 'SELECT * FROM ...' > /dev/null`;
// - what a user waits for: a fresh process that loads a 20-column table of
//   10,000 or 100,000 rows (1,000,000 with QEL_BENCH_MILLION=1) and ends,
//   beside `mariadb -N -e 'SELECT * FROM ...' > /dev/null` in a fresh
//   process, each with its own peak memory (read by GNU time), after one
//   untimed load of each, the side that goes first changing at each run;
//   the table is made on first use.
//   The same load into a dataset a data source watches, which takes every
//   row through Append and Post, is measured beside it.
// The server's address comes from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/MySQLBench
#include "bench/BancUnique.h"
#include "bench/MedianeBanc.h"
#include "bench/ProcessusBanc.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/datasets/DataSource.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELTable.h"
#include "testsupport/MariaDbTestServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int NombreInsertions = 10'000;
constexpr int NombreLignes = 100'000;

// The scratch base, the client's options file and the statements, made once.
struct Banc
{
    qeltest::MariaDbServer Serveur;
    QString Base;
    QTemporaryDir Dossier;
    QString Options;
    QString FichierInsertions;
    QStringList Insertions;
    QString Erreur;

    Banc()
    {
        // The engine traces every statement; the figures are about the work.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral(
                "serveur MariaDB privé absent : lancer scripts/mariadb start et définir QEL_MARIADB_ENV");
            return;
        }
        Base = Serveur.CreateScratchDatabase(QStringLiteral("qelbench"));
        // The client reads the password from a private options file.
        Options = Dossier.filePath(QStringLiteral("client.cnf"));
        QFile o(Options);
        o.open(QIODevice::WriteOnly);
        o.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        o.write("[client]\nhost=" + Serveur.Host.toUtf8() + "\nport=" + QByteArray::number(Serveur.Port)
                + "\nuser=" + Serveur.User.toUtf8() + "\npassword=" + Serveur.Password.toUtf8() + "\n");
        o.close();

        auto m = Moteur();
        m->EnvoyerRequete(
            QStringLiteral("CREATE TABLE INSERTIONS (ID INT PRIMARY KEY, MATRICULE VARCHAR(10), NOM VARCHAR(40), "
                           "MONTANT DECIMAL(14,4), DATE_EFFET DATE, COMMENTAIRE VARCHAR(100)) ENGINE=InnoDB"));
        QByteArray script;
        for (int i = 1; i <= NombreInsertions; ++i) {
            const QString r =
                QStringLiteral(
                    "INSERT INTO INSERTIONS (ID, MATRICULE, NOM, MONTANT, DATE_EFFET, COMMENTAIRE) VALUES "
                    "(%1, 'M%2', 'Salarié numéro %1', %3, '2024-%4-%5', 'Ligne insérée par le banc d''essai')")
                    .arg(i)
                    .arg(i, 6, 10, QChar(u'0'))
                    .arg(i * 12.3456, 0, 'f', 4)
                    .arg(i % 12 + 1)
                    .arg(i % 28 + 1);
            Insertions.append(r);
            script += r.toUtf8() + ";\n";
        }
        FichierInsertions = Dossier.filePath(QStringLiteral("inserts.sql"));
        QFile f(FichierInsertions);
        f.open(QIODevice::WriteOnly);
        f.write(script);

        CreerLignes(*m, QStringLiteral("LIGNES"), NombreLignes);
    }

    // A table of Nombre rows of 20 columns of the kinds a payroll base holds.
    static void CreerLignes(TQELMoteurMySQL& M, const QString& Table, int Nombre)
    {
        const QString creation =
            QStringLiteral("CREATE TABLE %1 (ID INT PRIMARY KEY, MATRICULE VARCHAR(10), NOM VARCHAR(40),"
                           " PRENOM VARCHAR(30), RUBRIQUE VARCHAR(8), LIBELLE VARCHAR(60), BASE DECIMAL(14,4),"
                           " TAUX DECIMAL(10,6), MONTANT DECIMAL(14,4), QUANTITE DOUBLE, PERIODE CHAR(6),"
                           " DATE_DEBUT DATE, DATE_FIN DATE, MAJ DATETIME, VALIDE TINYINT(1), ORDRE SMALLINT,"
                           " ETABLISSEMENT INT, CONTRAT BIGINT, CODE CHAR(3), COMMENTAIRE VARCHAR(100))"
                           " ENGINE=InnoDB");
        const QString remplissage =
            QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('M', LPAD(seq MOD 5000, 6, '0')),"
                           " CONCAT('Nom ', seq MOD 977), CONCAT('Prénom ', seq MOD 313), CONCAT('R', seq MOD 400),"
                           " CONCAT('Libellé de la rubrique ', seq MOD 400), seq * 1.25, (seq MOD 1000) / 1000,"
                           " seq * 0.0125, seq / 7, CONCAT('2024', LPAD(seq MOD 12 + 1, 2, '0')),"
                           " '2024-01-01' + INTERVAL (seq MOD 365) DAY, '2024-12-31',"
                           " '2024-06-15 08:30:00' + INTERVAL seq SECOND, seq MOD 2, seq MOD 100, seq MOD 37,"
                           " seq * 1000003, 'ABC', IF(seq MOD 3 = 0, NULL, 'Commentaire libre') FROM seq_1_to_%2");
        M.EnvoyerRequete(creation.arg(Table));
        M.EnvoyerRequeteSansAdaptation(remplissage.arg(Table).arg(Nombre));
    }

    // The table of Nombre rows for the fresh-process loads, made once.
    QString TableDe(int Nombre)
    {
        const QString table = QStringLiteral("LIGNES_%1").arg(Nombre);
        if (!TablesFaites.contains(table)) {
            auto m = Moteur();
            CreerLignes(*m, table, Nombre);
            TablesFaites << table;
        }
        return table;
    }
    QStringList TablesFaites;

    // A logical database on the scratch base, its structure file describing
    // LIGNES, as the program's bases are.
    std::unique_ptr<TQELDataBase> BaseLogique() const
    {
        TQELMoteurMySQL::EnregistrerClasse();
        QFile s(Dossier.filePath(QStringLiteral("DB_BENCH.STRUCT")));
        s.open(QIODevice::WriteOnly);
        s.write("#STRUCTURE - VERSION:1\n"
                "LIGNES;ID;INTEGER;4;N;O;\n"
                "LIGNES;MATRICULE;VARCHAR;10;O;N;\n"
                "LIGNES;NOM;VARCHAR;40;O;N;\n"
                "LIGNES;PRENOM;VARCHAR;30;O;N;\n"
                "LIGNES;RUBRIQUE;VARCHAR;8;O;N;\n"
                "LIGNES;LIBELLE;VARCHAR;60;O;N;\n"
                "LIGNES;BASE;DECIMAL;8;O;N;\n"
                "LIGNES;TAUX;DECIMAL;8;O;N;\n"
                "LIGNES;MONTANT;DECIMAL;8;O;N;\n"
                "LIGNES;QUANTITE;DOUBLE;8;O;N;\n"
                "LIGNES;PERIODE;VARCHAR;6;O;N;\n"
                "LIGNES;DATE_DEBUT;DATE;8;O;N;\n"
                "LIGNES;DATE_FIN;DATE;8;O;N;\n"
                "LIGNES;MAJ;DATETIME;8;O;N;\n"
                "LIGNES;VALIDE;BOOLEAN;1;O;N;\n"
                "LIGNES;ORDRE;SMALLINT;2;O;N;\n"
                "LIGNES;ETABLISSEMENT;INTEGER;4;O;N;\n"
                "LIGNES;CONTRAT;BIGINT;8;O;N;\n"
                "LIGNES;CODE;VARCHAR;3;O;N;\n"
                "LIGNES;COMMENTAIRE;VARCHAR;100;O;N;\n"
                "#INDEX\n"
                "LIGNES;PK_LIGNES;P;ID;A\n"
                "#TABLES\n"
                "LIGNES\n");
        s.close();
        auto db = std::make_unique<TQELDataBase>();
        db->SetDatabaseName(QStringLiteral("BENCH"));
        db->SetRepertoireStructure(Dossier.path());
        db->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                        Serveur.Password, Base, QString(), Serveur.User);
        db->Open();
        return db;
    }

    ~Banc()
    {
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    std::unique_ptr<TQELMoteurMySQL> Moteur() const
    {
        auto m = std::make_unique<TQELMoteurMySQL>();
        m->SetHost(Serveur.Host);
        m->SetPort(Serveur.Port);
        m->SetNomUtilisateur(Serveur.User);
        m->SetMotDePasse(Serveur.Password);
        m->SetNomBaseDeDonnees(Base);
        return m;
    }

    // Runs the command-line client; false when it failed.
    bool Client(const QStringList& Arguments, const QString& Entree, QString* Sortie = nullptr) const
    {
        QProcess p;
        if (!Entree.isEmpty())
            p.setStandardInputFile(Entree);
        if (!Sortie)
            p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--defaults-file=") + Options} + Arguments);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return false;
        if (Sortie)
            *Sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }

    int Compter(const QString& Table) const
    {
        QString n;
        Client({QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) FROM ") + Table, Base},
               QString(), &n);
        return n.toInt();
    }
};

Banc& LeBanc()
{
    static Banc b;
    return b;
}

// Every time (seconds) measured on each path, for the ratios at the end.
std::map<std::string, std::vector<double>>& Temps()
{
    static std::map<std::string, std::vector<double>> m;
    return m;
}

void Noter(benchmark::State& State, const std::string& Nom, double Secondes)
{
    State.SetIterationTime(Secondes);
    Temps()[Nom].push_back(Secondes);
}

bool Pret(benchmark::State& State)
{
    if (!LeBanc().Erreur.isEmpty()) {
        State.SkipWithError(LeBanc().Erreur.toStdString().c_str());
        return false;
    }
    return true;
}

void Vider(TQELMoteurMySQL& M)
{
    M.EnvoyerRequete(QStringLiteral("TRUNCATE TABLE INSERTIONS"));
}

// The rows inserted into an emptied table, timed, then counted: Inserer
// returns what went wrong, or nothing.
template <typename F>
void MesurerInsertions(benchmark::State& State, const char* Nom, F Inserer)
{
    if (!Pret(State))
        return;
    auto m = LeBanc().Moteur();
    for (auto _ : State) {
        Vider(*m);
        QElapsedTimer t;
        t.start();
        if (const char* erreur = Inserer(*m)) {
            State.SkipWithError(erreur);
            return;
        }
        Noter(State, Nom, t.nsecsElapsed() / 1e9);
    }
    if (LeBanc().Compter(QStringLiteral("INSERTIONS")) != NombreInsertions)
        State.SkipWithError("insertions manquantes");
    State.SetItemsProcessed(State.iterations() * NombreInsertions);
}

void BM_Insertions_UneParUne(benchmark::State& State)
{
    MesurerInsertions(State, "une_par_une", [](TQELMoteurMySQL& M) -> const char* {
        for (const QString& r : LeBanc().Insertions)
            M.EnvoyerRequete(r);
        return nullptr;
    });
}
BENCHMARK(BM_Insertions_UneParUne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Insertions_EnBloc(benchmark::State& State)
{
    MesurerInsertions(State, "en_bloc", [](TQELMoteurMySQL& M) -> const char* {
        M.DebutBlocTransactionnel();
        for (const QString& r : LeBanc().Insertions)
            M.EnvoyerRequete(r);
        M.FinBlocTransactionnel();
        return nullptr;
    });
}
BENCHMARK(BM_Insertions_EnBloc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Insertions_ClientMariadb(benchmark::State& State)
{
    MesurerInsertions(State, "client_insertions", [](TQELMoteurMySQL&) -> const char* {
        return LeBanc().Client({LeBanc().Base}, LeBanc().FichierInsertions) ? nullptr
                                                                            : "mariadb < inserts.sql a échoué";
    });
}
BENCHMARK(BM_Insertions_ClientMariadb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Chargement_DataSet(benchmark::State& State)
{
    if (!Pret(State))
        return;
    auto m = LeBanc().Moteur();
    m->OuvrirConnexion();
    int lignes = 0;
    for (auto _ : State) {
        TQELDataSet d;
        QElapsedTimer t;
        t.start();
        m->ExecuterSQL(&d, QStringLiteral("SELECT * FROM LIGNES"), {.CreerChampsPersistants = true});
        Noter(State, "chargement", t.nsecsElapsed() / 1e9);
        lignes = d.RecordCount();
        if (lignes != NombreLignes || d.FieldCount() != 20) {
            State.SkipWithError("chargement incomplet");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * lignes);
}
BENCHMARK(BM_Chargement_DataSet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Chargement_Table(benchmark::State& State)
{
    if (!Pret(State))
        return;
    auto db = LeBanc().BaseLogique();
    int lignes = 0;
    for (auto _ : State) {
        TQELTable t;
        t.SetDataBase(db.get());
        t.SetTableName(QStringLiteral("LIGNES"));
        t.SetModeChargement(mcComplet);
        t.SetSauvEnCache(false);
        QElapsedTimer chrono;
        chrono.start();
        t.Open();
        Noter(State, "chargement_table", chrono.nsecsElapsed() / 1e9);
        lignes = t.RecordCount();
        if (lignes != NombreLignes || t.FieldCount() != 20) {
            State.SkipWithError("chargement de la table incomplet");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * lignes);
}
BENCHMARK(BM_Chargement_Table)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Chargement_ClientMariadb(benchmark::State& State)
{
    if (!Pret(State))
        return;
    for (auto _ : State) {
        QElapsedTimer t;
        t.start();
        if (!LeBanc().Client(
                {QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT * FROM LIGNES"), LeBanc().Base},
                QString())) {
            State.SkipWithError("mariadb -N -e 'SELECT * ...' a échoué");
            return;
        }
        Noter(State, "client_select", t.nsecsElapsed() / 1e9);
    }
    State.SetItemsProcessed(State.iterations() * NombreLignes);
}
BENCHMARK(BM_Chargement_ClientMariadb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Loads in a fresh process ------------------------------------------------------

// A program run to its end: its wall time and its peak resident memory.
struct TProcessus
{
    bool Reussi = false;
    double Secondes = 0;
    double PicMo = 0;
};

// The peak is read by GNU time, which the program runs under: a child
// spawned straight from this process would report this process's own peak
// when that is the larger (Linux carries it across exec).
TProcessus Lancer(const std::vector<std::string>& Programme)
{
    char pic[] = "/tmp/qelbench-picXXXXXX";
    const int fichierPic = mkstemp(pic);
    if (fichierPic < 0)
        return {};
    close(fichierPic);
    std::vector<std::string> arguments{"/usr/bin/time", "-f", "%M", "-o", pic};
    arguments.insert(arguments.end(), Programme.begin(), Programme.end());
    const TFinProcessus fin = ExecuterJusquAuBout(arguments, std::string(), true);
    TProcessus p;
    p.Secondes = fin.Secondes;
    QFile f(QString::fromLocal8Bit(pic));
    bool lu = false;
    if (f.open(QIODevice::ReadOnly))
        p.PicMo = f.readAll().trimmed().toDouble(&lu) / 1024.0; // in KiB
    f.remove();
    p.Reussi = fin.Reussi && lu;
    return p;
}

std::string CheminProgramme()
{
    char chemin[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof(chemin) - 1);
    return n > 0 ? std::string(chemin, static_cast<size_t>(n)) : std::string();
}

// The child: loads the table into an in-memory dataset and ends; watched,
// a data source shows the dataset.
int ChargerDansCeProcessus(const char* Base, const char* Table, bool Surveille)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const qeltest::MariaDbServer serveur = qeltest::MariaDbServer::FromEnvironment();
    if (!serveur.Valid())
        return 2;
    TQELMoteurMySQL moteur;
    moteur.SetHost(serveur.Host);
    moteur.SetPort(serveur.Port);
    moteur.SetNomUtilisateur(serveur.User);
    moteur.SetMotDePasse(serveur.Password);
    moteur.SetNomBaseDeDonnees(QString::fromUtf8(Base));
    moteur.OuvrirConnexion();
    TQELDataSet dataSet;
    TDataSource source;
    if (Surveille)
        source.SetDataSet(&dataSet);
    moteur.ExecuterSQL(&dataSet, QStringLiteral("SELECT * FROM ") + QString::fromUtf8(Table),
                       {.CreerChampsPersistants = true});
    std::printf("%d\n", dataSet.RecordCount());
    return dataSet.FieldCount() == 20 ? 0 : 3;
}

// One run's figures: ours, ours through Append and Post, the client's.
struct TRun
{
    TProcessus Qel, Evenements, Client;
};

// One path's figures over a size's runs, beside the client's: the time of
// the runs together (each side's time summed), the worst run's time and
// the worst run's memory.
struct TBilan
{
    double Ensemble = 0, PireTemps = 0, PireMemoire = 0;
};

TBilan Bilan(const std::vector<TRun>& Runs, TProcessus TRun::*Chemin)
{
    TBilan b;
    double temps = 0, tempsClient = 0;
    for (const TRun& r : Runs) {
        const TProcessus& p = r.*Chemin;
        temps += p.Secondes;
        tempsClient += r.Client.Secondes;
        b.PireTemps = std::max(b.PireTemps, p.Secondes / r.Client.Secondes);
        b.PireMemoire = std::max(b.PireMemoire, p.PicMo / r.Client.PicMo);
    }
    b.Ensemble = tempsClient > 0 ? temps / tempsClient : 0;
    return b;
}

// Per size: each run's figures.
std::map<int, std::vector<TRun>>& Processus()
{
    static std::map<int, std::vector<TRun>> m;
    return m;
}

void BM_Chargement_ProcessusNeuf(benchmark::State& State)
{
    if (!Pret(State))
        return;
    const int nombre = static_cast<int>(State.range(0));
    const std::string table = LeBanc().TableDe(nombre).toStdString();
    const std::string base = LeBanc().Base.toStdString();
    const std::string options = "--defaults-file=" + LeBanc().Options.toStdString();
    const std::string programme = CheminProgramme();
    const auto client = [&] { return Lancer({"mariadb", options, "-N", "-e", "SELECT * FROM " + table, base}); };
    const auto qel = [&](const char* Mode) { return Lancer({programme, Mode, base, table}); };
    // One untimed load of each first: the table's pages, which the larger
    // tables have pushed out of the server's buffer pool, are not read back from
    // the data files by whichever side comes first.
    client();
    qel("--charger");
    bool clientDAbord = false;
    for (auto _ : State) {
        // The side that goes first changes at each run: both meet the same
        // state of the server's and the system's caches.
        TRun run;
        if (clientDAbord)
            run.Client = client();
        run.Qel = qel("--charger");
        run.Evenements = qel("--charger-surveille");
        if (!clientDAbord)
            run.Client = client();
        clientDAbord = !clientDAbord;
        if (!run.Qel.Reussi || !run.Evenements.Reussi || !run.Client.Reussi) {
            State.SkipWithError(run.Client.Reussi ? "le chargement a échoué" : "le client mariadb a échoué");
            return;
        }
        State.SetIterationTime(run.Qel.Secondes);
        Processus()[nombre].push_back(run);
    }
    // The run's figure: its rounds together.
    const TBilan bilan = Bilan(Processus()[nombre], &TRun::Qel);
    State.counters["rapport_temps"] = bilan.Ensemble;
    State.counters["pire_rapport_temps"] = bilan.PireTemps;
    State.counters["pire_rapport_memoire"] = bilan.PireMemoire;
    State.SetItemsProcessed(State.iterations() * nombre);
}

// The median time of each path (ms) and the ratios of the medians to the
// command-line client; for the fresh-process loads, every run's figures and
// the worst ratios.
void BM_Rapports(benchmark::State& State)
{
    for (auto _ : State) { }
    const auto& m = Temps();
    for (const auto& [Nom, V] : m)
        if (!V.empty())
            State.counters["mediane_ms_" + Nom] = Mediane(V) * 1000;
    auto rapport = [&](const char* Nom, const char* Reference) {
        const auto a = m.find(Nom), b = m.find(Reference);
        if (a != m.end() && b != m.end() && !a->second.empty() && !b->second.empty())
            State.counters[std::string(Nom) + "/" + Reference] = Mediane(a->second) / Mediane(b->second);
    };
    rapport("en_bloc", "client_insertions");
    rapport("une_par_une", "client_insertions");
    rapport("chargement", "client_select");
    rapport("chargement_table", "client_select");
    if (Processus().empty())
        return;
    std::printf("\nChargement dans un processus neuf, à côté de mariadb -N -e dans un processus neuf ;"
                " « surveillé » : le même chargement par Append et Post (une source de données le montre)\n");
    std::printf("%10s %4s %-9s %10s %10s %7s %10s %10s %7s %9s %9s\n", "lignes", "run", "chemin", "qel s", "client s",
                "temps", "qel Mo", "client Mo", "mémoire", "qel Ko/l", "cli Ko/l");
    for (const auto& [nombre, runs] : Processus()) {
        int run = 0;
        for (const TRun& r : runs) {
            ++run;
            for (int k = 0; k < 2; ++k) {
                const TProcessus& qel = k == 0 ? r.Qel : r.Evenements;
                const double temps = qel.Secondes / r.Client.Secondes, memoire = qel.PicMo / r.Client.PicMo;
                std::printf("%10d %4d %-9s %10.3f %10.3f %7.2f %10.1f %10.1f %7.2f %9.3f %9.3f\n", nombre, run,
                            k == 0 ? "direct" : "surveillé", qel.Secondes, r.Client.Secondes, temps, qel.PicMo,
                            r.Client.PicMo, memoire, qel.PicMo * 1024 / nombre, r.Client.PicMo * 1024 / nombre);
            }
        }
        for (int k = 0; k < 2; ++k) {
            const TBilan b = Bilan(runs, k == 0 ? &TRun::Qel : &TRun::Evenements);
            std::printf("%10d %-9s les %d ensemble : temps %.2f x le client ; pire des %d : temps %.2f x le client, "
                        "mémoire %.2f x le client\n",
                        nombre, k == 0 ? "direct" : "surveillé", run, b.Ensemble, run, b.PireTemps, b.PireMemoire);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--charger") == 0)
        return ChargerDansCeProcessus(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "--charger-surveille") == 0)
        return ChargerDansCeProcessus(argv[2], argv[3], true);
    auto* neuf = benchmark::RegisterBenchmark("BM_Chargement_ProcessusNeuf", BM_Chargement_ProcessusNeuf);
    neuf->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    if (const char* million = std::getenv("QEL_BENCH_MILLION"); million && std::strcmp(million, "1") == 0)
        neuf->Arg(1'000'000);
    // Last, so that it sums up the others.
    benchmark::RegisterBenchmark("BM_Rapports", BM_Rapports)->Iterations(1);
    return LancerBancs(argc, argv);
}
