// The report engine's pure rules as tables: the messages of its exception,
// the printable rectangle of the printer, the roundings the page geometry
// is defined with, the design window's offset, the view's zooms, and the
// destinations that the operations refuse.
#include "reports/engine/Destinations.h"
#include "reports/engine/Preview.h"
#include "reports/printers/Arrondis.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"

#include <gtest/gtest.h>

namespace {

// Each code picks its own sentence, and a code without one falls back to the generic message with
// its number in hexadecimal: 0 and 7 read as in decimal, while 26 becomes 1A.
TEST(EMoteurImpressionTest, MessageDeChaqueCode)
{
    struct Cas
    {
        TCodeErreur Code;
        const char* Attendu;
    };
    // The same text goes to every code, so a row whose message lacks "X" shows that this code
    // drops the text it is given.
    const QString x = QStringLiteral("X");
    const Cas cas[] = {
        {ceOk, "Erreur du moteur d'édition VEQ. Code n°0"},
        {ceMauvaisFormat, "Format de fichier incorrect (X) !"},
        {ceOuvertureImpossible, "Ouverture du fichier impossible (X) !"},
        {ceLectureImpossible, "Lecture du fichier impossible (X) !"},
        {ceEcritureImpossible, "Ecriture du fichier impossible (X) !"},
        {ceFichierEndommage, "Fichier endommagé (X) !"},
        {ceGenerationImpossible, "Génération de l'état impossible (X) !"},
        {ceRubriqueNonTrouvee, "Erreur du moteur d'édition VEQ. Code n°7"},
        {ceErreurCommentaires, "Erreur de fichier de commentaires (X) !"},
        {ceErreurFormatCommentaires, "Erreur le fichier doit comporter une zone de commentaires !"},
        {ceRienAImprimer, "Erreur: rien à imprimer !"},
        {ceNumEtatIncorrect, "Numéro d'état incorrect (X)"},
        {ceErreurFormatage, "Erreur de formatage (X) !"},
        {ceErreurBDD, "La source de donnée n'est pas spécifiée !"},
        {ceCompressionImpossible, "Compression du fichier impossible (X)"},
        {ceDecompressionImpossible, "Décompression du fichier impossible (X)"},
        {ceInteractionImpossible, "Interaction impossible (X) !"},
        {ceQRNonMultiThread, "La génération d'un état QR en multithread est impossible !"},
        {ceAutreErreur, "Erreur du moteur d'impression (X) !"},
        // A value outside the list, in upper-case hexadecimal.
        {static_cast<TCodeErreur>(26), "Erreur du moteur d'édition VEQ. Code n°1A"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.Code));
        const EMoteurImpression e(c.Code, x);
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Attendu));
        EXPECT_EQ(e.CodeErreur(), c.Code);
        // The class name stays the same whatever the code, including one outside the enumeration.
        EXPECT_EQ(e.ClassName(), QStringLiteral("EMoteurImpression"));
    }
}

TEST(EMoteurImpressionTest, TexteDonneIgnoreOuPrisTelQuel)
{
    // The database message ignores any text; a "%1" in a text stays as is.
    EXPECT_EQ(EMoteurImpression(ceErreurBDD, QStringLiteral("table PAIE")).Message(),
              QStringLiteral("La source de donnée n'est pas spécifiée !"));
    // The fallback message has no place for a text either, so "SALAIRE" is dropped and only the
    // number is shown.
    EXPECT_EQ(EMoteurImpression(ceRubriqueNonTrouvee, QStringLiteral("SALAIRE")).Message(),
              QStringLiteral("Erreur du moteur d'édition VEQ. Code n°7"));
    // The text must be inserted in a single pass. A second substitution over the result would take
    // its "%1" or "%2" for a placeholder and alter it.
    EXPECT_EQ(EMoteurImpression(ceLectureImpossible, QStringLiteral("a%1b%2")).Message(),
              QStringLiteral("Lecture du fichier impossible (a%1b%2) !"));
    // An empty text keeps the parentheses, which shows that the sentence is not shortened when
    // there is nothing to insert.
    EXPECT_EQ(EMoteurImpression(ceAutreErreur, QString()).Message(),
              QStringLiteral("Erreur du moteur d'impression () !"));
}

