// Text grids and data-grid copy beside their baselines: loading 50,000 (and
// 100,000) rows of 10 cells into the grid beside the same cells in a
// QStandardItemModel shown by a bare QTableView; sorting on an amount and on
// a text column beside std::sort of the same keys; grouping on a column of
// about 500 values; a two-word search beside the same expression matched
// over the same strings in a loop; the memory each grid holds; copying a
// 600,000-row data grid to the clipboard beside joining the same values
// from a std::vector of rows.
#include "bench/BancUnique.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/grids/DBGrid.h"
#include "ui/grids/QELGrid.h"
#include "ui/stringgrids/QELStringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// Creates the one QApplication on the first call and returns at once afterwards. Each benchmark
// that builds a widget or uses the clipboard calls it before anything else, since Qt needs the
// application to exist first.
void AssurerApplication()
{
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so they are
    // static and outlive this call.
    static int argc = 1;
    static char nom[] = "GrillesBench";
    static char* argv[] = {nom, nullptr};
    if (!QCoreApplication::instance()) {
        // Qt reads the platform name while the application is being built, so it must be set
        // first; with "offscreen", grab() and the clipboard work without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Resident memory of the process, in kB.
long MemoireResidente()
{
    // The second field of statm is the resident size in pages; times 4 it gives kB for 4 kB pages,
    // so 25,000 pages read as 100,000. An unreadable file gives 0.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> champs = f.readAll().split(' ');
    return champs.size() > 1 ? champs[1].toLong() * 4 : 0;
}

// Rows of 10 cells: 4 texts, 3 amounts, 3 dates; column 9 holds one of
// about 500 values.
std::vector<QStringList> Lignes(int Nombre)
{
    // The fixed seed gives the same rows to every call, so a grid and its baseline, which each
    // build their own, work on equal data; the 50,000 rows are also the first half of the 100,000.
    std::mt19937 aleas(42);
    std::uniform_int_distribution<int> montant(-500000, 5000000);
    std::uniform_int_distribution<int> jour(0, 3650);
    static const char* mots[] = {"PARIS", "LYON", "MARSEILLE", "LILLE", "NANTES", "ROUEN", "BREST", "NICE"};
    std::vector<QStringList> lignes;
    lignes.reserve(static_cast<size_t>(Nombre));
    for (int i = 0; i < Nombre; ++i) {
        QStringList l;
        // Zero-padded to six digits: row 42 is SAL000042.
        l << QStringLiteral("SAL%1").arg(i, 6, 10, QChar(u'0'))
          << QStringLiteral("%1 %2").arg(QLatin1String(mots[aleas() % 8])).arg(aleas() % 100)
          << QStringLiteral("Nom %1").arg(aleas() % 10000) << QStringLiteral("Prénom %1").arg(aleas() % 1000);
        // Drawn in hundredths, from -5000.00 to 50000.00: a draw of 1234567 becomes 12345.67
        // before it is turned into text.
        for (int m = 0; m < 3; ++m)
            l << FloatToStr(montant(aleas) / 100.0);
        for (int d = 0; d < 2; ++d)
            l << FormatDateTime(QStringLiteral("dd/mm/yyyy"), 40000 + jour(aleas));
        l << QStringLiteral("GROUPE %1").arg(aleas() % 500);
        lignes.push_back(std::move(l));
    }
    return lignes;
}

// Gives the columns the types of the cells made by Lignes: 4 to 6 are amounts, 7 and 8 dates. Both
// must change together if the order of the cells changes.
void Preparer(TQELStringGrid& Grille)
{
    Grille.SetColCount(10);
    for (int c : {4, 5, 6})
        Grille.AjouterColonne(c, ncMontant);
    for (int c : {7, 8})
        Grille.AjouterColonne(c, ncDate);
}

// The timing covers building the grid, filling it, its first drawing and its destruction; only the
// rows are made beforehand. The memory is read while the grid is still alive.
void BM_ChargementGrille(benchmark::State& state)
{
    AssurerApplication();
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    long memoire = 0;
    for (auto _ : state) {
        const long avant = MemoireResidente();
        TQELStringGrid grille;
        Preparer(grille);
        grille.Cellules()->RemplacerLignes(lignes);
        grille.resize(800, 600);
        // Draws the widget into a picture without showing it, so that layout and painting of the
        // visible part are counted too.
        grille.grab();
        memoire = MemoireResidente() - avant;
    }
    state.counters["memoire_ko"] = static_cast<double>(memoire);
}

// Follows the same steps as BM_ChargementGrille, with the same size and the same final drawing, so
// that the two times and memory figures can be compared.
void BM_ChargementStandardItemModel(benchmark::State& state)
{
    AssurerApplication();
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    long memoire = 0;
    for (auto _ : state) {
        const long avant = MemoireResidente();
        QStandardItemModel modele(static_cast<int>(lignes.size()), 10);
        // The model takes ownership of each item and frees it. The QString copies share their
        // characters with lignes, so the memory figure counts the items rather than the text.
        for (int r = 0; r < static_cast<int>(lignes.size()); ++r)
            for (int c = 0; c < 10; ++c)
                modele.setItem(r, c, new QStandardItem(lignes[static_cast<size_t>(r)][c]));
        QTableView vue;
        vue.setModel(&modele);
        vue.resize(800, 600);
        vue.grab();
        memoire = MemoireResidente() - avant;
    }
    state.counters["memoire_ko"] = static_cast<double>(memoire);
}

// Sorts the same grid again and again, but puts the rows back in their generated order with the
// clock stopped; otherwise the second pass would sort rows already in order.
void Trier(benchmark::State& state, int Colonne)
{
    AssurerApplication();
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    TQELStringGrid grille;
    Preparer(grille);
    for (auto _ : state) {
        state.PauseTiming();
        grille.Cellules()->RemplacerLignes(lignes);
        state.ResumeTiming();
        grille.TrierGrille(Colonne, QStringLiteral(">"));
    }
}

void BM_TriMontant(benchmark::State& state)
{
    Trier(state, 4);
}
void BM_TriTexte(benchmark::State& state)
{
    // Column 1 holds a town and a number, such as "PARIS 17"; BM_StdSortTexte reads the same
    // column.
    Trier(state, 1);
}

void BM_StdSortMontant(benchmark::State& state)
{
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The same work: read each key once, order the rows.
        std::vector<std::pair<double, const QStringList*>> cles;
        cles.reserve(lignes.size());
        for (const QStringList& l : lignes) {
            // Stays 0 if the text cannot be read as a number.
            double v = 0;
            TryStrToFloat(l[4], v);
            cles.emplace_back(v, &l);
        }
        // Compares the amounts alone, so rows of equal amount come out in no set order. The
        // pointers stay valid because lignes is not changed.
        std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(cles.data());
    }
}

void BM_StdSortTexte(benchmark::State& state)
{
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<const QStringList*> cles;
        cles.reserve(lignes.size());
        for (const QStringList& l : lignes)
            cles.push_back(&l);
        // Compares by character code, not by number or language: "LILLE 10" comes before "LILLE
        // 2".
        std::sort(cles.begin(), cles.end(),
                  [](const QStringList* a, const QStringList* b) { return (*a)[1] < (*b)[1]; });
        benchmark::DoNotOptimize(cles.data());
    }
}

