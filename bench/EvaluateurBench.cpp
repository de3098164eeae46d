// The formula evaluator on a representative payroll grouping formula: a few
// @SI branches and arithmetic over 20 variables, evaluated 100,000 times.
// The evaluator keeps what it parsed; beside its runs, the same run times a
// fresh evaluator at each evaluation (everything parsed again, as a first
// run does), and the two halves on the same statements: the parsing alone
// (operator translation and parenthesising) and the evaluation alone of the
// already parenthesised texts.
#include "foundation/formula/Evaluateur.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

constexpr int Evaluations = 100'000;

const QString& FormuleRegroupement()
{
    static const QString formule =
        QStringLiteral("// Bases et cotisations du regroupement\r\n"
                       "BASE := V01 + V02 + V03 - V04 * 0,5;\r\n"
                       "PRIMES := (V05 + V06 + V07) * V08 / 100;\r\n"
                       "TAUX := @SI V09 > 1000 @ALORS 0,15 @SINON 0,1 @FSI;\r\n"
                       "PLAFOND := @SI BASE > V10 @ALORS V10 @SINON BASE @FSI;\r\n"
                       "COTIS := @ARM(PLAFOND * TAUX) + @ARM(PRIMES * V11 / 100);\r\n"
                       "ABATT := @SI V12 = 1 @ALORS V13 * 0,0175 @SINON 0 @FSI;\r\n"
                       "NET := BASE + PRIMES - COTIS - ABATT + (V14 + V15 + V16) @MIN 0 - V17 @DIV 3 + V18 @MOD 7 "
                       "+ @ARR(V19 * V20 / 12)");
    return formule;
}

QStringList Variables()
{
    const char* const valeurs[] = {"1500", "320,5", "80",  "45",  "120", "60", "35", "12,5", "1800", "2000",
                                   "7,3",  "1",     "950", "-20", "15",  "2",  "10", "23",   "4,75", "36"};
    QStringList lignes;
    for (int i = 0; i < 20; ++i)
        lignes << QStringLiteral("V%1=%2").arg(i + 1, 2, 10, QChar(u'0')).arg(QString::fromUtf8(valeurs[i]));
    return lignes;
}

// The expressions the evaluation parses: those of the plain statements, and
// those the conditions become (the test and the two branches).
const QStringList& Expressions()
{
    static const QStringList expressions = {
        "V01 + V02 + V03 - V04 * 0,5",
        "(V05 + V06 + V07) * V08 / 100",
        "@SI0 V09 > 1000 @ALORS0 @@_A0 @FSI0",
        "0,15",
        "0,1",
        "@SI0 BASE > V10 @ALORS0 @@_A0 @FSI0",
        "V10",
        "BASE",
        "@ARM(PLAFOND * TAUX) + @ARM(PRIMES * V11 / 100)",
        "@SI0 V12 = 1 @ALORS0 @@_A0 @FSI0",
        "V13 * 0,0175",
        "0",
        "BASE + PRIMES - COTIS - ABATT + (V14 + V15 + V16) @MIN 0 - V17 @DIV 3 + V18 @MOD 7 "
        "+ @ARR(V19 * V20 / 12)",
    };
    return expressions;
}

QStringList VariablesCalculees()
{
    TEvaluateur ev;
    ev.Variables() = Variables();
    ev.SetFormule(FormuleRegroupement());
    ev.Calculer();
    return ev.Variables();
}

void BM_CalculerFormuleRegroupement(benchmark::State& state)
{
    TEvaluateur ev;
    const QStringList variables = Variables();
    ev.SetFormule(FormuleRegroupement());
    double net = 0;
    for (auto _ : state) {
        ev.Variables() = variables;
        net = ev.Calculer();
        benchmark::DoNotOptimize(net);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(QStringLiteral("NET = %1").arg(net, 0, 'f', 6).toStdString());
}
BENCHMARK(BM_CalculerFormuleRegroupement)->Iterations(Evaluations)->Unit(benchmark::kMicrosecond);

// A new evaluator each time: the formula is parsed again at every evaluation.
void BM_CalculerEnAnalysantAChaqueFois(benchmark::State& state)
{
    const QStringList variables = Variables();
    double net = 0;
    for (auto _ : state) {
        TEvaluateur ev;
        ev.Variables() = variables;
        ev.SetFormule(FormuleRegroupement());
        net = ev.Calculer();
        benchmark::DoNotOptimize(net);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(QStringLiteral("NET = %1").arg(net, 0, 'f', 6).toStdString());
}
BENCHMARK(BM_CalculerEnAnalysantAChaqueFois)->Iterations(Evaluations)->Unit(benchmark::kMicrosecond);

// The parsing half: every expression of one evaluation translated and
// parenthesised.
void BM_AnalyseSeule(benchmark::State& state)
{
    TEvaluateur ev;
    const QStringList& expressions = Expressions();
    for (auto _ : state)
        for (const QString& e : expressions)
            benchmark::DoNotOptimize(ev.Parentheser(ev.TraduireFormule(e)));
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyseSeule)->Iterations(Evaluations)->Unit(benchmark::kMicrosecond);

// The evaluating half: the same expressions, already parenthesised, reduced
// to their values.
void BM_EvaluationSeule(benchmark::State& state)
{
    TEvaluateur ev;
    ev.Variables() = VariablesCalculees();
    QStringList prets;
    for (const QString& e : Expressions())
        prets << ev.Parentheser(ev.TraduireFormule(e));
    for (auto _ : state)
        for (const QString& p : prets)
            benchmark::DoNotOptimize(ev.ResoudreParentheses(p));
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluationSeule)->Iterations(Evaluations)->Unit(benchmark::kMicrosecond);

} // namespace
