// The page recorder and the page view: the page geometry, a document's
// life, pages written as SVG, a recorded page replayed at 100 % and 150 %
// against the same drawing made directly (ImageMagick's compare), the zoom
// rules on the real widget, and the recorder in front of a 3-page PDF that
// qpdf joins from pages the test writes.
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsPDF.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qeltest::Lancer;

// A page with lines, shapes and a text, in body units.
void DessinerScene(QPainter& P, int Numero)
{
    P.setRenderHint(QPainter::Antialiasing);
    // Other tests read this frame: with a pen 2 wide, its left side covers x from 39 to 41, so the
    // pixel at (40, 100) is black on a page at 100 %.
    P.setPen(QPen(Qt::black, 2));
    P.drawRect(40, 40, 300, 120);
    // Set after the rectangle, which therefore stays unfilled. The ellipse it fills is centred on
    // (500, 110), the point a later test reads to make sure the page is not blank.
    P.setBrush(QColor(30, 90, 200));
    P.drawEllipse(QRectF(400, 60, 200, 100));
    P.setPen(QPen(Qt::darkGreen, 3));
    P.drawLine(20, 700, 720, 1000);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPixelSize(24);
    P.setFont(police);
    P.setPen(Qt::black);
    // The number makes each page different, and "Page N" is the text the SVG and clipboard tests
    // look for.
    P.drawText(QPointF(60, 110), QStringLiteral("Page %1").arg(Numero));
}

// Records N pages of the scene.
void Enregistrer(TPrinterPrevu& Prevu, int N)
{
    Prevu.BeginDoc();
    for (int i = 1; i <= N; ++i) {
        // BeginDoc already opens page 1, so NewPage is needed from the second page on; called for
        // the first as well, it would leave a blank page in front.
        if (i > 1)
            Prevu.NewPage();
        // A fatal failure here leaves this helper but not the test that called it; it keeps the
        // next line from dereferencing a null canvas.
        ASSERT_NE(Prevu.Canvas(), nullptr);
        DessinerScene(*Prevu.Canvas(), i);
    }
    Prevu.EndDoc();
}

