#include "shell/SessionEndSignal.h"

#include "tests/shell/ShellTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>

using namespace shelltest;
using testsupport::Exists;

TEST(SessionEndSignal, SigtermReachesTheHandlerOnTheEventLoop)
{
    QtApp();
    int calls = 0;
    {
        SessionEndSignal signal([&calls]() { ++calls; });
        ASSERT_TRUE(signal.IsInstalled());
        ASSERT_EQ(::raise(SIGTERM), 0);
        // The handler runs from the event loop, not inside the signal.
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(PumpUntil([&calls]() { return calls == 1; }));
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        PumpUntil([&calls]() { return calls >= 2; });
        PumpUntil([]() { return false; }, 100);
        EXPECT_GE(calls, 2);
    }
    // The previous disposition (the default) is back.
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(InstanceProcessTest, SigtermRunsTheEndOfSessionSteps)
{
    const pid_t first = StartFirst({{"VORN_WORKER_STAY", "1"}});
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitWorker(first), 0);
    CProfile record;
    ASSERT_TRUE(record.Load(W(env.Settings("lastalive.ini"))));
    EXPECT_EQ(record.GetString(L"LastAlive", L"LastStatus", L""), L"QS|ES|ExIn|ApExIn");
    EXPECT_NE(record.GetString(L"LastAlive", L"Shutdown", L""), L"");
    // The settings lock went with the exit.
    EXPECT_FALSE(Exists(env.Settings("instance.ini")));
}

// Before the main loop a request leaves the loop that runs (a start-up
// dialog's); in the main loop it runs the end steps and quits.
TEST(SessionEnd, BeforeTheMainLoopTheRunningLoopIsLeft)
{
    QtApp();
    int steps = 0;
    SessionEnd end([&steps]() { ++steps; });
    QEventLoop dialogLoop;
    bool timedOut = false;
    // The timers go with their loops: a guard left waiting would end the
    // event loops of whatever test runs five seconds on.
    QTimer::singleShot(0, &dialogLoop, [&end]() { end.Request(); });
    QTimer::singleShot(5000, &dialogLoop, [&]() {
        timedOut = true;
        dialogLoop.exit(1);
    });
    dialogLoop.exec();
    EXPECT_FALSE(timedOut) << "the start-up dialog stayed open";
    EXPECT_TRUE(end.Requested());
    EXPECT_EQ(steps, 0) << "the ordinary exit steps follow instead";

    // In the main loop: the end steps, then the loop quits. (Running the
    // application's loop also clears the exit request for later tests.)
    SessionEnd inLoop([&steps]() { ++steps; });
    inLoop.EnterMainLoop();
    QObject mainLoop;
    QTimer::singleShot(0, &mainLoop, [&inLoop]() { inLoop.Request(); });
    QTimer::singleShot(5000, &mainLoop, []() { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(steps, 1);
}

// Steps that go on in the main loop (a close waiting for a save): the loop
// quits once they have finished, and a request meanwhile starts nothing.
TEST(SessionEnd, TheMainLoopQuitsOnceTheStepsHaveFinished)
{
    QtApp();
    int steps = 0;
    SessionEnd::Finished pending;
    SessionEnd end([&](SessionEnd::Finished finished) {
        ++steps;
        pending = std::move(finished);
    });
    end.EnterMainLoop();
    QObject mainLoop;
    QTimer::singleShot(0, &mainLoop, [&end]() { end.Request(); });
    QTimer::singleShot(50, &mainLoop, [&end]() { end.Request(); });
    // Until the steps finish the loop runs on (the guard below would end
    // it with 1).
    bool finished = false;
    QTimer::singleShot(200, &mainLoop, [&]() {
        ASSERT_TRUE(pending);
        finished = true;
        pending();
    });
    QTimer::singleShot(5000, &mainLoop, []() { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(finished) << "the loop quit before the steps had finished";
    EXPECT_EQ(steps, 1);
}
