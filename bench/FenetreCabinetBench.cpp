// F5 on the firm view of the demo firm (2,000 client files × 36 periods of
// progress rows), beside the same refresh's statements, taken from the
// server's general log, replayed over one mariadb client connection; and the
// start-up of the firm window to its filled grids (shared bases opened,
// window made and shown). Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/FenetreCabinetBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "data/engines/mysql/QELConnexionMySQL.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QProcess>

namespace {

constexpr int NombreDossiers = 2000;
constexpr int NombrePeriodes = 36;

struct Banc : TConsoleBanc
{
    std::unique_ptr<TFormZovivivazudCabinet> Fenetre;
    QStringList Instructions;

    Banc() : TConsoleBanc("FenetreCabinetBench")
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = NombreDossiers;
        o.NbDossiersPaie = 0;
        o.NbSalaries = 12;
        o.NbPeriodes = NombrePeriodes;
        Generer(o, u'f');
        InstallerFacade();
    }
    ~Banc() override { Fenetre.reset(); }

    // The server singleton on the demo's bases, with the bench's facade.
    void InstallerFacade()
    {
        TListeDossiersCabinet dossiers;
        for (int i = 0; i < NombreDossiers; ++i)
            dossiers.append({QStringLiteral("DOS%1").arg(i + 1, 4, 10, QChar(u'0')), QString::number(1000 + i),
                             QStringLiteral("Dossier %1").arg(i + 1), QStringLiteral("SARL")});
        InstallerFacadeBanc(Serveur, Prefixe, dossiers);
    }

    // The firm window made and shown, its grids filled.
    TFormZovivivazudCabinet& Ouvrir()
    {
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
        Fenetre = std::make_unique<TFormZovivivazudCabinet>();
        Fenetre->show();
        QCoreApplication::processEvents();
        return *Fenetre;
    }

    // One F5's statements as the server saw them.
    void Capturer()
    {
        // The window's connection is the one that sent the grid's query in
        // this run; another client's statements are not taken.
        const qeltest::JournalGeneralMariaDb journal(Serveur);
        Fenetre->Action(QStringLiteral("ActionRafraichir"))->trigger();
        const QList<QStringList> fil = journal.Lignes(
            QStringLiteral("SELECT thread_id FROM mysql.general_log WHERE event_time >= '%1' AND argument LIKE "
                           "'%avancement_dossier as ad1%' LIMIT 1")
                .arg(journal.Debut()));
        if (fil.isEmpty())
            throw std::runtime_error("aucune instruction capturée");
        Instructions = journal.Instructions({fil[0][0]}, QStringLiteral("command_type = 'Query'"));
    }
};

using LeBanc = TBancUnique<Banc>;

void DemarrageFenetreRemplie(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    for (auto _ : Etat) {
        b.Fenetre.reset();
        TServeurQELPaie::Liberer();
        b.InstallerFacade();
        TFormZovivivazudCabinet& f = b.Ouvrir();
        benchmark::DoNotOptimize(f.ModeleDossiers()->rowCount());
    }
    Etat.counters["lignes"] = double(b.Fenetre->ModeleDossiers()->rowCount());
}

void F5VueCabinet(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    if (!b.Fenetre)
        b.Ouvrir();
    QAction* f5 = b.Fenetre->Action(QStringLiteral("ActionRafraichir"));
    for (auto _ : Etat)
        f5->trigger();
    Etat.counters["lignes"] = double(b.Fenetre->ModeleDossiers()->rowCount());
    Etat.counters["periodes"] = double(b.Fenetre->ModelePeriodes()->rowCount());
}

// The statements of one F5, replayed over one mariadb client connection that
// stays open; each refresh waits for the client's last line.
void RejeuClientMariaDb(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    if (!b.Fenetre)
        b.Ouvrir();
    if (b.Instructions.isEmpty())
        b.Capturer();
    const QString options = b.Dossier.filePath(QStringLiteral("client.cnf"));
    QFile f(options);
    f.open(QIODevice::WriteOnly);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndefault-character-set=utf8mb4\n")
                .arg(b.Serveur.Host)
                .arg(b.Serveur.Port)
                .arg(b.Serveur.User, b.Serveur.Password)
                .toUtf8());
    f.close();
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--defaults-extra-file=") + options, QStringLiteral("--batch"),
                  QStringLiteral("--skip-column-names"), QStringLiteral("--unbuffered"),
                  QStringLiteral("--database=") + b.Prefixe + QStringLiteral("c_zovivivazud_paie")});
    if (!client.waitForStarted()) {
        Etat.SkipWithError("mariadb introuvable");
        return;
    }
    QByteArray lot;
    for (QString i : b.Instructions) {
        i = i.trimmed();
        if (!i.endsWith(u';'))
            i += u';';
        lot += i.toUtf8() + '\n';
    }
    lot += "SELECT 'FIN_DU_REJEU';\n";
    qint64 octets = 0;
    for (auto _ : Etat) {
        client.write(lot);
        QByteArray lu;
        while (!lu.endsWith("FIN_DU_REJEU\n")) {
            if (!client.waitForReadyRead(60000)) {
                Etat.SkipWithError("le client mariadb ne répond plus");
                return;
            }
            lu += client.readAllStandardOutput();
        }
        octets = lu.size();
    }
    client.closeWriteChannel();
    client.waitForFinished();
    Etat.counters["instructions"] = double(b.Instructions.size());
    Etat.counters["octets"] = double(octets);
}

} // namespace

BENCHMARK(DemarrageFenetreRemplie)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(F5VueCabinet)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(RejeuClientMariaDb)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The bench's bases and window go while the application still runs.
int main(int argc, char** argv)
{
    return ExecuterBancs<Banc>(argc, argv);
}
