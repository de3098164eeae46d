/*
 * Tests a date edit that keeps its day, month, year form while the user types, erases and moves
 * the caret. Typing overwrites one position at a time, an erased digit leaves an underscore, and
 * an empty date reads 00/00/0000, with the value 0. The first tests drive the edit alone through
 * keys and calls. The later ones need a real, active window, because the date is checked when the
 * focus moves, and they capture the messages that the check shows.
 */
#include "ui/controls/EditDate.h"

#include "ui/tests/OutilsUI.h"

#include <QFocusEvent>
#include <QTest>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Keys: digits and "/" are typed; "<" and ">" are the arrows, "B" Backspace,
// "S" Delete, "E" Escape, "x" a letter.
void Taper(TEditDate& Edit, const char* Touches)
{
    // Sends one key event per character, so the edit goes through its own key handling for each.
    // The capitals B, S and E are reserved for keys and cannot be typed as letters.
    for (const char* c = Touches; *c; ++c) {
        switch (*c) {
        case '<': QTest::keyClick(&Edit, Qt::Key_Left); break;
        case '>': QTest::keyClick(&Edit, Qt::Key_Right); break;
        case 'B': QTest::keyClick(&Edit, Qt::Key_Backspace); break;
        case 'S': QTest::keyClick(&Edit, Qt::Key_Delete); break;
        case 'E': QTest::keyClick(&Edit, Qt::Key_Escape); break;
        default: QTest::keyClick(&Edit, *c);
        }
    }
}

TEST(EditDate, KeySequencesGiveTextAndCaret)
{
    struct TCas
    {
        const char* Nom;
        const char* Depart; // nullptr: a new edit
        int Curseur;
        const char* Touches;
        const char* Texte;
        int CurseurAttendu;
    };
    // Positions run from 0 to 10, with separators at 2 and 5. After "15" the caret jumps to 3,
    // after "03" to 6. A digit typed at 2 goes to position 3 instead: "1" turns month 03 into 13
    // and leaves the caret at 4, so an impossible month is accepted while typing. Backspace at 3
    // also steps over the separator and erases position 1.
    const TCas cas[] = {
        {"digits bring their separators", nullptr, 0, "15032024", "15/03/2024", 10},
        {"two digits", nullptr, 0, "12", "12/00/0000", 3},
        {"slash at 0 does nothing", nullptr, 0, "/", "00/00/0000", 0},
        {"slash at 2 moves past the separator", "15/03/2024", 2, "/", "15/03/2024", 3},
        {"digit at a separator keeps it", "15/03/2024", 2, "1", "15/13/2024", 4},
        {"backspace after a separator", "15/03/2024", 3, "B", "1_/03/2024", 1},
        {"backspace after the second separator", "15/03/2024", 6, "B", "15/0_/2024", 4},
        {"backspace in a field", "15/03/2024", 5, "B", "15/0_/2024", 4},
        {"backspace at the start", "15/03/2024", 0, "B", "15/03/2024", 0},
        {"delete a digit", "15/03/2024", 0, "S", "_5/03/2024", 0},
        {"delete on a separator keeps it", "15/03/2024", 2, "S", "15/03/2024", 2},
        {"right jumps the separator", "15/03/2024", 1, ">", "15/03/2024", 3},
        {"left jumps the separator", "15/03/2024", 6, "<", "15/03/2024", 4},
        {"left inside a field", "15/03/2024", 8, "<<", "15/03/2024", 6},
        {"letters are dropped", "15/03/2024", 0, "ab", "15/03/2024", 0},
        {"full text takes no more", "15/03/2024", 10, "5", "15/03/2024", 10},
        {"escape on an impossible date", "31/02/2024", 0, "E", "00/00/0000", 0},
        {"escape on a real date", "29/02/2024", 0, "E", "29/02/2024", 0},
        {"overwrite then fix the year", "15/03/2024", 6, "1999", "15/03/1999", 10},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TEditDate edit;
        if (c.Depart != nullptr)
            edit.SetText(QString::fromUtf8(c.Depart));
        // Inside the text the character at the caret is selected, the one the next key replaces.
        // At position 10 there is nothing left to select, so the caret is just placed.
        if (c.Curseur < edit.text().size())
            edit.setSelection(c.Curseur, 1);
        else
            edit.setCursorPosition(c.Curseur);
        Taper(edit, c.Touches);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.Texte));
        // Position() and not Qt's cursorPosition(): with one character selected from 0, Qt puts
        // the cursor after it, at 1.
        EXPECT_EQ(edit.Position(), c.CurseurAttendu);
    }
}

