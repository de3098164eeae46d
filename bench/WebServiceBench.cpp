// The web-service engine beside the MySQL engine, in the same run and in
// turn, on the private server (the stand-in service on loopback): keyed reads,
// write-then-read, auto-increment inserts and 10,000 writes in one block.
// Prints the median time per statement of each engine, the latency the
// service adds and the ratio; and what the service's figures cannot go
// under: one HTTP exchange alone, the database's share of a numbered
// auto-increment insert and of a numbered update, each beside the plain
// write, and the write then read's server calls each made after an HTTP
// exchange, as the stand-in makes them.
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/WebServiceBench
#include "bench/MedianeBanc.h"
#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataSet.h"
#include "data/datasets/Field.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/web/QELMoteurWebService.h"
#include "data/engines/web/WebPostService.h"
#include "standins/webservice/ServeurSQLWeb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"
#include "testsupport/RepertoireSource.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int NbLectures = 600;
constexpr int NbEcrituresLectures = 300;
constexpr int NbInsertions = 600;
constexpr int NbEcrituresBloc = 10'000;
constexpr int NbLignes = 1000;
const QString PhraseSecondaire = QStringLiteral("Banc-d-essai-16c");

struct Banc
{
    qeltest::MariaDbServer Serveur;
    QString Base;
    QTemporaryDir Dossier;
    QProcess Service;
    int Port = 0;
    QString Erreur;

    Banc()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral(
                "serveur MariaDB privé absent : lancer scripts/mariadb start et définir QEL_MARIADB_ENV");
            return;
        }
        Base = Serveur.CreateScratchDatabase(QStringLiteral("qelwsbench"));
        const QString config = Dossier.filePath(QStringLiteral("service.conf"));
        QFile c(config);
        c.open(QIODevice::WriteOnly);
        c.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        c.write(QStringLiteral("hote=%1\nport=%2\nutilisateur=%3\nmotdepasse=%4\nphrasefixe=%5\nphrasesecondaire=%6\n")
                    .arg(Serveur.Host)
                    .arg(Serveur.Port)
                    .arg(Serveur.User, Serveur.Password, TQELMoteurWebService::PhraseFixeParDefaut, PhraseSecondaire)
                    .toUtf8());
        c.close();
        Service.start(qeltest::ExecutableServiceSQLWeb(), {QStringLiteral("--config"), config});
        if (!Service.waitForReadyRead(30000)) {
            Erreur = QStringLiteral("le service SQL web ne démarre pas");
            return;
        }
        Port = QRegularExpression(QStringLiteral("Port: (\\d+)"))
                   .match(QString::fromUtf8(Service.readLine()))
                   .captured(1)
                   .toInt();
        const auto m = MySQL();
        m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(40), MONTANT DOUBLE)"));
        m->EnvoyerRequete(QStringLiteral("CREATE TABLE A (ID INT AUTO_INCREMENT PRIMARY KEY, NOM VARCHAR(40))"));
        m->EnvoyerRequete(QStringLiteral("CREATE TABLE B (ID INT PRIMARY KEY, NOM VARCHAR(40), MONTANT DOUBLE)"));
        m->EnvoyerRequeteSansAdaptation(
            QStringLiteral("INSERT INTO T SELECT seq, CONCAT('Nom ', seq), seq * 1.5 FROM seq_1_to_1000"));
    }
    ~Banc()
    {
        Service.kill();
        Service.waitForFinished(5000);
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    std::unique_ptr<TQELMoteurMySQL> MySQL() const
    {
        auto m = std::make_unique<TQELMoteurMySQL>();
        m->SetHost(Serveur.Host);
        m->SetPort(Serveur.Port);
        m->SetNomUtilisateur(Serveur.User);
        m->SetMotDePasse(Serveur.Password);
        m->SetNomBaseDeDonnees(Base);
        m->OuvrirConnexion();
        return m;
    }
    std::unique_ptr<TQELDAL> Web() const
    {
        auto m = std::make_unique<TQELMoteurWebService>();
        m->SetUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Port));
        m->SetNomBaseDeDonnees(Base);
        m->SetCleEncryptage(PhraseSecondaire);
        m->OuvrirConnexion();
        return m;
    }
};

Banc& LeBanc()
{
    static Banc b;
    return b;
}

