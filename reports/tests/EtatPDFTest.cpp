// PDF states: a three-page source made by a script of its own (page 2
// landscape, a black bar along each page's top edge, Helvetica and Courier
// text) with a stamp, printed to PDF (the source stays text under the
// stamp, page 2 stays landscape), to the visible recorder and to the
// printer (page 2 turned onto the portrait page), to the page files
// (nothing drawn), and through veqtool; read back with poppler's tools.
#include "reports/engine/ImpressionVEQ.h"

#include "reports/engine/CXLabel.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/OutilsPDF.h"
#include "reports/tests/SourcePDFEssai.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Where the stamp goes: a corner the source leaves blank on every page,
// portrait or landscape (page body units).
const QRect ZoneTampon(560, 600, 150, 50);

bool Sombre(const QImage& Image, int X, int Y)
{
    return qGray(Image.pixel(X, Y)) < 128;
}

// Whether a row (Horizontale) or a column of the picture is dark along 90 %
// of its length, its ends left out: the source's bar, as it lies.
bool Barre(const QImage& Image, bool Horizontale)
{
    const int longueur = Horizontale ? Image.width() : Image.height();
    const int lignes = Horizontale ? Image.height() : Image.width();
    for (int l = 0; l < lignes; ++l) {
        int sombres = 0, vus = 0;
        for (int k = longueur / 20; k < longueur - longueur / 20; ++k, ++vus)
            sombres += Horizontale ? Sombre(Image, k, l) : Sombre(Image, l, k);
        if (vus > 0 && sombres >= vus * 9 / 10)
            return true;
    }
    return false;
}

int Encre(const QImage& Image, const QRect& Zone)
{
    int n = 0;
    for (int y = Zone.top(); y <= Zone.bottom() && y < Image.height(); ++y)
        for (int x = Zone.left(); x <= Zone.right() && x < Image.width(); ++x)
            n += Sombre(Image, x, y);
    return n;
}

bool Paysage(const QSizeF& Taille)
{
    return Taille.width() > Taille.height();
}

class EtatPDFTest : public qeltest::EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        Source = Chemin(QStringLiteral("source.pdf"));
        qeltest::EcrireSourcePDF(Source);
        ASSERT_TRUE(QFile::exists(Source));
    }

    // The source loaded, with the stamp "COPIE" when asked.
    std::unique_ptr<TImpressionVEQ> Etat(TDestinationImpression Destination, bool AvecTampon = true)
    {
        auto etat = std::make_unique<TImpressionVEQ>();
        etat->SetFichierSource(Source);
        etat->Charger();
        if (AvecTampon) {
            auto* tampon = new TCTampon;
            QFont police = tampon->Font();
            police.setPixelSize(28);
            tampon->SetFont(police);
            tampon->SetCaption(QStringLiteral("COPIE"));
            tampon->SetBounds(ZoneTampon.left(), ZoneTampon.top(), ZoneTampon.width(), ZoneTampon.height());
            etat->AffilierComposant(tampon);
        }
        etat->SetDestImp(Destination);
        etat->InitialiserSourceDeDonnees();
        return etat;
    }

    QString Source;
};

TEST_F(EtatPDFTest, VersPDFLaSourceResteDuTexteSousLeTampon)
{
    const QString sortie = Chemin(QStringLiteral("sortie.pdf"));
    QELImprimantes::PDFPartage().SetFileName(sortie);
    auto etat = Etat(diPDF);
    etat->Imprimer();
    EXPECT_EQ(etat->NbPagesReel(), 3);
    EXPECT_EQ(qeltest::VerifierQpdf(sortie).Code, 0);

    const QList<QSizeF> tailles = qeltest::TaillesPagesPdfinfo(sortie);
    ASSERT_EQ(tailles.size(), 3);
    EXPECT_FALSE(Paysage(tailles[0]));
    EXPECT_TRUE(Paysage(tailles[1]));
    EXPECT_FALSE(Paysage(tailles[2]));

    const QStringList pages = qeltest::PagesTexte(sortie);
    ASSERT_EQ(pages.size(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const QString& texte = pages[k - 1];
        EXPECT_TRUE(texte.contains(QStringLiteral("Page source %1").arg(k)));
        EXPECT_TRUE(texte.contains(QStringLiteral("Ligne 40 de la page %1 : salaire de base").arg(k)));
        EXPECT_EQ(texte.count(QStringLiteral("COPIE")), 1);
        // Drawn the right way up, and not hidden under a page background.
        const QImage image = qeltest::PageRenduePdftoppm(sortie, k, 36, Chemin(QStringLiteral("page%1").arg(k)));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Barre(image, true));
        EXPECT_FALSE(Barre(image, false));
    }
    const QString polices = QString::fromUtf8(qeltest::Lancer(QStringLiteral("pdffonts"), {sortie}).Texte);
    EXPECT_TRUE(polices.contains(QStringLiteral("Helvetica"))) << polices.toStdString();
    EXPECT_TRUE(polices.contains(QStringLiteral("Courier"))) << polices.toStdString();
}