void BM_Regroupement(benchmark::State& state)
{
    AssurerApplication();
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    TQELStringGrid grille;
    Preparer(grille);
    for (auto _ : state) {
        state.PauseTiming();
        // The groups of the pass before are undone and the rows loaded afresh off the clock, so
        // each pass groups a flat grid.
        grille.Degrouper();
        grille.Cellules()->RemplacerLignes(lignes);
        state.ResumeTiming();
        grille.Regrouper(9);
    }
    state.counters["groupes"] = static_cast<double>(grille.Noeuds().size());
}

void BM_RechercheDeuxMots(benchmark::State& state)
{
    AssurerApplication();
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    TQELStringGrid grille;
    Preparer(grille);
    int restent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The filter left by the pass before is removed before the reload, so each search starts
        // from all the rows.
        grille.EffacerFiltre();
        grille.Cellules()->RemplacerLignes(lignes);
        state.ResumeTiming();
        grille.RechercherLigne(QStringLiteral("ris 7"), 1);
        // One row is taken off so that the count compares with the one in BM_BoucleExpression.
        restent = grille.RowCount() - 1;
    }
    state.counters["lignes"] = restent;
}

void BM_BoucleExpression(benchmark::State& state)
{
    const auto lignes = Lignes(static_cast<int>(state.range(0)));
    int restent = 0;
    for (auto _ : state) {
        // Built inside the loop, so compiling the expression is part of each pass. Only PARIS
        // contains "ris", and 19 of the numbers 0 to 99 contain a 7, so about 19 in 800 rows
        // match, near 1,190 of 50,000.
        const QRegularExpression e(QStringLiteral("ris.*7"), QRegularExpression::CaseInsensitiveOption);
        std::vector<const QStringList*> gardees;
        for (const QStringList& l : lignes)
            if (e.match(l[1]).hasMatch())
                gardees.push_back(&l);
        restent = static_cast<int>(gardees.size());
        benchmark::DoNotOptimize(gardees.data());
    }
    state.counters["lignes"] = restent;
}

