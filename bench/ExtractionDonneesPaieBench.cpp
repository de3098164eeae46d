// The payroll data extraction and the partial-activity lines on a demo file
// of 300 employees over 12 periods, each beside the client doing the sums:
// - the extraction of every contract over the 12 months with four payslip-line
//   and two identity columns (one row per contract, then one per contract and
//   month) beside one GROUP BY CTT_ID, RUB_ID over the same range run by the
//   mariadb client (process start included); the cost of one grouping cell
//   is the extraction with one grouping column minus the one without, divided
//   by the cells;
// - the partial-activity lines of every establishment for one month beside
//   one query of the four amounts per contract by the client.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/ExtractionDonneesPaieBench
#include "bench/BancUnique.h"
#include "bench/DemoBanc.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/ActivitePartielle.h"
#include "console/gestion/ExtractionDonneesPaie.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieActivitePartielleDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "demo/generateur/PartieRegroupementsDemo.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUuid>

#include <memory>

namespace {

// Banc generates one demo firm on the private server, opens its common and client-file bases and
// lends them to the benchmarks below. Each benchmark first asks LeBanc::Pret, returning at once if
// it refuses, then builds what it can before its timed loop. The product's side goes through
// Demande or TCalculActivitePartielle, the baseline's through one SQL text handed to the mariadb
// client, both over the same generated months. The destructor closes the bases and then drops each
// schema carrying the run's prefix.
constexpr int NombreSalaries = 300;
constexpr int NombrePeriodes = 12;

// Holds the state shared by the benchmarks. A missing server leaves Erreur filled and everything
// after it at its defaults: null bases, an empty Prefixe and zero months.
struct Banc
{
    qeltest::MariaDbServer Serveur;
    QString Prefixe;
    QString Erreur;
    TQELConnexionMySQL Cnx;
    QString BaseDossier, BaseCommune;
    std::unique_ptr<TQELDataBase> Dossier, Commune;
    // Owned here and lent as a bare pointer to each request, like the two bases, so a request must
    // not outlive the Banc.
    std::unique_ptr<TQELMemTable> Signaletique = CreerTableSignaletique();
    // First month and year, then last month and year, of the generated periods; zero until the
    // demo has been generated.
    int M1 = 0, A1 = 0, M2 = 0, A2 = 0;
    // Deb and Fin are year, month and day run together as text, for the client's SQL; MoisActivite
    // has the year and month only.
    QString Deb, Fin, MoisActivite;
    QStringList Etablissements;

