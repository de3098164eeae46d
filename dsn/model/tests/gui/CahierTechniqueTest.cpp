// The DSN technical guide opened at the page of a rubric: in the
// viewer at that page when the file reads, else handed to the desktop.
#include "dsn/model/tests/ReferencesEssai.h"
#include "dsn/model/widgets/CahierTechnique.h"
#include "dsn/model/widgets/VisionneuseCdc.h"
#include "ui/dialogs/AideEnLigne.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

class TFichiersOuverts : public QObject
{
    Q_OBJECT
public slots:
    void Ouvrir(const QUrl& Url) { Fichiers << Url.toLocalFile(); }

public:
    QStringList Fichiers;
};

// A document of Pages pages, each saying its number, page Rouge filled with
// red.
void EcrirePdf(const QString& Fichier, int Pages, int Rouge)
{
    QPdfWriter pdf(Fichier);
    pdf.setResolution(72);
    QPainter peintre(&pdf);
    for (int p = 1; p <= Pages; ++p) {
        if (p > 1)
            pdf.newPage();
        const QRect page = peintre.viewport();
        if (p == Rouge)
            peintre.fillRect(page, Qt::red);
        peintre.drawText(page, Qt::AlignCenter, QStringLiteral("Page %1").arg(p));
    }
}

class CahierTechniqueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SemerReferences(Service);
        ASSERT_TRUE(Dossier.isValid());
        QFile cor(Dossier.filePath(QStringLiteral("QELAide.cor")));
        ASSERT_TRUE(cor.open(QIODevice::WriteOnly));
        cor.close();
        TAideEnLigne::ChargerFichierReference(Dossier.path());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &Ouverts, "Ouvrir");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        delete TVisionneuseCdc::InstanceOuverte();
    }

    TServiceQelPaieMemoire Service;
    QTemporaryDir Dossier;
    TFichiersOuverts Ouverts;
};

// Phase 3's definition of the rubric gives page 120 of the phase-3
// document: the viewer shows that page (the red one).
TEST_F(CahierTechniqueTest, PageDeLaRubrique)
{
    const QString fichier = Dossier.filePath(QStringLiteral("cdcDsnP3.pdf"));
    EcrirePdf(fichier, 130, 120);
    // The fixture, read by another reader: page 120 says so.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {"-f", "120", "-l", "120", fichier, "-"});
    if (pdftotext.waitForFinished(30000)) {
        EXPECT_TRUE(pdftotext.readAllStandardOutput().contains("Page 120"));
    }

    TCacheQelPaie cache(&Service, false);
    TVisionneuseCdc* vue = AfficherCdcDsn(cache, NatureContrat, 3);
    ASSERT_NE(vue, nullptr);
    EXPECT_TRUE(Ouverts.Fichiers.isEmpty());
    EXPECT_EQ(QFileInfo(vue->Fichier()).canonicalFilePath(), QFileInfo(fichier).canonicalFilePath());
    EXPECT_EQ(vue->Document()->pageCount(), 130);
    EXPECT_EQ(vue->PageAffichee(), 120);
    EXPECT_EQ(vue->findChild<QSpinBox*>()->value(), 120);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vue));

    // What is painted is the red page.
    auto centreRouge = [vue] {
        const QImage image = vue->Vue()->viewport()->grab().toImage();
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 4);
        return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
    };
    EXPECT_TRUE(QTest::qWaitFor(centreRouge, 10000));

    // The user moves on with the page box.
    QSpinBox* page = vue->findChild<QSpinBox*>();
    page->setValue(121);
    EXPECT_EQ(vue->PageAffichee(), 121);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !centreRouge(); }, 10000));

    // The same window takes the next document, from its start.
    EcrirePdf(Dossier.filePath(QStringLiteral("cdcDsn.pdf")), 3, 0);
    EXPECT_EQ(AfficherCdcDsn(cache, QStringLiteral("S99.G00.00.001"), 3), vue);
    EXPECT_TRUE(vue->Fichier().endsWith(QStringLiteral("/cdcDsn.pdf")));
    EXPECT_EQ(vue->PageAffichee(), 1);
}

TEST_F(CahierTechniqueTest, DocumentChoisiParPhase)
{
    struct Cas
    {
        qint32 Phase;
        const char* Nom;
    };
    for (const Cas& c : std::vector<Cas>{
             {0, "cdcDsn.pdf"}, {1, "cdcDsn.pdf"}, {2, "cdcDsn.pdf"}, {3, "cdcDsnP3.pdf"}, {4, "cdcDsnP4.pdf"}}) {
        SCOPED_TRACE(c.Phase);
        EXPECT_EQ(FichierCahierTechnique(c.Phase),
                  IncludeTrailingPathDelimiter(TAideEnLigne::GetRepertoireAide()) + QString::fromLatin1(c.Nom));
    }
    // A page beyond the last shows the last.
    EcrirePdf(Dossier.filePath(QStringLiteral("cdcDsnP4.pdf")), 5, 0);
    TVisionneuseCdc* vue = OuvrirCahierTechnique(80, 4);
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(vue->PageAffichee(), 5);
}

// A missing document, or one the viewer cannot read, goes to the desktop
// as a file (no page); the window shown before stays as it was.
TEST_F(CahierTechniqueTest, SansVisionneuseLeBureau)
{
    TCacheQelPaie cache(&Service, false);
    // Phase 3's definition (page 120), the document missing.
    EXPECT_EQ(AfficherCdcDsn(cache, NatureContrat, 3), nullptr);
    EXPECT_EQ(TVisionneuseCdc::InstanceOuverte(), nullptr);
    // No definition in phase 2 for this rubric: the phases up to 2's
    // document, not a PDF.
    QFile faux(Dossier.filePath(QStringLiteral("cdcDsn.pdf")));
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write("ceci n'est pas un PDF");
    faux.close();
    EcrirePdf(Dossier.filePath(QStringLiteral("cdcDsnP3.pdf")), 2, 0);
    TVisionneuseCdc* vue = OuvrirCahierTechnique(2, 3);
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(AfficherCdcDsn(cache, MotifRecours, 2), nullptr);
    EXPECT_EQ(TVisionneuseCdc::InstanceOuverte(), vue);
    EXPECT_TRUE(vue->Fichier().endsWith(QStringLiteral("/cdcDsnP3.pdf")));
    EXPECT_EQ(vue->PageAffichee(), 2);
    EXPECT_EQ(Ouverts.Fichiers,
              QStringList({PathToNative(FichierCahierTechnique(3)), PathToNative(FichierCahierTechnique(0))}));
}

} // namespace

#include "CahierTechniqueTest.moc"