QImage PageBlanche(const QSize& Taille)
{
    QImage image(Taille, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn over it
    // or compared.
    image.fill(Qt::white);
    return image;
}

TEST(PrinterPrevuTest, Geometrie)
{
    struct Cas
    {
        QPageLayout::Orientation Orientation;
        int Largeur, Hauteur, TotalLargeur, TotalHauteur;
    };
    TPrinterPrevu prevu;
    EXPECT_EQ(prevu.Resolution(), 96);
    EXPECT_EQ(prevu.Status(), mpReady);
    // The totals add a margin of 19 on both sides: 748 + 2 × 19 = 786 and 1078 + 2 × 19 = 1116.
    // Turning the page swaps width and height but leaves the margins alone. Portrait comes second
    // so that it is reached by a change too.
    for (const Cas& c :
         {Cas{QPageLayout::Landscape, 1078, 748, 1116, 786}, Cas{QPageLayout::Portrait, 748, 1078, 786, 1116}}) {
        SCOPED_TRACE(c.Orientation);
        prevu.SetOrientation(c.Orientation);
        EXPECT_EQ(prevu.LargeurPage(), c.Largeur);
        EXPECT_EQ(prevu.HauteurPage(), c.Hauteur);
        EXPECT_EQ(prevu.LeftWaste(), 19);
        EXPECT_EQ(prevu.TopWaste(), 19);
        EXPECT_EQ(prevu.TotalLargeurPage(), c.TotalLargeur);
        EXPECT_EQ(prevu.TotalHauteurPage(), c.TotalHauteur);
    }
}

TEST(PrinterPrevuTest, CycleDuDocument)
{
    TPrinterPrevu prevu;
    // Outside a document: nothing happens.
    prevu.NewPage();
    prevu.EndDoc();
    prevu.SetPageNumber(1);
    EXPECT_EQ(prevu.Status(), mpReady);
    EXPECT_EQ(prevu.PageCount(), 0);
    EXPECT_EQ(prevu.Canvas(), nullptr);

    prevu.BeginDoc();
    EXPECT_EQ(prevu.Status(), mpBusy);
    EXPECT_EQ(prevu.PageCount(), 1);
    // Kept to be compared after the second BeginDoc: the same pointer shows that the page being
    // drawn was not replaced.
    QPainter* const canvas = prevu.Canvas();
    ASSERT_NE(canvas, nullptr);
    DessinerScene(*canvas, 1);
    // A second BeginDoc keeps the running document and its page.
    prevu.BeginDoc();
    EXPECT_EQ(prevu.Canvas(), canvas);
    prevu.NewPage();
    DessinerScene(*prevu.Canvas(), 2);
    prevu.NewPage();
    DessinerScene(*prevu.Canvas(), 3);
    // Cancel raises a flag and drops nothing: the three pages remain, and EndDoc is still what
    // brings the document to mpFinished.
    prevu.Cancel();
    EXPECT_TRUE(prevu.Canceled());
    prevu.EndDoc();
    EXPECT_EQ(prevu.Status(), mpFinished);
    EXPECT_EQ(prevu.PageCount(), 3);
    // Ending the document goes back to page 1 and closes the canvas, although page 3 was the last
    // one drawn.
    EXPECT_EQ(prevu.PageNumber(), 1);
    EXPECT_EQ(prevu.Canvas(), nullptr);
    // Cancelled pages stay until the next document.
    ASSERT_NE(prevu.Page(), nullptr);

    // The two pictures are compared by address, which is enough to show that another page was
    // selected.
    const QPicture* premiere = prevu.Page();
    prevu.SetPageNumber(3);
    EXPECT_EQ(prevu.PageNumber(), 3);
    EXPECT_NE(prevu.Page(), premiere);
    // Valid numbers go from 1 to PageCount, here 3. 0, 4 and -1 lie outside on either side; they
    // are ignored, not brought to the nearest page, so the number stays 3.
    for (const int refuse : {0, 4, -1}) {
        SCOPED_TRACE(refuse);
        prevu.SetPageNumber(refuse);
        EXPECT_EQ(prevu.PageNumber(), 3);
    }
    // The next document starts from nothing.
    prevu.BeginDoc();
    EXPECT_EQ(prevu.Status(), mpBusy);
    EXPECT_EQ(prevu.PageCount(), 1);
    EXPECT_FALSE(prevu.Canceled());
    prevu.EndDoc();
    // CleanUp brings the recorder from mpFinished back to mpReady and leaves it with no page.
    prevu.CleanUp();
    EXPECT_EQ(prevu.Status(), mpReady);
    EXPECT_EQ(prevu.Page(), nullptr);
}

// The hidden recorder keeps its first page, drawn as the visible one draws
// it, and only counts the others; the next document records its first page
// again.
TEST(PrinterPrevuTest, PremierePageSeulement)
{
    // The shared recorders are used between Initialiser and Finaliser; the rest of the test works
    // on its own local ones.
    TPrinterPrevu::Initialiser();
    EXPECT_TRUE(TPrinterPrevu::Cache().PremierePageSeulement());
    EXPECT_FALSE(TPrinterPrevu::Visible().PremierePageSeulement());
    TPrinterPrevu::Finaliser();

    TPrinterPrevu complet;
    TPrinterPrevu premiere;
    premiere.SetPremierePageSeulement(true);
    // Two rounds with a CleanUp after each: the setting must survive both the cleaning and the
    // next BeginDoc.
    for (int document = 1; document <= 2; ++document) {
        SCOPED_TRACE(document);
        Enregistrer(complet, 3);
        Enregistrer(premiere, 3);
        EXPECT_EQ(premiere.PageCount(), 3);
        ASSERT_NE(premiere.Page(), nullptr);
        ASSERT_NE(complet.Page(), nullptr);
        const QSize taille(complet.LargeurPage(), complet.HauteurPage());
        QImage attendu = PageBlanche(taille);
        QImage obtenu = PageBlanche(taille);
        {
            // The inner block ends the painter before the image is compared.
            QPainter p(&attendu);
            complet.DessinerPage(p, QRectF(QPointF(), taille));
        }
        {
            QPainter p(&obtenu);
            premiere.DessinerPage(p, QRectF(QPointF(), taille));
        }
        EXPECT_EQ(obtenu, attendu);
        // Without this check two blank images would pass as equal.
        EXPECT_NE(obtenu, PageBlanche(taille));
        // A page drawn on nothing is no page: it shows nothing, never page 1.
        premiere.SetPageNumber(2);
        // The number is accepted because page 2 was counted, even though no picture was kept for
        // it.
        EXPECT_EQ(premiere.PageNumber(), 2);
        EXPECT_EQ(premiere.Page(), nullptr);
        premiere.SetPageNumber(1);
        EXPECT_NE(premiere.Page(), nullptr);
        complet.CleanUp();
        premiere.CleanUp();
    }
}

TEST(PrinterPrevuTest, EtatEnSvg)
{
    QTemporaryDir dossier;
    TPrinterPrevu prevu;
    Enregistrer(prevu, 3);
    // Page 2 and not 1, so that the check after the export shows that writing the three pages
    // gives back the page selected before.
    prevu.SetPageNumber(2);
    const QString base = dossier.filePath(QStringLiteral("Etat"));
    prevu.SauverEtatEMF(base);
    EXPECT_EQ(prevu.PageNumber(), 2);
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Etat_pg1.svg", "Etat_pg2.svg", "Etat_pg3.svg"}));
    // Python's own XML reader finds each page's text in its file.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // The script prints the root's tag without its namespace, its viewBox, then the non-empty
        // texts joined by bars. For page 2 that is "svg 0 0 748 1078" and "Page 2": the box is the
        // page without its margins, and a file holding another page's text would fail.
        const auto s = Lancer(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                              "r = E.parse(sys.argv[1]).getroot()\n"
                                              "print(r.tag.split('}')[-1], r.get('viewBox'))\n"
                                              "print('|'.join(t.text.strip() for t in r.iter() if "
                                              "t.tag.endswith('text') and t.text and t.text.strip()))"),
                               base + QStringLiteral("_pg%1.svg").arg(i)});
        ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
        EXPECT_EQ(QString::fromUtf8(s.Texte).trimmed(), QStringLiteral("svg 0 0 748 1078\nPage %1").arg(i));
    }
    // A folder that does not exist: the French error, nothing written.
    try {
        // The parent folder is missing, so the file cannot be opened; the failure must come out as
        // an exception and not pass silently.
        prevu.SauverPageEMF(dossier.filePath(QStringLiteral("absent/page.svg")));
        ADD_FAILURE() << "no exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceEcritureImpossible);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ecriture du fichier impossible (")));
    }
}

