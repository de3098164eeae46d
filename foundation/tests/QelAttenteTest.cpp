/*
 * Runs tasks through QelAttente::Executer with no window registered, with TAttentesCaptures in
 * place, and from a second thread. The task runs in all three, so the window only affects display.
 * The captures object is local to a test and records each wait shown while it lives.
 */
#include "foundation/log/QelAttente.h"

#include "foundation/runtime/Exception.h"
#include "testsupport/AttentesCaptures.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(QelAttente, WithoutAWindowTheTaskRunsAtOnceAndItsFailureReachesTheCaller)
{
    // Starting at -1 proves the lambda ran: 4 advanced once gives 5.
    int position = -1;
    QelAttente::Executer({.Position = 4}, [&](IProgressionAttente& p) {
        p.Avancer();
        position = p.Position();
    });
    EXPECT_EQ(position, 5);

    EXPECT_THROW(QelAttente::Executer({}, [](IProgressionAttente&) { throw EConvertError(QStringLiteral("x")); }),
                 EConvertError);
}

TEST(QelAttente, RegisteredWindowRunsTheTaskWithItsOptions)
{
    TAttentesCaptures captures;
    bool execute = false;
    QelAttente::Executer({.Texte = QStringLiteral("Copie..."), .ValeurMax = 3}, [&](IProgressionAttente& p) {
        execute = true;
        for (int i = 0; i < 3; ++i)
            p.Avancer();
    });
    EXPECT_TRUE(execute);
    ASSERT_EQ(captures.Attentes.size(), 1);
    EXPECT_EQ(captures.Attentes[0].Options.Texte, QStringLiteral("Copie..."));
    EXPECT_EQ(captures.Attentes[0].Options.Titre, QStringLiteral("Patientez"));
    EXPECT_EQ(captures.Attentes[0].PositionMax, 3);
    EXPECT_EQ(captures.Attentes[0].NbPas, 3);

    // No task: no window at all.
    QelAttente::Executer({}, nullptr);
    // The first call left one entry, so a size still at 1 means the null task added none.
    EXPECT_EQ(captures.Attentes.size(), 1);
}

TEST(QelAttente, AWorkerThreadNeverShowsTheWindow)
{
    TAttentesCaptures captures;
    bool execute = false;
    std::thread t([&] { QelAttente::Executer({}, [&](IProgressionAttente&) { execute = true; }); });
    // Joining first makes the worker's write to execute safe to read here.
    t.join();
    EXPECT_TRUE(execute);
    EXPECT_TRUE(captures.Attentes.isEmpty());
}

} // namespace
