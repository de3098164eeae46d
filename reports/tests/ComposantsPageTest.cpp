// The page components of a band report: labels, angled labels, shapes and
// bands drawn on images and PDFs, their records, and the lists that hold
// them.
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsPDF.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextBlock>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage PageBlanche(int L, int H)
{
    // A QImage built from a size has undefined pixels until it is filled. RGB32 keeps the alpha at
    // 255, so pixels compare directly with QColor::rgb().
    QImage image(L, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A monospaced face whose characters are 4.8 pixels wide at 8 pixels.
QFont PoliceMono()
{
    QFont f(QStringLiteral("Liberation Mono"));
    // A size in pixels gives the same font whatever the resolution of the device; a size in points
    // would not.
    f.setPixelSize(8);
    return f;
}

bool Sombre(QRgb P)
{
    // The limit of 100 keeps mid-grey (128) and yellow (215) out of the count, so opaque yellow
    // backgrounds and grey edges do not pass for ink.
    return qGray(P) < 100;
}

int PixelsSombres(const QImage& I, const QRect& Zone)
{
    // QRect's right and bottom are its last pixels, hence the inclusive bounds of both loops. The
    // zone must lie inside the image.
    int n = 0;
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            n += Sombre(I.pixel(x, y)) ? 1 : 0;
    return n;
}

// The number of characters a line can take comes from the width and the average character, and the
// alignment picks which end of a long text survives. With wrapping, words are kept whole together
// with their trailing space. A first word longer than n is cut and ends the text: "abcdefghij kl"
// at n = 6 leaves "abcdef" alone. An empty line is kept as a single space.
TEST(ComposantsLabel, CoupesEtRetoursALaLigne)
{
    // Forty characters, none repeated, so the first 19 (A to S) and the last 19 (V to d) cannot be
    // mistaken for one another.
    const QString quarante = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    struct TCas
    {
        const char* Nom;
        int Largeur;
        TAlignment Alignement;
        bool Retour;
        QString Caption;
        QStringList Lignes;
    };
    // Width 96: W = 95, n = Round(95 / 4.8) - 1 = 19; width 35: n = 6.
    const TCas cas[] = {
        {"gauche garde le début", 96, taLeftJustify, false, quarante, {quarante.left(19)}},
        {"centré garde le début", 96, taCenter, false, quarante, {quarante.left(19)}},
        {"droite garde la fin", 96, taRightJustify, false, quarante, {quarante.right(19)}},
        {"trois mots à n = 6",
         35,
         taLeftJustify,
         true,
         QStringLiteral("abcd efgh ijkl"),
         {QStringLiteral("abcd "), QStringLiteral("efgh "), QStringLiteral("ijkl")}},
        {"premier mot plus long que n",
         35,
         taLeftJustify,
         true,
         QStringLiteral("abcdefghij kl"),
         {QStringLiteral("abcdef")}},
        {"ligne vide gardée",
         96,
         taLeftJustify,
         true,
         QStringLiteral("ab\r\n\r\ncd"),
         {QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("cd")}},
        {"court inchangé", 96, taLeftJustify, false, QStringLiteral("Net à payer"), {QStringLiteral("Net à payer")}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCLabel l;
        l.SetFont(PoliceMono());
        // Every expected cut is worked out from 4.8 pixels per character. If another face were
        // substituted for the font, the test stops here instead of reporting wrong cuts.
        ASSERT_NEAR(QFontMetricsF(l.Font()).horizontalAdvance(quarante) / 40, 4.8, 0.01);
        l.SetAutoSize(false);
        l.SetBounds(0, 0, c.Largeur, 40);
        l.SetAlignment(c.Alignement);
        l.SetRetourALaLigne(c.Retour);
        l.SetCaption(c.Caption);
        // The width less 1 is what a printed rectangle spans from its left to its right corner: 95
        // for a label 96 wide, 34 for one 35 wide. For the latter, 34 / 4.8 rounds to 7, so n = 6.
        EXPECT_EQ(l.LignesImprimees(l.Width() - 1), c.Lignes);
    }
}

// pdftotext's lines of a label printed into a PDF at that resolution.
QStringList LignesPdf(TCLabel& L, int Resolution, const QString& Fichier)
{
    {
        // The inner block destroys the painter first and the writer after it, which completes the
        // PDF on disk before pdftotext opens it.
        QPdfWriter pdf(Fichier);
        pdf.setResolution(Resolution);
        QPainter p(&pdf);
        // The scale from the 96 design pixels per inch to the device: 1 at 96 and 6.25 at 600.
        const double s = Resolution / 96.0;
        const QRect b = TCComposant::RectVersDestination(L.BoundsRect(), diPrevu, {}, QPageLayout::Portrait, 0);
        // Each corner is scaled and rounded by itself. At 600 a label from x = 40 and 180 wide
        // goes from 250 to 1369 (219 × 6.25 = 1368.75).
        const QRect r(QPoint(qRound(b.left() * s), qRound(b.top() * s)),
                      QPoint(qRound(b.right() * s), qRound(b.bottom() * s)));
        L.ImprimerSur(p, r, diPrevu, s, s);
    }
    const qeltest::Sortie sortie =
        qeltest::Lancer(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), Fichier, QStringLiteral("-")});
    // The fatal ASSERT macros need a function returning void, so a failed run is only recorded
    // here and the comparison in the caller fails as well.
    EXPECT_EQ(sortie.Code, 0);
    // pdftotext ends each page with a form feed, which would otherwise count as a line of its own.
    QStringList lignes = QString::fromUtf8(sortie.Texte).remove(u'\f').split(u'\n', Qt::SkipEmptyParts);
    return lignes;
}

// The line breaks are decided in design pixels and must not move with the resolution. The lines
// that LignesImprimees announces are compared with the text extracted from a PDF at 96 and from
// another at 600.
TEST(ComposantsLabel, MemesCoupuresA96EtA600Points)
{
    QTemporaryDir dossier;
    TCLabel l;
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(13);
    l.SetFont(f);
    l.SetAutoSize(false);
    l.SetRetourALaLigne(true);
    l.SetBounds(40, 40, 180, 120);
    l.SetCaption(QStringLiteral("Le salaire brut du mois comprend les heures supplémentaires majorées et la prime "
                                "exceptionnelle versée en décembre."));
    const QStringList attendu = l.LignesImprimees(179);
    // With fewer than three lines there would be hardly any break to compare.
    ASSERT_GE(attendu.size(), 3);
    const QStringList a96 = LignesPdf(l, 96, dossier.filePath(QStringLiteral("96.pdf")));
    const QStringList a600 = LignesPdf(l, 600, dossier.filePath(QStringLiteral("600.pdf")));
    // LignesImprimees keeps the space that ends a wrapped line, while the extracted text does not
    // show it, so both sides are compared without it.
    QStringList nettes;
    for (const QString& s : attendu)
        nettes << s.trimmed();
    EXPECT_EQ(a96, nettes);
    EXPECT_EQ(a600, nettes);
}

// On diNeant a label leaves a one-pixel horizontal line in place of its text, at mid-height and 16
// pixels in from both ends.
TEST(ComposantsLabel, EnregistreurCacheUneLigneA16PixelsDesBouts)
{
    QImage image = PageBlanche(200, 60);
    TCLabel l;
    l.SetBounds(10, 10, 100, 20);
    l.SetCaption(QStringLiteral("Texte"));
    {
        QPainter p(&image);
        const QRect r = TCComposant::RectVersDestination(l.BoundsRect(), diNeant, {}, QPageLayout::Portrait, 0);
        l.ImprimerSur(p, r, diNeant, 1, 1);
    }
    // R = (10, 10)-(109, 29): y = 10 + 19 div 2, from x = 26 up to 93 left out.
    EXPECT_TRUE(Sombre(image.pixel(26, 19)));
    EXPECT_TRUE(Sombre(image.pixel(92, 19)));
    EXPECT_FALSE(Sombre(image.pixel(25, 19)));
    EXPECT_FALSE(Sombre(image.pixel(93, 19)));
    // The 67 pixels of the line are all the ink of the image, so neither the caption nor a second
    // row has been drawn.
    EXPECT_EQ(PixelsSombres(image, image.rect()), 92 - 26 + 1);
}

TEST(ComposantsLabel, OpaqueTransparentEtInvisible)
{
    // Opaque, two lines: the whole rectangle filled once, both lines seen.
    {
        QImage image = PageBlanche(120, 60);
        TCLabel l;
        l.SetFont(PoliceMono());
        l.SetBounds(10, 10, 60, 30);
        l.SetTransparent(false);
        l.SetColor(Qt::yellow);
        l.SetFontColor(Qt::black);
        l.SetCaption(QStringLiteral("MMMM\r\nMMMM"));
        QPainter p(&image);
        const QRect r = TCComposant::RectVersDestination(l.BoundsRect(), diPrevu, {}, QPageLayout::Portrait, 0);
        l.ImprimerSur(p, r, diPrevu, 1, 1);
        // The painter lives in the same block as the image, so it is ended by hand before the
        // pixels are read.
        p.end();
        // The second line is looked for from the font height rounded up, so that ink of the first
        // line cannot count for it.
        const double h = QFontMetricsF(l.Font()).height();
        EXPECT_GT(PixelsSombres(image, QRect(10, 10, 30, qFloor(h))), 10);
        EXPECT_GT(PixelsSombres(image, QRect(10, 10 + qCeil(h), 30, qFloor(h))), 10);
        // The rectangle goes from (10, 10) to (69, 39) and its last column and row are not filled,
        // which makes (68, 38) the last yellow pixel.
        EXPECT_EQ(image.pixel(68, 38), QColor(Qt::yellow).rgb()); // far corner
        EXPECT_EQ(image.pixel(69, 39), QColor(Qt::white).rgb());  // right and bottom left out
        EXPECT_EQ(image.pixel(9, 9), QColor(Qt::white).rgb());
    }
    // Transparent over a red shape: red around and between the glyphs.
    {
        QImage image = PageBlanche(120, 60);
        QPainter p(&image);
        TCShape forme;
        forme.SetBounds(0, 0, 120, 60);
        forme.SetBrushStyle(bsSolid);
        forme.SetColor(Qt::red);
        // Without an outline the shape is plain red right up to its edges.
        forme.SetContour(0);
        forme.DessinerFigure(p, QRect(0, 0, 120, 60), diPrevu, {});
        TCLabel l;
        l.SetFont(PoliceMono());
        l.SetBounds(10, 10, 60, 30);
        // The label is not made opaque, so this white must not reach the image: the pixels at (40,
        // 30) and (10, 10) are still expected red.
        l.SetColor(Qt::white);
        l.SetCaption(QStringLiteral("W"));
        l.ImprimerSur(p, QRect(QPoint(10, 10), QPoint(69, 39)), diPrevu, 1, 1);
        p.end();
        EXPECT_GT(PixelsSombres(image, QRect(10, 10, 10, 12)), 3);
        EXPECT_EQ(image.pixel(40, 30), QColor(Qt::red).rgb());
        EXPECT_EQ(image.pixel(10, 10), QColor(Qt::red).rgb());
    }
    // Invisible: font colour = background colour, nothing printed.
    {
        QImage image = PageBlanche(120, 60);
        TCLabel l;
        l.SetBounds(10, 10, 60, 30);
        l.SetColor(Qt::blue);
        l.SetFontColor(Qt::blue);
        // Even an opaque label must not fill its rectangle when it is invisible; otherwise a blue
        // box would appear on the page.
        l.SetTransparent(false);
        l.SetCaption(QStringLiteral("Caché"));
        EXPECT_TRUE(l.Invisible());
        QPainter p(&image);
        l.ImprimerSur(p, QRect(QPoint(10, 10), QPoint(69, 39)), diPrevu, 1, 1);
        p.end();
        EXPECT_EQ(image, PageBlanche(120, 60));
    }
}

// Unscaled, a label draws at its place and puts the painter's state back by
// hand; scaled, under its own transform. Either way the next drawing finds
// the painter as the label found it.
TEST(ComposantsLabel, RendLePeintreTelQuIlLATrouve)
{
    // The two scales cover the two ways of drawing: 1 takes the unscaled path and 2 the one with a
    // transform.
    for (const double echelle : {1.0, 2.0}) {
        SCOPED_TRACE(echelle);
        QImage image = PageBlanche(300, 200);
        QPainter p(&image);
        // A shift other than zero reveals a label that resets the transform instead of putting
        // back the one it found.
        p.translate(3, 4);
        QFont police(QStringLiteral("Liberation Serif"));
        police.setPixelSize(20);
        // The font, the pen and the text hint all differ from what the label needs, so any of them
        // left changed shows up in the comparisons below.
        p.setFont(police);
        const QPen crayon(Qt::blue, 3);
        p.setPen(crayon);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        const QFont avant = p.font();
        const QTransform repere = p.transform();
        TCLabel l;
        l.SetFont(PoliceMono());
        l.SetFontColor(Qt::red);
        l.SetTransparent(false);
        l.SetColor(Qt::yellow);
        l.SetAlignment(taRightJustify);
        l.SetCaption(QStringLiteral("Net\r\nà payer"));
        // At scale 2 the corners become (20, 20) and (138, 78), which the painter's own shift then
        // moves by (3, 4).
        const QRect r(QPoint(qRound(10 * echelle), qRound(10 * echelle)),
                      QPoint(qRound(69 * echelle), qRound(39 * echelle)));
        l.ImprimerSur(p, r, diPrevu, echelle, echelle);
        EXPECT_EQ(p.font(), avant);
        EXPECT_EQ(p.pen(), crayon);
        EXPECT_FALSE(p.testRenderHint(QPainter::TextAntialiasing));
        EXPECT_EQ(p.transform(), repere);
        p.end();
        // The opaque box (59 x 29 design pixels) at its place, moved only by
        // the painter's own transform.
        const QPoint origine = r.topLeft() + QPoint(3, 4);
        // At scale 2 the box starts at x = 23 and spans 118 pixels: x = 140 is the last yellow
        // column and 141 is white again. A shift applied twice or lost would miss these pixels.
        const QPoint loin(qRound(59 * echelle), qRound(29 * echelle));
        EXPECT_EQ(image.pixel(origine + loin - QPoint(1, 1)), QColor(Qt::yellow).rgb());
        EXPECT_EQ(image.pixel(origine + loin), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixel(origine - QPoint(1, 1)), QColor(Qt::white).rgb());
    }
}

TEST(ComposantsXLabel, AnglesEtBoite)
{
    // Angles are brought into the range from -180, left out, to 180, included. So -180 and -540
    // both become 180, while -90 is already in range and stays.
    const std::pair<int, int> cas[] = {{370, 10}, {-190, 170}, {-180, 180}, {180, 180}, {-90, -90}, {-540, 180}};
    for (const auto& [donne, attendu] : cas) {
        SCOPED_TRACE(donne);
        TCXLabel l;
        l.SetAngle(donne);
        EXPECT_EQ(l.Angle(), attendu);
    }
    // A quarter turn swaps the sides of the 100 × 20 text. The last argument, when true, adds one
    // pixel each way. The text then starts at the bottom left of its box, (0, 100), because it
    // runs upwards.
    const QSize b = TCXLabel::TailleTournee(90, QSizeF(100, 20), false);
    EXPECT_EQ(b, QSize(20, 100));
    EXPECT_EQ(TCXLabel::TailleTournee(90, QSizeF(100, 20), true), QSize(21, 101));
    EXPECT_EQ(TCXLabel::OrigineTexte(90, QSizeF(100, 20), b), QPoint(0, 100));

    // Turned a quarter, the text runs up the left of a tall label.
    TCXLabel l;
    l.SetFontColor(Qt::black);
    l.SetCaption(QStringLiteral("CONFIDENTIEL"));
    l.SetAngle(90);
    // No bounds were set: the label has taken its size from the caption and the angle, and a
    // quarter turn must leave it taller than wide.
    ASSERT_GT(l.Height(), l.Width());
    // The margin of 10 pixels on each side keeps ink that leaves the box visible. The count over
    // the whole image would then exceed the count inside the box.
    QImage image = PageBlanche(l.Width() + 20, l.Height() + 20);
    {
        QPainter p(&image);
        l.DessinerTexteIncline(p, 10, 10);
    }
    const int encre = PixelsSombres(image, image.rect());
    EXPECT_GT(encre, 20);
    EXPECT_EQ(PixelsSombres(image, QRect(10, 10, l.Width(), l.Height())), encre);
}

// The dots are squares as wide as the pen, one every four pen widths: every 8 pixels for a pen of
// 2 and every 20 for a pen of 5. In the 85-wide case a fifth square at 80 would end at 85, past
// the right edge at 84, and is not expected.
TEST(ComposantsShape, PointillesCarres)
{
    struct TCas
    {
        const char* Nom;
        int Largeur;
        int Plume;
        QList<int> Debuts;
    };
    const TCas cas[] = {
        {"100 de large, plume 2", 100, 2, {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96}},
        {"85 de large, plume 5", 85, 5, {0, 20, 40, 60}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCShape s;
        s.SetShape(cstPoints);
        // Choosing this figure is enough to bring the height to 5, which puts the bottom edge at y
        // = 4.
        EXPECT_EQ(s.Height(), 5);
        s.SetWidth(c.Largeur);
        s.SetPenWidth(c.Plume);
        QImage image = PageBlanche(120, 10);
        {
            QPainter p(&image);
            const QRect r = TCComposant::RectVersDestination(s.BoundsRect(), diPrevu, {}, QPageLayout::Portrait, 0);
            s.DessinerFigure(p, r, diPrevu, {});
        }
        // Squares p × p ending on the bottom edge (y = 4).
        for (int x = 0; x < 120; ++x) {
            bool attendu = false;
            for (int d : c.Debuts)
                attendu = attendu || (x >= d && x < d + c.Plume);
            SCOPED_TRACE(x);
            // Two rows are tested, the last of the squares and their first. For a pen of 2 these
            // are y = 3 and y = 2. For a pen of 5 the top would be -1, so it is held at 0, the
            // first row of the image.
            EXPECT_EQ(Sombre(image.pixel(x, 3)), attendu);
            EXPECT_EQ(Sombre(image.pixel(x, std::max(0, 4 - c.Plume))), attendu);
            // The bottom edge itself is left out, even under a square.
            EXPECT_FALSE(Sombre(image.pixel(x, 4)));
        }
    }
}

TEST(ComposantsShape, PlumeSelonLaDestination)
{
    TCShape s;
    s.SetBounds(0, 0, 40, 30);
    s.SetContour(4);
    s.SetPenColor(Qt::black);
    struct TCas
    {
        TDestinationImpression D;
        QColor Couleur;
        int Epaisseur;
    };
    // Inside-frame black 4 wide: grey and 2 wide on the hidden recorder.
    const TCas cas[] = {{diPrevu, Qt::black, 4}, {diNeant, QColor(128, 128, 128), 2}, {diPDF, Qt::black, 4}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.D);
        QImage image = PageBlanche(60, 50);
        {
            QPainter p(&image);
            // The rectangle is computed for the preview in all three cases, so that only the
            // destination given to DessinerFigure can change the pen.
            const QRect r = TCComposant::RectVersDestination(s.BoundsRect(), diPrevu, {}, QPageLayout::Portrait, 0);
            s.DessinerFigure(p, r, c.D, {});
        }
        // The left edge at mid-height, from x = 0.
        int epaisseur = 0;
        // The pen lies inside the frame, so its whole width can be counted from x = 0. The count
        // stops at the first pixel of another colour, the white of the unfilled interior.
        while (image.pixel(epaisseur, 15) == c.Couleur.rgb())
            ++epaisseur;
        EXPECT_EQ(epaisseur, c.Epaisseur);
        EXPECT_EQ(image.pixel(20, 15), QColor(Qt::white).rgb());
    }
    // On a 600-dpi printer a 4-pixel pen scales by s / 2; a thin one is 2.
    TCShape l;
    l.SetShape(cstHHLigne);
    l.SetBounds(0, 0, 100, 5);
    // For the pen of 4, 4 × 6.25 / 2 = 12.5 is expected as 12 and not 13. The same sum would give
    // 3.125 for the pen of 1, but a thin pen is 2 whatever the sum says.
    for (const auto& [plume, attendu] : {std::pair{4, 12}, std::pair{1, 2}}) {
        SCOPED_TRACE(plume);
        l.SetContour(plume);
        QImage image = PageBlanche(120, 40);
        {
            QPainter p(&image);
            l.DessinerFigure(p, QRect(QPoint(0, 10), QPoint(99, 14)), diImprimante, {6.25, 600});
        }
        int n = 0;
        // The whole height of one column is scanned, so a line too thick on either side of its
        // rectangle is counted as well.
        for (int y = 0; y < 40; ++y)
            n += Sombre(image.pixel(50, y)) ? 1 : 0;
        EXPECT_EQ(n, attendu);
    }
}

// A hatch is drawn in the fill colour, one pixel wide every 8 pixels along
// its lines, and leaves the page seen between them, on the screen and on
// every printed destination alike; solid fills everything, clear nothing.
TEST(ComposantsShape, HachuresDansLaCouleurDeRemplissage)
{
    using TTrait = int (*)(int, int);
    // Each function gives a number that is constant along one direction of hatching and grows by 1
    // from one line of pixels to the next. Its remainder modulo 8 therefore names the line a pixel
    // belongs to.
    const TTrait horizontal = [](int, int y) { return y; };
    const TTrait vertical = [](int x, int) { return x; };
    // Inside the square x - y can fall to 4 - 67 = -63, and % would then give negative remainders.
    // Adding 80, a multiple of 8, makes it positive without changing the remainder.
    const TTrait descendant = [](int x, int y) { return x - y + 80; }; // "\"
    const TTrait montant = [](int x, int y) { return x + y; };         // "/"
    struct TCas
    {
        TBrushStyleVEQ Style;
        QList<TTrait> Traits; // none: solid or clear
    };
    const TCas cas[] = {{bsSolid, {}},
                        {bsClear, {}},
                        {bsHorizontal, {horizontal}},
                        {bsVertical, {vertical}},
                        {bsFDiagonal, {descendant}},
                        {bsBDiagonal, {montant}},
                        {bsCross, {horizontal, vertical}},
                        {bsDiagCross, {descendant, montant}}};
    // The page is yellow rather than white, so a hatch that painted its gaps white would be
    // caught.
    const QRgb page = QColor(Qt::yellow).rgb(), fond = QColor(Qt::red).rgb();
    const QRect dedans(4, 4, 64, 64);
    for (const TDestinationImpression d : {diFenModif, diPrevu, diPDF, diImprimante}) {
        for (const TCas& c : cas) {
            SCOPED_TRACE(std::to_string(static_cast<int>(d)) + " / style " + std::to_string(static_cast<int>(c.Style)));
            TCShape s;
            s.SetBounds(0, 0, 64, 64);
            s.SetContour(0);
            s.SetColor(Qt::red);
            s.SetBrushStyle(c.Style);
            QImage image(72, 72, QImage::Format_RGB32);
            image.fill(page);
            {
                QPainter p(&image);
                // The fill leaves out the right and bottom edges, so the corner is pushed by one
                // pixel: (4, 4) to (68, 68) covers pixels 4 to 67.
                s.DessinerFigure(p, QRect(dedans.topLeft(), dedans.bottomRight() + QPoint(1, 1)), d, {1.0, 96});
            }
            // The lines of each direction: the residues modulo 8 whose
            // pixels are all in the fill colour.
            QList<QSet<int>> lignes;
            for (const TTrait t : c.Traits) {
                // Where the hatch starts is left free. The test looks for the remainders whose
                // pixels are all filled and then demands exactly one, which sets both the width of
                // a line (1) and the spacing (8).
                QSet<int> k;
                for (int r = 0; r < 8; ++r) {
                    bool pleine = true;
                    for (int y = dedans.top(); y <= dedans.bottom(); ++y)
                        for (int x = dedans.left(); x <= dedans.right(); ++x)
                            if (t(x, y) % 8 == r && image.pixel(x, y) != fond)
                                pleine = false;
                    if (pleine)
                        k << r;
                }
                EXPECT_EQ(k.size(), 1);
                lignes << k;
            }
            // Every pixel is then compared with the union of the lines found. This catches ink
            // between the lines and outside the square, and for the clear style, which has no
            // lines, any ink at all.
            int ecarts = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    bool attendu = c.Style == bsSolid && dedans.contains(x, y);
                    for (qsizetype i = 0; i < lignes.size(); ++i)
                        attendu = attendu || (dedans.contains(x, y) && lignes.at(i).contains(c.Traits.at(i)(x, y) % 8));
                    ecarts += image.pixel(x, y) != (attendu ? fond : page) ? 1 : 0;
                }
            EXPECT_EQ(ecarts, 0);
        }
    }
    // On a printer at twice the screen's scale, twice as wide and as far
    // apart: horizontal lines 2 pixels thick every 16.
    {
        TCShape s;
        s.SetBounds(0, 0, 64, 64);
        s.SetContour(0);
        s.SetColor(Qt::red);
        s.SetBrushStyle(bsHorizontal);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(page);
        {
            QPainter p(&image);
            // The same pushed corner covers pixels 0 to 63, which at a spacing of 16 holds four
            // lines of two rows, hence the 8 rows expected below.
            s.DessinerFigure(p, QRect(QPoint(0, 0), QPoint(64, 64)), diImprimante, {2.0, 192});
        }
        QList<int> rangees;
        for (int y = 0; y < 64; ++y) {
            int rouges = 0;
            for (int x = 0; x < 64; ++x)
                rouges += image.pixel(x, y) == fond ? 1 : 0;
            // A horizontal hatch fills a row from end to end or leaves it alone.
            EXPECT_TRUE(rouges == 0 || rouges == 64) << y;
            if (rouges == 64)
                rangees << y;
        }
        ASSERT_EQ(rangees.size(), 8);
        // The rows go in pairs: offsets 0, 1, 16, 17, 32, 33, 48 and 49 from the first, wherever
        // that one falls.
        for (qsizetype i = 0; i < rangees.size(); ++i)
            EXPECT_EQ(rangees.at(i), rangees.at(0) + (i / 2) * 16 + i % 2);
    }
    // Read from a record, a hatch stays the shape's brush.
    TEnregShape e;
    e.SetBrushStyle(bsDiagCross);
    TCShape lu;
    lu.Coller(e);
    EXPECT_EQ(lu.BrushStyle(), bsDiagCross);
}

