#include "ui/wait/FormAttenteSansProgression.h"

#include "foundation/runtime/Exception.h"
#include "ui/tests/OutilsUI.h"

#include <QElapsedTimer>
#include <QLabel>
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
        QObject::connect(&Minuterie, &QTimer::timeout, [this] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* F = qobject_cast<TFormAttenteSansProgression*>(W); F != nullptr && F->isVisible()) {
                    if (VueApresMs < 0) {
                        VueApresMs = Chrono.elapsed();
                        Titre = F->windowTitle();
                        Libelle = F->LabelLibelle->text();
                    }
                }
        });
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
    TObservation Vue;
    QElapsedTimer Chrono;
    Chrono.start();
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre([] { QThread::msleep(100); }, QStringLiteral("Titre"),
                                                            QStringLiteral("Libellé")),
              mrOk);
    EXPECT_LT(Chrono.elapsed(), 1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(Vue.VueApresMs, -1);
}

TEST(ExecuterAttendre, LongWorkShowsTheWindowAfterThreeSecondsUntilItEnds)
{
    TObservation Vue;
    std::atomic<bool> Fini{false};
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre(
                  [&] {
                      QThread::msleep(3600);
                      Fini = true;
                  },
                  QStringLiteral("Génération DSN"), QStringLiteral("Génération du fichier en cours...")),
              mrOk);
    EXPECT_TRUE(Fini);
    EXPECT_GE(Vue.VueApresMs, TFormAttenteSansProgression::DelaiAvantFenetreMs);
    EXPECT_EQ(Vue.Titre, QStringLiteral("Génération DSN"));
    EXPECT_EQ(Vue.Libelle, QStringLiteral("Génération du fichier en cours..."));
    for (QWidget* W : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormAttenteSansProgression*>(W), nullptr);
}

TEST(ExecuterAttendre, TheWorksFailureComesBackWithItsMessage)
{
    try {
        TFormAttenteSansProgression::ExecuterAttendre(
            [] { throw EConvertError(QStringLiteral("Valeur \"x\" incorrecte")); }, QString(), QString());
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Valeur \"x\" incorrecte"));
        EXPECT_EQ(E.ClassName(), QStringLiteral("Exception"));
    }
}

TEST(ExecuterAttendre, SecondCallerWaitsForTheFirstToReturn)
{
    QElapsedTimer Chrono;
    Chrono.start();
    std::atomic<bool> PremierEnCours{false};
    std::atomic<qint64> DebutSecond{-1};
    std::atomic<qint64> FinPremier{-1};
    std::thread Second([&] {
        while (!PremierEnCours)
            QThread::msleep(1);
        TFormAttenteSansProgression::ExecuterAttendre([&] { DebutSecond = Chrono.elapsed(); }, QString(), QString());
    });
    TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            PremierEnCours = true;
            QThread::msleep(300);
            FinPremier = Chrono.elapsed();
        },
        QString(), QString());
    Second.join();
    EXPECT_GE(DebutSecond.load(), FinPremier.load());
}

} // namespace
