// The report designer on a 200-component template written by the file
// format's fixture script:
//   BM_Concepteur/n  a fresh process of `veqtool designer FILE --script
//                    "select-all;drag 16 0;save OUT"`: the window opened
//                    offscreen, the template loaded, every component taken
//                    by a rubber band, dragged 16 pixels in 8 mouse moves,
//                    saved under another name;
//   BM_Roundtrip/n   beside it, a fresh process of `veqtool roundtrip FILE
//                    OUT`: the same template loaded into a bare design
//                    surface and saved;
// alternately, three rounds (the worst of each is the figure).
//   BM_Deplacement   in this process: the same template in a designer
//                    window offscreen, everything selected, dragged back and
//                    forth; each mouse move timed until its repaint is done
//                    (the event and the paint it posts): p95 in
//                    milliseconds, wall and this thread's processor time.
#include "bench/BancUnique.h"
#include "bench/MoteurEtatsBanc.h"
#include "bench/ProcessusBanc.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CBande.h"
#include "testsupport/RepertoireSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Composants = 200;

struct Banc
{
    Banc()
    {
        App = qelbench::DemarrerMoteurEtats("ConcepteurBench");
        Modele = Dossier.filePath(QStringLiteral("grand.veq"));
        QProcess p;
        p.start(QStringLiteral("python3"),
                {QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/veq/fixtures_veq.py")),
                 QStringLiteral("--grand"), Modele, QString::number(Composants)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qFatal("fixtures_veq.py --grand a échoué");
    }
    std::unique_ptr<QApplication> App;
    QTemporaryDir Dossier;
    QString Modele;
};

// Dropped at the end of main, with its application, before the statics
// the application's clean-up uses (a crash at exit otherwise).
Banc& LeBanc()
{
    return TBancUnique<Banc>::Obtenir();
}

std::string Local(const QString& Chemin)
{
    return QFile::encodeName(Chemin).toStdString();
}

std::string Veqtool()
{
    return Local(qeltest::RepertoireConstruction() + QStringLiteral("/reports/veqtool/veqtool"));
}

// Arguments(n) for the n-th run.
void Processus(benchmark::State& State, const std::function<std::vector<std::string>(int)>& Arguments)
{
    int n = 0;
    for (auto _ : State) {
        const TFinProcessus fin = ExecuterJusquAuBout(Arguments(++n), std::string(), true);
        if (!fin.Reussi) {
            State.SkipWithError("le processus a échoué");
            return;
        }
        State.SetIterationTime(fin.Secondes);
    }
}

// Each run saves to a file of its own, so that no overwrite is asked.
std::string Sortie(const char* Nom, int N)
{
    static int serie = 0;
    return Local(LeBanc().Dossier.filePath(QStringLiteral("%1-%2-%3.veq").arg(QLatin1String(Nom)).arg(++serie).arg(N)));
}

void BM_Concepteur(benchmark::State& State)
{
    Processus(State, [](int N) -> std::vector<std::string> {
        return {Veqtool(), "designer", Local(LeBanc().Modele), "--script",
                "select-all;drag 16 0;save " + Sortie("concepteur", N)};
    });
}

void BM_Roundtrip(benchmark::State& State)
{
    Processus(State, [](int N) -> std::vector<std::string> {
        return {Veqtool(), "roundtrip", Local(LeBanc().Modele), Sortie("roundtrip", N)};
    });
}

void BM_Deplacement(benchmark::State& State)
{
    Banc& b = LeBanc();
    TDialoguesEditionReponses dialogues;
    TFormEdition f;
    f.SetDialogues(&dialogues);
    f.setWindowState(Qt::WindowNoState);
    f.resize(1280, 900);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f) || !f.OuvrirFichier(b.Modele)) {
        State.SkipWithError("ouverture impossible");
        return;
    }
    QWidget* c = f.Canevas();
    // From the header's free corner over the whole page.
    const TCBande* entete = f.FondDePage().LComposant(1);
    const TCBande* pied = f.FondDePage().LComposant(3);
    const QPoint depart(entete->Left() + 2, entete->Top() + 2);
    const QPoint fin(pied->Left() + pied->Width() + 10, pied->Top() + pied->Height() + 10);
    QTest::mousePress(c, Qt::LeftButton, {}, depart);
    QTest::mouseMove(c, fin);
    QTest::mouseRelease(c, Qt::LeftButton, {}, fin);
    State.counters["Selection"] = f.Selecteurs().Count();
    // Wall time, and this thread's processor time (the work itself, apart
    // from the machine's load).
    std::vector<double> durees, processeur;
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    int sens = 1;
    for (auto _ : State) {
        const QPoint prise = f.Selecteurs().Selecteur()->Bounds().center();
        QTest::mousePress(c, Qt::LeftButton, {}, prise);
        for (int i = 1; i <= 8; ++i) {
            QElapsedTimer t;
            t.start();
            const double c0 = cpu();
            QTest::mouseMove(c, prise + QPoint(sens * 2 * i, 0));
            QApplication::processEvents();
            durees.push_back(t.nsecsElapsed() / 1e6);
            processeur.push_back(cpu() - c0);
        }
        QTest::mouseRelease(c, Qt::LeftButton, {}, prise + QPoint(sens * 16, 0));
        QApplication::processEvents();
        sens = -sens;
    }
    const auto p95 = [](std::vector<double> V) {
        std::sort(V.begin(), V.end());
        return V.at(std::min(V.size() - 1, V.size() * 95 / 100));
    };
    State.counters["DeplacementsMs_p95"] = p95(durees);
    State.counters["DeplacementsMs_max"] = *std::max_element(durees.begin(), durees.end());
    State.counters["DeplacementsCpuMs_p95"] = p95(processeur);
    f.SetEnregistre(true);
}

} // namespace

BENCHMARK(BM_Concepteur)->Name("BM_Concepteur/1")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roundtrip)->Name("BM_Roundtrip/1")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concepteur)->Name("BM_Concepteur/2")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roundtrip)->Name("BM_Roundtrip/2")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concepteur)->Name("BM_Concepteur/3")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roundtrip)->Name("BM_Roundtrip/3")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deplacement)->Iterations(25)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return ExecuterBancs<Banc>(argc, argv);
}
