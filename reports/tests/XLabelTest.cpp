// The angled label: the angle it keeps, the size it takes, where its text
// lands.
#include "reports/quickrep/XLabel.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(XLabel, AngleNormalise)
{
    // Each pair is an angle given and the angle kept. Whole turns drop out until the value lies in
    // -180 to 180: 270 - 360 = -90, 181 - 360 = -179. Both ends of the range stay as they are, so
    // 540 gives 180 but -540 gives -180.
    const std::pair<int, int> cas[] = {{0, 0},       {270, -90},  {-190, 170}, {540, 180},   {180, 180},
                                       {-180, -180}, {181, -179}, {720, 0},    {-540, -180}, {45, 45}};
    TXLabel l;
    for (const auto& [donne, attendu] : cas) {
        SCOPED_TRACE(donne);
        l.SetAngle(donne);
        EXPECT_EQ(l.Angle(), attendu);
        EXPECT_EQ(TXLabel::NormaliserAngle(donne), attendu);
    }
}

TEST(XLabel, TailleEtOrigineDuTexteTourne)
{
    const QSizeF texte(100, 20);
    struct TCas
    {
        int Angle;
        QSize Taille;
        // Where the text must start so that, once turned, it fills the box from its top left
        // corner. At 30 degrees the box is 100 * 0.866 + 20 * 0.5 = 96.6 wide and 100 * 0.5 + 20 *
        // 0.866 = 67.3 high, and the text starts 100 * 0.5 = 50 down.
        QPoint Origine;
    };
    // cos 30 = 0.866, sin 30 = 0.5.
    const TCas cas[] = {
        {0, {100, 20}, {0, 0}},    {90, {20, 100}, {0, 100}},   {30, {97, 67}, {0, 50}},
        {-90, {20, 100}, {20, 0}}, {180, {100, 20}, {100, 20}}, {-120, {67, 97}, {67, 10}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Angle);
        const QSize taille = TXLabel::TailleTournee(c.Angle, texte, false);
        EXPECT_EQ(taille, c.Taille);
        EXPECT_EQ(TXLabel::OrigineTexte(c.Angle, texte, taille), c.Origine);
    }
    EXPECT_EQ(TXLabel::TailleTournee(0, texte, true), QSize(101, 21));
}

TEST(XLabel, LeTexteVerticalRemplitUnLabelHaut)
{
    TXLabel l;
    l.SetCaption(QStringLiteral("Filigrane"));
    l.SetCouleurTexte(Qt::black);
    l.SetAngle(90);
    EXPECT_GT(l.height(), l.width());
    const QImage image = l.grab().toImage();
    // Dark pixels spread over the height, not the width.
    int haut = image.height(), bas = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                haut = std::min(haut, y);
                bas = std::max(bas, y);
            }
    // With no dark pixel bas is still -1, so an empty picture stops here.
    ASSERT_GE(bas, 0);
    EXPECT_GT(bas - haut, image.height() / 2);
}

} // namespace
