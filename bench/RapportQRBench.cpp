// A 500-page fixed-layout report prepared (pages recorded as pictures) and
// written to PDF through the program's document and finisher (qpdf,
// AES-256), beside the same contents drawn directly with QPainter into a
// QPdfWriter. The two run alternately in the same process; the report's
// counter PicMemoireMo is the process's peak resident size once it ran
// (the report runs first, so the baseline does not count).
#include "reports/pdf/QELPDF.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/quickrep/RapportDemoQR.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int NbGroupes = 25;
constexpr int LignesParGroupe = 1290; // 20 pages a group: 500 pages

QApplication& Application()
{
    static int argc = 1;
    static char nom[] = "RapportQRBench";
    static char* argv[] = {nom, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    // The process's first text into a PDF loads the font database and the
    // writer's code: paid here once, outside both timings, rather than by
    // whichever of the two runs first.
    static const bool chaud = [] {
        QTemporaryDir dossier;
        QPdfWriter pdf(dossier.filePath(QStringLiteral("chauffe.pdf")));
        QPainter p(&pdf);
        p.setFont(QFont(QStringLiteral("Arial"), 9));
        p.drawText(QPointF(10, 10), QStringLiteral("0123456789 AG"));
        return p.end();
    }();
    Q_UNUSED(chaud);
    return app;
}

QString Groupe(int Ligne)
{
    return QStringLiteral("AG%1").arg(Ligne / LignesParGroupe + 1, 2, 10, QChar(u'0'));
}

double Montant(int Ligne)
{
    return ((Ligne * 104729) % 100000) / 100.0;
}

void Construire(TQuickRep& R)
{
    R.SetTitre(QStringLiteral("Banc d'essai"));
    R.SetNombreLignes(NbGroupes * LignesParGroupe);
    const qreal l = R.Corps().width();
    TQRBande& entete = R.AjouterBande(rbEntetePage, 28);
    entete.Ajouter<TQRDonneeSysteme>(QRectF(0, 0, l, 22), dsTitre).Police = PoliceArial(14, true);
    entete.Ajouter<TQRForme>(QRectF(0, 22, l, 4), fqLigneHorizontale);
    TQRGroupe& g = R.AjouterGroupe(22, [](TQuickRep& Q) { return QVariant(Groupe(Q.Ligne())); });
    g.NouvellePage = true;
    g.Reimprimer = true;
    g.Ajouter<TQRTexteDonnee>(QRectF(0, 3, l, 16), [](TQuickRep& Q) { return Groupe(Q.Ligne()); }).Police =
        PoliceArial(11, true);
    TQRBande& detail = R.AjouterBande(rbDetail, 15);
    detail.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 200, 15), [](TQuickRep& Q) { return Groupe(Q.Ligne()); }).Police =
        PoliceArial(9);
    auto& m = detail.Ajouter<TQRExpression>(
        QRectF(l - 200, 0, 200, 15), [](TQuickRep& Q) { return Montant(Q.Ligne()); }, aqAucun);
    m.Police = PoliceArial(9);
    m.Alignement = Qt::AlignRight;
    TQRBande& pied = g.Pied(20);
    auto& total = pied.Ajouter<TQRExpression>(
        QRectF(0, 2, l, 15), [](TQuickRep& Q) { return Montant(Q.Ligne()); }, aqSomme);
    total.Police = PoliceArial(10, true);
    AjouterPiedPageNumerote(R, l);
}

double PicMemoireMo()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

void BM_RapportQR(benchmark::State& State)
{
    Application();
    QTemporaryDir dossier;
    int pages = 0;
    for (auto _ : State) {
        TQuickRep r;
        Construire(r);
        r.Preparer();
        r.ExporterPDF(dossier.filePath(QStringLiteral("rapport.pdf")));
        pages = r.NbPages();
    }
    State.counters["Pages"] = pages;
    State.counters["PicMemoireMo"] = PicMemoireMo();
}

// The same page contents drawn straight into Qt's writer.
void BM_QPainterDirect(benchmark::State& State)
{
    Application();
    QTemporaryDir dossier;
    int pages = 0;
    for (auto _ : State) {
        QPdfWriter pdf(dossier.filePath(QStringLiteral("direct.pdf")));
        pdf.setResolution(96);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&pdf);
        const QRectF corps(37.8, 37.8, 718, 1047);
        const qreal l = corps.width();
        int ligne = 0;
        pages = 0;
        const int total = NbGroupes * LignesParGroupe;
        const int parPage = int((corps.height() - 28 - 22 - 20) / 15);
        while (ligne < total) {
            if (pages > 0)
                pdf.newPage();
            ++pages;
            qreal y = corps.top();
            p.setFont(PoliceArial(14, true));
            p.drawText(QRectF(corps.left(), y, l, 22), Qt::AlignHCenter, QStringLiteral("Banc d'essai"));
            p.drawLine(QPointF(corps.left(), y + 24), QPointF(corps.right(), y + 24));
            y += 28;
            p.setFont(PoliceArial(11, true));
            p.drawText(QRectF(corps.left(), y + 3, l, 16), Groupe(ligne));
            y += 22;
            const int fin = std::min(total, (ligne / LignesParGroupe + 1) * LignesParGroupe);
            for (int k = 0; k < parPage && ligne < fin; ++k, ++ligne) {
                p.setFont(PoliceArial(9));
                p.drawText(QRectF(corps.left(), y, 200, 15), Groupe(ligne));
                p.drawText(QRectF(corps.right() - 200, y, 200, 15), Qt::AlignRight,
                           QString::number(Montant(ligne), 'f', 2));
                y += 15;
            }
            p.setFont(PoliceArial(9));
            p.drawLine(QPointF(corps.left(), corps.bottom() - 18), QPointF(corps.right(), corps.bottom() - 18));
            p.drawText(QRectF(corps.right() - 200, corps.bottom() - 16, 200, 15), Qt::AlignRight,
                       QStringLiteral("Page %1/500").arg(pages));
        }
        p.end();
    }
    State.counters["Pages"] = pages;
}

} // namespace

// Alternately, the report first.
BENCHMARK(BM_RapportQR)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapportQR)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapportQR)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