    Banc()
    {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so they are
        // static and not locals of the constructor.
        static int argc = 1;
        static char nom[] = "ExtractionDonneesPaieBench";
        static char* argv[] = {nom, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            return;
        }
        Cnx.SetHote(Serveur.Host);
        Cnx.SetPort(Serveur.Port);
        Cnx.SetUtilisateur(Serveur.User);
        Cnx.SetMotDePasse(Serveur.Password);
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = NombrePeriodes;
        // Eight hexadecimal digits of a new UUID set this run's bases apart from another's, for
        // example x1a2b3c4d_. The destructor finds the bases again by this prefix alone.
        o.Prefixe = QStringLiteral("x") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        o.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
        Prefixe = o.Prefixe;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieRegroupementsDemo>());
        g.Ajouter(std::make_unique<TPartieActivitePartielleDemo>());
        g.Executer(Cnx);
        const std::vector<QString> periodes = PeriodesDemo(o);
        // A period starts with four digits of year and two of month: 202403 gives 2024 from
        // left(4) and 3 from mid(4, 2).
        A1 = periodes.front().left(4).toInt();
        M1 = periodes.front().mid(4, 2).toInt();
        A2 = periodes.back().left(4).toInt();
        M2 = periodes.back().mid(4, 2).toInt();
        // Deb and Fin bound the client's query by the same first and last periods that M1, A1, M2
        // and A2 give the extraction.
        Deb = periodes.front() + QStringLiteral("01");
        Fin = periodes.back() + QStringLiteral("31");
        MoisActivite = TPartieActivitePartielleDemo::Mois(periodes);
        TQELMoteurMySQL::EnregistrerClasse();
        // Lower case here matches the lower-cased prefix the destructor searches for.
        BaseCommune = (Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
        BaseDossier = (Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"))).toLower();
        Commune = Ouvrir(BaseCommune, QStringLiteral("DB_C_PAIEQEL.STRUCT"));
        Dossier = Ouvrir(BaseDossier, QStringLiteral("DB_PAIE.STRUCT"));
        // Read once during set-up, so that listing the establishments is not part of the
        // partial-activity timing.
        for (const QStringList& l :
             Cnx.Lignes(QStringLiteral("SELECT ETAB_MATRICULE FROM `%1`.ETABLISSEMENT").arg(BaseDossier)))
            Etablissements << l.value(0);
    }
    ~Banc()
    {
        // Both bases are closed before their schemas are dropped.
        Dossier.reset();
        Commune.reset();
        // Without this test an empty prefix, as after a missing server, would turn the pattern
        // into a lone % and select every schema for dropping.
        if (!Prefixe.isEmpty())
            for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                                  "WHERE SCHEMA_NAME LIKE '%1%'")
                                                       .arg(Prefixe.toLower())))
                Serveur.DropDatabase(l[0]);
    }
    std::unique_ptr<TQELDataBase> Ouvrir(const QString& Base, const QString& Structure) const
    {
        return OuvrirBaseDemo(Serveur, Base, Structure);
    }
    // Builds the request for one extraction. Only the break and the optional grouping column vary,
    // so two runs that differ in one argument differ in that feature alone.
    TDemandeExtraction Demande(bool Rupture, bool AvecRegroupement) const
    {
        TDemandeExtraction d;
        d.BaseDossier = Dossier.get();
        d.BaseCPaie = Commune.get();
        d.Signaletique = Signaletique.get();
        d.PremierEtab = QStringLiteral("E00");
        d.DernierEtab = QStringLiteral("E99");
        d.PremierSalarie = QStringLiteral("0");
        d.DernierSalarie = QStringLiteral("ZZZZZ");
        d.MoisDeb = M1;
        d.AnneeDeb = A1;
        d.MoisFin = M2;
        d.AnneeFin = A2;
        d.Rupture = Rupture;
        d.Colonnes.Ajouter(QStringLiteral("SAL_NIR"), QStringLiteral("NIR"));
        d.Colonnes.Ajouter(QStringLiteral("SAL_PRENOM"), QStringLiteral("Prénom"));
        // The names end in LB_R_MT_1, LB_R_MT_3 and LB_R_MT_6, the three amounts that
        // ExtractionGroupByClient sums.
        for (const char* c : {"1000_LB_R_MT_3", "2000_LB_R_MT_3", "2010_LB_R_MT_1", "4010_LB_R_MT_6"})
            d.Colonnes.Ajouter(QString::fromLatin1(c), QString::fromLatin1(c));
        if (AvecRegroupement)
            d.Colonnes.Ajouter(QStringLiteral("R[PRIMES]"), QStringLiteral("R[PRIMES]"));
        return d;
    }
};

using LeBanc = TBancUnique<Banc>;