TEST(ComposantsShape, LignesEpaissesDeCinqEtRecordRelu)
{
    TCShape s;
    s.SetBounds(0, 0, 80, 80);
    // Choosing a line figure thins the shape across the line and leaves its length: 80 × 80
    // becomes 80 × 5 for a horizontal line. A vertical one is brought to 5 in width instead.
    s.SetShape(cstHBLigne);
    EXPECT_EQ(s.Height(), 5);
    EXPECT_EQ(s.Width(), 80);
    s.SetShape(cstVGLigne);
    EXPECT_EQ(s.Width(), 5);

    // A record of 2 × 2 read back is 5 × 5; the bytes not understood stay.
    TEnregShape e;
    // The four values are left, top, right and bottom, with right and bottom just past the shape:
    // 10 to 12 makes a size of 2, below the minimum of 5.
    e.SetBoundsRect({10, 10, 12, 12});
    e.SetContour(3);
    e.SetFigure(cstEllipse);
    e.SetColor(0x0000FF);
    e.SetBrushStyle(0);
    QByteArray octets = e.Octets();
    QBuffer f(&octets);
    f.open(QIODevice::ReadOnly);
    TCShape lu;
    // Octets holds the record without its type byte, so reading starts at the beginning of the
    // buffer.
    lu.Lire(13, f);
    EXPECT_EQ(lu.BoundsRect(), QRect(10, 10, 5, 5));
    EXPECT_EQ(lu.Shape(), cstEllipse);
    EXPECT_EQ(lu.Color(), QColor(Qt::red));
    EXPECT_EQ(lu.Contour(), 3);
    QBuffer sortie;
    sortie.open(QIODevice::WriteOnly);
    lu.Ecrire(sortie);
    // The expected record is a copy of the original in which only the bounds change, to 10 + 5 =
    // 15. Whatever else differs after reading and writing makes the comparison fail. The type byte
    // comes first, because Ecrire puts it in front.
    TEnregShape attendu(e);
    attendu.SetBoundsRect({10, 10, 15, 15});
    EXPECT_EQ(sortie.data(), QByteArray(1, char(teShape)) + attendu.Octets());

    // A brush style unknown here (9) is drawn clear and saved as read,
    // until the brush is made solid.
    TEnregShape inconnu(e);
    // The shape keeps the style as read beside the one it draws with: BrushStyle answers clear,
    // but Copier still gives 9. Losing the 9 would alter a report just by opening and saving it.
    inconnu.SetBrushStyle(9);
    TCShape h;
    h.Coller(inconnu);
    EXPECT_EQ(h.BrushStyle(), bsClear);
    EXPECT_EQ(TEnregShape(h.Copier()).BrushStyle(), 9);
    h.SetBrushStyle(bsSolid);
    EXPECT_EQ(TEnregShape(h.Copier()).BrushStyle(), bsSolid);

    QBuffer mauvais(&octets);
    mauvais.open(QIODevice::ReadOnly);
    try {
        // These are the bytes that were read without trouble with 13, so the refusal can only come
        // from the 14.
        lu.Lire(14, mauvais);
        ADD_FAILURE();
    } catch (const EMoteurImpression& x) {
        EXPECT_EQ(x.CodeErreur(), ceMauvaisFormat);
    }
}

