// The record picker on 50,000 rows of 10 fields, each figure beside the same
// work on a std::vector of rows in the same run:
//   opening (the sorted copy, one index per column, the first display)
//     beside copying the rows and std::sort of a permutation per column;
//   a title click (another column becomes the sort and search column) and a
//     keystroke search, each with the grid's repaint, beside one repaint of
//     a bare QTableView on the same rows scrolled to a far row (scrollTo
//     plus repaint), and beside std::lower_bound on a sorted column;
//   a two-word filter beside the same folding and word test in a loop.
// Three rounds of each, each side going first in turn.
#include "bench/BancUnique.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "ui/fiches/ChoixEnreg.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr int NombreLignes = 50000;

void AssurerApplication()
{
    static int argc = 1;
    static char nom[] = "ChoixEnregBench";
    static char* argv[] = {nom, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// 10 fields: 5 texts, 2 integers, 2 reals, 1 Boolean (not indexed).
TQELMemTable& Donnees()
{
    static TQELMemTable* table = [] {
        auto* t = new TQELMemTable;
        for (const char* nom : {"CODE", "NOM", "VILLE", "RUE", "SERVICE"})
            t->AjouterChamp(ftString, QString::fromLatin1(nom), 40);
        t->AjouterChamp(ftInteger, "NUMERO");
        t->AjouterChamp(ftInteger, "AGE");
        t->AjouterChamp(ftFloat, "SALAIRE");
        t->AjouterChamp(ftFloat, "TAUX");
        t->AjouterChamp(ftBoolean, "ACTIF");
        t->Open();
        std::mt19937 aleas(7);
        std::uniform_int_distribution<int> n(0, 1000000);
        static const char* villes[] = {"Paris", "Lyon", "Élève Nice", "Lille", "Nantes", "Rouen", "Brest", "Metz"};
        for (int i = 0; i < NombreLignes; ++i)
            t->AppendRecord({QStringLiteral("C%1").arg(n(aleas), 7, 10, QLatin1Char('0')),
                             QStringLiteral("Nom %1").arg(n(aleas)), QString::fromUtf8(villes[i % 8]),
                             QStringLiteral("%1 rue des Écoles").arg(i % 300), QStringLiteral("S%1").arg(i % 40),
                             n(aleas), i % 90, n(aleas) / 100.0, (i % 1000) / 7.0, i % 2 == 0});
        return t;
    }();
    return *table;
}

// The same rows as texts, for the baselines.
const std::vector<std::vector<QVariant>>& Lignes()
{
    static const std::vector<std::vector<QVariant>> lignes = [] {
        TQELMemTable& t = Donnees();
        std::vector<std::vector<QVariant>> r;
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<QVariant> l;
            for (int i = 0; i < t.FieldCount(); ++i)
                l.push_back(t.Fields(i)->Value());
            r.push_back(std::move(l));
        }
        return r;
    }();
    return lignes;
}

std::unique_ptr<TFormChoixEnreg> Ouvrir(TDataSource& Source)
{
    auto f = std::make_unique<TFormChoixEnreg>();
    f->SetChampRech(QStringLiteral("CODE"));
    f->DBGrid->SetDataSource(&Source);
    f->show();
    QCoreApplication::processEvents();
    return f;
}

void Ouverture(benchmark::State& State)
{
    AssurerApplication();
    TDataSource source;
    source.SetDataSet(&Donnees());
    for (auto _ : State) {
        auto f = Ouvrir(source);
        benchmark::DoNotOptimize(f->kbmMemTable->RecordCount());
        State.PauseTiming();
        f.reset();
        State.ResumeTiming();
    }
}

bool Inferieur(const QVariant& A, const QVariant& B)
{
    return QVariant::compare(A, B) == QPartialOrdering::Less;
}

void OuvertureVector(benchmark::State& State)
{
    AssurerApplication();
    const auto& source = Lignes();
    for (auto _ : State) {
        std::vector<std::vector<QVariant>> copie = source;
        std::vector<std::vector<int>> index;
        for (size_t c = 0; c + 1 < copie[0].size(); ++c) {
            std::vector<int> ordre(copie.size());
            std::iota(ordre.begin(), ordre.end(), 0);
            std::sort(ordre.begin(), ordre.end(), [&](int a, int b) {
                return Inferieur(copie[static_cast<size_t>(a)][c], copie[static_cast<size_t>(b)][c]);
            });
            index.push_back(std::move(ordre));
        }
        benchmark::DoNotOptimize(index.data());
    }
}

void ClicTitre(benchmark::State& State)
{
    AssurerApplication();
    TDataSource source;
    source.SetDataSet(&Donnees());
    auto f = Ouvrir(source);
    int colonne = 0;
    for (auto _ : State) {
        colonne = colonne == 1 ? 2 : 1;
        f->DBGridTitleClick(colonne);
        f->DBGrid->repaint();
        benchmark::DoNotOptimize(f->EditIdent->text());
    }
}

// The rows as texts in a model that does nothing else.
class TModeleNu : public QAbstractTableModel
{
public:
    explicit TModeleNu(const std::vector<std::vector<QVariant>>& Lignes) : FLignes(Lignes) { }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(FLignes.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override
    {
        return FLignes.empty() ? 0 : static_cast<int>(FLignes[0].size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return QVariant();
        return FLignes[static_cast<size_t>(Index.row())][static_cast<size_t>(Index.column())].toString();
    }

private:
    const std::vector<std::vector<QVariant>>& FLignes;
};

// A bare QTableView of the picker grid's size on the same rows, scrolled
// to a far row and repainted.
void RepaintVue(benchmark::State& State)
{
    AssurerApplication();
    TDataSource source;
    source.SetDataSet(&Donnees());
    const QSize taille = Ouvrir(source)->DBGrid->size();
    TModeleNu modele(Lignes());
    QTableView vue;
    vue.setModel(&modele);
    vue.resize(taille);
    vue.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : State) {
        const int ligne = static_cast<int>(static_cast<long long>(++i) * 7919 % NombreLignes);
        const QModelIndex index = modele.index(ligne, 0);
        vue.setCurrentIndex(index);
        vue.scrollTo(index);
        vue.repaint();
    }
}

// The first row of a sorted column whose text starts with Texte (no case).
void ChercherDansTri(benchmark::State& State, bool ChangerColonne)
{
    AssurerApplication();
    const auto& lignes = Lignes();
    std::vector<std::vector<QString>> colonnes(2);
    for (size_t c = 0; c < 2; ++c) {
        for (const auto& l : lignes)
            colonnes[c].push_back(l[c + 1].toString().toUpper());
        std::sort(colonnes[c].begin(), colonnes[c].end());
    }
    int i = 0;
    for (auto _ : State) {
        const auto& col = colonnes[ChangerColonne ? static_cast<size_t>(++i % 2) : 0];
        const QString cle =
            ChangerColonne ? col[static_cast<size_t>(i % NombreLignes) * 7919 % NombreLignes] : QStringLiteral("NOM 5");
        auto it = std::lower_bound(col.begin(), col.end(), cle);
        benchmark::DoNotOptimize(it);
    }
}

void ClicTitreVector(benchmark::State& State)
{
    ChercherDansTri(State, true);
}

void Recherche(benchmark::State& State)
{
    AssurerApplication();
    TDataSource source;
    source.SetDataSet(&Donnees());
    auto f = Ouvrir(source);
    f->DBGridTitleClick(1);
    int i = 0;
    for (auto _ : State) {
        f->EditIdent->setText(QStringLiteral("nom %1").arg(++i % 10));
        f->DBGrid->repaint();
        benchmark::DoNotOptimize(f->kbmMemTable->RecNo());
    }
}

void RechercheVector(benchmark::State& State)
{
    ChercherDansTri(State, false);
}

void FiltreDeuxMots(benchmark::State& State)
{
    AssurerApplication();
    TDataSource source;
    source.SetDataSet(&Donnees());
    auto f = Ouvrir(source);
    f->SetColonneAvancee(3);
    f->ChoisirMode(false);
    int i = 0;
    for (auto _ : State) {
        f->MemoFiltre->setPlainText(++i % 2 ? QStringLiteral("rue écoles") : QStringLiteral("12 rue"));
        benchmark::DoNotOptimize(f->kbmMemTable->RecordCount());
    }
}

void FiltreDeuxMotsVector(benchmark::State& State)
{
    AssurerApplication();
    const auto& lignes = Lignes();
    int i = 0;
    for (auto _ : State) {
        const QString mots = ++i % 2 ? QStringLiteral("rue écoles") : QStringLiteral("12 rue");
        int gardees = 0;
        for (const auto& l : lignes)
            gardees += TFormChoixEnreg::MotsPresents(mots, l[3].toString()) ? 1 : 0;
        benchmark::DoNotOptimize(gardees);
    }
}

} // namespace

// Three rounds of each measure with its baselines, each going first in turn.
int main(int argc, char** argv)
{
    EnregistrerEnTours({{"Ouverture", Ouverture}, {"OuvertureVector", OuvertureVector}}, 0);
    EnregistrerEnTours({{"ClicTitre", ClicTitre},
                        {"RepaintVue", RepaintVue},
                        {"ClicTitreVector", ClicTitreVector, benchmark::kMicrosecond}},
                       0);
    EnregistrerEnTours({{"Recherche", Recherche},
                        {"RepaintVue", RepaintVue},
                        {"RechercheVector", RechercheVector, benchmark::kMicrosecond}},
                       0);
    EnregistrerEnTours({{"FiltreDeuxMots", FiltreDeuxMots}, {"FiltreDeuxMotsVector", FiltreDeuxMotsVector}}, 0);
    return LancerBancs(argc, argv);
}
