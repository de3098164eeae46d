// The selection handles and the rulers as they are drawn (pixels grabbed
// from the real widgets), and the handles' errors.
#include "foundation/runtime/Exception.h"
#include "reports/designer/Regle.h"
#include "reports/designer/Selecteur.h"
#include "reports/engine/CLabel.h"
#include "reports/tests/EssaiConcepteur.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using qeltest::EssaiConcepteur;

// The match is exact: qRgb gives an opaque value, so it needs the RGB32 pictures used here, whose
// alpha is always 255.
bool Bleu(QRgb P)
{
    return P == qRgb(0, 0, 255);
}

class ConcepteurPoignees : public EssaiConcepteur
{
protected:
    // The sheet as drawn, handles included.
    QImage Feuille() { return F->Canevas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(ConcepteurPoignees, SeulAvecSesGripsAPlusieursCadreEpaisSansGrips)
{
    Ouvrir({QRect(100, 20, 80, 40), QRect(300, 20, 80, 40)});
    // Pixel offsets below count from this corner. The label is 80 by 40, so (40, 37) is halfway
    // along, 3 pixels above the bottom.
    const QPoint a = C(2, 1)->BoundsRect().topLeft();
    F->ChangerSelection(C(2, 1), false);
    QImage i = Feuille();
    EXPECT_TRUE(Bleu(i.pixel(a + QPoint(0, 10))));    // the frame, 1 pixel
    // Offset 1 tells the two frames apart: blank while the label is selected alone, blue once the
    // selection holds two.
    EXPECT_FALSE(Bleu(i.pixel(a + QPoint(1, 10))));
    EXPECT_TRUE(Bleu(i.pixel(a + QPoint(2, 2))));     // grip 1
    EXPECT_TRUE(Bleu(i.pixel(a + QPoint(40, 37))));   // grip 6
    F->ChangerSelection(C(2, 2), true);
    // A grab is a snapshot, so the sheet has to be taken again after each change of selection.
    i = Feuille();
    EXPECT_TRUE(Bleu(i.pixel(a + QPoint(1, 10))));    // 2 pixels
    EXPECT_FALSE(Bleu(i.pixel(a + QPoint(2, 10))));
    EXPECT_FALSE(Bleu(i.pixel(a + QPoint(2, 2))));    // no grip
    EXPECT_FALSE(Bleu(i.pixel(a + QPoint(40, 37))));
    // Shift-clicking the second leaves the first alone: its grips again.
    Cliquer(QPoint(310, 130), Qt::ShiftModifier);
    EXPECT_EQ(F->Selecteurs().Count(), 1);
    EXPECT_EQ(F->Selecteurs().Selecteur()->Contenu(), C(2, 1));
    i = Feuille();
    EXPECT_TRUE(Bleu(i.pixel(a + QPoint(2, 2))));
    const QPoint b = C(2, 2)->BoundsRect().topLeft();
    // Off the selection, the second label must lose its frame as well as its thickness.
    EXPECT_FALSE(Bleu(i.pixel(b + QPoint(0, 10))));
}

TEST_F(ConcepteurPoignees, UnLibelleBleuAUnCadreNoir)
{
    Ouvrir({QRect(100, 20, 80, 40)});
    auto* l = static_cast<TCLabel*>(C(2, 1));
    // An opaque blue ground would hide a blue frame and blue grips, so both are expected in black.
    l->SetTransparent(false);
    l->SetColor(QColor(0, 0, 255));
    F->ChangerSelection(l, false);
    const QImage i = Feuille();
    const QPoint a = l->BoundsRect().topLeft();
    EXPECT_EQ(i.pixel(a + QPoint(0, 10)), qRgb(0, 0, 0));
    EXPECT_EQ(i.pixel(a + QPoint(2, 2)), qRgb(0, 0, 0));
}

TEST_F(ConcepteurPoignees, UnePoigneeHorsDuConcepteurEstRefusee)
{
    TCFenetre autre;
    TCLabel l;
    try {
        // Neither the window nor the label has been placed in a designer. Construction and
        // selection both sit in the try, so the error may come from either.
        TCSelecteurs s(autre);
        s.Selection(l, false);
        ADD_FAILURE() << "aucune erreur";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucune TFormEdition trouvée dans les parents."));
    }
}

// The black runs along a line of the picture.
int Traits(const QImage& I, bool Colonne, int Place)
{
    // Counts the passages from another colour to black, so a thick tick counts once: black at 19,
    // 20 and 38 gives 2.
    int n = 0;
    bool dans = false;
    const int longueur = Colonne ? I.height() : I.width();
    // The first and last pixels are skipped, which keeps a border at either end out of the count.
    for (int k = 1; k < longueur - 1; ++k) {
        const QRgb p = Colonne ? I.pixel(Place, k) : I.pixel(k, Place);
        const bool noir = p == qRgb(0, 0, 0);
        if (noir && !dans)
            ++n;
        dans = noir;
    }
    return n;
}

TEST(Regle, UneRegleDe1500PixelsPorte80TraitsNumerotesDe1A40)
{
    const QList<TRegle::TGraduation> g = TRegle::Graduations(1500, 96);
    // Fatal on purpose: first(), last() and at() below need a filled list.
    ASSERT_EQ(g.size(), 80);
    QList<int> numeros;
    for (const TRegle::TGraduation& t : g)
        if (t.Numero)
            numeros << t.Numero;
    ASSERT_EQ(numeros.size(), 40);
    EXPECT_EQ(numeros.first(), 1);
    EXPECT_EQ(numeros.last(), 40);
    EXPECT_EQ(g.at(0).Place, 19);   // 96 / 5.08 = 18.9
    EXPECT_EQ(g.at(1).Place, 38);
    EXPECT_EQ(g.last().Place, 1512); // 96 × 80 / 5.08 = 1511.8

    TRegle r;
    r.SetDirection(roVerticale);
    r.resize(20, 1500);
    const QImage i = r.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Every tick reaches the edge; only the centimetres cross the ruler.
    // (The last ones lie beyond the ruler's end.)
    int dedans = 0, centimetres = 0;
    // Traits stops at pixel 1498, hence the limit. By the formula above, tick 79 falls at 1493 and
    // counts, while tick 80 at 1512 doesn't.
    for (const TRegle::TGraduation& t : g)
        if (t.Place < 1499) {
            ++dedans;
            centimetres += t.Numero ? 1 : 0;
        }
    EXPECT_EQ(Traits(i, true, 1), dedans);
    // Column 17 of 20 is near the far side, beyond the reach of the short ticks.
    EXPECT_EQ(Traits(i, true, 17), centimetres);
}

TEST(Regle, LeMarqueurAZeroEstAuPixel2)
{
    EXPECT_EQ(TRegle::PlaceMarqueur(0, 1500, 96), 2);
    EXPECT_EQ(TRegle::PlaceMarqueur(1, 1500, 96), 38);  // 2 × nearest(18.9)
    // 100 would fall near 3780, far past the end, so the place is held 2 pixels inside it: 1500 -
    // 2.
    EXPECT_EQ(TRegle::PlaceMarqueur(100, 1500, 96), 1498);
    TRegle r;
    r.resize(300, 20);
    const QImage i = r.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb p = i.pixel(2, 12);
    EXPECT_GT(qRed(p), 200);
    EXPECT_LT(qGreen(p), 60);
    // Three pixels further on the colour differs, so the red belongs to the marker and not to the
    // background.
    EXPECT_NE(i.pixel(5, 12), p);
}

} // namespace