TEST(ComposantsLabel, RecordGardeLesOctetsNonLus)
{
    TEnregLabel e;
    // The first caption is there only to leave bytes behind in the record, past the end of the
    // shorter one set next.
    e.SetCaption(QStringLiteral("Un libellé assez long"));
    e.SetCaption(QStringLiteral("Court")); // the slack after it keeps the old text
    e.SetBoundsRect({20, 30, 120, 50});
    e.SetFonte({fsBold, QStringLiteral("Liberation Sans"), 10, 0x00FF00});
    e.SetAlignment(taRightJustify);
    e.SetAncreStyle(esTexte2);
    TCLabel l;
    l.Coller(e);
    EXPECT_EQ(l.Caption(), QStringLiteral("Court"));
    // The record's 10 points come back as 13 pixels (10 × 96 / 72 = 13.33).
    EXPECT_EQ(l.Font().pixelSize(), 13);
    EXPECT_TRUE(l.Font().bold());
    EXPECT_EQ(l.FontColor(), QColor(Qt::green));
    EXPECT_EQ(l.Alignment(), taRightJustify);
    // The records are compared byte for byte, so the remains of the longer caption must also
    // survive Coller and Copier.
    EXPECT_EQ(l.Copier().Octets(), e.Octets());
    EXPECT_EQ(TCComposant::TagAncre(esTexte2), QStringLiteral("(tx2)"));
    EXPECT_EQ(TCComposant::TagAncre(esCommentaire), QStringLiteral("(comm)"));
    EXPECT_TRUE(TCComposant::TagAncre(esAucun).isEmpty());
}