TEST(PrinterPrevuTest, PageRejoueeCommeLeDessinDirect)
{
    QTemporaryDir dossier;
    TPrinterPrevu prevu;
    Enregistrer(prevu, 1);
    for (const int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        const qreal f = zoom / 100.0;
        // At 150 % the image is 1122 × 1617. The replay is scaled by its target rectangle and the
        // direct drawing by the painter, and both must give the same picture.
        const QSize taille(qRound(748 * f), qRound(1078 * f));
        QImage rejouee = PageBlanche(taille);
        {
            QPainter p(&rejouee);
            prevu.DessinerPage(p, QRectF(QPointF(0, 0), QSizeF(taille)));
        }
        QImage directe = PageBlanche(taille);
        {
            QPainter p(&directe);
            p.scale(f, f);
            DessinerScene(p, 1);
        }
        const QString a = dossier.filePath(QStringLiteral("rejouee%1.png").arg(zoom));
        const QString b = dossier.filePath(QStringLiteral("directe%1.png").arg(zoom));
        ASSERT_TRUE(rejouee.save(a));
        ASSERT_TRUE(directe.save(b));
        // The page is not blank, and the two agree pixel for pixel (a few
        // edge pixels may round apart).
        EXPECT_LT(rejouee.pixelColor(500 * f, 110 * f).blue(), 250) << "the ellipse is missing";
        // The AE metric counts the pixels that differ, leaving aside differences within 5 %. The
        // tool also returns a non-zero code when the images merely differ, so only -1 is treated
        // as a failure to run.
        const auto s = Lancer(QStringLiteral("compare"),
                              {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                               QStringLiteral("5%"), a, b, QStringLiteral("null:")});
        ASSERT_NE(s.Code, -1) << "ImageMagick's compare did not run";
        bool ok = false;
        // Only the first word is read, in case something follows the count.
        const double differents = QString::fromUtf8(s.Texte).trimmed().section(u' ', 0, 0).toDouble(&ok);
        ASSERT_TRUE(ok) << s.Texte.toStdString();
        // At most one pixel in a thousand may differ: 748 × 1078 = 806344 pixels at 100 % allow
        // about 806.
        EXPECT_LE(differents, taille.width() * taille.height() / 1000.0);
    }
}

