// The component's login window driven with QTest: a refused pair keeps the
// window open with one message and an empty password; "Annuler" refuses.
#include "clientbridge/standin/dialogues/DialogueConnexionAnnuaire.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the login window with a lambda in place of the directory check: it records each pair it
// is given and accepts C1 with "bon". The widgets are found by object name, so the tests depend on
// those names. The first test sends three tries through the OK button and reads the recorded pairs
// at the end; the second counts the calls to the check when the window is cancelled.
struct TEssai
{
    QString Collaborateur;
    QString MotDePasse;
};

} // namespace

TEST(DialogueConnexionAnnuaire, RefusPuisAcceptation)
{
    // Declared before the window, so that it outlives the lambda that writes to it by reference.
    QList<TEssai> essais;
    TDialogueConnexionAnnuaire dialogue(u"Choix collaborateur"_s, u"C1"_s, [&](const QString& C, const QString& M) {
        essais << TEssai{C, M};
        return C == u"C1" && M == u"bon"_s;
    });
    EXPECT_EQ(dialogue.windowTitle(), u"Choix collaborateur"_s);
    auto* collaborateur = dialogue.findChild<QLineEdit*>(u"EditCollaborateur"_s);
    auto* motDePasse = dialogue.findChild<QLineEdit*>(u"EditMotDePasse"_s);
    auto* ok = dialogue.findChild<QPushButton*>(u"BoutonOK"_s);
    auto* message = dialogue.findChild<QLabel*>(u"LabelMessage"_s);
    ASSERT_TRUE(collaborateur && motDePasse && ok && message);
    EXPECT_EQ(collaborateur->text(), u"C1"_s);
    EXPECT_EQ(motDePasse->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ok->text(), u"OK"_s);
    EXPECT_EQ(dialogue.findChild<QPushButton*>(u"BoutonAnnuler"_s)->text(), u"Annuler"_s);

    dialogue.show();
    QTest::keyClicks(motDePasse, u"mauvais"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialogue.isVisible());
    // 0 is also the result of a dialog not yet closed, so the visibility check is what shows that
    // it stayed open.
    EXPECT_EQ(dialogue.result(), 0);
    EXPECT_EQ(message->text(), u"Identifiant ou mot de passe incorrect."_s);
    // Typed text adds to what the field holds: a leftover "mauvais" would turn the next try into
    // "mauvaisbon".
    EXPECT_TRUE(motDePasse->text().isEmpty());

    // An unknown code reads the same message.
    collaborateur->setText(u"ZZ"_s);
    // The right password, so that the code alone causes this refusal.
    QTest::keyClicks(motDePasse, u"bon"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialogue.isVisible());
    EXPECT_EQ(message->text(), u"Identifiant ou mot de passe incorrect."_s);

    collaborateur->setText(u"C1"_s);
    QTest::keyClicks(motDePasse, u"bon"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialogue.isVisible());
    EXPECT_EQ(dialogue.result(), int(QDialog::Accepted));
    // Stops here if a try is absent, since at() below needs the entries.
    ASSERT_EQ(essais.size(), 3);
    EXPECT_EQ(essais.at(0).MotDePasse, u"mauvais"_s);
    EXPECT_EQ(essais.at(1).Collaborateur, u"ZZ"_s);
    EXPECT_EQ(dialogue.Collaborateur(), u"C1"_s);
}

TEST(DialogueConnexionAnnuaire, AnnulerRefuseSansVerifier)
{
    int verifications = 0;
    // The check accepts any pair: had "Annuler" gone through it, the count would be 1.
    TDialogueConnexionAnnuaire dialogue(u"Choix collaborateur"_s, QString(), [&](const QString&, const QString&) {
        ++verifications;
        return true;
    });
    dialogue.show();
    QTest::keyClicks(dialogue.findChild<QLineEdit*>(u"EditMotDePasse"_s), u"x"_s);
    QTest::mouseClick(dialogue.findChild<QPushButton*>(u"BoutonAnnuler"_s), Qt::LeftButton);
    EXPECT_EQ(dialogue.result(), int(QDialog::Rejected));
    EXPECT_EQ(verifications, 0);
}