TEST(ComposantsPage, RectangleSurLaDestination)
{
    const QRect bornes(20, 40, 101, 51); // right 120, bottom 90 in the record
    TInfosMargesImp m;
    m.Page = {50, 60, 0, 0};
    // Portrait divides the printable width by 748 and the height by 1078, which gives 6 both ways.
    // Landscape swaps the two: 120 × 4488 / 1078 = 499.6 gives 500 and 40 × 6468 / 748 = 345.9
    // gives 346. The page offsets (50, 60) are added after the scaling.
    m.Largeur = 4488;
    m.Hauteur = 6468;
    // Portrait: 6 printer pixels per design pixel both ways.
    EXPECT_EQ(TCComposant::RectVersDestination(bornes, diImprimante, m, QPageLayout::Portrait, 0),
              QRect(QPoint(20 * 6 + 50, 40 * 6 + 60), QPoint(120 * 6 + 50, 90 * 6 + 60)));
    // Landscape: 4488 / 1078 and 6468 / 748, multiply-divide rounded.
    EXPECT_EQ(TCComposant::RectVersDestination(bornes, diImprimante, m, QPageLayout::Landscape, 0),
              QRect(QPoint(83 + 50, 346 + 60), QPoint(500 + 50, 778 + 60)));
    // The last argument moves the rectangle by 7 pixels both ways on the PDF, from 20 to 27 and
    // from 40 to 47. The preview, given the same 7, stays where it was.
    EXPECT_EQ(TCComposant::RectVersDestination(bornes, diPDF, m, QPageLayout::Portrait, 7),
              QRect(QPoint(27, 47), QPoint(127, 97)));
    EXPECT_EQ(TCComposant::RectVersDestination(bornes, diPrevu, m, QPageLayout::Portrait, 7),
              QRect(QPoint(20, 40), QPoint(120, 90)));

    TCLabel l;
    QRect r;
    try {
        // The label has no engine assigned. Imprime must report this with its own error and
        // message instead of going on without one.
        l.Imprime(diPDF, r);
        ADD_FAILURE();
    } catch (const EMoteurImpression& x) {
        EXPECT_EQ(x.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(x.Message().contains(QStringLiteral("\"ImpressionVEQ\" non assigné !")))
            << x.Message().toStdString();
    }
}

TEST(ComposantsBande, HauteursEtImpression)
{
    const std::pair<TTypeBande, int> hauteurs[] = {{tbFDP, 1078},          {tbHautDePage, 128},  {tbDetail, 64},
                                                   {tbBasDePage, 128},     {tbDebutRupture, 96}, {tbFinRupture, 96},
                                                   {tbComplementaire, 33}, {tbEnfant, 33}};
    for (const auto& [type, hauteur] : hauteurs) {
        SCOPED_TRACE(type);
        TCBande b;
        // Set before the type, this height shows which types impose their own: the last two in the
        // table keep the 33 and the others replace it.
        b.SetHeight(33);
        b.SetTypeBande(type);
        EXPECT_EQ(b.Height(), hauteur);
    }

    // A white band is not painted at all, so what lies under it stays visible; a coloured one is
    // filled.
    for (const QColor& couleur : {QColor(Qt::white), QColor(200, 220, 255)}) {
        SCOPED_TRACE(couleur.name().toStdString());
        TCBande b;
        b.SetTypeBande(tbDetail);
        b.SetBounds(10, 10, 100, 40);
        b.SetColor(couleur);
        QImage image = PageBlanche(130, 70);
        // The almost black ground differs from both band colours, so even a white rectangle
        // painted by mistake would be seen.
        image.fill(QColor(1, 2, 3));
        {
            QPainter p(&image);
            b.ImprimerSur(p, QRect(QPoint(10, 10), QPoint(109, 49)), diPrevu);
        }
        if (couleur == QColor(Qt::white)) {
            QImage vide(130, 70, QImage::Format_RGB32);
            vide.fill(QColor(1, 2, 3));
            EXPECT_EQ(image, vide);
        } else {
            // Filled to its right and bottom, no outline.
            EXPECT_EQ(image.pixel(10, 10), couleur.rgb());
            EXPECT_EQ(image.pixel(108, 48), couleur.rgb());
            EXPECT_EQ(image.pixel(60, 30), couleur.rgb());
            EXPECT_EQ(image.pixel(109, 30), QColor(1, 2, 3).rgb());
            // The contour is still 1 after a print that drew no outline, so leaving the outline
            // out must not alter the band's own setting.
            EXPECT_EQ(b.Contour(), 1);
        }
    }
}

TEST(ComposantsListes, BandesEmpileesEtBandeMere)
{
    TListeBandes bandes;
    TListeComposants tous;
    auto* haut = new TCBande;
    haut->SetTypeBande(tbHautDePage);
    auto* detail = new TCBande;
    detail->SetTypeBande(tbDetail);
    // This position and width are deliberately out of line: the stacking must replace them with 20
    // from the left and a width of 748.
    detail->SetBounds(300, 500, 10, 64);
    auto* bas = new TCBande;
    bas->SetTypeBande(tbBasDePage);
    bandes.Ajoute(haut, false);
    bandes.Ajoute(detail, false);
    // Only the last call asks for the bands to be laid out again, and that stacks all three from y
    // = 20: 20 + 128 = 148, then 148 + 64 = 212.
    bandes.Ajoute(bas, true);
    const int ys[] = {20, 148, 212};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // Positions in these lists start at 1, hence the i - 1 for the array of expected tops.
        EXPECT_EQ(bandes.LComposant(i)->Left(), 20);
        EXPECT_EQ(bandes.LComposant(i)->Width(), 748);
        EXPECT_EQ(bandes.LComposant(i)->Top(), ys[i - 1]);
    }

    auto* surLeBord = new TCLabel;
    // A shared edge belongs to the lower band: y = 148 ends the header, which covers 20 to 147,
    // and starts the detail.
    surLeBord->SetBounds(40, 148, 50, 10); // the bottom edge of the first band
    auto* dehors = new TCLabel;
    dehors->SetBounds(40, 900, 50, 10);
    auto* ancre = new TCLabel;
    ancre->SetBounds(40, 900, 50, 10);
    // The anchor decides before the position does. This label lies as far below the bands as the
    // previous one, yet it goes to the first band.
    ancre->SetAncreStyle(esTitre);
    auto* droite = new TCLabel;
    // 20 + 748 = 768 is the first column past the bands, so the right edge is left out just as the
    // bottom one is.
    droite->SetBounds(768, 30, 50, 10); // right edge: outside
    for (TCComposant* c : {static_cast<TCComposant*>(surLeBord), static_cast<TCComposant*>(dehors),
                           static_cast<TCComposant*>(ancre), static_cast<TCComposant*>(droite)})
        tous.Ajoute(c);
    // Links both ways: each label learns its band, and the band's own list of children receives
    // the label.
    bandes.TrouverComposantsEnfants(tous);
    EXPECT_EQ(surLeBord->BandeMere(), detail);
    EXPECT_EQ(dehors->BandeMere(), nullptr);
    EXPECT_EQ(ancre->BandeMere(), haut);
    EXPECT_EQ(droite->BandeMere(), nullptr);
    EXPECT_EQ(detail->ComposantsEnfants().NbComposants(), 1);
    EXPECT_EQ(haut->ComposantsEnfants().RechercherComposant(ancre), 1);
    EXPECT_EQ(haut->ComposantsEnfants().RechercherComposant(surLeBord), -1);

    // The second argument is the occurrence wanted and the result is a position counted from 1.
    // There is one page header, so asking for a second gives -1.
    EXPECT_EQ(bandes.RechercherBande(tbDetail, 1), 2);
    EXPECT_EQ(bandes.RechercherBande(tbHautDePage, 2), -1);
    bas->SetNom(QStringLiteral("Pied"));
    EXPECT_EQ(bandes.TrouverBande(QStringLiteral("Pied")), bas);
    // Band names are matched with their case.
    EXPECT_EQ(bandes.TrouverBande(QStringLiteral("pied")), nullptr);

    // Taken out and re-laid: the bottom band moves up under the first.
    TCBande* retiree = bandes.Supprime(2, true);
    // Supprime hands the band back alive, so it can be inserted again below.
    EXPECT_EQ(retiree, detail);
    EXPECT_EQ(bas->Top(), 148);
    // Put back first, it keeps its own place and the others follow it.
    bandes.Insere(1, detail, true);
    EXPECT_EQ(detail->Top(), 148);
    // The detail keeps its top at 148 and is 64 high, so the header now starts at 212.
    EXPECT_EQ(haut->Top(), 212);
    EXPECT_EQ(haut->Left(), 20);

    // Without bands an anchored component gets none.
    TListeBandes aucune;
    // Searching again with an empty list also clears the band found earlier; the label must not
    // keep its old link.
    aucune.TrouverComposantsEnfants(tous);
    EXPECT_EQ(ancre->BandeMere(), nullptr);
    EXPECT_EQ(aucune.DebutX(), 20);

    // Emptying this list does not delete the labels. It must come before they are destroyed, or
    // the list would be left holding dead pointers. The two labels that belong to no band are then
    // deleted by hand.
    tous.ToutEffacer();
    bandes.DetruireComposants(); // bands and, through them, the components on them
    delete dehors;
    delete droite;
}

