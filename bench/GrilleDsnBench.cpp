// The DSN grid of a client file's view loaded again on a period of 300
// tracking rows in states 30 and above (every DSN's payment synthesis
// already in its comment, as after a first load), beside the same
// statements, taken from the server's general log, replayed over one
// mariadb client connection in the same run. The file has 300 employees;
// its rows are monthly ones for each establishment, then end-of-contract,
// single end-of-contract and bootstrap rows of its contracts. Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/GrilleDsnBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "bench/RejeuBanc.h"
#include "console/base/InstallationBases.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleDSN.h"
#include "console/fenetres/PanneauDSN.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieDsnDemo.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int NombreSalaries = 300;
constexpr int NombreLignes = 300;
const QString Code = QStringLiteral("DOS001");

struct Banc : TConsoleBanc
{
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    int AdrId = 0;
    QString Periode;
    std::unique_ptr<TVueDossier> Vue;
    QList<TInstructionRejeu> Chargement;

    Banc() : TConsoleBanc("GrilleDsnBench")
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = 3;
        std::vector<std::unique_ptr<TPartieDemo>> autres;
        autres.push_back(std::make_unique<TPartieDsnDemo>());
        Generer(o, u'g', std::move(autres));
        AdrId = DossiersDemo(o).front().AdrId;
        Periode = PeriodesDemo(o).back();
        EcrireLignes();
        Ouvrir();
    }
    ~Banc() override { Vue.reset(); }

    QString BasePaie() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code)); }

    // The open period's rows replaced by 300 rows in states 30 to 120.
    void EcrireLignes()
    {
        const QString base = BasePaie();
        Cnx.Executer(
            QStringLiteral("DELETE FROM `%1`.donnees_zovivivazud_dsn WHERE DSD_PERIODE = '%2'").arg(base, Periode));
        const QList<QStringList> etabs =
            Cnx.Lignes(QStringLiteral("SELECT ETAB_ID FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID").arg(base));
        const QList<QStringList> contrats = Cnx.Lignes(
            QStringLiteral("SELECT CTT_ID, ETAB_ID FROM `%1`.CONTRAT WHERE LEFT(CTT_DATE_ENTREE, 6) <= '%2' AND "
                           "(CTT_DATE_SORTIE = '' OR LEFT(CTT_DATE_SORTIE, 6) >= '%2') ORDER BY CTT_ID")
                .arg(base, Periode));
        if (contrats.isEmpty())
            throw std::runtime_error("aucun contrat sur la période ouverte");
        int dsd =
            Cnx.Lignes(QStringLiteral("SELECT COALESCE(MAX(DSD_ID), 0) FROM `%1`.donnees_zovivivazud_dsn").arg(base))
                .value(0)
                .value(0)
                .toInt();
        int dsn =
            Cnx.Lignes(QStringLiteral("SELECT COALESCE(MAX(DSN_ID), 0) FROM `%1`.donnees_zovivivazud_dsn").arg(base))
                .value(0)
                .value(0)
                .toInt();
        TInsertionsDemo r(Cnx, base, QStringLiteral("donnees_zovivivazud_dsn"),
                          {"DSD_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "DSN_ID", "DSD_I_ETAT", "DSD_PERIODE",
                           "DSD_NATURE", "DSD_CHAMP", "DSD_TYPE", "DSN_LIEE_ID", "DSD_MEMO_COMMENTAIRE", "DSD_DEPOT",
                           "DSD_B_VISUALISEE", "DSD_B_BLOQUER_CALCUL", "DSD_EVT_DECLENCHEUR",
                           "DSD_DERNIER_SIRET_CONNU"});
        static const int etats[] = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        static const char* natures[] = {"02", "07", "08"};
        int n = 0;
        const auto ligne = [&](int Etab, int Ctt, const char* Nature) {
            r.Ajouter({++dsd, Etab, Ctt, 0, ++dsn, etats[n % 10], Periode, QString::fromLatin1(Nature),
                       QStringLiteral("01"), QStringLiteral("01"), 0, QString(), QStringLiteral("01"), -1, 0,
                       QStringLiteral("00"), QString()});
            ++n;
        };
        for (const QStringList& e : etabs)
            ligne(e.value(0).toInt(), 0, "01");
        for (int i = 0; n < NombreLignes; ++i) {
            const QStringList& c = contrats[i % contrats.size()];
            ligne(c.value(1).toInt(), c.value(0).toInt(), natures[(i / contrats.size()) % 3]);
        }
        r.Envoyer();
    }

    void InstallerFacade()
    {
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(AdrId), QStringLiteral("Dossier 1"), QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
    }
    // The view opened on the open period: its first load writes each
    // DSN's synthesis.
    void Ouvrir()
    {
        InstallerFacade();
        Vue.reset(TFrameZovivivazudDossier::Creer(Code, QStringLiteral("Software\\GrilleDsnBench")));
    }
    void Fermer()
    {
        Vue.reset();
        Liberer();
    }
    TFrameZovivivazudDossier& LaVue() { return *static_cast<TFrameZovivivazudDossier*>(Vue.get()); }
    int Lignes() { return LaVue().PanneauDSN()->Modele()->rowCount(); }
};

using LeBanc = TBancUnique<Banc>;

bool Pret(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return false;
    if (LeBanc::Obtenir().Lignes() != NombreLignes) {
        Etat.SkipWithError("la grille n'a pas ses 300 lignes");
        return false;
    }
    return true;
}

void ChargerGrilleDSN(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    for (auto _ : Etat)
        b.LaVue().ChargerGrilleDSN();
    Etat.counters["lignes"] = double(b.Lignes());
}

void ChargerGrilleDSNRejeu(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    MesurerRejeu(Etat, b.Rejeu, b.Chargement, [&] {
        return b.Rejeu.Capturer([&] { b.Fermer(); }, [&] { b.Ouvrir(); }, [&] { b.LaVue().ChargerGrilleDSN(); });
    });
}

} // namespace

// The load beside its replay, alternating.
int main(int argc, char** argv)
{
    EnregistrerAlternes("ChargerGrilleDSN", &ChargerGrilleDSN, "ChargerGrilleDSNRejeu", &ChargerGrilleDSNRejeu, 10);
    return ExecuterBancs<Banc>(argc, argv);
}
