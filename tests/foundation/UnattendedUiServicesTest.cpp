/*
 * Checks UI services that answer message boxes without a user. They wrap the services installed
 * before, here a FakeUiServices whose record shows whether a box was passed on. Boxes travel
 * through ShowSystemMessageBox as in normal use, while the error report is called directly.
 */
#include "foundation/app/UnattendedUiServices.h"

#include "foundation/base/LogFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::FakeUiServices;

// Every box answers itself with the button that leaves things as they are,
// and its text is in the trace log and on stderr; nothing reaches the
// services installed before but the questions about the main window.
TEST(UnattendedUiServices, BoxesAnswerThemselvesWithTheCautiousButtonAndAreLogged)
{
    // The focus does not decide the answer: with Ignore focused the result is still Abort, and
    // with Yes focused it is No or Cancel.
    struct Case {
        const char* name;
        MsgButtons buttons;
        MsgDefault focus;
        MsgAnswer answer;
    } cases[] = {
        {"ok", MsgButtons::Ok, MsgDefault::First, MsgAnswer::Ok},
        {"ok/cancel", MsgButtons::OkCancel, MsgDefault::First, MsgAnswer::Cancel},
        {"yes/no, yes focused", MsgButtons::YesNo, MsgDefault::First, MsgAnswer::No},
        {"yes/no/cancel, yes focused", MsgButtons::YesNoCancel, MsgDefault::First, MsgAnswer::Cancel},
        {"retry/cancel", MsgButtons::RetryCancel, MsgDefault::First, MsgAnswer::Cancel},
        {"abort/retry/ignore, ignore focused", MsgButtons::AbortRetryIgnore, MsgDefault::Third, MsgAnswer::Abort},
    };
    FakeUiServices before;
    // No row expects Yes, so a box handed on to these services would show up as a wrong answer
    // too.
    before.answer = MsgAnswer::Yes;
    UnattendedUiServices ui(&before);
    ScopedUiServices installed(ui);
    testsupport::TempDir dir;
    app::logfile log;
    log.open_narrow(dir.path() + "/", "app");
    app::SetAppLog(&log);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const MsgAnswer answer = ShowSystemMessageBox(L"保存", L"続けますか", MsgIcon::Question, c.buttons, c.focus);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_NE(err.find("保存: 続けますか"), std::string::npos) << c.name << ": " << err;
    }
    ui.ShowErrorReport(L"エラー", L"message", L"report");
    // Detached before the checks, since the log is a local object and must not stay installed
    // after the test.
    app::SetAppLog(nullptr);
    EXPECT_TRUE(before.boxes.empty());
    const std::string logged = testsupport::ReadFile(dir / "app_0.log");
    // "保存" in code page 932.
    EXPECT_NE(logged.find("unanswered box: \x95\xdb\x91\xb6: "), std::string::npos) << logged;
    EXPECT_NE(logged.find("unshown error report"), std::string::npos) << logged;
}

TEST(UnattendedUiServices, TheMainWindowIsAskedOfTheServicesBefore)
{
    FakeUiServices before;
    // Both values are tried, so a fixed answer would fail one of them. With no services to ask,
    // the answer is false.
    for (const bool window : {false, true}) {
        before.main_window = window;
        EXPECT_EQ(UnattendedUiServices(&before).HasMainWindow(), window);
    }
    EXPECT_FALSE(UnattendedUiServices(nullptr).HasMainWindow());
}