// Time per statement (seconds) of each workload and engine.
std::map<std::string, std::vector<double>>& Temps()
{
    static std::map<std::string, std::vector<double>> m;
    return m;
}

bool Pret(benchmark::State& State)
{
    if (!LeBanc().Erreur.isEmpty()) {
        State.SkipWithError(LeBanc().Erreur.toStdString().c_str());
        return false;
    }
    return true;
}

std::string Nom(const char* Travail, bool Web)
{
    return std::string(Travail) + (Web ? "_ws" : "_mysql");
}

// The rows of a table, read through a dataset as the program reads.
int Compter(TQELDAL& M, const QString& Table)
{
    TQELDataSet d;
    M.ExecuterSQL(&d, QStringLiteral("SELECT COUNT(*) AS N FROM ") + Table,
                  {.CreerChampsPersistants = true, .ForcerEnvoi = true});
    return d.Fields(0)->AsInteger();
}

// The keyed read and the write of the workloads, the same statements on
// every engine and at the server.
QString RequeteLectureCle(int Id)
{
    return QStringLiteral("SELECT * FROM T WHERE ID = %1").arg(Id);
}
QString RequeteModificationCle(int Id)
{
    return QStringLiteral("UPDATE T SET MONTANT = MONTANT + 1 WHERE ID = %1").arg(Id);
}

void LectureCle(TQELDAL& M, int Id)
{
    TQELDataSet d;
    M.ExecuterSQL(&d, RequeteLectureCle(Id), {.CreerChampsPersistants = true});
    if (d.RecordCount() != 1)
        throw std::runtime_error("lecture par clé sans résultat");
}

// Runs two sides of a measure in turn, in rounds, the side that goes first
// changing at each round: both meet the same state of the machine. A round
// of a side (Tour(second side, round)) returns what went wrong, or nothing.
constexpr int NbTours = 6;

template <class Tour>
bool Alterner(benchmark::State& State, Tour&& T)
{
    for (auto _ : State) {
        for (int tour = 0; tour < NbTours; ++tour) {
            for (const bool second : {tour % 2 != 0, tour % 2 == 0}) {
                if (const char* erreur = T(second, tour)) {
                    State.SkipWithError(erreur);
                    return false;
                }
            }
        }
    }
    return true;
}

// A workload on both engines in alternating rounds; a round gives the
// engine's list of times of that workload.
template <class Travail>
void EnAlternance(benchmark::State& State, const char* Charge, int ParTour, Travail&& T)
{
    if (!Pret(State))
        return;
    auto mySql = LeBanc().MySQL();
    auto web = LeBanc().Web();
    std::vector<double>* temps[2] = {&Temps()[Nom(Charge, false)], &Temps()[Nom(Charge, true)]};
    if (Alterner(State, [&](bool EstWeb, int Tour) { return T(EstWeb ? *web : *mySql, *temps[EstWeb], EstWeb, Tour); }))
        State.SetItemsProcessed(State.iterations() * NbTours * ParTour * 2);
}

