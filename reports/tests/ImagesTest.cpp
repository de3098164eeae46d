// Pictures of a template: loading through the shared cache and the images
// folder, the frame of a picture that could not be loaded, the drawing per
// destination and the records; linked documents (a workbook made by
// LibreOffice, label office).
#include "foundation/log/QELLog.h"
#include "reports/engine/CImage.h"
#include "reports/engine/COle.h"
#include "reports/engine/ListeImages.h"
#include "reports/tests/OutilsPDF.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture file: its left half white, its right half of that colour.
void EcrirePng(const QString& Fichier, QColor Droite, int L = 20, int H = 10)
{
    // The format has no alpha, so the white half is true white and not transparency. With the
    // default 20 × 10, columns 0..9 are white and 10..19 take the colour.
    QImage i(L, H, QImage::Format_RGB32);
    i.fill(Qt::white);
    for (int y = 0; y < H; ++y)
        for (int x = L / 2; x < L; ++x)
            i.setPixelColor(x, y, Droite);
    // A fatal assertion needs a function returning void, and it leaves this helper without ending
    // the test that called it.
    ASSERT_TRUE(i.save(Fichier, "PNG"));
}

// The picture cache, the log and the images folder are shared by the whole process, so each test
// starts them in SetUp and closes them in TearDown.
class Images : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TListeImages::Initialiser();
        QELLog::Initialiser();
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("images.rpt")));
        // Reset here and again in TearDown, because a folder left by another test would take
        // precedence over the paths used in this one.
        SetRepertoireImages(QString());
    }
    void TearDown() override
    {
        SetRepertoireImages(QString());
        QELLog::Finaliser();
        TListeImages::Finaliser();
    }
    QStringList LignesLog() const
    {
        // Read afresh at each call, so a test can compare the number of messages before and after
        // a step.
        QFile f(Dossier.filePath(QStringLiteral("images.rpt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        // The file's first line is left out of the count, so a size of 1 stands for one message
        // logged by the test.
        if (!l.isEmpty())
            l.removeFirst();
        return l;
    }
    QTemporaryDir Dossier;
};

QImage Fond(QColor C)
{
    QImage i(60, 40, QImage::Format_RGB32);
    i.fill(C);
    return i;
}

TEST_F(Images, FichierAbsentEncadreSonNom)
{
    TCImage image;
    // Three states of the caption: "#AUCUNE" before any load, the bare file name with "?" after a
    // failure, and empty once a picture is loaded. The full path of a missing file goes to the
    // log.
    EXPECT_EQ(image.Caption(), QStringLiteral("#AUCUNE"));
    const QString absent = Dossier.filePath(QStringLiteral("absent.png"));
    image.ChargerFichier(absent, true);
    EXPECT_EQ(image.Caption(), QStringLiteral("absent.png?"));
    EXPECT_TRUE(image.Image().isNull());
    const QStringList lignes = LignesLog();
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(lignes[0].endsWith(QStringLiteral(" Fichier \"%1\" non trouvé !").arg(absent)))
        << lignes[0].toStdString();

    // A frame and the caption, except on the hidden recorder; the box
    // leaves out R's right and bottom edges.
    const QRect r(QPoint(5, 5), QPoint(54, 34));
    // The rectangle built from two points covers x 5..54 and y 5..34. The frame is expected on
    // columns 5 and 53 and rows 5 and 33, with column 54 and row 34 untouched.
    for (TDestinationImpression d : {diPrevu, diImprimante, diPDF, diNeant}) {
        SCOPED_TRACE(int(d));
        QImage page = Fond(Qt::white);
        {
            // The inner block ends the painter before the pixels are read back from the page.
            QPainter p(&page);
            image.Dessiner(p, r, d);
        }
        const bool cadre = d != diNeant;
        EXPECT_EQ(page.pixelColor(5, 20) == QColor(Qt::black), cadre);
        EXPECT_EQ(page.pixelColor(53, 20) == QColor(Qt::black), cadre);
        EXPECT_EQ(page.pixelColor(30, 33) == QColor(Qt::black), cadre);
        EXPECT_EQ(page.pixelColor(5, 5) == QColor(Qt::black), cadre);
        EXPECT_EQ(page.pixelColor(54, 20), QColor(Qt::white));
        EXPECT_EQ(page.pixelColor(30, 34), QColor(Qt::white));
        int encre = 0; // the caption's glyphs, inside the frame
        for (int y = 7; y < 25; ++y)
            for (int x = 7; x < 53; ++x)
                encre += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        // The scanned area, x 7..52 and y 7..24, keeps clear of the frame lines, so dark pixels
        // there can come from the caption alone. On the hidden recorder the count must not pass
        // 20.
        EXPECT_EQ(encre > 20, cadre) << encre;
    }

    // An unreadable file: its reader's message logged.
    QFile faux(Dossier.filePath(QStringLiteral("faux.png")));
    // This file exists but holds no picture, which leads to the decoding failure instead of the
    // missing file. It is closed before loading so that its text is on disk.
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write("pas une image");
    faux.close();
    image.ChargerFichier(faux.fileName(), false);
    EXPECT_EQ(image.Caption(), QStringLiteral("faux.png?"));
    EXPECT_EQ(LignesLog().size(), 2);
}

TEST_F(Images, UneImagePartageeEtLeDossierDesImages)
{
    const QString logo = Dossier.filePath(QStringLiteral("logo.png"));
    EcrirePng(logo, Qt::red);
    // The second argument of ChargerFichier decides whether the component takes the picture's
    // size: a becomes 20 × 10, b keeps its width of 0.
    TCImage a, b;
    a.ChargerFichier(logo, true);
    b.ChargerFichier(logo, false);
    EXPECT_TRUE(a.Caption().isEmpty());
    EXPECT_EQ(a.Width(), 20);
    EXPECT_EQ(a.Height(), 10);
    EXPECT_EQ(b.Width(), 0); // not resized
    // Equal addresses prove that both components share one pixel buffer. constBits is needed here,
    // as bits() would detach a shared QImage and give a copy.
    EXPECT_EQ(a.Image().constBits(), b.Image().constBits());
    EXPECT_EQ(TListeImages::Instance().Index().size(), 1);

    // The images folder wins over the stored folder (Windows form included).
    QDir(Dossier.path()).mkdir(QStringLiteral("images"));
    const QString dossierImages = Dossier.filePath(QStringLiteral("images"));
    // Same file name, other colour: the pixel at x = 15, in the right half, tells which of the two
    // folders was read.
    EcrirePng(dossierImages + QStringLiteral("/logo.png"), Qt::blue);
    SetRepertoireImages(dossierImages);
    TCImage c;
    // The stored folder does not exist here. What counts is the last part of the path, "logo.png",
    // found after backslashes as well as slashes.
    c.ChargerFichier(QStringLiteral("C:\\Modeles\\Anciens\\logo.png"), false);
    EXPECT_EQ(c.NomFichier(), dossierImages + QStringLiteral("/logo.png"));
    ASSERT_FALSE(c.Image().isNull());
    EXPECT_EQ(c.Image().pixelColor(15, 5), QColor(Qt::blue));
    TCImage d;
    // The red file still exists at this exact path and was loaded earlier, yet the images folder
    // is preferred.
    d.ChargerFichier(logo, false);
    EXPECT_EQ(d.NomFichier(), dossierImages + QStringLiteral("/logo.png"));
    EXPECT_EQ(d.Image().pixelColor(15, 5), QColor(Qt::blue));
}

TEST_F(Images, BlancTransparentSurLImprimanteSeulement)
{
    const QString logo = Dossier.filePath(QStringLiteral("logo.png"));
    EcrirePng(logo, Qt::red);
    TCImage image;
    image.ChargerFichier(logo, false);
    // The box 10..49 × 10..29 (right and bottom edges out): 40 × 20, each
    // pixel doubled.
    const QRect r(QPoint(10, 10), QPoint(50, 30));
    struct TCas
    {
        const char* Nom;
        TDestinationImpression D;
        bool Transparence;
        bool BlancLaisse;
    };
    const TCas cas[] = {
        {"imprimante avec transparence", diImprimante, true, true},
        {"imprimante sans transparence", diImprimante, false, false},
        {"enregistreur: étiré tel quel", diPrevu, true, false},
        {"PDF", diPDF, true, false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        image.SetTransparence(c.Transparence);
        // Green is neither of the picture's colours, so a green pixel inside the box means that
        // white was left unpainted there.
        QImage page = Fond(Qt::green);
        {
            QPainter p(&page);
            image.Dessiner(p, r, c.D);
        }
        // The 20 pixel picture is stretched to 40: white covers x 10..29 and red x 30..49. So 15
        // samples the white half, 45 the red one, and 49 and 50 lie on either side of the right
        // edge.
        EXPECT_EQ(page.pixelColor(15, 20), c.BlancLaisse ? QColor(Qt::green) : QColor(Qt::white));
        EXPECT_EQ(page.pixelColor(45, 20), QColor(Qt::red));
        EXPECT_EQ(page.pixelColor(49, 29), QColor(Qt::red));
        EXPECT_EQ(page.pixelColor(50, 20), QColor(Qt::green));
        EXPECT_EQ(page.pixelColor(9, 20), QColor(Qt::green));
    }
}

TEST_F(Images, Enregistrements)
{
    const QString logo = Dossier.filePath(QStringLiteral("logo.png"));
    EcrirePng(logo, Qt::red);
    TCImage image;
    image.ChargerFichier(logo, false);
    image.SetBounds(10, 20, 80, 40);
    image.SetTransparence(true);
    image.SetAncreStyle(esForme2);
    const TEnregVEQ e = image.Copier();
    // 273 bytes of the older layout plus the transparency byte.
    EXPECT_EQ(e.Octets().size(), 274);
    TCImage copie;
    // Coller also loads the file named in the record, hence the empty caption, but the bounds come
    // from the record and not from the 20 × 10 picture.
    copie.Coller(e);
    EXPECT_EQ(copie.NomFichier(), logo);
    EXPECT_TRUE(copie.Caption().isEmpty());
    EXPECT_EQ(copie.BoundsRect(), QRect(10, 20, 80, 40)); // not resized to the picture
    EXPECT_TRUE(copie.Transparence());
    EXPECT_EQ(copie.AncreStyle(), esForme2);
    // Writing the copy again must give the same bytes, which covers fields that have no check of
    // their own above.
    EXPECT_EQ(copie.Copier().Octets(), e.Octets());

    // Version 7 and before: 273 bytes, no transparency byte; read as
    // transparent and without anchor.
    TEnregImage ancien;
    ancien.SetBoundsRect({0, 0, 30, 30});
    ancien.SetFichier(logo);
    // An anchor is set on purpose: the expected esAucun then shows that reading version 7 ignores
    // it.
    ancien.SetAncreStyle(esTitre);
    QByteArray octets = ancien.Octets().left(273);
    // Offset 272 is the last of the 273 bytes kept. Its filler value must not influence what is
    // read.
    octets[272] = char(0x55); // whatever the old record held there
    // The buffer reads straight from octets, which therefore has to outlive it.
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    TCImage lue;
    // The version passed here selects the old layout; the record bytes are not asked for it.
    lue.Lire(7, b);
    EXPECT_EQ(lue.AncreStyle(), esAucun);
    EXPECT_TRUE(lue.Transparence());
    EXPECT_EQ(lue.NomFichier(), logo);
}

} // namespace

// ---- Linked documents ----------------------------------------------------------------

namespace {

// Counts the pixels that are not pure white. The mask drops the alpha byte, so an opaque white
// pixel, 0xFFFFFFFF, is not counted.
int PixelsEncres(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

TEST_F(Images, DocumentLieTailleRafraichissementEtEchec)
{
    TCOle ole;
    EXPECT_EQ(ole.Caption(), QStringLiteral("(OLE)"));
    EXPECT_TRUE(ole.AutoSize());
    EXPECT_EQ(ole.Width(), 50);
    const QString photo = Dossier.filePath(QStringLiteral("photo.png"));
    // Wider than high and unlike the default width of 50, so the size seen after loading can only
    // be the picture's.
    EcrirePng(photo, Qt::red, 30, 12);
    ole.ChargerOle(photo);
    EXPECT_TRUE(ole.Caption().isEmpty());
    EXPECT_EQ(ole.BoundsRect().size(), QSize(30, 12)); // automatic size
    // Automatic size is switched off before the bounds are set; left on, a later load would bring
    // the component back to 30 × 12.
    ole.SetAutoSize(false);
    ole.SetBounds(0, 0, 60, 24);
    // Same name: nothing is read; a refresh reads the changed file.
    EcrirePng(photo, Qt::blue, 30, 12);
    ole.ChargerOle(photo);
    // Still red although the file is now blue: loading the same name again keeps the picture in
    // memory.
    EXPECT_EQ(ole.Picture().pixelColor(20, 5), QColor(Qt::red));
    ole.Rafraichir();
    EXPECT_EQ(ole.Picture().pixelColor(20, 5), QColor(Qt::blue));
    EXPECT_EQ(ole.BoundsRect().size(), QSize(60, 24)); // kept: no automatic size
    QImage page(80, 40, QImage::Format_RGB32);
    page.fill(Qt::green);
    {
        QPainter p(&page);
        // The 30 × 12 picture fills x 10..69 and y 10..33, twice its size, so x = 12 is white, x =
        // 60 blue and x = 70 outside. The last argument matters for a failed document, whose frame
        // is drawn with true and left out with false.
        ole.Dessiner(p, QRect(QPoint(10, 10), QPoint(70, 34)), true);
    }
    EXPECT_EQ(page.pixelColor(12, 20), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(60, 20), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(70, 20), QColor(Qt::green));

    // A missing document: logged, its name and "?" in a frame, not on the
    // hidden recorder.
    const QString absent = Dossier.filePath(QStringLiteral("absent.png"));
    ole.ChargerOle(absent);
    // The full path is kept in this caption, where TCImage shows the file name alone.
    EXPECT_EQ(ole.Caption(), absent + u'?');
    const QStringList lignes = LignesLog();
    // One line in all: the successful loads and the refresh above logged nothing.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(lignes[0].contains(absent)) << lignes[0].toStdString();
    // Cleared so that pixels of the earlier drawing are not taken for this one.
    page.fill(Qt::green);
    {
        QPainter p(&page);
        ole.Dessiner(p, QRect(QPoint(10, 10), QPoint(70, 34)), false);
    }
    EXPECT_EQ(page.pixelColor(12, 20), QColor(Qt::green));
    {
        QPainter p(&page);
        ole.Dessiner(p, QRect(QPoint(10, 10), QPoint(70, 34)), true);
    }
    EXPECT_EQ(page.pixelColor(10, 20), QColor(Qt::black));
    EXPECT_GT(PixelsEncres(page.copy(12, 12, 56, 20)), 20);

    // The record: bounds, name, anchor, automatic size; applied, it loads.
    TCOle source;
    source.SetAutoSize(false);
    source.ChargerOle(photo);
    source.SetBounds(5, 6, 70, 80);
    source.SetAncreStyle(esFDP);
    const TEnregVEQ e = source.Copier();
    EXPECT_EQ(e.Octets().size(), 275);
    // A new TCOle has automatic size on, so finding it off after Coller shows that the record
    // carried it.
    TCOle copie;
    copie.Coller(e);
    EXPECT_FALSE(copie.AutoSize());
    EXPECT_EQ(copie.NomFichier(), photo);
    EXPECT_EQ(copie.BoundsRect(), QRect(5, 6, 70, 80));
    EXPECT_EQ(copie.AncreStyle(), esFDP);
    // The picture is read from the linked file when the record is applied, and that file has been
    // blue since it was rewritten.
    EXPECT_EQ(copie.Picture().pixelColor(20, 5), QColor(Qt::blue));
}

// A workbook LibreOffice makes from a CSV: the cells in use, or the whole
// first page.
TEST(OfficeDocumentLie, ClasseurMontreSesCellules)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Skipping returns from the test, so machines without LibreOffice report it as skipped and not
    // as failed.
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice absent";
    QTemporaryDir dossier;
    const QString csv = dossier.filePath(QStringLiteral("masse.csv"));
    {
        // The block closes the file, which puts the rows on disk before the other process opens
        // it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Matricule,Nom,Brut\nS001,Martin,2450\nS002,Bernard,3120\n");
    }
    // A profile inside the temporary folder keeps the conversion apart from the user's settings
    // and from a LibreOffice already running.
    const qeltest::Sortie s = qeltest::Lancer(
        soffice,
        {QStringLiteral("-env:UserInstallation=file://") + dossier.filePath(QStringLiteral("profil")),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--infilter=CSV:44,34,76"),
         QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), dossier.path(), csv});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    const QString xlsx = dossier.filePath(QStringLiteral("masse.xlsx"));
    // Same workbook loaded two ways. The option is set before ChargerOle, which makes the picture,
    // and just one of the two components gets it.
    TCOle plage, complete;
    complete.SetFeuilleExcelComplete(true);
    plage.ChargerOle(xlsx);
    complete.ChargerOle(xlsx);
    ASSERT_TRUE(plage.Caption().isEmpty());
    ASSERT_TRUE(complete.Caption().isEmpty());
    EXPECT_GT(PixelsEncres(plage.Picture()), 200);
    // Automatic size is on by default, so the bounds follow the picture and the widths and heights
    // below compare the two renderings.
    EXPECT_EQ(plage.BoundsRect().size(), plage.Picture().size());
    EXPECT_LT(plage.Width(), complete.Width());
    EXPECT_LT(plage.Height(), complete.Height());
}

} // namespace
