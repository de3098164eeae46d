/*
 * Renders the program's icons and checks that names and indexes reach real drawings.
 * TCollectionIcones holds one set, light or dark, and turns a name into a file and then into an
 * image; TReferentielImage and TImageListGlob supply names from labels and from list indexes. The
 * tests therefore go from those tables to the collection, and need the Breeze icons installed
 * under /usr/share/icons. Others compare pixels to check size, colour and the separation of kept
 * renderings.
 */
#include "ui/theme/DataModuleImage.h"
#include "ui/theme/IconesTheme.h"
#include "ui/theme/ReferentielImage.h"

#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Counts pixels that are not fully transparent, even faint ones, so an image that was created but
// never drawn on gives 0.
int PixelsVisibles(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qAlpha(Image.pixel(x, y)) > 0;
    return n;
}

TEST(IconesTest, EveryMappedIconRendersFromBothSets)
{
    // Covers each name in both sets at both sizes; the trace names the combination that failed.
    for (bool sombre : {false, true}) {
        const TCollectionIcones icones(sombre);
        for (const QString& nom : TCollectionIcones::Noms())
            for (int taille : {16, 20}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 %3").arg(nom).arg(sombre ? "sombre" : "clair").arg(taille).toStdString());
                const QImage image = icones.Image(nom, taille, taille);
                ASSERT_FALSE(image.isNull());
                // A file that fails to draw can still give an image of the right size, so some
                // visible pixels are required: more than 8 at size 16, more than 10 at size 20.
                EXPECT_GT(PixelsVisibles(image), taille / 2);
                // An icon without a Breeze name has no path to expect in the theme folders, so
                // only its drawing is checked.
                if (!TCollectionIcones::NomBreeze(nom).isEmpty()) {
                    EXPECT_TRUE(icones.Fichier(nom, taille)
                                    .startsWith(sombre ? "/usr/share/icons/breeze-dark/" : "/usr/share/icons/breeze/"));
                }
            }
    }
}

// At 100, 150 and 200 % an icon has as many pixels as the screen shows:
// drawn from the SVG at that size, never a small image scaled up.
TEST(IconesTest, EachIconIsRenderedForTheDevicePixelRatio)
{
    const TCollectionIcones icones(false);
    for (const QString& nom : TCollectionIcones::Noms())
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(nom).arg(ratio).toStdString());
            // The side in real pixels: 16 at ratio 1, 20 at 1.25, 24 at 1.5 and 32 at 2.
            const int pixels = qRound(16 * ratio);
            const QPixmap p = icones.Icone(nom).pixmap(QSize(16, 16), ratio);
            ASSERT_FALSE(p.isNull());
            EXPECT_EQ(p.size(), QSize(pixels, pixels));
            EXPECT_DOUBLE_EQ(p.devicePixelRatio(), ratio);
            // Compared with a direct rendering at the full pixel size, which an enlarged small
            // image would not equal. The conversion is needed because QImage equality also takes
            // the format into account.
            EXPECT_EQ(p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      icones.Image(nom, pixels, pixels));
            // The same for the pixmaps labels show.
            const QPixmap l = icones.Pixmap(nom, 16, 16, ratio);
            EXPECT_EQ(l.size(), QSize(pixels, pixels));
            EXPECT_DOUBLE_EQ(l.devicePixelRatio(), ratio);
        }
}

// Buttons say what they do: quitting, help and "about" have icons of their
// own, and the message box one per kind.
TEST(IconesTest, CommandsAndMessagesHaveTheirOwnBreezeIcons)
{
    const struct
    {
        const char* Nom;
        const char* Breeze;
    } cas[] = {
        {"Commun\\Quitter", "application-exit"},      {"Commun\\Aide", "help-contents"},
        {"Commun\\A_propos", "help-about"},           {"Message\\Information", "dialog-information"},
        {"Message\\Avertissement", "dialog-warning"}, {"Message\\Erreur", "dialog-error"},
        {"Message\\Confirmation", "dialog-question"},
    };
    const TCollectionIcones icones(false);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TCollectionIcones::NomBreeze(QString::fromLatin1(c.Nom)), QString::fromLatin1(c.Breeze));
        // The mapping alone could name an icon that is not there; this checks the file chosen for
        // it at size 48.
        EXPECT_TRUE(icones.Fichier(QString::fromLatin1(c.Nom), 48).endsWith(QString::fromLatin1(c.Breeze) + ".svg"));
    }
}

TEST(IconesTest, EveryNameTheProgramLooksUpIsMapped)
{
    // Filled in by LibellesImages, which returns the first element of its table; without it the
    // loop would not know where to stop.
    int n = 0;
    const TReferentielImage::TLibelleImage* libelles = TReferentielImage::LibellesImages(n);
    // Pinned on purpose: a label added or removed has to be followed here.
    EXPECT_EQ(n, 53);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(TCollectionIcones::Contient(QString::fromLatin1(libelles[i].Icone))) << libelles[i].Icone;
    for (int index : {1, 6, 7, 203})
        EXPECT_TRUE(TCollectionIcones::Contient(TCollectionIcones::NomIndex(index))) << index;
    for (const char* nom : {"Commun\\Tri_par_ordre_alphabetique", "Commun\\Tri_par_ordre_alphabetique_inverse",
                            "LogoApp\\DAREZE", "LogoApp\\PAIE", "LogoApp\\BREVANE", "LogoApp\\SOLVARINE",
                            "Commun\\Utilisateur", "Dareze\\DeZoom", "Commun\\Zoom", "Commun\\Theme_sombre",
                            "Commun\\Precedent", "Commun\\Suivant", "Paie\\DSN", "Commun\\Noeud_plus", "MiseAJour"})
        EXPECT_TRUE(TCollectionIcones::Contient(nom)) << nom;
}

