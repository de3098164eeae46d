/*
 * Tests the painting of grid cells: amounts, rates, placed texts and the sort icon of a column
 * title. Each test paints on a white image in memory and then examines the pixels, so what counts
 * is what reached the canvas. Where the set of colours is compared, the font is drawn without
 * smoothing, because blended edges would add shades of their own. Texts and positions are also
 * checked through the helper functions that compute them.
 */
#include "ui/drawing/QELDessiner.h"
#include "ui/grids/QELGrid.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/tests/ThemeFixture.h"

#include <QPainter>
#include <QSet>

namespace {

class Dessiner : public ThemeFixture
{
protected:
    // The format has no transparency, so its pixels compare directly with qRgb values.
    QImage Toile(int L = 120, int H = 24) const
    {
        QImage image(L, H, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // The colours painted other than the background.
    static QSet<QRgb> Encre(const QImage& Image, QRgb Fond = qRgb(255, 255, 255))
    {
        QSet<QRgb> couleurs;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != Fond)
                    couleurs.insert(Image.pixel(x, y));
        return couleurs;
    }
    // The leftmost column holding ink.
    static int PremiereColonne(const QImage& Image, QRgb Fond = qRgb(255, 255, 255))
    {
        for (int x = 0; x < Image.width(); ++x)
            for (int y = 0; y < Image.height(); ++y)
                if (Image.pixel(x, y) != Fond)
                    return x;
        return -1;
    }
};

TEST_F(Dessiner, AmountColoursBySign)
{
    struct Cas
    {
        const char* Nom;
        bool Sombre;
        const char* Texte;
        bool AffZeros;
        // Zero can serve as the marker because qRgb always sets the alpha byte: even black is not
        // 0.
        QRgb Couleur; // 0: nothing written
    };
    // A zero is left out or shown depending on AffZeros, and when shown it takes the colour of
    // positive amounts. The dark theme has lighter shades of both colours.
    const Cas cas[] = {
        {"negative", false, "-12,5", false, qRgb(200, 0, 0)},
        {"positive", false, "12,5", false, qRgb(0, 0, 255)},
        {"zero hidden", false, "0", false, 0},
        {"zero shown", false, "0", true, qRgb(0, 0, 255)},
        {"negative dark", true, "-12,5", false, qRgb(255, 128, 128)},
        {"positive dark", true, "12,5", false, qRgb(140, 160, 255)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, c.Sombre, false);
        QImage image = Toile();
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont police("DejaVu Sans");
        police.setPixelSize(12);
        police.setStyleStrategy(QFont::NoAntialias);
        p.setFont(police);
        // The brush gives the cell's background. White on a white canvas leaves the text as the
        // only ink.
        p.setBrush(Qt::white);
        QELDessiner::Monnaie(p, QRect(0, 0, 120, 24), c.Texte, c.AffZeros, atcMonnetaire, 2);
        // The pen goes back to the normal grid text colour.
        EXPECT_EQ(DepuisQColor(p.pen().color()), QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal));
        p.end();
        const QSet<QRgb> encre = Encre(image);
        if (c.Couleur == 0) {
            EXPECT_TRUE(encre.isEmpty());
        } else {
            EXPECT_EQ(encre, QSet<QRgb>{c.Couleur});
        }
    }
    // Nothing at all for an empty text, not even the background.
    QImage image = Toile();
    QPainter p(&image);
    // Here the brush is black, so that a painted background would show up as ink. Zeros are asked
    // for as well, and an empty text must still not count as one.
    p.setBrush(Qt::black);
    QELDessiner::Monnaie(p, QRect(0, 0, 120, 24), "", true, atcMonnetaire, 2);
    p.end();
    EXPECT_TRUE(Encre(image).isEmpty());
}

TEST_F(Dessiner, RatesTexts)
{
    // The number of decimals is a minimum: 12.5 with 3 is padded to 12,500, but 1.23456 with 2
    // keeps its five decimals and is not rounded.
    EXPECT_EQ(QELDessiner::TexteTaux(12.5, 3), "12,500");
    EXPECT_EQ(QELDessiner::TexteTaux(7, 2), "7,00");
    EXPECT_EQ(QELDessiner::TexteTaux(-0.5, 2), "-0,50");
    EXPECT_EQ(QELDessiner::TexteTaux(1.23456, 2), "1,23456");
    QImage image = Toile();
    QPainter p(&image);
    p.setBrush(Qt::white);
    QFont police("DejaVu Sans");
    police.setStyleStrategy(QFont::NoAntialias);
    p.setFont(police);
    QELDessiner::Taux(p, QRect(0, 0, 120, 24), -0.5, false, taLeftJustify, 2);
    p.end();
    // Negative rates are pure red, unlike negative amounts, which are 200, 0, 0.
    EXPECT_EQ(Encre(image), QSet<QRgb>{qRgb(255, 0, 0)});
}

TEST_F(Dessiner, TextPositions)
{
    const QRect cellule(10, 0, 40, 20);
    // The cell starts at 10 and is 40 wide. A text of 100 would be centred at 10 + (40 - 100) / 2
    // = -20, so it is held at the margin, 10 + 2 = 12. A text of 20 goes to 10 + 20 / 2 = 20, and
    // to the right at 50 - 20 - 2 = 28.
    EXPECT_EQ(QELDessiner::GaucheTexte(cellule, 100, taCenter), 12);
    EXPECT_EQ(QELDessiner::GaucheTexte(cellule, 20, taCenter), 20);
    EXPECT_EQ(QELDessiner::GaucheTexte(cellule, 20, taLeftJustify), 12);
    EXPECT_EQ(QELDessiner::GaucheTexte(cellule, 20, taRightJustify), 28);

    // Drawn: a centred text wider than its cell starts at left + 2, clipped
    // to the cell.
    QImage image = Toile(80, 20);
    QPainter p(&image);
    QFont police("DejaVu Sans");
    police.setStyleStrategy(QFont::NoAntialias);
    police.setPixelSize(12);
    p.setFont(police);
    p.setBrush(Qt::white);
    QELDessiner::Texte(p, cellule, "WWWWWWWWWWWW", false, taCenter, clBlack, false, false);
    p.end();
    // One pixel of tolerance, as a glyph may begin slightly inside its own box.
    EXPECT_GE(PremiereColonne(image), 12);
    EXPECT_LE(PremiereColonne(image), 13);
    // The cell covers columns 10 to 49, so 50 is the first one outside and must stay white on
    // every row.
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(image.pixel(50, y), qRgb(255, 255, 255));
}

TEST_F(Dessiner, SortIconInADataGridTitle)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    // A trailing ">" gives image 0, a trailing "<" image 1, and no marker -1. The marker must be
    // the very last character: in " Date < " a space follows it, so it does not count. The title
    // is returned without the marker and the space before it.
    EXPECT_EQ(QELGrid::AnalyserTitre("Nom>").Titre, "Nom");
    EXPECT_EQ(QELGrid::AnalyserTitre("Nom>").Image, 0);
    EXPECT_EQ(QELGrid::AnalyserTitre(" Date < ").Image, -1);
    EXPECT_EQ(QELGrid::AnalyserTitre("Date <").Image, 1);
    EXPECT_EQ(QELGrid::AnalyserTitre("Date <").Titre, "Date");
    EXPECT_EQ(QELGrid::AnalyserTitre("Nom").Image, -1);
    EXPECT_EQ(QELGrid::ImageSensTri(">"), 0);
    EXPECT_EQ(QELGrid::ImageSensTri("<"), 1);

