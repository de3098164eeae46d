// A 100-page comment printed page after page into page-high zones, as a
// full-page background state prints it (read from RTF, laid out once, each
// page drawn from the kept lines), beside QTextDocument::print of the same
// document to a QPdfWriter; the two alternate in the same process. Then the
// text flowed into 100 and 300 zones: the cost should grow with the zones,
// about 3 times (the layout is made once, whatever the number of zones).
// Last, a model of a million RTF characters opened in the rich-text editor
// (read, laid out, first painted offscreen) beside veqtool rtf-text's work
// on the same file (read, then its plain text): at most twice as long.
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/richtext/TexteRiche.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char nom[] = "TexteRicheBench";
    static char* argv[] = {nom, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Paragraphs of several lines, some words bold or coloured, a table every
// twenty paragraphs: about Pages A4 pages in Times 11.
QString Commentaire(int Pages)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue160;}"
                                 "\\paperw11906\\paperh16838\\margl1420\\margr1420\\margt1420\\margb1420\\f0\\fs22\n");
    for (int p = 0; p < Pages * 9; ++p) {
        rtf += QStringLiteral("\\pard\\sa120 Paragraphe %1 : le salari\\'e9 per\\'e7oit {\\b son salaire} "
                              "selon {\\cf1 les r\\'e8gles} de la convention collective ; ")
                   .arg(p);
        for (int m = 0; m < 6; ++m)
            rtf += QStringLiteral("les cotisations sont calcul\\'e9es sur la base du mois %1, ").arg(m);
        rtf += QStringLiteral("fin.\\par\n");
        if (p % 20 == 19)
            rtf += QStringLiteral("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Brut\\cell 2 500,00\\cell\\row"
                                  "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Net\\cell 1 950,00\\cell\\row\n");
    }
    return rtf + u'}';
}

const QString& Texte100()
{
    static const QString texte = Commentaire(100);
    return texte;
}

std::unique_ptr<QPdfWriter> Ecrivain(const QString& Fichier)
{
    auto pdf = std::make_unique<QPdfWriter>(Fichier);
    pdf->setResolution(1200);
    pdf->setPageSize(QPageSize(QPageSize::A4));
    pdf->setPageMargins(QMarginsF());
    return pdf;
}

void BM_TexteRichePagesPleines(benchmark::State& State)
{
    Application();
    QTemporaryDir dossier;
    int pages = 0;
    for (auto _ : State) {
        TTexteRiche texte;
        texte.ChargerTexte(Texte100());
        auto pdf = Ecrivain(dossier.filePath(QStringLiteral("zones.pdf")));
        QPainter p(pdf.get());
        const QRect page(0, 0, pdf->width(), pdf->height());
        pages = texte.NombrePages();
        for (int k = 0; k < pages; ++k) {
            if (k > 0)
                pdf->newPage();
            texte.ImprimerPage(k, p, page);
        }
    }
    State.counters["Pages"] = pages;
}

void BM_QTextDocumentPrint(benchmark::State& State)
{
    Application();
    QTemporaryDir dossier;
    for (auto _ : State) {
        QTextDocument document;
        TLecteurRTF::Lire(document, Texte100());
        auto pdf = Ecrivain(dossier.filePath(QStringLiteral("print.pdf")));
        pdf->setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        document.print(pdf.get());
    }
}

// The text of Zones zone heights flowed into that many zones.
void BM_TexteRicheZones(benchmark::State& State)
{
    Application();
    const int zones = int(State.range(0));
    const QString rtf = Commentaire(zones / 2);
    QTemporaryDir dossier;
    int dessinees = 0;
    for (auto _ : State) {
        TTexteRiche texte;
        texte.ChargerTexte(rtf);
        auto pdf = Ecrivain(dossier.filePath(QStringLiteral("flux.pdf")));
        QPainter p(pdf.get());
        // Half a page high: twice as many zones as pages.
        const int hauteur = pdf->height() / 2;
        int ligne = 0;
        dessinees = 0;
        do {
            if (dessinees > 0)
                pdf->newPage();
            ligne = texte.DessinerLignes(p, QPoint(0, 0), hauteur, ligne, 1200, 1200);
            ++dessinees;
        } while (ligne != -1);
    }
    State.counters["Zones"] = dessinees;
}

// A model of a million RTF characters (a little under), in a file.
const QString& Modele1M()
{
    static QTemporaryDir dossier;
    static const QString chemin = [] {
        int pages = 100;
        while (Commentaire(pages + 5).size() < 1000000)
            pages += 5;
        const QString fichier = dossier.filePath(QStringLiteral("modele.cmt"));
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly) || f.write(Commentaire(pages).toLatin1()) < 0)
            qFatal("modele.cmt");
        return fichier;
    }();
    return chemin;
}

void BM_EditeurOuvrirModele(benchmark::State& State)
{
    Application();
    const QString& modele = Modele1M();
    for (auto _ : State) {
        State.PauseTiming();
        auto editeur = std::make_unique<TFormEditeurRTFEtendu>();
        State.ResumeTiming();
        editeur->SetDocument(modele);
        editeur->show();
        const QImage image = editeur->grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
        State.PauseTiming();
        editeur->hide();
        editeur.reset();
        State.ResumeTiming();
    }
    State.counters["Caracteres"] = double(QFileInfo(modele).size());
}

// What veqtool rtf-text does with the file.
void BM_RtfTexte(benchmark::State& State)
{
    Application();
    const QString& modele = Modele1M();
    for (auto _ : State) {
        TTexteRiche texte;
        texte.ChargerFichier(modele);
        const QByteArray sortie = texte.Document().toPlainText().toUtf8();
        benchmark::DoNotOptimize(sortie.constData());
    }
}

} // namespace

BENCHMARK(BM_EditeurOuvrirModele)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfTexte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditeurOuvrirModele)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfTexte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditeurOuvrirModele)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfTexte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexteRichePagesPleines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPrint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexteRichePagesPleines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPrint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexteRichePagesPleines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPrint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexteRicheZones)->Arg(100)->Arg(300)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);
