/*
 * Checks how a button finds, places and paints its picture. The first tests call the pieces
 * directly: the caption table with its normalisation and look-up, then the layout calculation,
 * both fed by rows of input and expected values. The tests on the Boutons fixture bring the pieces
 * together in TXPBitBtn under an applied theme, and read back Image, Disposition, LibelleAffiche
 * and finally painted pixels. The picture comes from what the button was given or else from its
 * caption, and a narrow layout goes with a shortened caption.
 */
#include "ui/buttons/XPBitBtn.h"
#include "ui/theme/ReferentielImage.h"
#include "ui/tests/ThemeFixture.h"

#include <QPainter>

namespace {

TEST(ReferentielImageTest, CaptionsAreNormalisedAndMatchedWhole)
{
    struct Cas
    {
        const char* Libelle;
        const char* Normalise;
        bool Trouve;
    };
    // The ampersand and the dots go wherever they stand, and the look-up wants the whole caption:
    // "Imprimer tout" finds nothing although "imprimer" is in the table.
    const Cas cas[] = {
        {"&Imprimer...", "imprimer", true},
        {"IMPRIMER", "imprimer", true},
        {"Imprimer tout", "imprimer tout", false},
        {"Suppr. écr.", "suppr écr", true},
        {"&Aperçu", "aperçu", true},
        // Only A to Z are lowered by the normalisation; the look-up ignores case.
        {"RAFRAÎCHIR", "rafraÎchir", true},
        {"A&nnuler", "annuler", true},
        {"", "", false},
    };
    TReferentielImage r;
    QImage image(20, 20, QImage::Format_ARGB32);
    int n = 0;
    const TReferentielImage::TLibelleImage* table = TReferentielImage::LibellesImages(n);
    for (int i = 0; i < n; ++i) {
        // The red channel carries the row number, so a picture that comes back tells which row it
        // belongs to; this works for up to 256 rows.
        image.fill(QColor::fromRgb(i, 0, 0));
        r.Ajouter(QString::fromUtf8(table[i].Libelle), image);
    }
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Libelle);
        EXPECT_EQ(TReferentielImage::Normaliser(QString::fromUtf8(c.Libelle)), QString::fromUtf8(c.Normalise));
        EXPECT_EQ(!r.TrouverImage(QString::fromUtf8(c.Libelle)).isNull(), c.Trouve);
    }
    // "Suppr. écr." finds the row of "Dareze\Supprimer_ecriture".
    for (int i = 0; i < n; ++i)
        if (QString::fromUtf8(table[i].Libelle) == QString::fromUtf8("suppr écr")) {
            EXPECT_EQ(QString::fromLatin1(table[i].Icone), "Dareze\\Supprimer_ecriture");
            EXPECT_EQ(r.TrouverImage(QString::fromUtf8("Suppr. écr.")).pixelColor(0, 0).red(), i);
        }
}

TEST(DispositionBoutonTest, GlyphAndCaptionPositions)
{
    struct Cas
    {
        const char* Nom;
        TParametresDisposition P;
        QPoint Glyphe;
        QPoint Texte;
        int Espacement;
        bool Etroit;
    };
    // Unless a case says otherwise, a 20 by 20 glyph and a 40 by 14 caption share a 100 by 30
    // client. Hence the usual heights: (30 - 20) / 2 = 5 for the glyph and (30 - 14) / 2 = 8 for
    // the caption.
    const auto p = [](TButtonLayout D, int Marge, int Espacement, bool Image, bool Rtl = false,
                      QSize Texte = {40, 14}) {
        TParametresDisposition r;
        r.Client = QRect(0, 0, 100, 30);
        r.TailleTexte = Texte;
        r.TailleGlyphe = QSize(20, 20);
        r.Disposition = D;
        r.Marge = Marge;
        r.Espacement = Espacement;
        r.ImageLibelle = Image;
        r.DroiteAGauche = Rtl;
        r.LargeurBouton = 100;
        return r;
    };
    // With the glyph on the right the caption comes first, at 18, and the glyph at 18 + 40 + 4 =
    // 62. The narrow case puts the caption at 24 - 6 / 2 = 21. The top case centres across, (100 -
    // 40) / 2 = 30, and stacks down, 20 + 2 = 22.
    const Cas cas[] = {
        // margin -1, spacing 4: (100 - 20 - 4 - 40) / 2 = 18
        {"left, centred block", p(blGlyphLeft, -1, 4, false), {18, 5}, {42, 8}, 4, false},
        {"right, centred block", p(blGlyphRight, -1, 4, false), {62, 5}, {18, 8}, 4, false},
        {"right to left swaps", p(blGlyphLeft, -1, 4, false, true), {62, 5}, {18, 8}, 4, false},
        // margin -1 and spacing -1: (100 - 20 - 40) / 3 = 13
        {"both computed", p(blGlyphLeft, -1, -1, false), {13, 5}, {46, 8}, 13, false},
        // margin 2, spacing -1: (100 - 2 - 20 - 40) / 2 = 19
        {"spacing computed", p(blGlyphLeft, 2, -1, false), {2, 5}, {41, 8}, 19, false},
        // caption picture: glyph 4 from the edge, caption centred in the rest
        {"caption picture", p(blGlyphLeft, -1, 4, true), {4, 5}, {4 + 20 + (100 - 4 - 20 - 4 - 40) / 2, 8}, 4, false},
        {"no caption", p(blGlyphLeft, -1, 4, false, false, QSize(0, 0)), {40, 5}, {60, 15}, 0, false},
        // 20 + 4 + 80 >= 100 - 4: narrow
        {"narrow caption picture",
         p(blGlyphLeft, -1, 4, true, false, {80, 14}),
         {4, 5},
         {4 + 20 + (100 - 4 - 20 - 2 - 80) / 2, 8},
         2,
         true},
        {"top", p(blGlyphTop, 0, 2, false, false, {40, 6}), {40, 0}, {30, 22}, 2, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TDispositionBouton d = CalculerDispositionBouton(c.P);
        EXPECT_EQ(d.PositionGlyphe, c.Glyphe);
        EXPECT_EQ(d.RectTexte.topLeft(), c.Texte);
        EXPECT_EQ(d.Espacement, c.Espacement);
        EXPECT_EQ(d.Etroit, c.Etroit);
    }
    // The client rectangle's origin moves both.
    TParametresDisposition decale = p(blGlyphLeft, -1, 4, false);
    // The glyph was at 18, 5, so it lands at 18 + 5 = 23 and 5 + 7 = 12.
    decale.Client.translate(5, 7);
    EXPECT_EQ(CalculerDispositionBouton(decale).PositionGlyphe, QPoint(23, 12));
}

class Boutons : public ThemeFixture
{ };

TEST_F(Boutons, PictureComesFromTheCaptionUnlessTheButtonHasItsOwn)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    TXPBitBtn imprimer("&Imprimer...");
    EXPECT_EQ(imprimer.Image(), ReferentielImage().TrouverImage("imprimer"));
    // Two null images compare equal, so the line above proves a match only together with this one.
    EXPECT_FALSE(imprimer.Image().isNull());

    TXPBitBtn sansAuto("&Imprimer...");
    sansAuto.SetImageAuto(false);
    EXPECT_TRUE(sansAuto.Image().isNull());

    const QList<QImage> liste{QImage(16, 16, QImage::Format_ARGB32)};
    TXPBitBtn avecListe("&Imprimer...");
    avecListe.SetImages(&liste, 0);
    EXPECT_EQ(avecListe.Image(), liste[0]);
    // A list with index -1 means no picture at all: the one of the caption is not used instead.
    avecListe.SetImages(&liste, -1);
    EXPECT_TRUE(avecListe.Image().isNull());

    TXPBitBtn inconnu("Imprimer tout");
    EXPECT_TRUE(inconnu.Image().isNull());
}

