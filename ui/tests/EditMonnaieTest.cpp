/*
 * Drives the amount edit through simulated keys and focus moves, then compares its text, its
 * amount and its colours with expected values. Typing is filtered key by key, leaving the edit
 * turns the text into an amount and formats it, and coming back shows the raw figures again. The
 * focus cases therefore use a shown, active window holding a second control, while the parsing and
 * theme cases work on a bare edit. Messages are captured instead of shown, so a test can also
 * require that none appeared.
 */
#include "ui/controls/EditMonnaie.h"

#include "ui/tests/OutilsUI.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/tests/ThemeFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// A window with the amount edit and a second control to leave it for.
struct TFenetre
{
    // The layout gives both controls to Fenetre, which deletes them with itself. Focus goes to the
    // edit last, once the window is active, so each test starts inside it.
    TFenetre()
    {
        auto* couche = new QVBoxLayout(&Fenetre);
        Edit = new TEditMonnaie;
        Autre = new QLineEdit;
        couche->addWidget(Edit);
        couche->addWidget(Autre);
        Fenetre.show();
        Fenetre.activateWindow();
        // Kept in a field because a gtest ASSERT cannot be used in a constructor; the test checks
        // it when it needs to.
        Actif = QTest::qWaitForWindowActive(&Fenetre);
        Edit->setFocus(Qt::TabFocusReason);
    }
    // Moving the focus away is what makes the edit validate and format its text.
    void Quitter() { Autre->setFocus(Qt::TabFocusReason); }
    QWidget Fenetre;
    bool Actif = false;
    TEditMonnaie* Edit;
    QLineEdit* Autre;
};

TEST(EditMonnaie, TypedCharactersAreFiltered)
{
    // With two decimals "12,34" refuses a 5 typed at its end, but takes it at the front or before
    // the comma, where only the whole part grows. With four decimals the limit moves to "12,3456".
    // A comma typed first gets a leading zero, and a minus is accepted at the start only.
    const struct
    {
        const char* Avant; // text before, the caret at Curseur
        int Curseur;
        const char* Frappe;
        const char* Apres;
        bool QuatreDecimales = false;
        bool AffCentimes = true;
    } cas[] = {
        {"", 0, ",", "0,"},
        {"", 0, ".", "0,"},
        {"0,", 2, ",", "0,"},
        {"12", 2, ",5", "12,5"},
        {"12,34", 5, "5", "12,34"},
        {"12,34", 0, "5", "512,34"},
        {"12,34", 2, "9", "129,34"},
        {"12,3", 4, "4", "12,34"},
        {"12,34", 5, "5", "12,345", true},
        {"12,3456", 7, "7", "12,3456", true},
        {"", 0, "-5", "-5"},
        {"5", 1, "-", "5"},
        {"5", 0, "-", "-5"},
        {"", 0, "abc 1(2)*+/", "12"},
        {"12", 2, ",", "12", false, false},
        {"1234", 4, "\b", "123"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.Avant) + " + " + c.Frappe);
        TFenetre f;
        ASSERT_TRUE(f.Actif);
        f.Edit->SetAffCentimes(c.AffCentimes);
        f.Edit->SetQuatreDecimales(c.QuatreDecimales);
        f.Edit->setText(QString::fromUtf8(c.Avant));
        // Must follow setText, which leaves the caret at the end of the text.
        f.Edit->setCursorPosition(c.Curseur);
        // Keys go one by one, so each is judged against the text the previous one left: ",5" after
        // "12" passes through "12,". A "\b" stands for the Backspace key.
        for (const QChar t : QString::fromUtf8(c.Frappe)) {
            if (t == u'\b')
                QTest::keyClick(f.Edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(f.Edit, QString(t));
        }
        EXPECT_EQ(f.Edit->text(), QString::fromUtf8(c.Apres));
    }
}

TEST(EditMonnaie, WholeTextSelectedRestartsWithTheDecimalComma)
{
    TFenetre f;
    f.Edit->setText(QStringLiteral("12,5"));
    f.Edit->selectAll();
    QTest::keyClicks(f.Edit, QStringLiteral(","));
    EXPECT_EQ(f.Edit->text(), QStringLiteral("0,"));
    // The caret sits after the comma, so the next digit typed is a decimal.
    EXPECT_EQ(f.Edit->cursorPosition(), 2);
}

TEST(EditMonnaie, CalculatorMode)
{
    qeltest::MessagesCaptures messages(mrOk);
    TFenetre f;
    // Read before F12, to check later that leaving calculator mode restores it.
    const QColor fondNormal = f.Edit->palette().color(QPalette::Base);
    QTest::keyClick(f.Edit, Qt::Key_F12);
    EXPECT_TRUE(f.Edit->ModeOp());
    EXPECT_EQ(f.Edit->maxLength(), 64);
    EXPECT_EQ(f.Edit->palette().color(QPalette::Base), VersQColor(0x80FF00));
    f.Edit->clear();
    QTest::keyClicks(f.Edit, QStringLiteral("12*3+4"));
    QTest::keyClick(f.Edit, Qt::Key_Return);
    // Multiplication comes first: 12*3 is 36, plus 4 is 40.
    EXPECT_EQ(f.Edit->Montant(), Currency::FromInt(40));
    EXPECT_FALSE(f.Edit->ModeOp());
    EXPECT_EQ(f.Edit->maxLength(), 15);
    EXPECT_EQ(f.Edit->palette().color(QPalette::Base), fondNormal);
    // The result is left wholly selected, so the next key typed replaces it.
    EXPECT_EQ(f.Edit->selectedText(), f.Edit->text());
    EXPECT_TRUE(messages.Messages.isEmpty());

    QTest::keyClick(f.Edit, Qt::Key_F12);
    f.Edit->clear();
    QTest::keyClicks(f.Edit, QStringLiteral("(10,5+2)/3"));
    QTest::keyClick(f.Edit, Qt::Key_Enter);
    // The operands take a decimal comma; 12,5 / 3 is 4,1666..., rounded to two decimals.
    EXPECT_EQ(f.Edit->Montant(), Currency::FromDouble(4.17));

    // A known amount other than zero, so the zero below can only come from the failed expression.
    f.Edit->SetMontant(Currency::FromInt(7));
    QTest::keyClick(f.Edit, Qt::Key_F12);
    f.Edit->clear();
    QTest::keyClicks(f.Edit, QStringLiteral("12*"));
    QTest::keyClick(f.Edit, Qt::Key_Return);
    EXPECT_EQ(f.Edit->Montant(), Currency());
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Erreur de syntaxe !"));
}

