/*
 * Checks how ShowSystemMessageBox finds its way to the installed UI services, and what it does
 * when there are none. FakeUiServices records each box and returns a preset answer, while
 * ScopedUiServices installs it for a scope and then restores the previous services. The installed
 * pointer is shared by the whole process, so a test that left its services behind would disturb
 * the next one.
 */
#include "foundation/app/UiServices.h"

#include "foundation/base/LogFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::FakeUiServices;

TEST(UiServices, MessageBoxesReachTheInstalledServices)
{
    struct Case {
        MsgIcon icon;
        MsgButtons buttons;
        MsgDefault focus;
        MsgAnswer answer;
    } cases[] = {
        {MsgIcon::Error, MsgButtons::Ok, MsgDefault::First, MsgAnswer::Ok},
        {MsgIcon::Question, MsgButtons::YesNo, MsgDefault::Second, MsgAnswer::No},
        {MsgIcon::Warning, MsgButtons::YesNoCancel, MsgDefault::Third, MsgAnswer::Cancel},
        {MsgIcon::Information, MsgButtons::RetryCancel, MsgDefault::First, MsgAnswer::Retry},
    };
    FakeUiServices ui;
    ScopedUiServices installed(ui);
    for (const Case& c : cases) {
        // Emptied for each row, so that boxes[0] is the box of this row and the count of 1 holds.
        ui.boxes.clear();
        ui.answer = c.answer;
        EXPECT_EQ(ShowSystemMessageBox(L"caption", L"text", c.icon, c.buttons, c.focus), c.answer);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, L"caption");
        EXPECT_EQ(ui.boxes[0].text, L"text");
        EXPECT_EQ(ui.boxes[0].icon, c.icon);
        EXPECT_EQ(ui.boxes[0].buttons, c.buttons);
        EXPECT_EQ(ui.boxes[0].focus, c.focus);
    }
    // Without a choice the first button has the focus.
    ui.boxes.clear();
    ShowSystemMessageBox(L"c", L"t", MsgIcon::Question, MsgButtons::YesNo);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].focus, MsgDefault::First);
}

TEST(UiServices, WithoutServicesTheTextGoesToStderrAndTheLogAndTheAnswerIsOk)
{
    // The fallback runs only without installed services, so the test ends here if some are left
    // over.
    ASSERT_EQ(GetUiServices(), nullptr);
    testsupport::TempDir dir;
    app::logfile log;
    log.open_narrow(dir.path() + "/", "app");
    app::SetAppLog(&log);
    testing::internal::CaptureStderr();
    // A question nobody can answer counts as neither Yes nor No.
    const MsgAnswer answer =
        ShowSystemMessageBox(L"タイトル", L"続けますか", MsgIcon::Question, MsgButtons::YesNo, MsgDefault::Second);
    std::string err = testing::internal::GetCapturedStderr();
    // The log is a local object, so it is detached before it goes out of scope.
    app::SetAppLog(nullptr);
    EXPECT_EQ(answer, MsgAnswer::Ok);
    EXPECT_EQ(err, "タイトル: 続けますか\n");
    // The log has the caption in code page 932, hence the hex bytes. It is read while the log
    // object still exists, so the text must have reached the file by then.
    EXPECT_NE(testsupport::ReadFile(dir / "app_0.log").find("\x83\x5e\x83\x43\x83\x67\x83\x8b: "), std::string::npos);
}

TEST(UiServices, ScopedServicesPutThePreviousOnesBack)
{
    FakeUiServices outer, inner;
    {
        ScopedUiServices a(outer);
        EXPECT_EQ(GetUiServices(), &outer);
        {
            ScopedUiServices b(inner);
            EXPECT_EQ(GetUiServices(), &inner);
        }
        EXPECT_EQ(GetUiServices(), &outer);
    }
    EXPECT_EQ(GetUiServices(), nullptr);
}