// Range 0: one row per contract; 1: per contract and month. Range 1 of the
// second argument adds one grouping column.
void Extraction(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat) {
        // A new request and a new extraction on each pass, so their construction and the loading
        // of the ranges are timed with the calculation.
        TExtractionDonneesPaie e(b.Demande(Etat.range(0) != 0, Etat.range(1) != 0));
        e.ChargerPlages();
        lignes = e.Calculer()->RecordCount();
    }
    Etat.counters["lignes"] = lignes;
    // The invariant rate multiplies the rows by the iterations and divides by the time; the
    // inversion turns it into seconds per row. With 300 rows, 2 iterations and 6 s counted in all,
    // it shows 6 / (300 × 2) = 0.01.
    Etat.counters["s_par_ligne"] =
        benchmark::Counter(lignes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ExtractionGroupByClient(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // Keeps the payslips that start on or after Deb and end on or before Fin, and gives one line
    // per contract and RUB_ID. Every RUB_ID found is summed, not just those Demande names.
    const QString requete =
        QStringLiteral(
            "SELECT B.CTT_ID, LB.RUB_ID, SUM(LB_R_MT_1), SUM(LB_R_MT_3), SUM(LB_R_MT_6) FROM BULLETIN B JOIN "
            "LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE B.BUL_DATE_DEB >= '%1' AND B.BUL_DATE_FIN <= "
            "'%2' GROUP BY B.CTT_ID, LB.RUB_ID")
            .arg(b.Deb, b.Fin);
    for (auto _ : Etat)
        benchmark::DoNotOptimize(qeltest::SortieClientMariaDb(
            b.Serveur, b.BaseDossier, {QStringLiteral("--batch"), QStringLiteral("--execute=") + requete}));
}

// Runs the calculation once per establishment, since it takes one establishment code at a time,
// and adds up the lines. One timed pass is therefore the whole client file.
void ActivitePartielle(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const int mois = b.MoisActivite.mid(4, 2).toInt(), annee = b.MoisActivite.left(4).toInt();
    int lignes = 0;
    for (auto _ : Etat) {
        // Reset on each pass, so the counter shows the lines of one pass; otherwise three
        // iterations would show three times as many.
        lignes = 0;
        for (const QString& etab : b.Etablissements)
            lignes += static_cast<int>(TCalculActivitePartielle::Calculer(b.Dossier.get(), b.Commune.get(),
                                                                          QStringLiteral("DOS001"), etab, mois, annee,
                                                                          QStringLiteral("/tmp"))
                                           .Lignes.size());
    }
    Etat.counters["lignes"] = lignes;
}

void ActivitePartielleClient(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // Each IF yields 0 for the lines of other RUB_IDs, so one pass over the payslip lines fills
    // the four sums. A contract with 10 in LB_R_MT_7 on a 5030 line and 4 on a 5031 line gets 10
    // and 4 in the first two; one with neither still gets a row of zeros. No establishment filter
    // is needed, as the query covers them all at once.
    const QString requete =
        QStringLiteral("SELECT B.CTT_ID, SUM(IF(LB.RUB_ID = 5030, LB.LB_R_MT_7, 0)), SUM(IF(LB.RUB_ID = 5031, "
                       "LB.LB_R_MT_7, 0)), SUM(IF(LB.RUB_ID = 5030, LB.LB_R_MT_2, 0)), SUM(IF(LB.RUB_ID = 5031, "
                       "LB.LB_R_MT_2, 0)) FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE "
                       "B.BUL_PERIODE = '%1' GROUP BY B.CTT_ID")
            .arg(b.MoisActivite);
    for (auto _ : Etat)
        benchmark::DoNotOptimize(qeltest::SortieClientMariaDb(
            b.Serveur, b.BaseDossier, {QStringLiteral("--batch"), QStringLiteral("--execute=") + requete}));
}

} // namespace

// Alternating: each measure beside its baseline.
BENCHMARK(Extraction)->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(2);
// Registered again after the monthly extraction, so that the baseline is measured at two moments
// of the run.
BENCHMARK(ExtractionGroupByClient)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Extraction)->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExtractionGroupByClient)->Unit(benchmark::kMillisecond)->Iterations(5);
// Same as the first run but for the grouping column; the difference between the two is the cost of
// the grouping.
BENCHMARK(Extraction)->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ActivitePartielle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ActivitePartielleClient)->Unit(benchmark::kMillisecond)->Iterations(5);

// The bases are closed and dropped before the program's statics go away.
int main(int argc, char** argv)
{
    return ExecuterBancs<Banc>(argc, argv);
}
