// The payroll groupings evaluator on one contract's 300 payslip lines over
// 12 months: 50 groupings of 10 amount tokens each, over the whole year and
// month by month, beside the formula evaluator alone on the same formulas
// with the token sums given as variables, those sums taken by one pass over
// a std::vector of the same lines.
//
// Then a month module's first question on a common base of 2,000 variables
// with 36 monthly versions each, beside the statement the data layer sends
// (read from the server's general log) run by the mariadb client. Server
// from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/RegroupementsPaieBench
#include "console/base/InstallationBases.h"
#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/formula/Evaluateur.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <array>
#include <vector>

namespace {

// Times two separate things on generated data. The first four benchmarks share Donnees: the same
// amounts go into a result table and a plain vector, and each grouping exists twice, as a formula
// of range tokens for TQelCalculRegroupementPaie and as a formula of variables that Evaluateur
// fills with sums it takes itself. The last two share LaBase, which installs databases on a
// server, fills one table, then captures the statement a module sends so that the client can run
// the same text. Both sets are built on first use, ahead of the timed loop; without a server only
// the last two are skipped.
constexpr int NbMois = 12;
constexpr int LignesParMois = 25; // 300 lines
constexpr int NbRegroupements = 50;
constexpr int JetonsParRegroupement = 10;

// Mt[c] holds column c + 1 in raw Currency units, the same integers that Currency::FromRaw
// receives for the table.
struct TLigne
{
    int Rub;
    int Mois;
    std::array<qint64, 10> Mt;
};

// Stands for the sum of one column over the lines whose Rub lies from RubDeb to RubFin, both ends
// included. Colonne counts from 1.
struct TJeton
{
    int Colonne;
    int RubDeb;
    int RubFin;
};

// Jetons, Formules and FormulesVariables run in parallel: entry r of each describes the same
// grouping, and its token j is variable T(j + 1).
struct TDonnees
{
    std::vector<TLigne> Lignes;
    std::unique_ptr<TQELMemTable> Table;
    std::vector<std::vector<TJeton>> Jetons;
    QStringList Formules;          // with the amount tokens
    QStringList FormulesVariables; // the tokens as variables T1..T10

    TDonnees()
    {
        Table = TFichierBulletin::CreerTableResultat();
        for (int m = 1; m <= NbMois; ++m)
            for (int i = 0; i < LignesParMois; ++i) {
                // The same 25 rubs come back every month, from 2000 to 2096 in steps of 4.
                TLigne l{2000 + i * 4, m, {}};
                // Month 3 with i = 2 and c = 1 gives (3000 + 74 + 11) * 100 = 308,500 raw units.
                for (int c = 0; c < 10; ++c)
                    l.Mt[static_cast<size_t>(c)] = (qint64(m) * 1000 + i * 37 + c * 11) * 100;
                Lignes.push_back(l);
                Table->Append();
                Table->FieldByName("CTT_ID")->SetAsInteger(1);
                Table->FieldByName("RUB_ID")->SetAsInteger(l.Rub);
                const QString mois = QStringLiteral("2024%1").arg(m, 2, 10, QChar(u'0'));
                Table->FieldByName("BUL_DATE_DEB")->SetAsString(mois + QStringLiteral("01"));
                // The 28th exists in every month, so one rule gives valid dates and each line
                // stays inside its month.
                Table->FieldByName("BUL_DATE_FIN")->SetAsString(mois + QStringLiteral("28"));
                for (int c = 0; c < 10; ++c)
                    Table->FieldByName(QStringLiteral("LB_R_MT_%1").arg(c + 1))
                        ->SetAsCurrency(Currency::FromRaw(l.Mt[static_cast<size_t>(c)]));
                Table->Post();
            }
        for (int r = 0; r < NbRegroupements; ++r) {
            std::vector<TJeton> jetons;
            QStringList avec, sans;
            for (int j = 0; j < JetonsParRegroupement; ++j) {
                // t carries the column and the start; u adds the end, which is computed from that
                // start. For r = 1 and j = 2 this gives column 4, start 2000 + 13 * 4 = 2052 and
                // end 2060, so F4[2052:2060] covers rubs 2052, 2056 and 2060.
                const TJeton t{(r + j) % 10 + 1, 2000 + ((r * 7 + j * 3) % 24) * 4, 0};
                // The start is always an existing rub, at most 2092. The end can reach 2100, past
                // the last rub, and the range then covers fewer of them.
                const TJeton u{t.Colonne, t.RubDeb, t.RubDeb + (j % 3) * 4};
                jetons.push_back(u);
                avec << QStringLiteral("F%1[%2:%3]").arg(u.Colonne).arg(u.RubDeb).arg(u.RubFin);
                sans << QStringLiteral("T%1").arg(j + 1);
            }
            Jetons.push_back(jetons);
            Formules << avec.join(j_Operateurs(r));
            FormulesVariables << sans.join(j_Operateurs(r));
        }
    }

