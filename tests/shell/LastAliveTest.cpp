/*
 * Exercises the start-up check and the record it leaves in lastalive.ini, with a manual clock and
 * recorded message boxes in place of real ones. StartupHealthCheck reads the previous run's
 * record, may ask about the clock or report an abnormal end, then writes the record of the new
 * run. WriteHeartbeat and MarkShutdown update that record afterwards, and heartbeats before the
 * check write nothing. The health state outlives a single call, so a test that plays several
 * starts calls ResetHealthStateForTests between them.
 */
#include "shell/LastAlive.h"

#include "shell/ShellHost.h"

#include "tests/shell/ShellTestSupport.h"

#include <dirent.h>

using namespace shelltest;
using testsupport::FakeUiServices;

namespace {

// The program installed with a current settings file; the clock at
// 2024-05-20 12:00 UTC with a tick of 10 minutes.
class LastAliveTest : public ::testing::Test {
protected:
    LastAliveTest() : clock_(UtcMs(2024, 5, 20)), scopedClock_(clock_), scopedUi_(ui)
    {
        env.Install();
        env.WriteCurrentSettings();
        app = std::make_unique<CVornApp>();
        app->SetupFolders();
        // Advance moves the tick as well as the wall clock, while Set puts back only the wall
        // time. That leaves 600000 ms of tick, which the record shows as an Uptime of 10.
        clock_.Advance(600000);
        clock_.Set(UtcMs(2024, 5, 20));
    }
    ~LastAliveTest() override { app.reset(); }

    std::string Record() const { return env.Settings("lastalive.ini"); }
    void WriteRecord(const std::vector<std::pair<std::wstring, std::wstring>>& values)
    {
        CProfile p;
        for (const auto& [k, v] : values)
            p.SetString(L"LastAlive", k, v);
        // A fatal assertion leaves only this helper, so after a failed save the test body still
        // runs on.
        ASSERT_TRUE(p.Save(W(Record())));
    }
    std::wstring Value(const wchar_t* key)
    {
        CProfile p;
        p.Load(W(Record()));
        return p.GetString(L"LastAlive", key, L"<none>");
    }
    size_t CrashArchives() const
    {
        size_t n = 0;
        // Without a crash folder opendir returns null and the count stays 0.
        if (DIR* d = ::opendir(env.Settings("crash").c_str())) {
            while (dirent* e = ::readdir(d))
                n += std::string(e->d_name).find(".zip") != std::string::npos;
            ::closedir(d);
        }
        return n;
    }

    ShellEnv env;
    ManualClock clock_;
    ScopedClock scopedClock_;
    FakeUiServices ui;
    ScopedUiServices scopedUi_;
    std::unique_ptr<CVornApp> app;
};

} // namespace

TEST_F(LastAliveTest, FirstStartWritesTheRecordAndAsksNothing)
{
    ASSERT_TRUE(StartupHealthCheck());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Value(L"Count"), L"1");
    EXPECT_EQ(Value(L"LastStatus"), L"Up");
    EXPECT_EQ(Value(L"LastAlive"), L"2024/05/20 12:00:00");
    EXPECT_EQ(Value(L"Startup"), L"2024/05/20 12:00:00");
    EXPECT_EQ(Value(L"Uptime"), L"10");
    // The key stays absent while the program runs, and its absence is what lets the next start
    // recognise an abnormal end.
    EXPECT_EQ(Value(L"Shutdown"), L"<none>");
    const int id = std::stoi(Utf8FromWide(Value(L"Id")));
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 32767);
}

TEST(LastAliveId, DrawnIdsUseFifteenBitsAndNeverZero)
{
    int highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const int id = DrawLastAliveId();
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 32767);
        highest = std::max(highest, id);
    }
    // 2000 draws from 15 bits reach the upper half.
    EXPECT_GT(highest, 16384);
}

