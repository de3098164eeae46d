/*
 * Checks a blocking call that runs a piece of work away from the GUI thread and puts up a window
 * when the work lasts. Each test calls ExecuterAttendre from its own thread; the call keeps events
 * running while it waits, so the QTimers set up beforehand fire during it. Those timers look
 * through the top-level widgets for the window and store what they find in locals, which are
 * checked after the return. Flags and times that the work shares with the test are atomic.
 */
#include "ui/wait/FormAttenteSansProgression.h"

#include "foundation/runtime/Exception.h"
#include "ui/tests/OutilsUI.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qeltest;

namespace {

// What the GUI thread saw of the wait window while it waited.
struct TObservation
{
    TObservation()
    {
        Chrono.start();
        // The lambda holds this, so the observer must stay where it was built; the timer is a
        // member and takes the connection with it.
        QObject::connect(&Minuterie, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TFormAttenteSansProgression*>(w); f != nullptr && f->isVisible()) {
                    if (VueApresMs < 0) {
                        VueApresMs = Chrono.elapsed();
                        Titre = f->windowTitle();
                        Libelle = f->LabelLibelle->text();
                    }
                }
        });
        // A window is seen up to about 20 ms late but not before it is up, so a lower bound on
        // VueApresMs holds.
        Minuterie.start(20);
    }
    QElapsedTimer Chrono;
    QTimer Minuterie;
    qint64 VueApresMs = -1;
    QString Titre;
    QString Libelle;
};

TEST(ExecuterAttendre, ShortWorkShowsNoWindowAndReturnsPromptly)
{
    TObservation vue;
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre([] { QThread::msleep(100); }, QStringLiteral("Titre"),
                                                            QStringLiteral("Libellé")),
              mrOk);
    EXPECT_LT(chrono.elapsed(), 1500);
    // Gives the timer one more turn, so a window left up after the return would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(vue.VueApresMs, -1);
}

TEST(ExecuterAttendre, LongWorkShowsTheWindowAfterThreeSecondsUntilItEnds)
{
    TObservation vue;
    std::atomic<bool> fini{false};
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre(
                  [&] {
                      // Has to outlast DelaiAvantFenetreMs by several 20 ms polls, or the window
                      // could come and go unseen.
                      QThread::msleep(3600);
                      fini = true;
                  },
                  QStringLiteral("Génération DSN"), QStringLiteral("Génération du fichier en cours...")),
              mrOk);
    EXPECT_TRUE(fini);
    EXPECT_GE(vue.VueApresMs, TFormAttenteSansProgression::DelaiAvantFenetreMs);
    EXPECT_EQ(vue.Titre, QStringLiteral("Génération DSN"));
    EXPECT_EQ(vue.Libelle, QStringLiteral("Génération du fichier en cours..."));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormAttenteSansProgression*>(w), nullptr);
}

// While the work runs the user cannot close the window: Escape and the
// close box leave it up, and the call still answers that the work succeeded.
TEST(ExecuterAttendre, EscapeAndCloseDoNotEndTheWaitBeforeTheWork)
{
    std::atomic<bool> libere{false};
    bool apresEchap = false;
    bool apresFermeture = false;
    bool essaye = false;
    QTimer sonde;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormAttenteSansProgression*>(w); f != nullptr && f->isVisible() && !essaye) {
                essaye = true;
                QTest::keyClick(f, Qt::Key_Escape);
                apresEchap = f->isVisible();
                f->close();
                apresFermeture = f->isVisible();
                // Set last: once released, the work may end and take the window down, which would
                // spoil the two readings above.
                libere = true;
            }
    });
    sonde.start(20);
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre(
                  [&] {
                      // Ends once the test has tried to close the window.
                      QElapsedTimer limite;
                      limite.start();
                      while (!libere && limite.elapsed() < 10000)
                          QThread::msleep(10);
                  },
                  QStringLiteral("Titre"), QStringLiteral("Libellé")),
              mrOk);
    EXPECT_TRUE(essaye);
    EXPECT_TRUE(apresEchap);
    EXPECT_TRUE(apresFermeture);
    // The work gives up by itself after 10000 ms, so staying under 9000 shows that the flag
    // released it.
    EXPECT_LT(chrono.elapsed(), 9000);
}

TEST(ExecuterAttendre, TheWorksFailureComesBackWithItsMessage)
{
    try {
        TFormAttenteSansProgression::ExecuterAttendre(
            [] { throw EConvertError(QStringLiteral("Valeur \"x\" incorrecte")); }, QString(), QString());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valeur \"x\" incorrecte"));
        // The work threw an EConvertError, yet the name that arrives is Exception: callers can
        // rely on the message, not on ClassName.
        EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    }
}

TEST(ExecuterAttendre, SecondCallerWaitsForTheFirstToReturn)
{
    QElapsedTimer Chrono;
    Chrono.start();
    std::atomic<bool> premierEnCours{false};
    std::atomic<qint64> DebutSecond{-1};
    std::atomic<qint64> FinPremier{-1};
    std::thread second([&] {
        while (!premierEnCours)
            QThread::msleep(1);
        TFormAttenteSansProgression::ExecuterAttendre([&] { DebutSecond = Chrono.elapsed(); }, QString(), QString());
    });
    TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            // Raised inside the first work, so the other thread makes its call only once this one
            // has begun.
            premierEnCours = true;
            QThread::msleep(300);
            FinPremier = Chrono.elapsed();
        },
        QString(), QString());
    second.join();
    EXPECT_GE(DebutSecond.load(), FinPremier.load());
}

} // namespace