void BM_LecturesParCle(benchmark::State& State)
{
    constexpr int parTour = NbLectures / NbTours;
    EnAlternance(State, "lecture_cle", parTour,
                 [](TQELDAL& M, std::vector<double>& Temps, bool, int Tour) -> const char* {
                     for (int i = 0; i < parTour; ++i) {
                         QElapsedTimer t;
                         t.start();
                         LectureCle(M, (Tour * parTour + i) % NbLignes + 1);
                         Temps.push_back(t.nsecsElapsed() / 1e9);
                     }
                     return nullptr;
                 });
}
BENCHMARK(BM_LecturesParCle)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EcritureLecture(benchmark::State& State)
{
    constexpr int parTour = NbEcrituresLectures / NbTours;
    EnAlternance(State, "ecriture_lecture", parTour,
                 [](TQELDAL& M, std::vector<double>& Temps, bool, int Tour) -> const char* {
                     for (int i = 0; i < parTour; ++i) {
                         const int id = (Tour * parTour + i) % NbLignes + 1;
                         QElapsedTimer t;
                         t.start();
                         M.EnvoyerRequete(RequeteModificationCle(id));
                         LectureCle(M, id);
                         Temps.push_back(t.nsecsElapsed() / 1e9);
                     }
                     return nullptr;
                 });
}
BENCHMARK(BM_EcritureLecture)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InsertionsAutoInc(benchmark::State& State)
{
    constexpr int parTour = NbInsertions / NbTours;
    // Each engine's values only grow.
    qint64 precedent[2] = {0, 0};
    EnAlternance(State, "insertion_autoinc", parTour,
                 [&precedent](TQELDAL& M, std::vector<double>& Temps, bool Web, int) -> const char* {
                     for (int i = 0; i < parTour; ++i) {
                         QElapsedTimer t;
                         t.start();
                         const qint64 id =
                             M.ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO A (NOM) VALUES ('n')"), true);
                         Temps.push_back(t.nsecsElapsed() / 1e9);
                         if (id <= precedent[Web])
                             return "valeur auto-incrémentée incorrecte";
                         precedent[Web] = id;
                     }
                     return nullptr;
                 });
}
BENCHMARK(BM_InsertionsAutoInc)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EcrituresEnBloc(benchmark::State& State)
{
    // Three blocks each are enough at this size: half the rounds.
    EnAlternance(
        State, "bloc", NbEcrituresBloc / 2, [](TQELDAL& M, std::vector<double>& Temps, bool, int Tour) -> const char* {
            if (Tour >= NbTours / 2)
                return nullptr;
            M.EnvoyerRequete(QStringLiteral("DELETE FROM B"));
            Compter(M, QStringLiteral("B"));
            QElapsedTimer t;
            t.start();
            M.DebutBlocTransactionnel();
            for (int i = 1; i <= NbEcrituresBloc; ++i)
                M.EnvoyerRequete(
                    QStringLiteral("INSERT INTO B (ID, NOM, MONTANT) VALUES (%1, 'Ligne %1', %2)").arg(i).arg(i * 0.5));
            M.FinBlocTransactionnel();
            Temps.push_back(t.nsecsElapsed() / 1e9 / NbEcrituresBloc);
            return Compter(M, QStringLiteral("B")) == NbEcrituresBloc ? nullptr : "bloc incomplet";
        });
}
BENCHMARK(BM_EcrituresEnBloc)->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine's transport set as the engine sets it, for an empty closing
// post, which the service answers without acting on anything: one HTTP
// exchange and nothing else.
std::unique_ptr<TWebPostService> EchangeVide()
{
    auto w = std::make_unique<TWebPostService>(nullptr, true);
    w->SetAgent(TQELMoteurWebService::AgentWebPost);
    w->SetHeader(TQELMoteurWebService::EntetesWebPost);
    w->SetServer(QStringLiteral("127.0.0.1"));
    w->SetPort(LeBanc().Port);
    w->SetAction(QStringLiteral("/FermerConnexion"));
    w->SetMethode(TMethode::POST);
    w->SetWaitResponse(true);
    return w;
}

// One HTTP exchange alone. A keyed read through the service cannot cost
// less than the baseline's read and this exchange.
void BM_EchangesHTTP(benchmark::State& State)
{
    if (!Pret(State))
        return;
    const std::unique_ptr<TWebPostService> w = EchangeVide();
    std::vector<double>& temps = Temps()["echange_http"];
    for (auto _ : State) {
        for (int i = 0; i < NbLectures; ++i) {
            QElapsedTimer t;
            t.start();
            w->Execute();
            temps.push_back(t.nsecsElapsed() / 1e9);
            if (w->StatusCode() != u"200") {
                State.SkipWithError("échange HTTP refusé par le service");
                return;
            }
        }
    }
}
BENCHMARK(BM_EchangesHTTP)->Iterations(1)->Unit(benchmark::kMillisecond);

// A connection of the kind the stand-in uses, on the bench's base, with the
// stand-in's table of request numbers; answers the table's name.
QString ConnecterCommeLeService(TQELConnexionMySQL& C)
{
    const Banc& b = LeBanc();
    qeltest::ReglerConnexion(C, b.Serveur, b.Base);
    C.Connecter();
    const QString table = QStringLiteral("banc_requetes");
    C.Executer(TServeurSQLWeb::CreationTableSuivi(table));
    return table;
}