// Looking up a field goes through an index that ignores case, with a case-sensitive search of the
// list behind it. The order of the lookups below matters, because a successful search adds an
// entry to the index.
TEST(ComposantsListes, IndexDesChamps)
{
    TListeComposants l;
    TCDyna total, total2, autre;
    total.SetCode(QStringLiteral("TOTAL"));
    total2.SetCode(QStringLiteral("Total"));
    autre.SetCode(QStringLiteral("NOM"));
    TCLabel label;
    l.Ajoute(&label);
    l.Ajoute(&total);
    l.Ajoute(&total2);
    // Inserting at 1 moves the others down: the order is now NOM, the label, TOTAL, Total.
    l.Insere(1, &autre);
    EXPECT_EQ(l.LComposant(1), &autre);
    EXPECT_EQ(l.RechercherComposant(&label), 2);
    TCLabel absent;
    EXPECT_EQ(l.RechercherComposant(&absent), -1);
    // TOTAL and Total share one entry once case is ignored, and the field added first holds it.
    EXPECT_EQ(l.Champ(QStringLiteral("total")), &total);
    EXPECT_EQ(l.Champ(QStringLiteral("Total")), &total); // the first one added keeps the entry
    // Removed: its entry is gone and the list is searched, case-sensitive.
    EXPECT_EQ(l.Supprime(3), &total);
    // The entry went with the removed field, and the exact search finds only "Total", so this
    // spelling fails now and succeeds two lookups later.
    EXPECT_EQ(l.Champ(QStringLiteral("TOTAL")), nullptr);
    EXPECT_EQ(l.Champ(QStringLiteral("Total")), &total2);
    EXPECT_EQ(l.Champ(QStringLiteral("TOTAL")), &total2); // indexed by the search
    l.Echange(1, 2);
    EXPECT_EQ(l.LComposant(1), &label);
    // The index has to be emptied with the list, or NOM would still be found. The components are
    // local variables, so nothing here may delete them.
    l.ToutEffacer();
    EXPECT_EQ(l.NbComposants(), 0);
    EXPECT_EQ(l.Champ(QStringLiteral("NOM")), nullptr);
}

} // namespace