    // Odd groupings add their tokens and even ones subtract them: grouping 0 reads T1 - T2 and so
    // on to T10. Both forms of a formula must be joined by the same operator to stay comparable.
    static QString j_Operateurs(int R) { return R % 2 ? QStringLiteral(" + ") : QStringLiteral(" - "); }
};

TDonnees& Donnees()
{
    static TDonnees d;
    return d;
}

const TPeriode Annee{EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)};

// Each turn builds a new evaluator, so nothing held in the object carries over to the next one.
// ParMois puts an @PERIODE line ahead of each formula.
void Regroupements(benchmark::State& State, bool ParMois)
{
    TDonnees& d = Donnees();
    TQelModuleInfosVariables* module = nullptr;
    qint64 total = 0;
    for (auto _ : State) {
        TQelCalculRegroupementPaie e(d.Table.get(), nullptr, nullptr, nullptr, nullptr, module, nullptr);
        for (const QString& f : d.Formules)
            total += e.Calculer(ParMois ? QStringLiteral("@PERIODE\r\n") + f : f, Annee, 1).Valeur;
    }
    benchmark::DoNotOptimize(total);
    State.counters["regroupements"] = NbRegroupements;
}

// The baseline: one pass over the vector for the token sums (of the year or
// of each month), then the formula evaluator with them as variables.
void Evaluateur(benchmark::State& State, bool ParMois)
{
    TDonnees& d = Donnees();
    double total = 0;
    for (auto _ : State) {
        for (int r = 0; r < NbRegroupements; ++r) {
            const std::vector<TJeton>& jetons = d.Jetons[static_cast<size_t>(r)];
            const int nbPasses = ParMois ? NbMois : 1;
            for (int p = 1; p <= nbPasses; ++p) {
                // Zeroed for each pass, so that one month's sums do not run into the next. The
                // size is also a limit: a grouping with more than JetonsParRegroupement tokens
                // would write past the end.
                std::array<qint64, JetonsParRegroupement> sommes{};
                for (const TLigne& l : d.Lignes) {
                    if (ParMois && l.Mois != p)
                        continue;
                    // There is no break after a match: ranges can overlap, and a line counts in
                    // each token that covers it.
                    for (size_t j = 0; j < jetons.size(); ++j)
                        if (l.Rub >= jetons[j].RubDeb && l.Rub <= jetons[j].RubFin)
                            sommes[j] += l.Mt[static_cast<size_t>(jetons[j].Colonne - 1)];
                }
                TEvaluateur e;
                e.SetFormule(d.FormulesVariables[r]);
                // Variables are handed over as Name=value text, so the integer sums go back
                // through Currency to be written as amounts.
                for (size_t j = 0; j < jetons.size(); ++j)
                    e.Variables() << QStringLiteral("T%1=").arg(j + 1) + CurrToStr(Currency::FromRaw(sommes[j]));
                total += e.Calculer();
            }
        }
    }
    benchmark::DoNotOptimize(total);
    State.counters["regroupements"] = NbRegroupements;
}

// The second argument is only the case's name in the results, unrelated to the constant Annee; the
// boolean is what reaches ParMois.
BENCHMARK_CAPTURE(Regroupements, Annee, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Evaluateur, Annee, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Regroupements, ParMois, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Evaluateur, ParMois, true)->Unit(benchmark::kMillisecond);

// ---- The month module on the server --------------------------------------------------------

constexpr int NbVariables = 2000;
constexpr int NbVersions = 36;

// When the server is absent or the statement was not captured, Erreur holds a message. Callers
// must test it before using Commune or Requete: without a server, Commune stays null.
struct TBase
{
    qeltest::MariaDbServer Serveur;
    TQELConnexionMySQL Cnx;
    QString Prefixe;
    QString Base;
    std::unique_ptr<TQELDataBase> Commune;
    QString Requete;
    QString Erreur;