// The database's share of a numbered write of the service: the one exchange
// the service makes with the server for it, beside the same write alone, on
// connections of the kind the service uses, alternating in rounds. The
// service's write cannot cost less than this share and one HTTP exchange.
void EcrituresNumeroteesServeur(benchmark::State& State, const char* Charge, bool AutoInc,
                                const std::function<QString(int)>& Ecriture)
{
    if (!Pret(State))
        return;
    TQELConnexionMySQL c;
    const QString table = ConnecterCommeLeService(c);
    std::vector<double>* temps[2] = {&Temps()[std::string(Charge) + "_simple_serveur"],
                                     &Temps()[std::string(Charge) + "_numerotee_serveur"]};
    std::vector<TQELConnexionMySQL::TResultat> resultats;
    static int numero = 0;
    Alterner(State, [&](bool Numerotee, int) -> const char* {
        for (int i = 0; i < NbInsertions / NbTours; ++i) {
            const QString ecriture = Ecriture(i);
            const QString lot = TServeurSQLWeb::LotEcritureNumerotee(
                ecriture, table, c.Litteral(QStringLiteral("banc-%1").arg(++numero)), AutoInc);
            QElapsedTimer t;
            t.start();
            if (Numerotee)
                c.ExecuterChaque(lot, resultats);
            else
                c.Executer(ecriture);
            temps[Numerotee]->push_back(t.nsecsElapsed() / 1e9);
            if (!Numerotee)
                continue;
            const TQELConnexionMySQL::TResultat& r = resultats.at(TServeurSQLWeb::RangEcriture(AutoInc));
            if (AutoInc ? r.IdInsere <= 0 : r.Nombre != 1)
                return "écriture numérotée sans effet";
        }
        return nullptr;
    });
}

void BM_InsertionsNumeroteesServeur(benchmark::State& State)
{
    EcrituresNumeroteesServeur(State, "insertion", true,
                               [](int) { return QStringLiteral("INSERT INTO A (NOM) VALUES ('n')"); });
}
BENCHMARK(BM_InsertionsNumeroteesServeur)->Iterations(1)->Unit(benchmark::kMillisecond);

// The write of the write-then-read workload.
void BM_ModificationsNumeroteesServeur(benchmark::State& State)
{
    EcrituresNumeroteesServeur(State, "modification", false,
                               [](int I) { return RequeteModificationCle(I % NbLignes + 1); });
}
BENCHMARK(BM_ModificationsNumeroteesServeur)->Iterations(1)->Unit(benchmark::kMillisecond);

// The write then read's floor as the service meets it: the numbered update
// and the keyed read at the server, each after one HTTP exchange, as the
// stand-in runs them between two posts (the server has then waited an
// exchange's length for each). Everything of the service's write then read
// but its client's and the stand-in's own work.
void BM_EcritureLectureServeurEntreEchanges(benchmark::State& State)
{
    if (!Pret(State))
        return;
    TQELConnexionMySQL c;
    const QString table = ConnecterCommeLeService(c);
    const std::unique_ptr<TWebPostService> w = EchangeVide();
    std::vector<double>& cycles = Temps()["ecriture_lecture_entre_echanges"];
    std::vector<double>& ecritures = Temps()["modification_numerotee_apres_echange"];
    std::vector<double>& lectures = Temps()["lecture_cle_apres_echange"];
    std::vector<TQELConnexionMySQL::TResultat> resultats;
    for (auto _ : State) {
        for (int i = 0; i < NbEcrituresLectures; ++i) {
            const int id = i % NbLignes + 1;
            const QString lot = TServeurSQLWeb::LotEcritureNumerotee(
                RequeteModificationCle(id), table, c.Litteral(QStringLiteral("banc-entre-%1").arg(i)), false);
            QElapsedTimer cycle, t;
            cycle.start();
            w->Execute();
            t.start();
            c.ExecuterChaque(lot, resultats);
            ecritures.push_back(t.nsecsElapsed() / 1e9);
            w->Execute();
            t.start();
            const QList<QStringList> lignes = c.Lignes(RequeteLectureCle(id));
            lectures.push_back(t.nsecsElapsed() / 1e9);
            cycles.push_back(cycle.nsecsElapsed() / 1e9);
            if (resultats.at(TServeurSQLWeb::RangEcriture(false)).Nombre != 1 || lignes.size() != 1) {
                State.SkipWithError("écriture numérotée ou lecture sans effet");
                return;
            }
        }
    }
}
BENCHMARK(BM_EcritureLectureServeurEntreEchanges)->Iterations(1)->Unit(benchmark::kMillisecond);

