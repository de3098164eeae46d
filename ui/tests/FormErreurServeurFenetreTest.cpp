/*
 * Tests the connection error window, whose countdown retries by itself unless the user confirms
 * closing the application. ShowModal() blocks, so each test first plants a timer that acts from
 * inside the modal loop once the window is visible. The tick interval and the registered factory
 * are shared by the whole process and are put back after use.
 */
#include "ui/dialogs/FormErreurServeurFenetre.h"

#include "ui/tests/OutilsUI.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace qeltest;

namespace {

class FormErreurServeurFenetre : public ::testing::Test
{
protected:
    // The countdown starts at 30 ticks, so a short interval lets it run out almost at once instead
    // of holding up the test.
    void SetUp() override { TFormErreurServeurFenetre::DefinirIntervalle(2); }
    void TearDown() override { TFormErreurServeurFenetre::DefinirIntervalle(1000); }
    // Runs Action once the window is shown.
    static void QuandAffichee(TFormErreurServeurFenetre& Forme, std::function<void()> Action)
    {
        auto* minuterie = new QTimer(&Forme);
        QObject::connect(minuterie, &QTimer::timeout, [&Forme, minuterie, Action] {
            if (!Forme.isVisible())
                return;
            // Stopped before the action runs, because an action that opens a dialog can process
            // events and would otherwise be started again by the next tick.
            minuterie->stop();
            Action();
        });
        minuterie->start(1);
    }
};

TEST_F(FormErreurServeurFenetre, CountdownRetriesByItselfAndCountsTheTries)
{
    TFormErreurServeurFenetre forme;
    QStringList Titres;
    QuandAffichee(forme, [&] { Titres << forme.windowTitle() << forme.BoutonReessayer()->text(); });
    // Nobody presses a button here: the countdown reaching 0 is what closes the window with the
    // retry result and raises the try count from 1 to 2.
    EXPECT_EQ(forme.ShowModal(QStringLiteral("délai dépassé")), TFormErreurServeur::ResultatReessayer);
    EXPECT_EQ(Titres, (QStringList{QStringLiteral("Problème de connexion (1)"), QStringLiteral("Réessayer [30]")}));
    EXPECT_EQ(forme.TempsRestant(), 0);
    EXPECT_EQ(forme.NbEssai(), 2);
    Titres.clear();
    QuandAffichee(forme, [&] { Titres << forme.windowTitle(); });
    forme.ShowModal(QString());
    EXPECT_EQ(Titres, QStringList{QStringLiteral("Problème de connexion (2)")});
    forme.Reinitialiser();
    EXPECT_EQ(forme.NbEssai(), 1);
}

TEST_F(FormErreurServeurFenetre, ClosingAsksFirstAndNoResumesTheCountdown)
{
    struct TCas
    {
        const char* Nom;
        std::function<void(TFormErreurServeurFenetre&)> Fermer;
    };
    const TCas cas[] = {
        {"escape", [](TFormErreurServeurFenetre& F) { QTest::keyClick(&F, Qt::Key_Escape); }},
        {"close button", [](TFormErreurServeurFenetre& F) { F.BoutonAnnuler()->click(); }},
        {"title bar", [](TFormErreurServeurFenetre& F) { F.close(); }},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Back to the slow interval, so that no tick falls during the closing attempts and the
        // countdown still reads 30 after the refusal.
        TFormErreurServeurFenetre::DefinirIntervalle(1000);
        TFormErreurServeurFenetre Forme;
        qeltest::MessagesCaptures messages(mrNo);
        // Stays at -1 if the window was closed or its timer stopped after the "no", so one number
        // covers all three conditions.
        int RestantApresNon = -1;
        QuandAffichee(Forme, [&] {
            c.Fermer(Forme);
            // Refused: still open, the countdown goes on from where it stood.
            RestantApresNon = Forme.isVisible() && Forme.Minuterie()->isActive() ? Forme.TempsRestant() : -1;
            // The first attempt was answered with no; from here on the same gesture gets a yes and
            // ends ShowModal(), which makes two questions in all.
            messages.Repondre(mrYes);
            c.Fermer(Forme);
        });
        EXPECT_EQ(Forme.ShowModal(QString()), TFormErreurServeur::ResultatFermerApplication);
        EXPECT_EQ(RestantApresNon, 30);
        ASSERT_EQ(messages.Messages.size(), 2);
        EXPECT_EQ(messages.Messages[0], QStringLiteral("Etes-vous sûr de vouloir fermer l'application ?"));
        EXPECT_EQ(messages.Details[0].Type, mtConfirmation);
        EXPECT_EQ(messages.Details[0].Boutons, mbYesNo);
        // Closing is not a retry, so the count doesn't move.
        EXPECT_EQ(Forme.NbEssai(), 1);
    }
}

TEST_F(FormErreurServeurFenetre, TheKitsFactoryGivesTheWindowOnTheMainThreadOnly)
{
    TFormErreurServeur::EnregistrerFabrique(&TFormErreurServeurFenetre::Creer);
    // The temporary returned by Creer() lives until the end of this statement, so the cast works
    // on a live object.
    EXPECT_NE(dynamic_cast<TFormErreurServeurFenetre*>(TFormErreurServeur::Creer().get()), nullptr);
    std::unique_ptr<IFormErreurServeur> duFil;
    std::thread fil([&] { duFil = TFormErreurServeur::Creer(); });
    fil.join();
    // Widgets may only be created on the main thread, so a worker gets the variant without a
    // window even though the factory is registered.
    EXPECT_NE(dynamic_cast<TFormErreurServeurSansFenetre*>(duFil.get()), nullptr);
    TFormErreurServeur::EnregistrerFabrique({});
}

} // namespace