    // Smoothing can stay on here, since the checks look at the icon's square, one corner, or
    // whether there is any ink at all.
    const auto dessiner = [](const QString& Titre, int Largeur) {
        QImage image(Largeur, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont police("DejaVu Sans");
        police.setPixelSize(12);
        p.setFont(police);
        QELGrid::TTitreCellule t;
        t.Titre = Titre;
        t.CouleurFixe = 0xE0E0E0;
        t.CouleurPolice = clBlack;
        QELGrid::AfficherIconeColonneTrie(p, QRect(0, 0, Largeur, 20), t, true);
        return image;
    };
    const QImage avec = dessiner("Nom>", 100);
    QFont police("DejaVu Sans");
    police.setPixelSize(12);
    // Measured with the same font and size as the drawing above; otherwise the icon would be
    // looked for in the wrong column.
    const int largeurTitre = QFontMetrics(police).horizontalAdvance("Nom");
    // The ascending icon right after the title, the cell repainted in the
    // fixed colour.
    const QImage icone = ImagesTri().at(0);
    const int x = QELGrid::GaucheImage(QRect(0, 0, 100, 20), largeurTitre, 16, taLeftJustify);
    EXPECT_EQ(x, largeurTitre + 4);
    // The cell takes the style's title colour.
    const QColor fixe = VersQColor(QELUtilsTheme::ObtenirCouleurFondCellule(atcFixe, 0xE0E0E0));
    // The picture to match is built by hand, title colour first and icon on top, so that
    // transparent parts of the icon blend with the same background.
    QImage attendu(100, 20, QImage::Format_RGB32);
    attendu.fill(fixe);
    {
        // The inner block ends the painter before the image is copied.
        QPainter p(&attendu);
        p.drawImage(x, 0, icone);
    }
    EXPECT_EQ(avec.copy(x, 0, 16, 16), attendu.copy(x, 0, 16, 16));
    EXPECT_EQ(avec.pixelColor(99, 19), fixe);
    // No marker, or a cell too narrow for title and icon: nothing drawn.
    EXPECT_EQ(Encre(dessiner("Nom", 100)).size(), 0);
    // The icon would start at the title's width + 4 and end at + 20, past the edge of a cell that
    // is just 17 wider than the title.
    EXPECT_EQ(Encre(dessiner("Nom>", largeurTitre + 17)).size(), 0);
}

} // namespace
