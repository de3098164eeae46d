// The MySQL engine on the private server, beside the command-line client in
// the same run:
// - 10,000 inserts sent one by one, sent as one transactional block, and
//   `mariadb < inserts.sql` (the same statements);
// - a 100,000-row, 20-column table loaded into an in-memory dataset, and
//   `mariadb -N -e 'SELECT * FROM ...' > /dev/null`.
// The server's address comes from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/MySQLBench
#include "data/QELMoteurMySQL.h"
#include "testsupport/MariaDbTestServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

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
            Erreur = QStringLiteral("serveur MariaDB privé absent : lancer scripts/mariadb start et définir QEL_MARIADB_ENV");
            return;
        }
        Base = Serveur.CreateScratchDatabase(QStringLiteral("qelbench"));
        // The client reads the password from a private options file.
        Options = Dossier.filePath(QStringLiteral("client.cnf"));
        QFile O(Options);
        O.open(QIODevice::WriteOnly);
        O.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        O.write("[client]\nhost=" + Serveur.Host.toUtf8() + "\nport=" + QByteArray::number(Serveur.Port)
                + "\nuser=" + Serveur.User.toUtf8() + "\npassword=" + Serveur.Password.toUtf8() + "\n");
        O.close();

        auto M = Moteur();
        M->EnvoyerRequete(QStringLiteral(
            "CREATE TABLE INSERTIONS (ID INT PRIMARY KEY, MATRICULE VARCHAR(10), NOM VARCHAR(40), "
            "MONTANT DECIMAL(14,4), DATE_EFFET DATE, COMMENTAIRE VARCHAR(100)) ENGINE=InnoDB"));
        QByteArray Script;
        for (int i = 1; i <= NombreInsertions; ++i) {
            const QString R =
                QStringLiteral("INSERT INTO INSERTIONS (ID, MATRICULE, NOM, MONTANT, DATE_EFFET, COMMENTAIRE) VALUES "
                               "(%1, 'M%2', 'Salarié numéro %1', %3, '2024-%4-%5', 'Ligne insérée par le banc d''essai')")
                    .arg(i)
                    .arg(i, 6, 10, QChar(u'0'))
                    .arg(i * 12.3456, 0, 'f', 4)
                    .arg(i % 12 + 1)
                    .arg(i % 28 + 1);
            Insertions.append(R);
            Script += R.toUtf8() + ";\n";
        }
        FichierInsertions = Dossier.filePath(QStringLiteral("inserts.sql"));
        QFile F(FichierInsertions);
        F.open(QIODevice::WriteOnly);
        F.write(Script);
    }
    ~Banc()
    {
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    std::unique_ptr<TQELMoteurMySQL> Moteur() const
    {
        auto M = std::make_unique<TQELMoteurMySQL>();
        M->SetHost(Serveur.Host);
        M->SetPort(Serveur.Port);
        M->SetNomUtilisateur(Serveur.User);
        M->SetMotDePasse(Serveur.Password);
        M->SetNomBaseDeDonnees(Base);
        return M;
    }

    // Runs the command-line client; false when it failed.
    bool Client(const QStringList& Arguments, const QString& Entree, QString* Sortie = nullptr) const
    {
        QProcess P;
        if (!Entree.isEmpty())
            P.setStandardInputFile(Entree);
        if (!Sortie)
            P.setStandardOutputFile(QProcess::nullDevice());
        P.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--defaults-file=") + Options} + Arguments);
        if (!P.waitForFinished(600000) || P.exitCode() != 0)
            return false;
        if (Sortie)
            *Sortie = QString::fromUtf8(P.readAllStandardOutput()).trimmed();
        return true;
    }

    int Compter(const QString& Table) const
    {
        QString N;
        Client({QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) FROM ") + Table, Base},
               QString(), &N);
        return N.toInt();
    }
};

Banc& LeBanc()
{
    static Banc B;
    return B;
}

// Best time (seconds) of each measured path, for the ratios at the end.
std::map<std::string, double>& Meilleurs()
{
    static std::map<std::string, double> M;
    return M;
}

void Noter(benchmark::State& State, const std::string& Nom, double Secondes)
{
    State.SetIterationTime(Secondes);
    auto& M = Meilleurs();
    const auto It = M.find(Nom);
    M[Nom] = It == M.end() ? Secondes : std::min(It->second, Secondes);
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

void BM_Insertions_UneParUne(benchmark::State& State)
{
    if (!Pret(State))
        return;
    auto M = LeBanc().Moteur();
    for (auto _ : State) {
        Vider(*M);
        QElapsedTimer T;
        T.start();
        for (const QString& R : LeBanc().Insertions)
            M->EnvoyerRequete(R);
        Noter(State, "une_par_une", T.nsecsElapsed() / 1e9);
    }
    if (LeBanc().Compter(QStringLiteral("INSERTIONS")) != NombreInsertions)
        State.SkipWithError("insertions manquantes");
    State.SetItemsProcessed(State.iterations() * NombreInsertions);
}
BENCHMARK(BM_Insertions_UneParUne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Insertions_EnBloc(benchmark::State& State)
{
    if (!Pret(State))
        return;
    auto M = LeBanc().Moteur();
    for (auto _ : State) {
        Vider(*M);
        QElapsedTimer T;
        T.start();
        M->DebutBlocTransactionnel();
        for (const QString& R : LeBanc().Insertions)
            M->EnvoyerRequete(R);
        M->FinBlocTransactionnel();
        Noter(State, "en_bloc", T.nsecsElapsed() / 1e9);
    }
    if (LeBanc().Compter(QStringLiteral("INSERTIONS")) != NombreInsertions)
        State.SkipWithError("insertions manquantes");
    State.SetItemsProcessed(State.iterations() * NombreInsertions);
}
BENCHMARK(BM_Insertions_EnBloc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Insertions_ClientMariadb(benchmark::State& State)
{
    if (!Pret(State))
        return;
    auto M = LeBanc().Moteur();
    for (auto _ : State) {
        Vider(*M);
        QElapsedTimer T;
        T.start();
        if (!LeBanc().Client({LeBanc().Base}, LeBanc().FichierInsertions)) {
            State.SkipWithError("mariadb < inserts.sql a échoué");
            return;
        }
        Noter(State, "client_insertions", T.nsecsElapsed() / 1e9);
    }
    if (LeBanc().Compter(QStringLiteral("INSERTIONS")) != NombreInsertions)
        State.SkipWithError("insertions manquantes");
    State.SetItemsProcessed(State.iterations() * NombreInsertions);
}
BENCHMARK(BM_Insertions_ClientMariadb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The ratios to the command-line client, from the best times above.
void BM_Rapports(benchmark::State& State)
{
    for (auto _ : State) {
    }
    const auto& M = Meilleurs();
    auto Rapport = [&](const char* Nom, const char* Reference) {
        const auto A = M.find(Nom), B = M.find(Reference);
        if (A != M.end() && B != M.end() && B->second > 0)
            State.counters[std::string(Nom) + "/" + Reference] = A->second / B->second;
    };
    Rapport("en_bloc", "client_insertions");
    Rapport("une_par_une", "client_insertions");
    Rapport("chargement", "client_select");
}
BENCHMARK(BM_Rapports)->Iterations(1);

} // namespace