TEST_F(LastAliveTest, ClockLimitsAreInclusiveAndOutOfRangeAsks)
{
    struct Case {
        const wchar_t* lastAlive;
        bool asks;
    };
    // The accepted range runs from 90 days back to 300 seconds ahead of 12:00:00. From 20 February
    // to 20 May 2024 is 29 + 31 + 30 = 90 days, the 29 because of the leap year. One second beyond
    // either end asks.
    const Case cases[] = {
        {L"2024/05/20 12:05:00", false}, // exactly 5 minutes later
        {L"2024/02/20 12:00:00", false}, // exactly 90 days earlier
        {L"2024/05/20 12:05:01", true},
        {L"2024/02/20 11:59:59", true},
        {L"2031/01/01 0:00:00", true},
    };
    for (const Case& c : cases) {
        ResetHealthStateForTests();
        ui.boxes.clear();
        ui.answer = MsgAnswer::Yes;
        // The Shutdown entry keeps the crash report out of the way, so a box here can only be the
        // clock question.
        WriteRecord({{L"LastAlive", c.lastAlive}, {L"Shutdown", L"2024/05/19 10:00:00"}, {L"Id", L"7"}});
        EXPECT_TRUE(StartupHealthCheck()) << Utf8FromWide(c.lastAlive);
        ASSERT_EQ(ui.boxes.size(), c.asks ? 1u : 0u) << Utf8FromWide(c.lastAlive);
        if (c.asks) {
            EXPECT_EQ(ui.boxes[0].caption, L"時計を確認してください - Vorn.5 Professional");
            EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Warning);
            EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(ui.boxes[0].focus, MsgDefault::Second);
        }
        // A valid stored identifier survives the start, whether or not the question was asked.
        EXPECT_EQ(Value(L"Id"), L"7");
    }
}

TEST_F(LastAliveTest, AnsweringNoEndsTheStartAndLeavesTheRecordAsItWas)
{
    WriteRecord({{L"LastAlive", L"2025/01/01 0:00:00"}, {L"Shutdown", L"2024/05/19 10:00:00"}, {L"Count", L"4"}});
    // The whole file is compared, so even a raised Count would show: the question has to come
    // before anything is written.
    const std::string before = testsupport::ReadFile(Record());
    ui.answer = MsgAnswer::No;
    EXPECT_FALSE(StartupHealthCheck());
    EXPECT_EQ(testsupport::ReadFile(Record()), before);
}