// Median per statement (microseconds) of each engine, the latency the
// service adds and the ratio, per workload.
void BM_Rapports(benchmark::State& State)
{
    for (auto _ : State) { }
    for (const char* travail : {"lecture_cle", "ecriture_lecture", "insertion_autoinc", "bloc"}) {
        const double mySql = Mediane(Temps()[Nom(travail, false)]) * 1e6;
        const double web = Mediane(Temps()[Nom(travail, true)]) * 1e6;
        State.counters[std::string(travail) + "_mysql_us"] = mySql;
        State.counters[std::string(travail) + "_ws_us"] = web;
        State.counters[std::string(travail) + "_ajout_us"] = web - mySql;
        State.counters[std::string(travail) + "_ratio"] = mySql > 0 ? web / mySql : 0;
        // The fast tenth and the slow tenth of each engine's statements: the
        // service's path wakes three processes where the baseline wakes two,
        // and the machine's wake-ups spread its times the more.
        double rapide[2] = {};
        for (const bool estWeb : {false, true}) {
            const std::string nom = Nom(travail, estWeb);
            const std::vector<double>& t = Temps()[nom];
            rapide[estWeb] = Quantile(t, 0.1) * 1e6;
            State.counters[nom + "_p10_us"] = rapide[estWeb];
            State.counters[nom + "_p90_us"] = Quantile(t, 0.9) * 1e6;
        }
        State.counters[std::string(travail) + "_ratio_p10"] = rapide[false] > 0 ? rapide[true] / rapide[false] : 0;
    }
    // The floors, beside the baseline: the least a keyed read through the
    // service costs (the baseline's read and one HTTP exchange), the least
    // its insert costs (its numbered exchange with the server and one HTTP
    // exchange), and the least a write then read costs (the numbered
    // update's exchange with the server and the baseline's read, each with
    // one HTTP exchange); and each numbered exchange beside its plain write.
    const double http = Mediane(Temps()["echange_http"]) * 1e6;
    const double lecture = Mediane(Temps()[Nom("lecture_cle", false)]) * 1e6;
    const double insertion = Mediane(Temps()[Nom("insertion_autoinc", false)]) * 1e6;
    const double ecritureLecture = Mediane(Temps()[Nom("ecriture_lecture", false)]) * 1e6;
    State.counters["echange_http_us"] = http;
    State.counters["lecture_cle_plancher_ratio"] = lecture > 0 ? (lecture + http) / lecture : 0;
    for (const char* ecriture : {"insertion", "modification"}) {
        const std::string nom(ecriture);
        const double simple = Mediane(Temps()[nom + "_simple_serveur"]) * 1e6;
        const double numerotee = Mediane(Temps()[nom + "_numerotee_serveur"]) * 1e6;
        State.counters[nom + "_numerotee_serveur_us"] = numerotee;
        State.counters[nom + "_numerotee_serveur_ratio"] = simple > 0 ? numerotee / simple : 0;
    }
    const double insertionNumerotee = Mediane(Temps()["insertion_numerotee_serveur"]) * 1e6;
    const double modificationNumerotee = Mediane(Temps()["modification_numerotee_serveur"]) * 1e6;
    State.counters["insertion_autoinc_plancher_ratio"] = insertion > 0 ? (insertionNumerotee + http) / insertion : 0;
    State.counters["ecriture_lecture_plancher_ratio"] =
        ecritureLecture > 0 ? (modificationNumerotee + http + lecture + http) / ecritureLecture : 0;
    // The same floor met as the service meets it (each server call after an
    // exchange), and its two server calls.
    const double entreEchanges = Mediane(Temps()["ecriture_lecture_entre_echanges"]) * 1e6;
    State.counters["ecriture_lecture_plancher_entre_echanges_ratio"] =
        ecritureLecture > 0 ? entreEchanges / ecritureLecture : 0;
    State.counters["modification_numerotee_apres_echange_us"] =
        Mediane(Temps()["modification_numerotee_apres_echange"]) * 1e6;
    State.counters["lecture_cle_apres_echange_us"] = Mediane(Temps()["lecture_cle_apres_echange"]) * 1e6;
}
BENCHMARK(BM_Rapports)->Iterations(1);

} // namespace
