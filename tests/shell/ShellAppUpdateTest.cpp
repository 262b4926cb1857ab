/*
 * Checks how ShellApp runs an update check on a thread of its own and hands its result out once. A
 * test starts a check against a local HTTPS server or a port without one, then calls
 * TakeUpdateResult with idle times and ticks of its choice, so the quiet period never has to be
 * waited for. The budget of the check follows the manual clock, while the end of a thread is
 * awaited in real time.
 */
#include "shell/ShellApp.h"

#include "sync/UpdateCheckThread.h"

#include "foundation/base/Clock.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace testsupport;

namespace {

class ShellAppUpdateTest : public ::testing::Test {
protected:
    ShellAppUpdateTest() : scoped_(clock_) { clock_.SetTick(100000); }

    std::unique_ptr<CUpdateCheckThread> Check(const std::string& base)
    {
        UpdateCheckSettings settings;
        settings.base_url = std::wstring(base.begin(), base.end());
        // The server's certificate comes from the test's own authority, so the check has to be
        // told to accept that one.
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        return std::make_unique<CUpdateCheckThread>(settings);
    }
    static void WaitForEnd(CUpdateCheckThread* check)
    {
        // Allows 3000 rounds of 10 ms, about 30 seconds of real time, because the manual clock
        // does not move while the thread works.
        for (int i = 0; i < 3000 && check->IsAlive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(check->IsAlive());
    }

    ManualClock clock_;
    ScopedClock scoped_;
    HttpsTestServer server_;
};

} // namespace

TEST_F(ShellAppUpdateTest, NewerVersionIsTakenOnceAfterThreeQuietSeconds)
{
    ASSERT_TRUE(server_.Start("unused", "unused")) << server_.error();
    // The reply is INI text in which the same key names the version in one section and the
    // download address in the other.
    server_.SetUpdateReply("r5xn", "[ver]\r\nr5xn=5.10.4.6\r\n[url]\r\nr5xn=https://dl.example/v.deb\r\n");
    ShellApp app;
    app.SetUpdateCheckDue(true);
    app.StartUpdateCheck(Check(server_.Origin()));
    ASSERT_NE(app.GetUpdateCheck(), nullptr);
    // A second start keeps the running check.
    CUpdateCheckThread* first = app.GetUpdateCheck();
    app.StartUpdateCheck();
    EXPECT_EQ(app.GetUpdateCheck(), first);
    WaitForEnd(first);

    std::wstring version;
    std::wstring url;
    app.SetStartTick(0);
    EXPECT_FALSE(app.TakeUpdateResult(5000, 200000, version, url)); // the start-up has not completed
    app.SetStartTick(100000);
    EXPECT_FALSE(app.TakeUpdateResult(2999, 200000, version, url)); // not idle long enough
    EXPECT_FALSE(app.TakeUpdateResult(5000, 102999, version, url)); // too soon after the start
    // The three refused calls have not used up the result: the check is still due and can be taken
    // later.
    EXPECT_TRUE(app.IsUpdateCheckDue());
    // Both limits are met exactly: 3000 ms idle, and 103000 - 100000 = 3000 ms since the start.
    // One millisecond less on either side was refused above.
    ASSERT_TRUE(app.TakeUpdateResult(3000, 103000, version, url));
    EXPECT_EQ(version, L"5.10.4.6");
    EXPECT_EQ(url, L"https://dl.example/v.deb");
    EXPECT_FALSE(app.IsUpdateCheckDue());
    EXPECT_FALSE(app.TakeUpdateResult(5000, 200000, version, url));
    app.StopUpdateCheck();
    EXPECT_EQ(app.GetUpdateCheck(), nullptr);
}

TEST_F(ShellAppUpdateTest, RunningCheckWaitsAndATimedOutOneShowsNothing)
{
    ASSERT_TRUE(server_.Start("unused", "unused")) << server_.error();
    ShellApp app;
    app.SetUpdateCheckDue(true);
    app.SetStartTick(100000);
    app.StartUpdateCheck(Check(server_.Origin("hang")));
    std::wstring version;
    std::wstring url;
    EXPECT_FALSE(app.TakeUpdateResult(5000, 110000, version, url));
    // A check that is still running stays due, so a later idle moment can ask again.
    EXPECT_TRUE(app.IsUpdateCheckDue());
    // One millisecond past the budget the check counts as timed out, and the next call clears the
    // due flag without giving a result.
    clock_.Advance(kUpdateCheckBudgetMs + 1);
    EXPECT_FALSE(app.TakeUpdateResult(5000, 130000, version, url));
    EXPECT_FALSE(app.IsUpdateCheckDue());
    // The exit does not wait for the silent server.
    const auto begin = std::chrono::steady_clock::now();
    app.StopUpdateCheck();
    // Measured with the steady clock, as the manual clock would show no time passing at all.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kUpdateCheckBudgetMs));
}

TEST_F(ShellAppUpdateTest, FailedCheckEndsSilently)
{
    ShellApp app;
    app.SetUpdateCheckDue(true);
    app.SetStartTick(100000);
    app.StartUpdateCheck(Check("http://127.0.0.1:9"));
    WaitForEnd(app.GetUpdateCheck());
    // Filled beforehand to show that a failed check empties both outputs instead of leaving old
    // text in them.
    std::wstring version = L"x";
    std::wstring url = L"y";
    EXPECT_FALSE(app.TakeUpdateResult(5000, 110000, version, url));
    EXPECT_EQ(version, L"");
    EXPECT_EQ(url, L"");
    EXPECT_FALSE(app.IsUpdateCheckDue());
}
