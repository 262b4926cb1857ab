/*
 * Checks the state behind a dialog that waits for an update check and then shows its outcome.
 * OnTick takes a time in milliseconds and a poll function; it holds back the first polls, leaves
 * Checking once, and returns true on the tick that changes the mode. ScriptedCheck plays the poll,
 * so a test sets the answer between ticks without network or timer. The mode then decides the
 * texts, the band colour and the action of button one.
 */
#include "dialogs/UpdateDialogState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A poll that answers a scripted state and counts its calls.
struct ScriptedCheck {
    UpdateCheckState state = UpdateCheckState::Checking;
    std::wstring version;
    std::wstring url;
    int polls = 0;
    UpdateDialogState::Poll Poll()
    {
        // Captures this, so the answer is read when the poll runs, and the ScriptedCheck has to
        // outlive the returned function.
        return [this](std::wstring& v, std::wstring& u) {
            ++polls;
            v = version;
            u = url;
            return state;
        };
    }
};

} // namespace

TEST(UpdateDialogState, LooksAtTheCheckFromTheSixthTickAndMovesTheProgress)
{
    ScriptedCheck check;
    UpdateDialogState state;
    // Six ticks pass without a poll while the progress goes 1, 2, 3, 4, 5, 5. The next tick, at
    // 5400, polls although ten seconds are not over, so here the number of ticks decides.
    for (int tick = 0; tick < 6; ++tick) {
        EXPECT_FALSE(state.OnTick(900u * tick, check.Poll()));
        EXPECT_EQ(state.ProgressPosition(), std::min(tick + 1, 5)) << tick;
    }
    EXPECT_EQ(check.polls, 0);
    check.state = UpdateCheckState::Newer;
    check.version = L"5.11.0.0";
    check.url = L"https://dl.example/v.deb";
    EXPECT_TRUE(state.OnTick(5400, check.Poll()));
    EXPECT_EQ(check.polls, 1);
    EXPECT_EQ(state.Mode(), UpdateCheckState::Newer);
    EXPECT_EQ(state.Version(), L"5.11.0.0");
    EXPECT_EQ(state.DownloadUrl(), L"https://dl.example/v.deb");
    // The mode never goes back, and the result is read once.
    EXPECT_FALSE(state.OnTick(6300, check.Poll()));
    EXPECT_EQ(check.polls, 1);
    // Taking the beep clears it, so asking again on a later tick stays silent.
    EXPECT_TRUE(state.TakeBeep());
    EXPECT_FALSE(state.TakeBeep());
}

TEST(UpdateDialogState, SlowTimerLooksAfterTenSeconds)
{
    ScriptedCheck check;
    check.state = UpdateCheckState::Current;
    UpdateDialogState state;
    // Too few ticks have passed for the count to matter, so the time decides: 9999 is too early
    // and 10000 is enough.
    EXPECT_FALSE(state.OnTick(9999, check.Poll()));
    EXPECT_EQ(check.polls, 0);
    EXPECT_TRUE(state.OnTick(10000, check.Poll()));
    EXPECT_EQ(state.Mode(), UpdateCheckState::Current);
    EXPECT_FALSE(state.TakeBeep());
}

TEST(UpdateDialogState, GivesUpAfterTwentySecondsAndStaysFailed)
{
    ScriptedCheck check;
    UpdateDialogState state;
    // The times run from 0 to 9000. Polling starts within the loop, but the answer is still
    // Checking, which leaves the mode alone.
    for (int tick = 0; tick < 10; ++tick)
        state.OnTick(1000u * tick, check.Poll());
    EXPECT_EQ(state.Mode(), UpdateCheckState::Checking);
    EXPECT_TRUE(state.OnTick(20001, check.Poll()));
    EXPECT_EQ(state.Mode(), UpdateCheckState::Failed);
    // A late answer of the check changes nothing.
    check.state = UpdateCheckState::Newer;
    check.url = L"https://dl.example/";
    EXPECT_FALSE(state.OnTick(21000, check.Poll()));
    EXPECT_EQ(state.Mode(), UpdateCheckState::Failed);
    EXPECT_EQ(state.DownloadUrl(), L"");
}

TEST(UpdateDialogState, ButtonOneByMode)
{
    struct Case {
        UpdateCheckState mode;
        const wchar_t* url;
        UpdateDialogState::Button1 action;
    };
    // Opening the download takes both Newer and an address. Newer without an address and Current
    // with one just close.
    const Case cases[] = {
        {UpdateCheckState::Checking, L"", UpdateDialogState::Button1::CancelCheck},
        {UpdateCheckState::Failed, L"", UpdateDialogState::Button1::Close},
        {UpdateCheckState::Newer, L"https://dl.example/", UpdateDialogState::Button1::OpenAndExit},
        {UpdateCheckState::Newer, L"", UpdateDialogState::Button1::Close},
        {UpdateCheckState::Current, L"https://dl.example/", UpdateDialogState::Button1::Close},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateDialogState(c.mode, L"5.11", c.url).Button1Action(), c.action) << static_cast<int>(c.mode);
}

TEST(UpdateDialogState, TextsAndColoursOfEachMode)
{
    struct Case {
        UpdateCheckState mode;
        uint32_t band;
        const wchar_t* title;
        const wchar_t* versionLine;
        const wchar_t* button1;
        bool button2;
    };
    const Case cases[] = {
        {UpdateCheckState::Checking, 0xDEE6FF, L"更新確認中", L"", L"キャンセル", false},
        {UpdateCheckState::Failed, 0xC0C0C0, L"更新の確認ができません", L"", L"OK", false},
        {UpdateCheckState::Newer, 0xFFFFC0, L"更新が見つかりました", L"Vorn.5 Professional (Portable) 5.11.0.1",
         L"更新をダウンロードする", true},
        {UpdateCheckState::Current, 0xC0FFC0, L"更新の必要はありません", L"Vorn.5 Professional (Portable) 5.10.4.5", L"OK",
         false},
    };
    for (const Case& c : cases) {
        const UpdateModeLook look = GetUpdateModeLook(c.mode, L"Vorn.5 Professional (Portable)", L"5.11.0.1");
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(look.band_colour, c.band) << mode;
        EXPECT_EQ(look.title, c.title) << mode;
        EXPECT_EQ(look.version_line, c.versionLine) << mode;
        EXPECT_EQ(look.button1, c.button1) << mode;
        EXPECT_EQ(look.button2_shown, c.button2) << mode;
    }
    EXPECT_EQ(GetUpdateModeLook(UpdateCheckState::Newer, L"P", L"6").button2, L"後で確認する");
    EXPECT_TRUE(GetUpdateModeLook(UpdateCheckState::Failed, L"P", L"").body_centred);
}
