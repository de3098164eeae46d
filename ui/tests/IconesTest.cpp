#include "ui/theme/IconesTheme.h"
#include "ui/theme/ReferentielImage.h"

#include <gtest/gtest.h>

namespace {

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
    for (bool sombre : {false, true}) {
        const TCollectionIcones icones(sombre);
        for (const QString& nom : TCollectionIcones::Noms())
            for (int taille : {16, 20}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 %3").arg(nom).arg(sombre ? "sombre" : "clair").arg(taille).toStdString());
                const QImage image = icones.Image(nom, taille, taille);
                ASSERT_FALSE(image.isNull());
                EXPECT_GT(PixelsVisibles(image), taille / 2);
                if (!TCollectionIcones::NomBreeze(nom).isEmpty()) {
                    EXPECT_TRUE(icones.Fichier(nom, taille)
                                    .startsWith(sombre ? "/usr/share/icons/breeze-dark/" : "/usr/share/icons/breeze/"));
                }
            }
    }
}

TEST(IconesTest, EveryNameTheProgramLooksUpIsMapped)
{
    int n = 0;
    const TReferentielImage::TLibelleImage* libelles = TReferentielImage::LibellesImages(n);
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

TEST(IconesTest, UnknownNamesGiveNoImageAndSingleColourRendering)
{
    const TCollectionIcones icones(false);
    EXPECT_TRUE(icones.Image("Commun\\Inexistant", 16, 16).isNull());
    EXPECT_TRUE(icones.Image(9999, 16, 16).isNull());
    const QImage blanc = icones.Image("Commun\\Imprimer", 16, 16, clWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = blanc.pixel(x, y);
            if (qAlpha(p) == 255) {
                EXPECT_EQ(p, qRgb(255, 255, 255));
            }
        }
    EXPECT_GT(PixelsVisibles(blanc), 16);
}

} // namespace
