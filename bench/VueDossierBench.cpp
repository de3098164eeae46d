// A client file of 300 employees and 36 periods: its view opened in a tab
// plus one F5, and the reset of its open period, each beside the same
// statements, taken from the server's general log, replayed over one
// mariadb client connection in the same run (a "USE" where the view's
// statements change base). The reset and its replay start each time from
// the bases as generated, put back outside the timing. Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/VueDossierBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "bench/RejeuBanc.h"
#include "console/base/InstallationBases.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "data/engines/mysql/QELConnexionMySQL.h"

#include <benchmark/benchmark.h>

#include <QProcess>

#include <stdexcept>

namespace {

constexpr int NombreSalaries = 300;
constexpr int NombrePeriodes = 36;
const QString Code = QStringLiteral("DOS001");

struct Banc : TConsoleBanc
{
    int AdrId = 0;
    QString Periode;
    int NbContrats = 0;
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    QList<TInstructionRejeu> Ouverture;
    QList<TInstructionRejeu> Reinitialisation;

    Banc() : TConsoleBanc("VueDossierBench")
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = NombrePeriodes;
        Generer(o, u'v');
        AdrId = DossiersDemo(o).front().AdrId;
        Periode = PeriodesDemo(o).back();
        NbContrats =
            Cnx.Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT").arg(BasePaie())).value(0).value(0).toInt();
        Sauver();
        InstallerFacade();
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
        Liberer();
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
        return Rejeu.Capturer(&Liberer, [this] { InstallerFacade(); }, Action);
    }
};

using LeBanc = TBancUnique<Banc>;

void OuvrirEtRafraichir()
{
    std::unique_ptr<TVueDossier> vue(
        TFrameZovivivazudDossier::Creer(Code, QStringLiteral("Software\\VueDossierBench")));
    vue->ActionRafraichir();
    benchmark::DoNotOptimize(static_cast<TFrameZovivivazudDossier*>(vue.get())->ModeleSalaries()->rowCount());
}

void Reinitialiser()
{
    TReinitialisationPeriode::ReinitialiserPeriode(Code, LeBanc::Obtenir().AdrId, LeBanc::Obtenir().Periode);
}

void OuvertureVueEtF5(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    for (auto _ : Etat)
        OuvrirEtRafraichir();
    Etat.counters["contrats"] = double(LeBanc::Obtenir().NbContrats);
    Etat.counters["periodes"] = double(NombrePeriodes);
}

void OuvertureVueEtF5Rejeu(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    MesurerRejeu(Etat, b.Rejeu, b.Ouverture, [&] { return b.Capturer(&OuvrirEtRafraichir); });
}

void ReinitialisationPeriode(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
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
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    MesurerRejeu(
        Etat, b.Rejeu, b.Reinitialisation,
        [&] {
            b.Restaurer();
            return b.Capturer(&Reinitialiser);
        },
        [&] { b.Restaurer(); });
}

} // namespace

// Each measure beside its replay, alternating.
int main(int argc, char** argv)
{
    EnregistrerAlternes("OuvertureVueEtF5", &OuvertureVueEtF5, "OuvertureVueEtF5Rejeu", &OuvertureVueEtF5Rejeu, 10, 1);
    EnregistrerAlternes("ReinitialisationPeriode", &ReinitialisationPeriode, "ReinitialisationPeriodeRejeu",
                        &ReinitialisationPeriodeRejeu, 3, 1);
    return ExecuterBancs<Banc>(argc, argv);
}
