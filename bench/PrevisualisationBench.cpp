// The 200-page salary journal (bench/JournalBanc.h) in the preview, as a
// user meets it:
//   BM_PrevisuProcessus  a fresh process of `veqtool preview --paginate`:
//                        queue, load, pagination on the hidden recorder,
//                        recording, the first page shown offscreen, exit;
//   BM_DirectProcessus   a fresh process of this program drawing the same
//                        pages by hand into QPictures twice (a counting pass,
//                        then a recording pass, the rows read beforehand with
//                        SQLite's C API) and the first page into an image;
// alternately, three rounds; PicMemoireMo is the child's peak resident size.
//   BM_AllerPage         in this process, the journal previewed once; forty
//                        pages in a fixed scattered order, each gone to and
//                        drawn at 150 % into a QImage: p95 in milliseconds;
//   BM_Pdftoppm          `pdftoppm -r 144 -f n -l n` on the engine's PDF of
//                        the journal, the same pages, one process each: p95.
#include "bench/BancUnique.h"
#include "bench/JournalBanc.h"
#include "bench/ProcessusBanc.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormPrev.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPicture>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

constexpr int PagesVisitees = 40;

// The journal under this program's name, made once and dropped at the end
// of main, before the statics the application's clean-up uses (a crash at
// exit otherwise).
struct TJournal : qelbench::JournalBanc
{
    TJournal() : JournalBanc("PrevisualisationBench") { }
};

qelbench::JournalBanc& LeBanc()
{
    return TBancUnique<TJournal>::Obtenir();
}

std::string Local(const QString& Chemin)
{
    return QFile::encodeName(Chemin).toStdString();
}

double P95(std::vector<double> Durees)
{
    std::sort(Durees.begin(), Durees.end());
    return Durees.at(std::min(Durees.size() - 1, size_t(Durees.size() * 95 / 100)));
}

void Enfant(benchmark::State& State, const std::vector<std::string>& Arguments)
{
    TFinProcessus fin;
    for (auto _ : State) {
        fin = ExecuterJusquAuBout(Arguments, std::string(), true);
        if (!fin.Reussi) {
            State.SkipWithError("le processus a échoué");
            return;
        }
        State.SetIterationTime(fin.Secondes);
    }
    State.counters["PicMemoireMo"] = double(fin.Usage.ru_maxrss) / 1024.0;
}

void BM_PrevisuProcessus(benchmark::State& State)
{
    qelbench::JournalBanc& b = LeBanc();
    Enfant(State,
           {Local(qeltest::RepertoireConstruction() + QStringLiteral("/reports/veqtool/veqtool")), "preview", "--alias",
            Local(QStringLiteral("ETATS=") + b.Fichier), "--paginate", Local(b.Etat)});
}

void BM_DirectProcessus(benchmark::State& State)
{
    Enfant(State, {"/proc/self/exe", "--direct", Local(LeBanc().Fichier)});
}

// The baseline's process: the rows, then the two passes, then page 1 shown.
int Direct(const char* Base)
{
    static int argc = 1;
    static char nom[] = "PrevisualisationBench";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<qelbench::Ligne> lignes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Base, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ETAB, SAL, NOM, CODE, LIBELLE, BASE, TAUX, MONTANT FROM JOURNAL ORDER BY NUM", -1,
                       &s, nullptr);
    const auto texte = [s](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        qelbench::Ligne l;
        l.Etab = texte(0);
        l.Sal = texte(1);
        l.Nom = texte(2);
        l.Code = texte(3);
        l.Libelle = texte(4);
        l.Base = sqlite3_column_double(s, 5);
        l.Taux = sqlite3_column_double(s, 6);
        l.Montant = sqlite3_column_double(s, 7);
        lignes.push_back(l);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);

    int pages = 0;
    std::list<QPicture> enregistrees;
    for (const bool garder : {false, true}) {
        std::list<QPicture> images(1);
        QPainter p(&images.back());
        qelbench::JournalDirect j(p, [&] {
            p.end();
            if (!garder)
                images.pop_front();
            images.emplace_back();
            p.begin(&images.back());
        });
        pages = j.Dessiner(lignes);
        p.end();
        if (garder)
            enregistrees = std::move(images);
    }
    QImage page(748, 1078, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    enregistrees.front().play(&p);
    p.end();
    std::printf("pages=%d\n", pages);
    return pages > 0 ? 0 : 1;
}

// Pages 1..N visited in a scattered order that is the same every run.
std::vector<int> Ordre(int NbPages)
{
    std::vector<int> ordre;
    for (int i = 0; i < PagesVisitees; ++i)
        ordre.push_back(1 + (i * 7919) % NbPages);
    return ordre;
}

void BM_AllerPage(benchmark::State& State)
{
    qelbench::JournalBanc& b = LeBanc();
    TPrevisualisationGenerique prev;
    prev.SetAfficherProgression(false);
    prev.AjouterEtat(QStringLiteral("Journal"), b.Etat);
    if (!prev.ChargerLesEtats() || prev.Paginer(false) != riDocImprimes) {
        State.SkipWithError("pagination impossible");
        return;
    }
    prev.Afficher();
    QApplication::processEvents();
    TFormPrev& f = prev.Moniteur();
    const std::vector<int> ordre = Ordre(f.NbPagesCourantes());
    std::vector<double> durees;
    for (auto _ : State) {
        durees.clear();
        for (const int n : ordre) {
            QElapsedTimer t;
            t.start();
            f.AllerPage(n);
            QImage image(1122, 1617, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            TPrinterPrevu::Visible().DessinerPage(p, QRectF(0, 0, image.width(), image.height()));
            p.end();
            durees.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    State.counters["p95ms"] = P95(durees);
    State.counters["Pages"] = f.NbPagesCourantes();
    f.close();
}

void BM_Pdftoppm(benchmark::State& State)
{
    qelbench::JournalBanc& b = LeBanc();
    const QString pdf = b.Dossier.filePath(QStringLiteral("journal.pdf"));
    TImpressionVEQ etat;
    etat.SetFichierSource(b.Etat);
    etat.Charger();
    etat.InitialiserSourceDeDonnees();
    etat.SetDestImp(diPDF);
    QELImprimantes::PDFPartage().SetFileName(pdf);
    etat.Imprimer();
    const int pages = etat.NbPagesReel();
    std::vector<double> durees;
    for (auto _ : State) {
        durees.clear();
        for (const int n : Ordre(pages)) {
            const std::string page = std::to_string(n);
            const TFinProcessus fin = ExecuterJusquAuBout(
                {"pdftoppm", "-r", "144", "-f", page, "-l", page, "-png", Local(pdf), Local(b.Dossier.filePath("p"))});
            if (!fin.Reussi) {
                State.SkipWithError("pdftoppm a échoué");
                return;
            }
            durees.push_back(fin.Secondes * 1000);
        }
    }
    State.counters["p95ms"] = P95(durees);
}

} // namespace

BENCHMARK(BM_PrevisuProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrevisuProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrevisuProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectProcessus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllerPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdftoppm)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline's fresh process is this program run with "--direct BASE".
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--direct") == 0)
        return Direct(argv[2]);
    return ExecuterBancs<TJournal>(argc, argv);
}