// The rectangle leaves 6 mm of paper free on every side, measured from the sheet's edge, and is
// given in coordinates that start at the printable area's corner. Each side is therefore the 6 mm
// in pixels less what the printer already cannot print, and never below zero.
TEST(ImprimanteTest, RectangleImprimable)
{
    struct Cas
    {
        const char* Nom;
        // The values come in pairs, horizontal then vertical: resolution, unprintable offset at
        // the left and top, whole sheet, printable area. The right and bottom offsets are not
        // given and follow by subtraction, as in 4961 - 50 - 4751 = 160.
        TMesuresImprimante Mesures;
        // The rectangle is written as left, top, right and bottom, followed by its width and
        // height. At 600 dpi, 6 mm is 141.73, so 142 pixels; with 100 unprintable, 42 remain on
        // that side. With 200 unprintable the margin is 0, not -58.
        TInfosMargesImp Attendu;
    };
    // A4 at 600 dpi: 4961 × 7016 pixels.
    const Cas cas[] = {
        {"600 dpi, 100 pixels unprintable on each side",
         {600, 600, 100, 100, 4961, 7016, 4761, 6816},
         {{42, 42, 4761 - 42, 6816 - 42}, 4761 - 84, 6816 - 84}},
        {"no unprintable margin",
         {600, 600, 0, 0, 4961, 7016, 4961, 7016},
         {{142, 142, 4961 - 142, 7016 - 142}, 4961 - 284, 7016 - 284}},
        {"unprintable margins over 0.6 cm",
         {600, 600, 200, 150, 4961, 7016, 4961 - 400, 7016 - 300},
         {{0, 0, 4561, 6716}, 4561, 6716}},
        {"uneven margins: 50 left, 160 right, 30 top, 100 bottom",
         {600, 600, 50, 30, 4961, 7016, 4961 - 210, 7016 - 130},
         {{92, 112, 4751, 6886 - 42}, 4751 - 92, 6844 - 112}},
        // 300 × 6 / 25.4 = 70.87 → 71; 96 dpi: 22.68 → 23.
        {"300 × 600 dpi", {300, 600, 0, 0, 2480, 7016, 2480, 7016}, {{71, 142, 2480 - 71, 7016 - 142}, 2338, 6732}},
        {"96 dpi", {96, 96, 0, 0, 794, 1123, 794, 1123}, {{23, 23, 771, 1100}, 748, 1077}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(CalculerMargesImp(c.Mesures), c.Attendu);
    }
}

// The two roundings differ on halves: ArrondiPair goes to the even neighbour, while MulDiv goes
// away from zero. Swapping one for the other would move results by one unit.
TEST(ArrondisTest, PairEtMulDiv)
{
    struct CasPair
    {
        double Valeur;
        int Attendu;
    };
    // 0.5 and 2.5 go down to 0 and 2, while 1.5 and 3.5 go up to 2 and 4. The negative halves
    // follow the same rule, and other values go to the nearest integer.
    for (const CasPair& c : std::initializer_list<CasPair>{{0.5, 0},
                                                           {1.5, 2},
                                                           {2.5, 2},
                                                           {3.5, 4},
                                                           {18.897, 19},
                                                           {51.08, 51},
                                                           {96.69, 97},
                                                           {-0.5, 0},
                                                           {-1.5, -2},
                                                           {-2.4, -2},
                                                           {22.677, 23}}) {
        SCOPED_TRACE(c.Valeur);
        EXPECT_EQ(ArrondiPair(c.Valeur), c.Attendu);
    }
    struct CasMulDiv
    {
        int A, B, C, Attendu;
    };
    // 5 × 1 / 2 is 2.5 and gives 3, and the negative cases give -3 whichever factor has the sign.
    // A zero divisor returns -1 instead of dividing. In the last row the product is 6000000000,
    // beyond 32 bits, so it must be held in a wider type before the division.
    for (const CasMulDiv& c : std::initializer_list<CasMulDiv>{{786, 51, 100, 401},
                                                               {1116, 51, 100, 569},
                                                               {800, 92, 786, 94},
                                                               {5, 1, 2, 3},
                                                               {-5, 1, 2, -3},
                                                               {5, -1, 2, -3},
                                                               {7, 1, 0, -1},
                                                               {2000000000, 3, 4, 1500000000}}) {
        SCOPED_TRACE(testing::Message() << c.A << " × " << c.B << " / " << c.C);
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Attendu);
    }
}