TEST(PrinterPrevuTest, GestionnaireDessineSurLaPage)
{
    TPrinterPrevu prevu;
    Enregistrer(prevu, 2);
    int appels = 0;
    // The canvas exists while the handler runs and is null again afterwards, so drawing over a
    // recorded page has to be done inside the handler.
    prevu.SurChangementDePage = [&](TPrinterPrevu& P) {
        ++appels;
        ASSERT_NE(P.Canvas(), nullptr);
        P.Canvas()->fillRect(QRect(600, 900, 50, 50), Qt::red);
    };
    prevu.SetPageNumber(2);
    EXPECT_EQ(appels, 1);
    // Also called for a page refused.
    prevu.SetPageNumber(9);
    // The refused number leaves page 2 current, so the second call draws its square on that same
    // page.
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(prevu.Canvas(), nullptr);
    QImage image = PageBlanche(QSize(748, 1078));
    {
        QPainter p(&image);
        prevu.DessinerPage(p, QRectF(0, 0, 748, 1078));
    }
    // The centre of the 50 × 50 square that starts at (600, 900).
    EXPECT_EQ(image.pixelColor(625, 925), QColor(Qt::red));
    // The page's own drawing is still there under it.
    EXPECT_EQ(image.pixelColor(40, 100), QColor(Qt::black));
    // A new document clears the handler.
    prevu.BeginDoc();
    EXPECT_FALSE(prevu.SurChangementDePage);
}

TEST(PrinterPrevuTest, PageDansLePressePapiers)
{
    TPrinterPrevu prevu;
    Enregistrer(prevu, 1);
    prevu.CopierPageDansClipBoard();
    const QMimeData* donnees = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(donnees, nullptr);
    // Two forms are offered together: the SVG for programs that can read it, and a plain image for
    // the others.
    ASSERT_TRUE(donnees->hasFormat(QStringLiteral("image/svg+xml")));
    const QByteArray svg = donnees->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("Page 1"));
    ASSERT_TRUE(donnees->hasImage());
    const QImage image = qvariant_cast<QImage>(donnees->imageData());
    // The picture is the page at 100 % without its margins.
    EXPECT_EQ(image.size(), QSize(748, 1078));
    // The rectangle's black frame is on the picture.
    EXPECT_EQ(image.pixelColor(40, 100), QColor(Qt::black));
}

TEST(PrinterPrevuTest, PreviewAppelleSonGestionnaire)
{
    TPrinterPrevu prevu;
    int appels = 0;
    prevu.OnPreview = [&] { ++appels; };
    prevu.Preview();
    EXPECT_EQ(appels, 1);
}

class PrinterPrevuPDFTest : public ::testing::Test
{
protected:
    // Three one-page files (portrait, landscape, portrait), each filled with
    // its own colour, joined by qpdf.
    void SetUp() override
    {
        // One colour per page, so that a wrong page shown by the recorder is seen from a single
        // pixel.
        const QColor couleurs[] = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 200)};
        QStringList pages;
        for (int i = 0; i < 3; ++i) {
            const QString nom = Dossier.filePath(QStringLiteral("p%1.pdf").arg(i));
            QPdfWriter ecrivain(nom);
            // At 72 dots per inch a unit is one point. With no margins, the 2000 × 2000 rectangle
            // goes past the A4 sheet in both orientations, about 595 × 842 points, and the colour
            // reaches the edges.
            ecrivain.setResolution(72);
            ecrivain.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                               i == 1 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
            QPainter p(&ecrivain);
            p.fillRect(QRect(0, 0, 2000, 2000), couleurs[i]);
            p.end();
            pages << nom;
        }
        Fichier = Dossier.filePath(QStringLiteral("trois.pdf"));
        // Each writer is destroyed at the end of its turn of the loop, so the three files are
        // complete when qpdf reads them. The order of the arguments is the order of the pages.
        const auto s = Lancer(QStringLiteral("qpdf"),
                              QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")} + pages
                                  + QStringList{QStringLiteral("--"), Fichier});
        ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
        // The document stays a member of the fixture so that it outlives the recorder, a local of
        // the test that draws from it.
        ASSERT_EQ(Document.load(Fichier), QPdfDocument::Error::None);
    }

    QColor CouleurAffichee(const TPrinterPrevu& Prevu, const QPoint& Point)
    {
        // The image takes the recorder's present size, because the page's width and height change
        // with its orientation.
        QImage image = PageBlanche(QSize(Prevu.LargeurPage(), Prevu.HauteurPage()));
        QPainter p(&image);
        Prevu.DessinerPage(p, QRectF(0, 0, Prevu.LargeurPage(), Prevu.HauteurPage()));
        p.end();
        return image.pixelColor(Point);
    }

    QTemporaryDir Dossier;
    QString Fichier;
    QPdfDocument Document;
};

