// A client file of 300 employees and 36 periods: its view opened in a tab
// plus one F5, and the reset of its open period, each beside the same
// statements, taken from the server's general log, replayed over one
// mariadb client connection in the same run (a "USE" where the view's
// statements change base). The reset and its replay start each time from
// the bases as generated, put back outside the timing. Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/VueDossierBench
#include "bench/DemoBanc.h"
#include "bench/FacadeBanc.h"
#include "bench/RejeuBanc.h"
#include "console/base/InstallationBases.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "foundation/platform/QELRegistre.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

constexpr int NombreSalaries = 300;
constexpr int NombrePeriodes = 36;
const QString Code = QStringLiteral("DOS001");

struct Banc
{
    TDemoBanc Demo{"VueDossierBench", true};
    qeltest::MariaDbServer& Serveur = Demo.Serveur;
    TQELConnexionMySQL& Cnx = Demo.Cnx;
    QString& Erreur = Demo.Erreur;
    QTemporaryDir Dossier;
    QString Prefixe;
    int AdrId = 0;
    QString Periode;
    int NbContrats = 0;
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    QList<TInstructionRejeu> Ouverture;
    QList<TInstructionRejeu> Reinitialisation;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        QELRegistre::DefinirRepertoire(Dossier.path());
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = NombrePeriodes;
        Prefixe = Demo.Generer(o, u'v');
        AdrId = DossiersDemo(o).front().AdrId;
        Periode = PeriodesDemo(o).back();
        NbContrats =
            Cnx.Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT").arg(BasePaie())).value(0).value(0).toInt();
        Sauver();
        TQELMoteurMySQL::EnregistrerClasse();
        InstallerFacade();
    }
    ~Banc()
    {
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
    }

    QString BasePaie() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code)); }
    QString BaseSuperviseur() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseZovivivazud()); }

    void InstallerFacade()
    {
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(AdrId), QStringLiteral("Dossier 1"), QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
    }

    QString OptionsClient() const { return Rejeu.OptionsClient(); }

    // The payroll and supervisor bases as generated, dumped once and put
    // back before each reset.
    void Sauver()
    {
        for (const QString& base : {BasePaie(), BaseSuperviseur()}) {
            QProcess dump;
            dump.setStandardOutputFile(Dossier.filePath(base + QStringLiteral(".sql")));
            dump.start(QStringLiteral("mariadb-dump"),
                       {QStringLiteral("--defaults-extra-file=") + OptionsClient(),
                        QStringLiteral("--single-transaction"), base});
            if (!dump.waitForFinished(600000) || dump.exitCode() != 0)
                throw std::runtime_error("mariadb-dump");
        }
    }
    void Restaurer()
    {
        // The singleton's connections go first: they would hold the tables.
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
        for (const QString& base : {BasePaie(), BaseSuperviseur()}) {
            QProcess client;
            client.setStandardInputFile(Dossier.filePath(base + QStringLiteral(".sql")));
            client.start(
                QStringLiteral("mariadb"),
                {QStringLiteral("--defaults-extra-file=") + OptionsClient(), QStringLiteral("--database=") + base});
            if (!client.waitForFinished(600000) || client.exitCode() != 0)
                throw std::runtime_error("restauration");
        }
        InstallerFacade();
    }

    // The singleton's connections are opened again while the log runs.
    QList<TInstructionRejeu> Capturer(const std::function<void()>& Action)
    {
        return Rejeu.Capturer(
            [] {
                TServeurQELPaie::Liberer();
                LibererConfigZovivivazud();
            },
            [this] { InstallerFacade(); }, Action);
    }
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

void OuvrirEtRafraichir()
{
    std::unique_ptr<TVueDossier> vue(
        TFrameZovivivazudDossier::Creer(Code, QStringLiteral("Software\\VueDossierBench")));
    vue->ActionRafraichir();
    benchmark::DoNotOptimize(static_cast<TFrameZovivivazudDossier*>(vue.get())->ModeleSalaries()->rowCount());
}

void Reinitialiser()
{
    TReinitialisationPeriode::ReinitialiserPeriode(Code, LeBanc().AdrId, LeBanc().Periode);
}

void OuvertureVueEtF5(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    for (auto _ : Etat)
        OuvrirEtRafraichir();
    Etat.counters["contrats"] = double(LeBanc().NbContrats);
    Etat.counters["periodes"] = double(NombrePeriodes);
}

void OuvertureVueEtF5Rejeu(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    try {
        if (b.Ouverture.isEmpty())
            b.Ouverture = b.Capturer(&OuvrirEtRafraichir);
        const QByteArray lot = TRejeuBanc::Lot(b.Ouverture);
        TClientRejeu client(b.Rejeu);
        for (auto _ : Etat)
            client.Executer(lot);
    } catch (const std::exception& e) {
        Etat.SkipWithError(e.what());
        return;
    }
    Etat.counters["instructions"] = double(b.Ouverture.size());
}

void ReinitialisationPeriode(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    for (auto _ : Etat) {
        Etat.PauseTiming();
        b.Restaurer();
        Etat.ResumeTiming();
        Reinitialiser();
    }
    Etat.counters["contrats"] = double(b.NbContrats);
}

void ReinitialisationPeriodeRejeu(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    try {
        if (b.Reinitialisation.isEmpty()) {
            b.Restaurer();
            b.Reinitialisation = b.Capturer(&Reinitialiser);
        }
        const QByteArray lot = TRejeuBanc::Lot(b.Reinitialisation);
        TClientRejeu client(b.Rejeu);
        for (auto _ : Etat) {
            Etat.PauseTiming();
            b.Restaurer();
            Etat.ResumeTiming();
            client.Executer(lot);
        }
    } catch (const std::exception& e) {
        Etat.SkipWithError(e.what());
        return;
    }
    Etat.counters["instructions"] = double(b.Reinitialisation.size());
}

} // namespace

// Each measure beside its replay, alternating.
BENCHMARK(OuvertureVueEtF5)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OuvertureVueEtF5Rejeu)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ReinitialisationPeriode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReinitialisationPeriodeRejeu)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bench's bases go while the application still runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    banc.reset();
    benchmark::Shutdown();
    return 0;
}