TEST_F(Boutons, NarrowButtonDropsTheTrailingDots)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    TXPBitBtn bouton("&Imprimer...");
    bouton.resize(60, 25);
    // At 60 wide the spacing falls to 2 and the shown caption loses its dots; at 200 they come
    // back. The ampersand is left out of it at both widths.
    EXPECT_TRUE(bouton.Disposition().Etroit);
    EXPECT_EQ(bouton.Disposition().Espacement, 2);
    EXPECT_EQ(bouton.LibelleAffiche(), "Imprimer");
    EXPECT_EQ(bouton.text(), "&Imprimer..."); // the caption itself stays
    bouton.resize(200, 25);
    EXPECT_FALSE(bouton.Disposition().Etroit);
    EXPECT_EQ(bouton.LibelleAffiche(), "Imprimer...");
}

TEST_F(Boutons, DisabledSingleGlyphIsDrawnGrey)
{
    QImage glyphe(4, 4, QImage::Format_ARGB32);
    glyphe.fill(QColor(30, 60, 90));
    QImage toile(8, 8, QImage::Format_ARGB32);
    toile.fill(Qt::transparent);
    {
        QPainter p(&toile);
        DessinerGlyphe(p, glyphe, QPoint(0, 0), 1, 4, false);
        DessinerGlyphe(p, glyphe, QPoint(4, 4), 1, 1, true);
    }
    // Grey is the plain mean of the three channels: (30 + 60 + 90) / 3 = 60.
    EXPECT_EQ(toile.pixelColor(1, 1), QColor(60, 60, 60));
    EXPECT_EQ(toile.pixelColor(5, 5), QColor(30, 60, 90));

    // Several cells: the state's cell, cell 1 beyond the count.
    QImage bande(8, 2, QImage::Format_ARGB32);
    bande.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 8; ++x)
            bande.setPixelColor(x, y, Qt::blue);
    // The cells are 4 wide, red then blue: state 2 takes the blue one, state 3 exceeds the count
    // and falls back to red.
    for (auto [etat, attendu] : {std::pair{2, QColor(Qt::blue)}, {1, QColor(Qt::red)}, {3, QColor(Qt::red)}}) {
        QImage t(4, 2, QImage::Format_ARGB32);
        t.fill(Qt::transparent);
        QPainter p(&t);
        DessinerGlyphe(p, bande, QPoint(0, 0), 2, etat, true);
        p.end();
        EXPECT_EQ(t.pixelColor(0, 0), attendu) << etat;
    }

    // The button itself, disabled, shows the grey copy of its picture.
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    TXPBitBtn bouton;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 0, 0));
    bouton.SetGlyph(image);
    bouton.resize(40, 30);
    bouton.setEnabled(false);
    const QImage rendu = bouton.grab().toImage();
    const QPoint g = bouton.Disposition().PositionGlyphe;
    // The middle of the 16 by 16 picture: 200 / 3 = 66 in each channel.
    EXPECT_EQ(rendu.pixelColor(g + QPoint(8, 8)), QColor(66, 66, 66));
}

} // namespace
