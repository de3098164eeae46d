// A 200-page PDF state (the source of reports/tests/pdf/pdf_source.py:
// A4, page 2 landscape, a bar, a title and 40 lines of text a page) with a
// stamp, written to PDF by the report engine: QtPdf for the count and the
// page sizes, Qt's writer for the stamps, the finisher laying each source
// page under its page with qpdf. Beside it, qpdf's own overlay on the same
// files, run as a process from its start to its end:
//   qpdf in.pdf --overlay stamp.pdf -- out.pdf
// where stamp.pdf holds the word "COPIE" on as many pages (qpdf lays overlay
// page k on page k). The two alternate, three rounds, one print each;
// "Time" is wall time. Everything a run pays once (the font database,
// pdfium, qpdf's code) is paid at set-up by one untimed run of each.
#include "bench/BancUnique.h"
#include "bench/MoteurEtatsBanc.h"
#include "bench/ProcessusBanc.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "testsupport/RepertoireSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int NbPages = 200;

struct Banc
{
    Banc()
    {
        App = qelbench::DemarrerMoteurEtats("EtatPDFBench");
        Source = Dossier.filePath(QStringLiteral("in.pdf"));
        Tampon = Dossier.filePath(QStringLiteral("stamp.pdf"));
        const TFinProcessus source = ExecuterJusquAuBout(
            {"python3",
             QFile::encodeName(QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/pdf/pdf_source.py")))
                 .toStdString(),
             QFile::encodeName(Source).toStdString(), "--pages", std::to_string(NbPages), "--tampon",
             QFile::encodeName(Tampon).toStdString()});
        if (!source.Reussi) {
            Erreur = QStringLiteral("pdf_source.py a échoué");
            return;
        }
        try {
            Pages = ImprimerEtat();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
            return;
        }
        if (Pages != NbPages || !Superposer().Reussi)
            Erreur = QStringLiteral("préparation incomplète");
    }
    ~Banc() { qelbench::ArreterMoteurEtats(); }

    int ImprimerEtat() const
    {
        TImpressionVEQ etat;
        etat.SetFichierSource(Source);
        etat.Charger();
        auto* tampon = new TCTampon;
        tampon->SetCaption(QStringLiteral("COPIE"));
        tampon->SetBounds(300, 500, 150, 50);
        etat.AffilierComposant(tampon);
        etat.SetDestImp(diPDF);
        QELImprimantes::PDFPartage().SetFileName(Dossier.filePath(QStringLiteral("etat.pdf")));
        etat.InitialiserSourceDeDonnees();
        etat.Imprimer();
        return etat.NbPagesReel();
    }

    TFinProcessus Superposer() const
    {
        return ExecuterJusquAuBout({"qpdf", QFile::encodeName(Source).toStdString(), "--overlay",
                                    QFile::encodeName(Tampon).toStdString(), "--",
                                    QFile::encodeName(Dossier.filePath(QStringLiteral("qpdf.pdf"))).toStdString()});
    }

    std::unique_ptr<QApplication> App;
    QTemporaryDir Dossier;
    QString Source;
    QString Tampon;
    int Pages = 0;
    QString Erreur;
};

using LeBanc = TBancUnique<Banc>;

void EtatPDFVersPDF(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    const Banc& b = LeBanc::Obtenir();
    int pages = 0;
    for (auto _ : Etat)
        pages = b.ImprimerEtat();
    Etat.counters["Pages"] = pages;
}

void QpdfOverlay(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    const Banc& b = LeBanc::Obtenir();
    for (auto _ : Etat)
        if (!b.Superposer().Reussi)
            Etat.SkipWithError("qpdf --overlay a échoué");
    Etat.counters["Pages"] = NbPages;
}

} // namespace

// The engine beside qpdf's overlay, alternating.
int main(int argc, char** argv)
{
    EnregistrerAlternes("EtatPDFVersPDF", &EtatPDFVersPDF, "QpdfOverlay", &QpdfOverlay, 1);
    return ExecuterBancs<Banc>(argc, argv);
}