namespace {

// Loading a file that does not exist creates it with a minimal empty RTF text, byte for byte the
// one below, and leaves the zone blank.
TEST(ComposantsCommentaire, FichierAbsentCreeEtCodes)
{
    QTemporaryDir dossier;
    TCCommentaire zone;
    zone.SetChemin(dossier.path());
    zone.SetFichier(QStringLiteral("absent.cmt"));
    zone.ChargerFichierRTF();
    QFile cree(dossier.filePath(QStringLiteral("absent.cmt")));
    ASSERT_TRUE(cree.open(QIODevice::ReadOnly));
    EXPECT_EQ(cree.readAll(),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0"
                         "\\froman\\fprq2\\fcharset0 Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036"
                         "\\f0\\fs20\\par}"));
    EXPECT_TRUE(zone.Texte().Document().toPlainText().trimmed().isEmpty());

    // Host fields: the host writes the raw value, the field's format shows it.
    QFile texte(dossier.filePath(QStringLiteral("lettre.cmt")));
    ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
    // The five codes each try something different: lower-case names, a format for a decimal, an
    // unknown format, a code without a format, and a field the host does not fill.
    texte.write("{\\rtf1\\ansi Cher [nom#da], montant [MONTANT#DMD] ; [X#Q] ; [ville] ; [muet#DN].\\par\\par}");
    texte.close();
    QStringList demandes;
    // The host is called once for each valid field, in text order, with the code already in
    // capitals. The unknown format of [X#Q] shows #VALEUR and never reaches the host.
    zone.SetSurCodeCommentaire([&](TCChampDynamique& Champ) {
        demandes << QStringLiteral("%1/%2").arg(Champ.Code()).arg(int(Champ.TypeChamp()));
        if (Champ.Code() == QStringLiteral("NOM"))
            Champ.SetEnChaine(QStringLiteral("[Durand]"));
        else if (Champ.Code() == QStringLiteral("MONTANT"))
            Champ.SetEnDecimal(1234.5);
        else if (Champ.Code() == QStringLiteral("VILLE"))
            Champ.SetEnChaine(QStringLiteral("Lyon"));
    });
    zone.SetFichier(QStringLiteral("lettre.cmt"));
    zone.ChargerFichierRTF();
    // A field the host leaves alone shows its code (its brackets removed).
    EXPECT_EQ(zone.Texte().Document().toPlainText(),
              QStringLiteral("Cher Durand, montant     1 234,50 ; #VALEUR ; Lyon ; MUET."));
    // The number after each code is the field's type as drawn from its format: 0 when there is
    // none and for da, 2 for DMD and 1 for DN.
    EXPECT_EQ(demandes,
              (QStringList{QStringLiteral("NOM/0"), QStringLiteral("MONTANT/2"), QStringLiteral("VILLE/0"),
                           QStringLiteral("MUET/1")}));
}