// ---- Data grid copy ------------------------------------------------------------------

struct TDonneesCopie
{
    // Declared before Source, so the table is destroyed after the source that points to it.
    TQELMemTable Table;
    TDataSource Source;
    std::vector<std::vector<QString>> Lignes;

    // Writes each row twice, into the table for the grid and into the vector for the plain join,
    // so both sides copy the same values.
    explicit TDonneesCopie(int Nombre)
    {
        // Ten characters are enough for the 600,000 rows: the last is SAL599999, nine long.
        Table.AjouterChamp(ftString, QStringLiteral("MATRICULE"), 10);
        Table.AjouterChamp(ftString, QStringLiteral("NOM"), 30);
        Table.AjouterChamp(ftInteger, QStringLiteral("NUMERO"));
        Table.AjouterChamp(ftString, QStringLiteral("VILLE"), 30);
        Table.Open();
        Table.DisableControls();
        Lignes.reserve(static_cast<size_t>(Nombre));
        for (int i = 0; i < Nombre; ++i) {
            const QString mat = QStringLiteral("SAL%1").arg(i, 6, 10, QChar(u'0'));
            const QString nom = QStringLiteral("Nom %1").arg(i % 9973);
            const QString ville = QStringLiteral("Ville %1").arg(i % 101);
            Table.AppendRecord({mat, nom, i, ville});
            Lignes.push_back({mat, nom, QString::number(i), ville});
        }
        // Appending leaves the table on its last row; it goes back to the first before the source
        // is attached.
        Table.First();
        Table.EnableControls();
        Source.SetDataSet(&Table);
    }
};

void BM_CopieGrilleDonnees(benchmark::State& state)
{
    AssurerApplication();
    TDonneesCopie donnees(static_cast<int>(state.range(0)));
    TDBGrid grille;
    grille.SetDataSource(&donnees.Source);
    for (auto _ : state)
        QELGrid::CopierDBGridDansClipBoard(&grille, true);
    // Read after the loop, so fetching the text is not timed.
    state.counters["caracteres"] = static_cast<double>(QGuiApplication::clipboard()->text().size());
}

void BM_JointureVecteur(benchmark::State& state)
{
    // The table is filled here as well, though only the vector is read, and all of it before the
    // timed loop.
    AssurerApplication();
    TDonneesCopie donnees(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString texte = QStringLiteral("MATRICULE\tNOM\tNUMERO\tVILLE\r\n");
        for (const auto& l : donnees.Lignes) {
            for (size_t c = 0; c < l.size(); ++c) {
                if (c)
                    texte += u'\t';
                texte += l[c];
            }
            texte += QStringLiteral("\r\n");
        }
        // Inside the loop, as the grid's copy also ends on the clipboard.
        QGuiApplication::clipboard()->setText(texte);
    }
}

} // namespace

// Loading once at each size, as each load's memory is read on a heap the
// other has not used yet.
BENCHMARK(BM_ChargementGrille)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChargementStandardItemModel)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Regroupement)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each measure and its baseline in three rounds, each going first in turn.
int main(int argc, char** argv)
{
    for (const int n : {50000, 100000}) {
        // The last argument reaches the functions as state.range(0), the number of rows.
        EnregistrerEnTours({{"BM_TriMontant", BM_TriMontant}, {"BM_StdSortMontant", BM_StdSortMontant}}, 3, 3, n);
        EnregistrerEnTours({{"BM_TriTexte", BM_TriTexte}, {"BM_StdSortTexte", BM_StdSortTexte}}, 3, 3, n);
        EnregistrerEnTours(
            {{"BM_RechercheDeuxMots", BM_RechercheDeuxMots}, {"BM_BoucleExpression", BM_BoucleExpression}}, 3, 3, n);
    }
    EnregistrerEnTours({{"BM_CopieGrilleDonnees", BM_CopieGrilleDonnees}, {"BM_JointureVecteur", BM_JointureVecteur}},
                       1, 3, 600000);
    return LancerBancs(argc, argv);
}