TEST(EditMonnaie, LeavingValidatesTheText)
{
    qeltest::MessagesCaptures messages(mrOk);
    // A lone minus counts as zero, not as an error. Empty text is zero too, unless GestionVide is
    // set: then the amount is MontantVide and the edit stays empty.
    const struct
    {
        const char* Texte;
        bool GestionVide;
        Currency Montant;
        const char* Affiche;
    } cas[] = {
        {"1234,5", false, Currency::FromDouble(1234.5), "1 234,50"},
        {"-0,25", false, Currency::FromDouble(-0.25), "-0,25"},
        {"", false, Currency(), "0,00"},
        {"-", false, Currency(), "0,00"},
        {"", true, TEditMonnaie::MontantVide, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte);
        TFenetre f;
        f.Edit->SetGestionVide(c.GestionVide);
        f.Edit->setText(QString::fromUtf8(c.Texte));
        f.Quitter();
        EXPECT_EQ(f.Edit->Montant(), c.Montant);
        // The thousands separator may be a no-break space or a narrow one; both become plain
        // spaces before comparing.
        EXPECT_EQ(f.Edit->text().replace(QChar(0xA0), u' ').replace(QChar(0x202F), u' '), QString::fromUtf8(c.Affiche));
    }
    EXPECT_TRUE(messages.Messages.isEmpty());

    // A text that is no amount is reported and changes nothing.
    TFenetre f;
    f.Edit->SetMontant(Currency::FromInt(3));
    f.Edit->setFocus(Qt::TabFocusReason);
    f.Edit->setText(QStringLiteral("1,2,3"));
    f.Quitter();
    EXPECT_EQ(f.Edit->Montant(), Currency::FromInt(3));
    EXPECT_EQ(f.Edit->text(), QStringLiteral("1,2,3"));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Attention: montant incorrect !"));
}

TEST(EditMonnaie, ZeroShownEmptyAndRawTextWhileEditing)
{
    TFenetre f;
    // The edit is left first, because the empty display of zero applies only while it has no
    // focus.
    f.Quitter();
    f.Edit->SetVideAZero(true);
    f.Edit->SetMontant(Currency());
    EXPECT_EQ(f.Edit->text(), QString());
    f.Edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.Edit->text(), QStringLiteral("0"));
    f.Quitter();
    f.Edit->SetMontant(Currency::FromDouble(-1234.5));
    EXPECT_EQ(f.Edit->palette().color(QPalette::Text), VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif()));
    f.Edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.Edit->text(), QStringLiteral("-1234,5"));
    EXPECT_EQ(f.Edit->selectedText(), QStringLiteral("-1234,5"));
}

TEST(EditMonnaie, MontantEnCoursSaisie)
{
    // Here the comma is the decimal sign and dots are dropped, so "12.3.4" reads as 1234. The
    // cleaned text keeps all the decimals typed, while the amount is rounded to four: 12,34567
    // gives 12.3457.
    const struct
    {
        const char* Texte;
        const char* Nettoye;
        double Montant;
    } cas[] = {
        {"1 234,5", "1234.5", 1234.5},     {"12.3.4", "1234", 1234}, {"-0,125", "-0.125", -0.125}, {"", "", 0},
        {"12,34567", "12.34567", 12.3457},
    };
    for (const auto& c : cas) {
        TEditMonnaie edit;
        edit.setText(QString::fromUtf8(c.Texte));
        EXPECT_EQ(edit.MontantEnCoursSaisie(), Currency::FromDouble(c.Montant)) << c.Texte;
        EXPECT_EQ(edit.TexteNumeriqueEnCoursSaisie(), QString::fromUtf8(c.Nettoye)) << c.Texte;
    }
}

class EditMonnaieTheme : public ThemeFixture
{ };

TEST_F(EditMonnaieTheme, CalculatorGreenAndDisabledTextFollowTheDarkTheme)
{
    // The theme is applied before the edit is created and before the active style is read, so both
    // belong to the dark theme.
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    const TStyleTheme* style = TStyleManager::ActiveStyle();
    ASSERT_NE(style, nullptr);
    TEditMonnaie edit;
    edit.show();
    const QColor fondNormal = edit.palette().color(QPalette::Base);
    edit.SetModeOp(true);
    // The calculator's dark green from the theme's table, not the light one.
    EXPECT_EQ(edit.palette().color(QPalette::Base), VersQColor(TCouleursKit::Couleur(ekCalculatrice, true).Fond));
    edit.SetModeOp(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), fondNormal);
    // Disabled: the theme's disabled edit text, as other edits show it.
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text),
              VersQColor(style->GetStyleFontColor(sfEditBoxTextDisabled)));
}

} // namespace
