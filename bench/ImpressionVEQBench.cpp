// A salary journal printed by the report engine: the state written by the
// template fixture script (header with its title and "PAGE(G)", column
// titles, establishment and employee breaks with their sums, detail lines
// of code, label, base, rate and amount, a derived line, a footer with the
// page's sum) over an SQLite table made by sqlite3 for about 200 pages.
//   BM_EtatPDF        the engine to PDF, the finisher (qpdf) included;
//   BM_QPainterDirect the same pages (same texts, fonts, places and page
//                     breaks, the rows read beforehand) drawn straight into
//                     a QPdfWriter;
//   BM_EtatCache      the hidden recorder's pass (page count, label picture).
// They run alternately in the same process, after one untimed run of each
// (fonts, shaping and the writers' first-use costs paid alike);
// PicMemoireMo is the process's peak resident size after the run.
#include "bench/BancUnique.h"
#include "bench/JournalBanc.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "testsupport/RepertoireSource.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The journal under this program's name, made once and dropped at the end
// of main, before the statics the application's clean-up uses.
struct TJournal : qelbench::JournalBanc
{
    TJournal() : JournalBanc("ImpressionVEQBench") { }
};

// One run of the engine; its page count.
int ImprimerEtat(qelbench::JournalBanc& B, TDestinationImpression Destination)
{
    TImpressionVEQ etat;
    etat.SetFichierSource(B.Etat);
    etat.Charger();
    etat.InitialiserSourceDeDonnees();
    etat.SetDestImp(Destination);
    QELImprimantes::PDFPartage().SetFileName(B.Dossier.filePath(QStringLiteral("journal.pdf")));
    etat.Imprimer();
    return etat.NbPagesReel();
}

// The same pages drawn by hand; their count.
int DessinerDirect(qelbench::JournalBanc& B)
{
    QPdfWriter pdf(B.Dossier.filePath(QStringLiteral("direct.pdf")));
    pdf.setResolution(96);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&pdf);
    qelbench::JournalDirect j(p, [&pdf] { pdf.newPage(); });
    const int pages = j.Dessiner(B.Donnees);
    p.end();
    return pages;
}

// The set-up, then each side run once untimed: the first run in a process
// pays for the fonts and the writers' first use.
qelbench::JournalBanc& LeBanc()
{
    static bool prechauffe = false;
    qelbench::JournalBanc& b = TBancUnique<TJournal>::Obtenir();
    if (!prechauffe) {
        prechauffe = true;
        ImprimerEtat(b, diPDF);
        DessinerDirect(b);
        ImprimerEtat(b, diNeant);
    }
    return b;
}

double PicMemoireMo()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

void Imprimer(benchmark::State& State, TDestinationImpression Destination)
{
    qelbench::JournalBanc& b = LeBanc();
    int pages = 0;
    for (auto _ : State)
        pages = ImprimerEtat(b, Destination);
    State.counters["Pages"] = pages;
    State.counters["PicMemoireMo"] = PicMemoireMo();
}

void BM_EtatPDF(benchmark::State& State)
{
    Imprimer(State, diPDF);
}

void BM_EtatCache(benchmark::State& State)
{
    Imprimer(State, diNeant);
}

void BM_QPainterDirect(benchmark::State& State)
{
    qelbench::JournalBanc& b = LeBanc();
    int pages = 0;
    for (auto _ : State)
        pages = DessinerDirect(b);
    State.counters["Pages"] = pages;
}

} // namespace

// Alternately, the engine first.
BENCHMARK(BM_EtatPDF)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtatCache)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtatPDF)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtatCache)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtatPDF)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EtatCache)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return ExecuterBancs<TJournal>(argc, argv);
}