// Something unknown gives a null image, whether asked by name or by index, so callers can test
// isNull instead of catching an error.
TEST(IconesTest, UnknownNamesGiveNoImageAndSingleColourRendering)
{
    const TCollectionIcones icones(false);
    EXPECT_TRUE(icones.Image("Commun\\Inexistant", 16, 16).isNull());
    EXPECT_TRUE(icones.Image(9999, 16, 16).isNull());
    const QImage blanc = icones.Image("Commun\\Imprimer", 16, 16, clWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = blanc.pixel(x, y);
            // Only opaque pixels are compared: on the smoothed edges partial transparency can
            // shift the colour by rounding.
            if (qAlpha(p) == 255) {
                EXPECT_EQ(p, qRgb(255, 255, 255));
            }
        }
    // Without this an empty image would pass the loop above, having no opaque pixel to check.
    EXPECT_GT(PixelsVisibles(blanc), 16);
}

// Renderings are kept once made: each set, size and colour keeps its own,
// and what a caller does to its copy changes none of them.
TEST(IconesTest, RenderingsKeptApartBySetSizeAndColour)
{
    const TCollectionIcones clair(false), sombre(true);
    const QString nom = QStringLiteral("Commun\\Imprimer");
    QImage premiere = clair.Image(nom, 16, 16);
    // A deep copy taken before the fill. QImage shares its data between plain copies, so this one
    // cannot be altered by what happens to premiere.
    const QImage reference = premiere.copy();
    premiere.fill(Qt::red);
    EXPECT_EQ(clair.Image(nom, 16, 16), reference);
    // Names are looked up without regard to case, so both spellings give the same drawing.
    EXPECT_EQ(clair.Image(nom.toUpper(), 16, 16), reference);
    EXPECT_EQ(clair.Image(nom, 20, 20).size(), QSize(20, 20));
    // Width and height count separately: 16 by 20 must not return the 16 by 16 or 20 by 20
    // rendering made just before.
    EXPECT_EQ(clair.Image(nom, 16, 20).size(), QSize(16, 20));
    // Two collections with the same name and size must not share a rendering when their sets
    // differ.
    EXPECT_NE(sombre.Image(nom, 16, 16), reference);
    const QImage blanc = clair.Image(nom, 16, 16, clWhite);
    EXPECT_NE(blanc, reference);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(blanc.pixel(x, y)) == 255) {
                EXPECT_EQ(blanc.pixel(x, y), qRgb(255, 255, 255));
            }
}

// The DSN screens' shared list: every index they draw (the tree's node
// kinds, the frames' and window's buttons) names an icon of the table, drawn
// in both sets; an index outside the list draws nothing.
TEST(IconesTest, SharedImageListIndexesReachTheIconTable)
{
    const std::vector<int> attendus = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 24, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 44, 49, 50, 51};
    // Compares the whole list in order, so an index added, removed or moved shows up here.
    EXPECT_EQ(TImageListGlob::Index(), attendus);
    for (bool sombre : {false, true}) {
        const TCollectionIcones icones(sombre);
        for (int index : attendus) {
            SCOPED_TRACE(index);
            const QString nom = TImageListGlob::NomIcone(index);
            ASSERT_TRUE(TCollectionIcones::Contient(nom)) << nom.toStdString();
            EXPECT_FALSE(icones.Fichier(nom, 16).isEmpty());
        }
    }
    // The buttons that do opposite things never look alike.
    for (auto [a, b] :
         std::vector<std::pair<int, int>>{{31, 32}, {32, 33}, {35, 36}, {4, 6}, {3, 4}, {44, 31}, {49, 34}})
        EXPECT_NE(TCollectionIcones::NomBreeze(TImageListGlob::NomIcone(a)),
                  TCollectionIcones::NomBreeze(TImageListGlob::NomIcone(b)))
            << a << " " << b;
    // Below the list, in two of its gaps (22 and 41), just past its last index 51, and far beyond.
    for (int inconnu : {-1, 22, 41, 52, 1000}) {
        EXPECT_TRUE(TImageListGlob::NomIcone(inconnu).isEmpty()) << inconnu;
        EXPECT_TRUE(ImageListGlob().Icone(inconnu).isNull()) << inconnu;
    }
    EXPECT_FALSE(ImageListGlob().Icone(2).isNull());
    // Drawing from the shared list needs the shared instance, so it exists by now; releasing it
    // must leave none behind.
    EXPECT_TRUE(TDataModuleImage::Existe());
    TDataModuleImage::LibererInstance();
    EXPECT_FALSE(TDataModuleImage::Existe());
}

} // namespace