// An engine printing with or without a style file and a comment-zone font.
class MoteurStyle : public IMoteurComposants
{
public:
    TWPPDFPrinterOrientable* PDFPropre() const override { return nullptr; }
    QString FichierStyle() const override { return Style; }
    std::optional<TPoliceZoneCommentaire> FontZoneCommentaire() const override { return Police; }
    // Public so that each test case can set what the two overrides above return.
    QString Style;
    std::optional<TPoliceZoneCommentaire> Police;
};

// The family, point size and colour of every character of the text, once
// each.
QSet<QString> PolicesDuTexte(TCCommentaire& Zone)
{
    // A set keeps each combination once, so a single element means that the whole text has the
    // same font.
    QSet<QString> polices;
    for (QTextBlock b = Zone.Texte().Document().begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of characters sharing one format, so reading its format once
            // covers all of its characters.
            const QTextCharFormat f = it.fragment().charFormat();
            polices.insert(QStringLiteral("%1 %2 %3")
                               .arg(f.fontFamilies().toStringList().value(0))
                               .arg(f.fontPointSize())
                               .arg(f.foreground().color().name()));
        }
    return polices;
}

// The engine's font replaces the one in the text only when there is both a style file and a font.
// With either one missing, or with no engine, the text keeps its own.
TEST(ComposantsCommentaire, PoliceDuFichierDeStyle)
{
    QTemporaryDir dossier;
    QFile texte(dossier.filePath(QStringLiteral("style.cmt")));
    ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
    texte.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red0\\green0\\blue255;}"
                "\\f0\\fs20\\cf1 Cher [NOM], bonjour.\\par}");
    texte.close();
    const TPoliceZoneCommentaire mono{QStringLiteral("Liberation Mono"), 14, QColor(Qt::red)};
    struct TCas
    {
        const char* Nom;
        bool AvecMoteur;
        QString Style;
        std::optional<TPoliceZoneCommentaire> Police;
        QString Attendue;
    };
    // RTF gives sizes in half-points, so fs20 is 10 points, and cf1 is the first colour of the
    // table, blue.
    const QString propre = QStringLiteral("Liberation Serif 10 #0000ff");
    const TCas cas[] = {
        {"style et police", true, QStringLiteral("style.veq"), mono, QStringLiteral("Liberation Mono 14 #ff0000")},
        {"police sans style", true, QString(), mono, propre},
        {"style sans police", true, QStringLiteral("style.veq"), std::nullopt, propre},
        {"sans moteur", false, QString(), std::nullopt, propre},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The engine is declared before the zone and so is destroyed after it, since the zone is
        // only given its address.
        MoteurStyle moteur;
        moteur.Style = c.Style;
        moteur.Police = c.Police;
        TCCommentaire zone;
        zone.SetChemin(dossier.path());
        zone.SetFichier(QStringLiteral("style.cmt"));
        zone.SetImpressionVEQ(c.AvecMoteur ? &moteur : nullptr);
        zone.SetSurCodeCommentaire([](TCChampDynamique& Champ) { Champ.SetEnChaine(QStringLiteral("Durand")); });
        zone.ChargerFichierRTF();
        EXPECT_EQ(zone.Texte().Document().toPlainText(), QStringLiteral("Cher Durand, bonjour."));
        // The code's value too: it takes the font of the text it replaces.
        EXPECT_EQ(PolicesDuTexte(zone), QSet<QString>{c.Attendue});
    }
}