TEST(EditDate, EmptyDatesReadAsZeros)
{
    TEditDate edit;
    EXPECT_EQ(edit.text(), QStringLiteral("00/00/0000"));
    EXPECT_EQ(edit.Date(), 0);
    // Three ways of saying no date: the bare mask, blanks, and day 0 of a TDate written out.
    for (const QString& vide : {TEditDate::Masque, QStringLiteral("  "), QStringLiteral("30/12/1899")}) {
        edit.SetText(vide);
        EXPECT_EQ(edit.Text(), QStringLiteral("00/00/0000")) << vide.toStdString();
    }
    edit.SetDate(EncodeDate(2024, 3, 15));
    EXPECT_EQ(edit.Text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(edit.Date(), EncodeDate(2024, 3, 15));
    // Done on an edit that holds a real date, so the zero has to clear it.
    edit.SetDate(0);
    EXPECT_EQ(edit.Text(), QStringLiteral("00/00/0000"));
}

TEST(EditDate, MaskHelpers)
{
    // The text is trimmed and then filled up from the mask at the same position: "12/0" has 4
    // characters, and the mask supplies the rest from the fifth on, "_/____".
    EXPECT_EQ(TEditDate::CompleterMasque(QStringLiteral("12/0")), QStringLiteral("12/0_/____"));
    EXPECT_EQ(TEditDate::CompleterMasque(QStringLiteral(" __/__ ")), TEditDate::Masque);
    // The opposite way: underscores and separators are taken off the end back to the last digit,
    // so a bare mask becomes an empty text.
    EXPECT_EQ(TEditDate::RetirerFinMasque(QStringLiteral("12/0_/____")), QStringLiteral("12/0"));
    EXPECT_EQ(TEditDate::RetirerFinMasque(QStringLiteral("__/__/____")), QString());
}

// A window with the date edit and a second control to move to.
struct TFenetreDate
{
    // The window owns both controls through their parent. The edit is created first, so Tab leads
    // from it to the other control.
    TFenetreDate()
    {
        auto* couche = new QVBoxLayout(&Fenetre);
        Edit = new TEditDate(&Fenetre);
        Autre = new QLineEdit(&Fenetre);
        couche->addWidget(Edit);
        couche->addWidget(Autre);
        Fenetre.show();
        Fenetre.activateWindow();
        // Waited for, because a control gets the keyboard focus only once its window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
        Edit->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(Attendre([&] { return Edit->hasFocus(); }));
    }
    QWidget Fenetre;
    TEditDate* Edit;
    QLineEdit* Autre;
};

TEST(EditDate, MovingToAnotherControlChecksTheDate)
{
    struct TCas
    {
        const char* Texte;
        bool Avertit;
        const char* Apres;
    };
    // A wrong date is kept as it was typed, and "12/0" is filled up with the mask, so the user can
    // correct it. Zeros count as an empty date and pass.
    const TCas cas[] = {
        {"31/02/2024", true, "31/02/2024"},
        {"12/0", true, "12/0_/____"},
        {"00/00/0000", false, "00/00/0000"},
        {"29/02/2024", false, "29/02/2024"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Texte);
        // Declared before the window, so it is still capturing while the window is destroyed.
        qeltest::MessagesCaptures messages(mrOk);
        TFenetreDate f;
        f.Edit->SetText(QString::fromUtf8(c.Texte));
        QTest::keyClick(f.Edit, Qt::Key_Tab);
        // The focus moves in every case: the warning informs but does not hold the user in the
        // edit.
        EXPECT_TRUE(f.Autre->hasFocus());
        EXPECT_EQ(f.Edit->text(), QString::fromUtf8(c.Apres));
        if (c.Avertit) {
            // Asserted, because element 0 is read next.
            ASSERT_EQ(messages.Messages.size(), 1);
            EXPECT_EQ(messages.Messages[0], QStringLiteral("Date incorrecte !"));
            EXPECT_EQ(messages.Details[0].Type, mtWarning);
            EXPECT_EQ(messages.Details[0].Boutons, TMsgDlgButtons(mbOK));
        } else
            EXPECT_TRUE(messages.Messages.isEmpty());
    }
}

// Leaving the window or opening a pop-up menu over a half-typed date says
// nothing; only a move inside the window checks it.
TEST(EditDate, DeactivationAndPopUpDoNotCheckTheDate)
{
    enum TSortie
    {
        Tabulation,
        AutreFenetre,
        MenuSurgissant
    };
    const struct
    {
        const char* Nom;
        TSortie Sortie;
        int Messages;
    } cas[] = {
        {"Tab to the next control", Tabulation, 1},
        {"another window activated", AutreFenetre, 0},
        {"pop-up menu", MenuSurgissant, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::MessagesCaptures messages(mrOk);
        TFenetreDate f;
        // The same unfinished date in each case, one that a Tab does report; the way of leaving
        // makes the whole difference.
        f.Edit->SetText(QStringLiteral("12/0"));
        // Has no parent, so it is a window of its own and takes the activation away from the first
        // one.
        QWidget autre;
        switch (c.Sortie) {
        case Tabulation: QTest::keyClick(f.Edit, Qt::Key_Tab); break;
        case AutreFenetre:
            autre.show();
            autre.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&autre));
            break;
        case MenuSurgissant: {
            // What a pop-up menu taking the keyboard sends the edit.
            QFocusEvent sortie(QEvent::FocusOut, Qt::PopupFocusReason);
            // The event carries the pop-up reason but leaves the focus where it is. clearFocus
            // then really removes it, under a different reason, and must stay silent as well.
            QCoreApplication::sendEvent(f.Edit, &sortie);
            f.Edit->clearFocus();
            break;
        }
        }
        // The messages are counted once the focus has gone, when a check would already have
        // spoken.
        EXPECT_TRUE(Attendre([&] { return !f.Edit->hasFocus(); }));
        EXPECT_EQ(messages.Messages.size(), c.Messages);
    }
}

} // namespace