TEST_F(PrinterPrevuPDFTest, PagesDuPDF)
{
    TPrinterPrevu prevu;
    // Given a PDF, the recorder takes its page count from the document and opens no canvas, as
    // there is nothing to record.
    prevu.BeginDoc(&Document);
    EXPECT_EQ(prevu.PageCount(), 3);
    EXPECT_EQ(prevu.Canvas(), nullptr);
    prevu.EndDoc();
    EXPECT_EQ(prevu.Status(), mpFinished);
    // Set after BeginDoc, since a new document clears the handler. Here too a canvas is provided
    // while it runs, although the document itself has none.
    prevu.SurChangementDePage = [](TPrinterPrevu& P) { P.Canvas()->fillRect(QRect(10, 10, 30, 30), Qt::white); };
    struct Cas
    {
        int Page;
        QPageLayout::Orientation Orientation;
        int TotalLargeur;
        QColor Couleur;
    };
    // The order 2, 3, 1 turns the page to landscape and back, so the orientation and total width
    // must follow the page selected: 1078 + 38 = 1116 for the landscape one, 748 + 38 = 786 for
    // the others.
    for (const Cas& c : {Cas{2, QPageLayout::Landscape, 1116, QColor(0, 160, 0)},
                         Cas{3, QPageLayout::Portrait, 786, QColor(0, 0, 200)},
                         Cas{1, QPageLayout::Portrait, 786, QColor(200, 0, 0)}}) {
        SCOPED_TRACE(c.Page);
        prevu.SetPageNumber(c.Page);
        EXPECT_EQ(prevu.Orientation(), c.Orientation);
        EXPECT_EQ(prevu.TotalLargeurPage(), c.TotalLargeur);
        // The page's colour, and the handler's square on the page shown.
        const QColor milieu = CouleurAffichee(prevu, QPoint(prevu.LargeurPage() / 2, prevu.HauteurPage() / 2));
        // A margin of 8 per channel absorbs small colour shifts in the PDF's rendering; the three
        // colours are much further apart than that.
        EXPECT_NEAR(milieu.red(), c.Couleur.red(), 8);
        EXPECT_NEAR(milieu.green(), c.Couleur.green(), 8);
        EXPECT_NEAR(milieu.blue(), c.Couleur.blue(), 8);
        // The point lies inside the handler's square, which runs from 10 to 40 in both directions.
        EXPECT_EQ(CouleurAffichee(prevu, QPoint(25, 25)), QColor(Qt::white));
    }
    // A page of the PDF written as SVG.
    prevu.SauverEtatEMF(Dossier.filePath(QStringLiteral("pdf")));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(QFile::exists(Dossier.filePath(QStringLiteral("pdf_pg%1.svg").arg(i)))) << i;
    EXPECT_EQ(prevu.PageNumber(), 1);
}

TEST(PreviewTest, ZoomsDeLaVue)
{
    TPrinterPrevu prevu;
    Enregistrer(prevu, 2);
    TPreview vue(nullptr, &prevu);
    // The view resets the recorder it shows.
    EXPECT_EQ(prevu.PageCount(), 0);
    EXPECT_EQ(vue.size(), QSize(250, 250));
    EXPECT_EQ(vue.ZoomState(), zsZoomToFit);
    vue.resize(800, 600);
    // Called by hand after the resize: Qt holds back the resize event of a widget that is not yet
    // shown, so the view could not refit by itself here.
    vue.ZoomToFit();
    EXPECT_EQ(vue.Zoom(), 51);
    EXPECT_EQ(vue.ZoomState(), zsZoomToFit);
    // The sheet with its margins, 786 × 1116, at 51 % gives 400.86 × 569.16; rounded, plus 4
    // pixels each way, that is 405 × 573.
    EXPECT_EQ(vue.PageZoom().size(), QSize(405, 573));
    vue.ZoomToWidth();
    EXPECT_EQ(vue.Zoom(), 94);
    EXPECT_EQ(vue.ZoomState(), zsZoomToWidth);
    // 786 × 0.94 = 738.84, 1116 × 0.94 = 1049.04.
    EXPECT_EQ(vue.PageZoom().size(), QSize(743, 1053));
    // A zoom given as a number replaces the fit mode with zsZoomOther, which is what the resize
    // below must respect.
    vue.SetZoom(150);
    EXPECT_EQ(vue.ZoomState(), zsZoomOther);
    // Resizing keeps a zoom the user chose.
    vue.resize(700, 500);
    // Showing the view delivers the resize event held back until then, the moment at which a fit
    // mode would change the zoom.
    vue.show();
    EXPECT_EQ(vue.Zoom(), 150);
    // 786 × 1.5 = 1179, plus the same 4 pixels.
    EXPECT_EQ(vue.PageZoom().width(), 1183);
}

} // namespace
