#include "shell/SessionEndSignal.h"

#include "foundation/io/FileApi.h"

#include "tests/shell/ShellTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>

using namespace shelltest;
using testsupport::Exists;

// SIGTERM (a logout, `kill`), SIGHUP (the terminal closed) and SIGINT
// (Ctrl+C in it) each reach the handler from the event loop; the previous
// dispositions come back with the object.
TEST(SessionEndSignal, EachEndSignalReachesTheHandlerOnTheEventLoop)
{
    QtApp();
    const struct Case {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the test program was started with (a background job of a
        // shell ignores SIGINT), the signal starts at its default.
        testsupport::ScopedSignalDefault start(c.signal);
        int calls = 0;
        {
            SessionEndSignal signal([&calls]() { ++calls; });
            ASSERT_TRUE(signal.IsInstalled());
            ASSERT_EQ(::raise(c.signal), 0);
            // The handler runs from the event loop, not inside the signal.
            EXPECT_EQ(calls, 0);
            EXPECT_TRUE(PumpUntil([&calls]() { return calls == 1; }));
            ::raise(c.signal);
            ::raise(c.signal);
            PumpUntil([&calls]() { return calls >= 2; });
            PumpUntil([]() { return false; }, 100);
            EXPECT_GE(calls, 2);
            // From the end on a pipe that lost its reader fails a write
            // instead of ending the program.
            struct sigaction pipe {};
            ::sigaction(SIGPIPE, nullptr, &pipe);
            EXPECT_EQ(pipe.sa_handler, SIG_IGN);
        }
        // The previous dispositions (the defaults) are back.
        for (const int s : {c.signal, SIGPIPE}) {
            struct sigaction current {};
            ::sigaction(s, nullptr, &current);
            EXPECT_EQ(current.sa_handler, SIG_DFL) << s;
        }
    }
}

// A hang-up or interrupt the process was started to ignore (`nohup`, a
// background job of a script) stays ignored; SIGTERM is taken all the same.
TEST(SessionEndSignal, AnIgnoredHangUpOrInterruptStaysIgnored)
{
    QtApp();
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(ignored);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(::sigaction(ignored, &ignore, &before), 0);
        int calls = 0;
        {
            SessionEndSignal signal([&calls]() { ++calls; });
            EXPECT_TRUE(signal.IsInstalled());
            struct sigaction current {};
            ::sigaction(ignored, nullptr, &current);
            EXPECT_EQ(current.sa_handler, SIG_IGN);
            ::sigaction(SIGTERM, nullptr, &current);
            EXPECT_NE(current.sa_handler, SIG_DFL);
            ::raise(ignored);
            PumpUntil([]() { return false; }, 100);
            EXPECT_EQ(calls, 0);
        }
        ::sigaction(ignored, &before, nullptr);
    }
}

// Each signal that ends the session runs its steps in the program.
TEST_F(InstanceProcessTest, EachEndSignalRunsTheEndOfSessionSteps)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        // The worker inherits what this program ignores: the signal starts
        // at its default.
        testsupport::ScopedSignalDefault start(signal);
        // Each start says anew that it is up.
        vt::RemoveFile(Out() + ".ready");
        vt::RemoveFile(env.Settings("lastalive.ini"));
        const pid_t first = StartFirst({{"VORN_WORKER_STAY", "1"}});
        ::kill(first, signal);
        EXPECT_EQ(WaitWorker(first), 0);
        CProfile record;
        ASSERT_TRUE(record.Load(W(env.Settings("lastalive.ini"))));
        EXPECT_EQ(record.GetString(L"LastAlive", L"LastStatus", L""), L"QS|ES|ExIn|ApExIn");
        EXPECT_NE(record.GetString(L"LastAlive", L"Shutdown", L""), L"");
        // The settings lock went with the exit.
        EXPECT_FALSE(Exists(env.Settings("instance.ini")));
    }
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