    TBase()
    {
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral("serveur MariaDB privé absent (QEL_MARIADB_ENV)");
            return;
        }
        TQELMoteurMySQL::EnregistrerClasse();
        qeltest::ReglerConnexion(Cnx, Serveur);
        // Eight hexadecimal digits of a new UUID keep the databases of two runs apart and let the
        // destructor find its own by prefix.
        Prefixe = QStringLiteral("bv") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        const QString structures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
        TInstallationBases::InstallerBasesCommunes(Cnx, structures, Prefixe);
        Base = (Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
        // 2,000 variables, each with a version every month of three years.
        Cnx.Executer(QStringLiteral("START TRANSACTION"));
        QStringList lignes;
        for (int code = 1; code <= NbVariables; ++code)
            for (int v = 0; v < NbVersions; ++v) {
                // v counts months from January 2022, so v = 29 gives year 2024, month 6. In %4.25
                // only %4 is a placeholder and .25 stays as text: variable 1000 gets 1029.25 for
                // June 2024.
                lignes << QStringLiteral("(%1, %2, %3, 'V', 'Variable', %4.25, NULL)")
                              .arg(code)
                              .arg(2022 + v / 12)
                              .arg(v % 12 + 1)
                              .arg(code + v);
                // 72,000 rows make exactly 72 batches of 1,000, so nothing is left in lignes after
                // the loops. Counts that do not divide evenly would need a last send.
                if (lignes.size() == 1000) {
                    Cnx.Executer(QStringLiteral("INSERT INTO `%1`.VARIABLE (VAR_I_CODE, VAR_I_ANNEE, VAR_I_MOIS, "
                                                "VAR_NAT, VAR_LIB, VAR_R_BASE_SAL, VAR_R_TX_SAL) VALUES ")
                                     .arg(Base)
                                 + lignes.join(u','));
                    lignes.clear();
                }
            }
        // A single commit covers all the batches, rather than one for each INSERT.
        Cnx.Executer(QStringLiteral("COMMIT"));
        Commune =
            QELBdd::CreerConnexionMariaDB(Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User,
                                          Serveur.Password, structures, QStringLiteral("DB_C_PAIEQEL.STRUCT"), false);
        Commune->SetDatabaseName(Base);
        Commune->SetConnected(true);
        // The statement the data layer sends for a month, from the general
        // log, on the common base's own connection (the data layer reads
        // from a table only).
        TQELQuery fil;
        // The id is read through the same TQELDataBase that the module is given, and later picks
        // that connection's statements out of the log.
        fil.SetDataBase(Commune.get());
        fil.SetSQL({QStringLiteral("SELECT CONNECTION_ID() AS ID FROM VARIABLE LIMIT 1")});
        fil.Open();
        const QString connexion = fil.FieldByName(QStringLiteral("ID"))->AsString();
        {
            // The module is asked for the same month as in the timed loop, so the captured text is
            // the June 2024 statement. The inner block destroys the module before the log is read.
            const qeltest::JournalGeneralMariaDb journal(Serveur);
            {
                TQelModuleInfosVariables module(Commune.get());
                module.InfosVariableGenerale(1, 2024, 6, false);
            }
            // value(0) gives an empty string when no statement matched, which the test below turns
            // into a message.
            Requete =
                journal.Instructions({connexion}, QStringLiteral("argument LIKE '%FROM VARIABLE VARGEN%'")).value(0);
        }
        if (Requete.isEmpty())
            Erreur = QStringLiteral("requête des variables absente du journal général");
    }
    ~TBase()
    {
        // Closed first, so that the connection is gone before the database it uses is dropped.
        Commune.reset();
        // Base is set after Prefixe, so testing it also rules out an empty prefix, with which the
        // LIKE pattern would match every schema on the server.
        if (Serveur.Valid() && !Base.isEmpty())
            for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                                  "WHERE SCHEMA_NAME LIKE '%1%'")
                                                       .arg(Prefixe.toLower())))
                Serveur.DropDatabase(l[0]);
    }
};

// The first caller pays for the installation and the inserts, outside its timed loop. Destruction
// at program exit drops the databases.
TBase& LaBase()
{
    static TBase b;
    return b;
}

void PremiereQuestionDuMois(benchmark::State& State)
{
    TBase& b = LaBase();
    if (!b.Erreur.isEmpty()) {
        State.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    // Created once, so only Init and the question are timed.
    TQelModuleInfosVariables module(b.Commune.get());
    qint64 total = 0;
    for (auto _ : State) {
        // Each turn a new month module, read from the base.
        module.Init();
        total += module.InfosVariableGenerale(1000, 2024, 6, false).Montants[1].Valeur;
    }
    benchmark::DoNotOptimize(total);
}

void RequeteClientMariaDb(benchmark::State& State)
{
    TBase& b = LaBase();
    if (!b.Erreur.isEmpty()) {
        State.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    // The time covers the whole call, including whatever the client spends besides the statement
    // itself.
    for (auto _ : State) {
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            b.Serveur, QStringLiteral("mariadb"),
            {QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), QStringLiteral("--database=") + b.Base,
             QStringLiteral("--execute=") + b.Requete});
        // SkipWithError does not leave the loop by itself, hence the return. The client's own
        // error text becomes the message shown.
        if (r.Code != 0) {
            State.SkipWithError(r.Erreurs.constData());
            return;
        }
        benchmark::DoNotOptimize(r.Sortie.size());
    }
}

// Both run exactly five turns, so their averages rest on the same number of measures.
BENCHMARK(PremiereQuestionDuMois)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RequeteClientMariaDb)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