// ZoomAjuste takes 95 % of the smaller of the width and height ratios, so the whole page fits;
// ZoomLargeur takes 92 % of the width ratio alone. For 800 × 600 on a portrait page the ratios
// give 96.69 and 51.08, hence 51, and the width zoom is 800 × 92 / 786 = 93.6, hence 94.
TEST(PreviewTest, ReglesDeZoom)
{
    struct Cas
    {
        const char* Nom;
        int Largeur, Hauteur, TotalLargeur, TotalHauteur, Ajuste, Largeur92;
    };
    const Cas cas[] = {
        {"800 × 600, portrait", 800, 600, 786, 1116, 51, 94},
        {"800 × 600, landscape", 800, 600, 1116, 786, 68, 66},
        {"a view wider than the page: 95 % of the height", 2000, 1116, 786, 1116, 95, 234},
        // 393 / 786 × 95 = 47.5 → 48 (even), 1116 / 1116 × 95 = 95.
        {"half a page wide", 393, 1116, 786, 1116, 48, 46},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(ZoomAjuste(c.Largeur, c.Hauteur, c.TotalLargeur, c.TotalHauteur), c.Ajuste);
        // The width zoom has no upper limit at 100: a view 2000 wide on a page 786 wide gives 234.
        EXPECT_EQ(ZoomLargeur(c.Largeur, c.TotalLargeur), c.Largeur92);
    }
}

// The page is drawn 20 pixels in from the window's left and top, so the two conversions add or
// take away 20 on each axis, leave the size alone and undo each other.
TEST(DestinationsReglesTest, PassageFenetrePage)
{
    const QRect page(100, 50, 30, 40);
    EXPECT_EQ(RectPageVersFenetre(page), QRect(120, 70, 30, 40));
    EXPECT_EQ(RectFenetreVersPage(QRect(120, 70, 30, 40)), page);
    // A place in the window's margin gives negative page coordinates, 5 - 20 = -15; the result is
    // not clamped to the page.
    EXPECT_EQ(RectFenetreVersPage(QRect(5, 5, 10, 10)), QRect(-15, -15, 10, 10));
}

TEST(DestinationsReglesTest, DestinationsRefusees)
{
    // The page-file destinations and unknown values are refused before any
    // process-wide object is touched.
    for (const auto d : {diFichiers, diFenModif, diEMF, static_cast<TDestinationImpression>(9)}) {
        SCOPED_TRACE(static_cast<int>(d));
        // The refusal's own text goes through ceAutreErreur, which wraps it in its sentence; that
        // is why the end reads ") !) !". The number is the destination's value as an integer.
        const QString attendu = QStringLiteral("Erreur du moteur d'impression (La destination d'impression n'est pas "
                                               "correcte (%1) !) !")
                                    .arg(static_cast<int>(d));
        try {
            DebutDocumentDestination(d, QPageLayout::Portrait, QString());
            // Reached only when the call returns normally; without it, a destination wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
            EXPECT_EQ(e.Message(), attendu);
        }
        // The later operations must refuse on their own, with no document started, since
        // DebutDocumentDestination has just thrown for the same destination.
        EXPECT_THROW(NouvellePageDestination(d), EMoteurImpression);
        EXPECT_THROW(ImpressionEnCoursDestination(d), EMoteurImpression);
        EXPECT_THROW(AbandonnerDestination(d), EMoteurImpression);
        EXPECT_THROW(OrientationDestination(d), EMoteurImpression);
        EXPECT_THROW(FinDocumentDestination(d), EMoteurImpression);
    }
    // CanvasDestination has its own message, without the destination's number. diEMF is absent
    // from this list, so nothing is stated here about its canvas.
    for (const auto d : {diFichiers, diFenModif, static_cast<TDestinationImpression>(7)}) {
        SCOPED_TRACE(static_cast<int>(d));
        try {
            CanvasDestination(d);
            ADD_FAILURE() << "no exception";
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Erreur du moteur d'impression (Canvas non défini pour cette destination !) !"));
        }
    }
}

} // namespace
