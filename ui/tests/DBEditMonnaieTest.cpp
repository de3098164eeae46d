/*
 * Exercises edits bound to fields of an in-memory table, above all an amount edit for which the
 * focus decides between two faces: formatted and coloured without it, raw text with it. Typed
 * characters stay in the edit until it loses the focus or Enter is pressed; they then go to the
 * field, which may refuse them in OnValidate. Since so much hangs on the focus, each test waits
 * for its window to be active first.
 */
#include "ui/controls/DBEditMonnaie.h"

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/DBEdit.h"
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
    // Appending leaves the table on the last record; the checks start with the negative amount.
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
    // Only pixels of exactly the negative colour are counted, which leaves out blended edges. None
    // in the left half and more than 5 in the right half show both the colour and the alignment.
    int gauche = 0, droite = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == negatif)
                (x < image.width() / 2 ? gauche : droite)++;
    EXPECT_EQ(gauche, 0);
    EXPECT_GT(droite, 5);

    table.Next();
    // The thousands separator may be a no-break space (0xA0) or a narrow one (0x202F) depending on
    // the locale data, so both become plain spaces before comparing.
    EXPECT_EQ(edit->TexteAffiche().replace(QChar(0xA0), u' ').replace(QChar(0x202F), u' '), QStringLiteral("1 234,50"));
    EXPECT_EQ(edit->CouleurAffichee(), QELUtilsTheme::ObtenirCouleurMontantPositif());

    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    edit->selectAll();
    // The letters are refused and the point becomes the decimal comma, leaving 3,25. selectAll
    // makes the first accepted character replace the old amount.
    QTest::keyClicks(edit, QStringLiteral("x3.25a"));
    EXPECT_EQ(edit->text(), QStringLiteral("3,25"));
    EXPECT_EQ(table.FieldByName("MONTANT")->AsCurrency(), Currency::FromDouble(1234.5));
    autre->setFocus(Qt::TabFocusReason);
    // Losing the focus writes the field but does not post: the record stays in edit until Post.
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(table.FieldByName("MONTANT")->AsCurrency(), Currency::FromDouble(3.25));
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("3,25"));
    table.Post();
    table.First();
    EXPECT_EQ(edit->text(), QStringLiteral("-12,5"));
}

// A value the field refuses on Enter is shown in a box, never thrown out of
// the key handler, and the edit shows the value the field kept.
TEST(DBEditMonnaie, ARefusedValueIsShownNeverThrownOutOfTheEdit)
{
    TQELMemTable table;
    table.FieldDefs().Add("MONTANT", ftCurrency);
    table.FieldDefs().Add("CODE", ftString, 10);
    table.Open();
    table.AppendRecord({1.5, QStringLiteral("A")});
    table.First();
    for (const char* nom : {"MONTANT", "CODE"})
        table.FieldByName(nom)->OnValidate = [](TField& Champ) {
            // Both typed values, 9 and B9, contain the refused digit; the starting values do not.
            if (Champ.AsString().contains(u'9'))
                throw Exception(QStringLiteral("Valeur refusée"));
        };
    TDataSource source;
    source.SetDataSet(&table);

    QWidget fenetre;
    auto* couche = new QVBoxLayout(&fenetre);
    auto* monnaie = new TDBEditMonnaie;
    auto* edit = new TDBEdit;
    auto* autre = new QLineEdit;
    couche->addWidget(monnaie);
    couche->addWidget(edit);
    couche->addWidget(autre);
    monnaie->SetDataSource(&source);
    monnaie->SetDataField(QStringLiteral("MONTANT"));
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("CODE"));
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));

    struct TCas
    {
        const char* Nom;
        QLineEdit* Edit;
        QString Saisie;
        QString Garde;
        const char* Champ;
        QString Valeur;
    };
    for (const TCas& cas : {TCas{"montant", monnaie, QStringLiteral("9"), QStringLiteral("1,5"), "MONTANT", QStringLiteral("1,5")},
             TCas{"code", edit, QStringLiteral("B9"), QStringLiteral("A"), "CODE", QStringLiteral("A")}}) {
        SCOPED_TRACE(cas.Nom);
        // Created anew for each case, so exactly one message is expected each time.
        qeltest::MessagesCaptures messages(mrOk);
        cas.Edit->setFocus(Qt::TabFocusReason);
        cas.Edit->selectAll();
        QTest::keyClicks(cas.Edit, cas.Saisie);
        QTest::keyClick(cas.Edit, Qt::Key_Return);
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_EQ(messages.Messages[0], QStringLiteral("Valeur refusée"));
        EXPECT_EQ(messages.Details[0].Type, mtError);
        EXPECT_EQ(cas.Edit->text(), cas.Garde);
        // Leaves edit mode, so the next case starts from an unmodified record.
        table.Cancel();
        EXPECT_EQ(table.FieldByName(cas.Champ)->AsString(), cas.Valeur);
    }
}

} // namespace