TEST_F(LastAliveTest, AbnormalEndIsCountedArchivedAndReported)
{
    app->GetProfile().SetString(L"System", L"Crash", L"2");
    // There is no Shutdown key, so the run counts as ended abnormally. LastAlive is only an hour
    // old, which keeps the clock question from adding a second box.
    WriteRecord({{L"LastAlive", L"2024/05/20 11:00:00"},
                 {L"Startup", L"2024/05/20 9:30:00"},
                 {L"LastStatus", L"ExIn"},
                 {L"Uptime", L"77"},
                 {L"Id", L"255"},
                 {L"Count", L"9"},
                 {L"ErrorCount", L"3"}});
    // No declines only the report; unlike with the clock question, the start goes on.
    ui.answer = MsgAnswer::No;
    ASSERT_TRUE(StartupHealthCheck());
    EXPECT_EQ(Value(L"ErrorCount"), L"4");
    EXPECT_EQ(Value(L"Count"), L"10");
    EXPECT_EQ(app->GetProfile().GetString(L"System", L"Crash", L""), L"3");
    EXPECT_EQ(CrashArchives(), 1u);
    EXPECT_TRUE(testsupport::Exists(env.Settings("log/app.log")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, L"簡易エラーレポート - Vorn.5 Professional");
    // Version, identifier, the record's uptime, status and run length of 90
    // minutes, the old counts.
    const std::wstring& text = ui.boxes[0].text;
    // The stored identifier 255 appears as four hexadecimal digits, 00ff.
    EXPECT_NE(text.find(L"5010004005(00ff) "), std::wstring::npos) << Utf8FromWide(text);
    // The 90 is the span from Startup at 9:30 to LastAlive at 11:00.
    EXPECT_NE(text.find(L" 77 10 ExIn 90 "), std::wstring::npos) << Utf8FromWide(text);
    EXPECT_NE(text.find(L" 3 9 1 0 0"), std::wstring::npos) << Utf8FromWide(text);
    EXPECT_EQ(Value(L"LastStatus"), L"Up");
    EXPECT_EQ(Value(L"Shutdown"), L"<none>");
}

TEST_F(LastAliveTest, OrderlyEndOrUnreadableLastAliveReportsNothing)
{
    // The first record's Shutdown is years older than its LastAlive and still counts as orderly,
    // so presence matters and not the order of the times. The other two have no Shutdown, but
    // without a usable LastAlive they are not reported either.
    const std::vector<std::pair<std::wstring, std::wstring>> records[] = {
        {{L"LastAlive", L"2024/05/20 11:00:00"}, {L"Shutdown", L"2020/01/01 0:00:00"}},
        {{L"LastAlive", L"not a time"}},
        {{L"LastAlive", L"1899/12/30 0:00:00"}},
    };
    for (const auto& r : records) {
        ResetHealthStateForTests();
        WriteRecord(r);
        EXPECT_TRUE(StartupHealthCheck());
        EXPECT_EQ(Value(L"LastAlive"), L"2024/05/20 12:00:00");
    }
    // The boxes are not cleared between rounds, so this one check covers all the records.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(CrashArchives(), 0u);
    EXPECT_EQ(Value(L"ErrorCount"), L"<none>");
}

TEST_F(LastAliveTest, StoredIdOfZeroOrWithoutDigitsIsDrawnAnew)
{
    for (const wchar_t* stored : {L"0", L"abc"}) {
        ResetHealthStateForTests();
        WriteRecord({{L"Id", stored}});
        ASSERT_TRUE(StartupHealthCheck());
        EXPECT_NE(Value(L"Id"), stored);
        EXPECT_GE(std::stoi(Utf8FromWide(Value(L"Id"))), 1);
    }
}

TEST_F(LastAliveTest, HeartbeatIsThrottledStagesAreImmediateAndShutdownIsMarked)
{
    WriteHeartbeat(nullptr);
    WriteHeartbeat(L"ExIn");
    EXPECT_FALSE(testsupport::Exists(Record())) << "nothing before the start-up check";

    ASSERT_TRUE(StartupHealthCheck());
    // The throttle is 60000 ms: one millisecond short writes nothing, and exactly 60000 writes.
    // Uptime then reads 11, from 660000 ms of tick.
    clock_.Advance(59999);
    WriteHeartbeat(nullptr);
    EXPECT_EQ(Value(L"LastAlive"), L"2024/05/20 12:00:00");
    clock_.Advance(1);
    WriteHeartbeat(nullptr);
    EXPECT_EQ(Value(L"LastAlive"), L"2024/05/20 12:01:00");
    EXPECT_EQ(Value(L"Uptime"), L"11");
    EXPECT_EQ(Value(L"LastStatus"), L"Up");

    clock_.Advance(1);
    // Only 1 ms has passed since the last write, yet a named stage is written at once. The first
    // stage replaces Up and later ones are appended after a bar.
    WriteHeartbeat(L"ExIn");
    WriteHeartbeat(L"ApExIn");
    EXPECT_EQ(Value(L"LastStatus"), L"ExIn|ApExIn");
    EXPECT_EQ(Value(L"Shutdown"), L"<none>");
    MarkShutdown();
    EXPECT_EQ(Value(L"Shutdown"), L"2024/05/20 12:01:00");

    // The next start sees the orderly end.
    ResetHealthStateForTests();
    ASSERT_TRUE(StartupHealthCheck());
    EXPECT_TRUE(ui.boxes.empty());
}
