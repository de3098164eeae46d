#include "ui/controls/DBEditMonnaie.h"

#include "data/datasets/QELMemTable.h"
#include "ui/tests/OutilsUI.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

TEST(DBEditMonnaie, FormattedWithoutTheFocusRawWhileEditing)
{
    TQELMemTable table;
    table.FieldDefs().Add("MONTANT", ftCurrency);
    table.Open();
    table.AppendRecord({-12.5});
    table.AppendRecord({1234.5});
    table.First();
    TDataSource source;
    source.SetDataSet(&table);

    QWidget fenetre;
    auto* couche = new QVBoxLayout(&fenetre);
    auto* edit = new TDBEditMonnaie;
    auto* autre = new QLineEdit;
    couche->addWidget(edit);
    couche->addWidget(autre);
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("MONTANT"));
    fenetre.resize(200, 80);
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    autre->setFocus(Qt::TabFocusReason);

    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("-12,50"));
    EXPECT_EQ(edit->CouleurAffichee(), QELUtilsTheme::ObtenirCouleurMontantNegatif());
    // Painted in the negative colour, on the right.
    const QImage image = edit->grab().toImage();
    const QColor negatif = VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif());
    int gauche = 0, droite = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == negatif)
                (x < image.width() / 2 ? gauche : droite)++;
    EXPECT_EQ(gauche, 0);
    EXPECT_GT(droite, 5);

    table.Next();
    EXPECT_EQ(edit->TexteAffiche().replace(QChar(0xA0), u' ').replace(QChar(0x202F), u' '), QStringLiteral("1 234,50"));
    EXPECT_EQ(edit->CouleurAffichee(), QELUtilsTheme::ObtenirCouleurMontantPositif());

    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("x3.25a"));
    EXPECT_EQ(edit->text(), QStringLiteral("3,25"));
    EXPECT_EQ(table.FieldByName("MONTANT")->AsCurrency(), Currency::FromDouble(1234.5));
    autre->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(table.FieldByName("MONTANT")->AsCurrency(), Currency::FromDouble(3.25));
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("3,25"));
    table.Post();
    table.First();
    EXPECT_EQ(edit->text(), QStringLiteral("-12,5"));
}

} // namespace
