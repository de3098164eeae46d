/*
 * Checks which answer a message box call returns when a dialog is registered and when none can be
 * shown. Without a dialog, or from a worker thread, the answer is worked out from the offered
 * buttons and leans towards refusal. With MessagesCaptures in place, the call is recorded and the
 * answer given to its constructor comes back. The last test covers captions, button texts and the
 * result tied to a button.
 */
#include "foundation/log/QelMessageDlg.h"

#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// One button set and the answer expected without a window. A Defaut of 0 leaves the choice to the
// function.
struct CasReponse
{
    TMsgDlgButtons Boutons;
    quint16 Defaut;
    int Attendu;
};

TEST(QelMessageDlg, HeadlessAnswerNeverAgreesOnTheUsersBehalf)
{
    // Cancel is preferred to No when both are offered, and Abort to Retry or Ignore. With no
    // refusing button, an offered one is returned, so Yes with YesToAll gives mrYes. Help alone or
    // an empty set gives mrNone.
    const CasReponse cas[] = {
        {mbOK, 0, mrOk},
        {mbYesNo, 0, mrNo},
        {mbYesNoCancel, 0, mrCancel},
        {mbOKCancel, 0, mrCancel},
        {mbAbortRetryIgnore, 0, mrAbort},
        {mbYes | mbYesToAll, 0, mrYes},
        {mbRetry, 0, mrRetry},
        {mbClose, 0, mrClose},
        {mbHelp, 0, mrNone},
        {TMsgDlgButtons(), 0, mrNone},
        {mbYesNo, mrYes, mrYes}, // the caller's own default wins
    };
    for (const auto& c : cas)
        EXPECT_EQ(QelMessageDlg::ReponseSansFenetre(c.Boutons, c.Defaut), c.Attendu)
            << "boutons " << c.Boutons.Bits() << " défaut " << c.Defaut;
}

TEST(QelMessageDlg, WithoutARegisteredDialogAQuestionIsAnsweredNo)
{
    EXPECT_EQ(QelMessageDlg::Afficher(QStringLiteral("Supprimer le dossier ?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(AfficherMessageDlg(QStringLiteral("Terminé"), mtInformation, mbOK), mrOk);
}

TEST(QelMessageDlg, RegisteredDialogGetsTheCallAndItsAnswerIsReturned)
{
    qeltest::MessagesCaptures captures(mrYes);
    // The argument list fills the %d before the dialog is called, so the capture receives the
    // finished text.
    EXPECT_EQ(QelMessageDlg::AfficherFMT(QStringLiteral("%d fichiers à supprimer ?"), {3}, mtConfirmation, mbYesNo),
              mrYes);
    ASSERT_EQ(captures.Messages.size(), 1);
    EXPECT_EQ(captures.Messages[0], QStringLiteral("3 fichiers à supprimer ?"));
    EXPECT_EQ(captures.Details[0].Type, mtConfirmation);
    EXPECT_EQ(captures.Details[0].Boutons, mbYesNo);
}

TEST(QelMessageDlg, WorkerThreadGetsTheRefusingAnswerWithoutAnyDialog)
{
    struct TCas
    {
        const char* Nom;
        TMsgDlgButtons Boutons;
        int Attendu;
    };
    const TCas cas[] = {
        {"question", mbYesNo, mrNo},
        {"message", mbOK, mrOk},
        {"question with cancel", mbYesNoCancel, mrCancel},
    };
    // The capture would answer mrYes, which no row expects, so consulting it from the worker would
    // fail the comparison.
    qeltest::MessagesCaptures captures(mrYes);
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        int reponse = -1;
        std::thread t(
            [&] { reponse = QelMessageDlg::Afficher(QStringLiteral("Continuer ?"), mtConfirmation, c.Boutons); });
        // The thread writes reponse by reference, so it must end before the value is read and
        // before the variable goes out of scope.
        t.join();
        EXPECT_EQ(reponse, c.Attendu);
    }
    EXPECT_TRUE(captures.Messages.isEmpty());
}

TEST(QelMessageDlg, ResultBeyondSixteenBitsIsARangeError)
{
    // 70000 is above 65535, the largest unsigned 16-bit value, so it must raise an error rather
    // than wrap to 4464.
    qeltest::MessagesCaptures captures(70000);
    EXPECT_THROW(AfficherMessageDlg(QStringLiteral("x"), mtWarning, mbOK), ERangeError);
}

TEST(QelMessageDlg, CaptionsAndButtonTexts)
{
    EXPECT_EQ(QelMessageDlg::Titre(mtWarning), QStringLiteral("Avertissement"));
    EXPECT_EQ(QelMessageDlg::Titre(mtError), QStringLiteral("Erreur"));
    EXPECT_EQ(QelMessageDlg::Titre(mtInformation), QStringLiteral("Informations"));
    EXPECT_EQ(QelMessageDlg::Titre(mtConfirmation), QStringLiteral("Confirmer"));
    EXPECT_EQ(QelMessageDlg::TexteBouton(mbNoToAll), QStringLiteral("Non &pour tout"));
    EXPECT_EQ(QelMessageDlg::ResultatBouton(mbNoToAll), mrNoToAll);
    EXPECT_EQ(QelMessageDlg::ResultatBouton(mbClose), mrClose);
    EXPECT_EQ(QelMessageDlg::ResultatBouton(mbHelp), mrNone);
}

} // namespace