// A text too long for its zone continues on the next page. Dessiner draws what fits from the line
// LgnDebut and moves it on, then sets it back to 0 once the end is reached.
TEST(ComposantsCommentaire, UnTexteSurTroisZonesChaqueLigneUneFois)
{
    QTemporaryDir dossier;
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 ");
    for (int k = 1; k <= 24; ++k)
        rtf += "Ligne " + QByteArray::number(k) + "\\par ";
    rtf += "}";
    QFile f(dossier.filePath(QStringLiteral("long.cmt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();

    TCCommentaire zone;
    zone.SetBounds(20, 20, 300, 180);
    zone.SetChemin(dossier.path());
    zone.SetFichier(QStringLiteral("long.cmt"));
    zone.ChargerFichierRTF();
    const QString pdf = dossier.filePath(QStringLiteral("zones.pdf"));
    QList<int> debuts;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        QPainter p(&writer);
        // The limit of 10 pages ends the test if LgnDebut never comes back to 0.
        for (int page = 0; page < 10; ++page) {
            if (page > 0)
                writer.newPage();
            // The first line is noted before drawing, because Dessiner changes it.
            debuts << zone.LgnDebut();
            zone.Dessiner(p, QRect(QPoint(20, 20), QPoint(319, 199)), diPrevu);
            if (zone.LgnDebut() == 0)
                break;
        }
    }
    // Fatal, because the next checks read the first three elements.
    ASSERT_EQ(debuts.size(), 3) << debuts.size();
    EXPECT_EQ(debuts[0], 0);
    EXPECT_GT(debuts[1], 0);
    EXPECT_GT(debuts[2], debuts[1]);
    const qeltest::Sortie s =
        qeltest::Lancer(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_EQ(s.Code, 0);
    QStringList lignes = QString::fromUtf8(s.Texte).remove(u'\f').split(u'\n', Qt::SkipEmptyParts);
    QStringList attendu;
    for (int k = 1; k <= 24; ++k)
        attendu << QStringLiteral("Ligne %1").arg(k);
    // The exact list from 1 to 24 proves that no line is lost, repeated or split where one page
    // takes over from another.
    EXPECT_EQ(lignes, attendu);
}

} // namespace

namespace {

bool Teinte(QRgb P, int R, int G, int B)
{
    // The match is exact, so pixels blended at the edges of the glyphs do not count.
    return qRed(P) == R && qGreen(P) == G && qBlue(P) == B;
}

int PixelsDeTeinte(const QImage& I, const QRect& Zone, int R, int G, int B)
{
    int n = 0;
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            n += Teinte(I.pixel(x, y), R, G, B) ? 1 : 0;
    return n;
}

// White text on white would be lost to the designer, so design mode draws it in red and adds the
// tag of its style. Outside design mode nothing of either may appear.
TEST(ComposantsLabel, ConceptionTexteInvisibleEnRougeEtEtiquetteDeStyle)
{
    TCLabel l;
    l.SetBounds(0, 0, 160, 40);
    l.SetColor(Qt::white);
    l.SetFontColor(Qt::white);
    l.SetCaption(QStringLiteral("MMMM"));
    l.SetAncreStyle(esTitre1);
    struct TCas
    {
        const char* Nom;
        bool Conception;
        bool Rouge;
        bool Etiquette;
    };
    const TCas cas[] = {{"en conception", true, true, true}, {"hors conception", false, false, false}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        l.SetModeConception(c.Conception);
        QImage image = PageBlanche(160, 40);
        {
            QPainter p(&image);
            l.Paint(p);
        }
        // The text on the left, the green tag "(t1)" at the top right.
        EXPECT_EQ(PixelsDeTeinte(image, QRect(0, 0, 60, 40), 255, 0, 0) > 0, c.Rouge);
        EXPECT_EQ(PixelsSombres(image, QRect(120, 0, 40, 14)) + PixelsDeTeinte(image, QRect(120, 0, 40, 14), 0, 128, 0)
                      > 0,
                  c.Etiquette);
        // The gap between the text and the tag must stay clear, so that ink found on one side
        // cannot come from the other.
        EXPECT_EQ(PixelsSombres(image, QRect(60, 0, 55, 40)), 0);
    }
}

} // namespace

namespace {

// Printing a label with automatic sizing changes the label's own font until its longest line fits
// the rectangle. That line is the middle one, so measuring only the first or the last would give
// another size.
TEST(ComposantsLabel, AjusterPoliceSurLImprimante)
{
    struct TCas
    {
        const char* Nom;
        int Pixels;
    };
    // From far too big and far too small, the same fit is reached.
    const TCas cas[] = {{"trop grande", 40}, {"trop petite", 6}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCLabel l;
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(c.Pixels);
        l.SetFont(f);
        l.SetAutoSize(true);
        l.SetCaption(QStringLiteral("Court\r\nLa plus longue ligne\r\nMoyenne"));
        QImage image = PageBlanche(300, 200);
        QPainter p(&image);
        l.ImprimerSur(p, QRect(QPoint(0, 0), QPoint(150, 100)), diImprimante, 1, 1);
        p.end();
        // Measures the longest line as the fit is expected to: without hinting, since hinted
        // advances are rounded to the pixel grid and would not grow evenly with the size.
        auto largeur = [&](int Pixels) {
            QFont g = l.Font();
            g.setPixelSize(Pixels);
            g.setHintingPreference(QFont::PreferNoHinting);
            return QFontMetricsF(g).horizontalAdvance(QStringLiteral("La plus longue ligne"));
        };
        const int h = l.Font().pixelSize();
        // The limit is the 150 of the rectangle plus 2. The size reached fits within it and the
        // next one up reaches or passes it, so it is the largest that fits, whether the search
        // came down from 40 or up from 6.
        EXPECT_LE(largeur(h), 152);
        EXPECT_GE(largeur(h + 1), 152);
    }
}

} // namespace