TEST_F(EtatPDFTest, SurLEnregistreurVisiblePageParPageAvecLeTampon)
{
    auto etat = Etat(diPrevu);
    etat->Imprimer();
    EXPECT_EQ(etat->NbPagesReel(), 3);
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    ASSERT_EQ(prevu.PageCount(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        prevu.SetPageNumber(k);
        EXPECT_EQ(prevu.Orientation(), k == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        QImage image(prevu.LargeurPage(), prevu.HauteurPage(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            prevu.DessinerPage(p, QRectF(image.rect()));
        }
        EXPECT_TRUE(Barre(image, true));
        EXPECT_GT(Encre(image, ZoneTampon), 20);
    }
}

// The engine gone, the recorder neither shows its document nor calls it.
TEST_F(EtatPDFTest, EnregistreurOublieLEtatLibere)
{
    {
        auto etat = Etat(diPrevu);
        etat->Imprimer();
        ASSERT_NE(TPrinterPrevu::Visible().Visualisateur(), nullptr);
    }
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    EXPECT_EQ(prevu.Visualisateur(), nullptr);
    EXPECT_FALSE(prevu.SurChangementDePage);
    prevu.SetPageNumber(2);
}

TEST_F(EtatPDFTest, SurLImprimanteLaPagePaysageEstTournee)
{
    const QString sortie = Chemin(QStringLiteral("imprimante.pdf"));
    QPrinter& imprimante = QELImprimantes::Imprimante().Printer();
    imprimante.setOutputFormat(QPrinter::PdfFormat);
    imprimante.setOutputFileName(sortie);
    auto etat = Etat(diImprimante);
    etat->Imprimer();
    EXPECT_EQ(etat->NbPagesReel(), 3);
    const QList<QSizeF> tailles = qeltest::TaillesPagesPdfinfo(sortie);
    ASSERT_EQ(tailles.size(), 3);
    const QStringList pages = qeltest::PagesTexte(sortie);
    ASSERT_EQ(pages.size(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(Paysage(tailles[k - 1]));
        EXPECT_EQ(pages[k - 1].count(QStringLiteral("COPIE")), 1);
        const QImage image = qeltest::PageRenduePdftoppm(sortie, k, 36, Chemin(QStringLiteral("imp%1").arg(k)));
        ASSERT_FALSE(image.isNull());
        // Page 2 lies across the portrait page: its top bar runs down a side.
        EXPECT_EQ(Barre(image, true), k != 2);
        EXPECT_EQ(Barre(image, false), k == 2);
    }
}

// The hidden recorder draws page 1 only and the page files nothing, yet
// the state counts its three pages on both.
TEST_F(EtatPDFTest, CompteSansDessinerToutesLesPages)
{
    {
        auto etat = Etat(diNeant);
        etat->Imprimer();
        EXPECT_EQ(etat->NbPagesReel(), 3);
        EXPECT_EQ(TPrinterPrevu::Cache().PageCount(), 1);
        EXPECT_FALSE(etat->BitMapEtiquette().isNull());
    }
    const QString pages = Chemin(QStringLiteral("pages"));
    auto etat = Etat(diFichiers);
    etat->SetFichierDestination(pages);
    etat->Imprimer();
    EXPECT_EQ(etat->NbPagesReel(), 3);
    EXPECT_EQ(QDir(Dossier.path()).entryList({QStringLiteral("pages*")}, QDir::Files), QStringList());
}

TEST_F(EtatPDFTest, SourceIllisibleRefuseeSansToucherLaSortie)
{
    const QString sortie = Chemin(QStringLiteral("sortie.pdf"));
    {
        QFile f(sortie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("avant");
    }
    {
        QFile f(Source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("%PDF-1.4\nrien de lisible\n");
    }
    QELImprimantes::PDFPartage().SetFileName(sortie);
    auto etat = Etat(diPDF, false);
    try {
        etat->Imprimer();
        ADD_FAILURE() << "échec attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceOuvertureImpossible);
    }
    QFile f(sortie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("avant"));
}

TEST_F(EtatPDFTest, VeqtoolRendUnEtatPDF)
{
    const QString pdf = Chemin(QStringLiteral("veqtool.pdf"));
    const qeltest::Sortie versPdf = qeltest::Lancer(
        qeltest::Veqtool(), {QStringLiteral("render"), Source, QStringLiteral("--dest"), QStringLiteral("pdf"),
                             QStringLiteral("--out"), pdf});
    ASSERT_EQ(versPdf.Code, 0) << versPdf.Texte.toStdString();
    EXPECT_TRUE(versPdf.Texte.contains("pages=3"));
    EXPECT_EQ(qeltest::PagesTexte(pdf).filter(QStringLiteral("Page source")).size(), 3);

    const QString png = Chemin(QStringLiteral("ecran"));
    const qeltest::Sortie ecran = qeltest::Lancer(
        qeltest::Veqtool(), {QStringLiteral("render"), Source, QStringLiteral("--dest"), QStringLiteral("prevu"),
                             QStringLiteral("--out"), png});
    ASSERT_EQ(ecran.Code, 0) << ecran.Texte.toStdString();
    EXPECT_EQ(QImage(png + QStringLiteral("_pg1.png")).size(), QSize(748, 1078));
    EXPECT_EQ(QImage(png + QStringLiteral("_pg2.png")).size(), QSize(1078, 748));
    EXPECT_EQ(QImage(png + QStringLiteral("_pg3.png")).size(), QSize(748, 1078));
}

} // namespace
