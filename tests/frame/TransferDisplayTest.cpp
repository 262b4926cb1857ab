/*
 * Checks the text and the timing of the transfer display against a host that records what it is
 * told. TransferLine is tested on its own; the other tests drive a TransferDisplay through Update
 * or SetTransferStatus and read the outcome from the host's fields. Ticks are passed in as
 * numbers, so the 200 ms interval is tested without waiting.
 */
#include "shell/frame/TransferDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace frame;

namespace {

class RecordingHost : public TransferDisplayHost {
public:
    bool IsReady() override { return ready; }
    void SetStatusText(const std::wstring& text) override { status = text; }
    void SetTransferText(const std::wstring& text, int icon) override
    {
        transfer_text = text;
        // The parameter hides the field of the same name, so this-> is needed to store it.
        this->icon = icon;
    }
    void SetTransferProgress(int percent) override { progress = percent; }
    void NotifyTransferLog() override { ++log_notices; }
    void UpdateClock() override { ++clock_updates; }

    bool ready = true;
    // The starting status, icon and progress differ from the values the tests expect the display
    // to write, so a missing call shows up.
    std::wstring status = L"(none)";
    std::wstring transfer_text;
    int icon = -2;
    int progress = -1;
    int log_notices = 0;
    int clock_updates = 0;
};

// Progress is in thousandths: 456 is shown as 45.6%.
ActiveTransfer Running(const std::wstring& text, int32_t perMille, bool upload, uint32_t bytes = 0)
{
    return {true, text, perMille, upload, bytes};
}

} // namespace

TEST(TransferDisplay, TheLineShowsDirectionAndProgressOrKilobytes)
{
    struct Case {
        ActiveTransfer transfer;
        std::wstring line;
    };
    // Bytes round up to whole kilobytes: 1025 gives 2, and 1234567890 / 1024 = 1205632.7 gives
    // 1,205,633. With neither progress nor bytes only the direction is left.
    const Case cases[] = {
        {Running(L"↑a", 456, true), L"送信中...  45.6%"},
        {Running(L"↓a", 1000, false), L"受信中...  100.0%"},
        {Running(L"↓a", 0, false, 1), L"受信中...  1 KB"},
        {Running(L"↓a", 0, false, 1025), L"受信中...  2 KB"},
        {Running(L"↑a", 0, true, 1234567890), L"送信中...  1,205,633 KB"},
        {Running(L"↑a", 0, true, 0), L"送信中..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferLine(c.transfer), c.line);
    EXPECT_EQ(WithThousandsSeparators(999), L"999");
    EXPECT_EQ(WithThousandsSeparators(1000), L"1,000");
}

TEST(TransferDisplay, AnEndedTransferShowsTheFullLineOnceThenClears)
{
    RecordingHost host;
    TransferDisplay display(host);
    uint64_t tick = 10000;
    EXPECT_TRUE(display.Update(tick, Running(L"↑仕事.xhc5", 500, true)));
    EXPECT_EQ(host.status, L"送信中...  50.0%");
    EXPECT_EQ(host.transfer_text, L"↑仕事.xhc5");
    EXPECT_EQ(host.icon, 0);
    EXPECT_EQ(host.progress, 50);

    // Within 200 ms nothing runs.
    EXPECT_FALSE(display.Update(tick + 200, ActiveTransfer{}));
    // The first run after the end, whatever time passed, shows 100 %.
    tick += 201;
    // The refused call at 10200 neither restarted the interval nor used up the full line: 10201
    // counts from the run at 10000.
    EXPECT_TRUE(display.Update(tick, ActiveTransfer{}));
    EXPECT_EQ(host.status, L"インターネット同期中... 100.0%");
    EXPECT_EQ(host.progress, 100);
    EXPECT_EQ(host.transfer_text, L"↑仕事.xhc5");
    // 200 ms and more after that the pane empties.
    tick += 201;
    EXPECT_TRUE(display.Update(tick, ActiveTransfer{}));
    EXPECT_EQ(host.status, L"");
    EXPECT_EQ(host.transfer_text, L"");
    EXPECT_EQ(host.icon, -1);
    EXPECT_EQ(host.progress, 0);
    // Later runs leave it alone.
    host.status = L"(none)";
    // The status was overwritten by hand above, so a second clearing would be seen.
    tick += 1000;
    display.Update(tick, ActiveTransfer{});
    EXPECT_EQ(host.status, L"(none)");
}

TEST(TransferDisplay, TheStatusChangesOnlyWhatChangedAndTellsTheLogEveryTime)
{
    RecordingHost host;
    TransferDisplay display(host);
    const std::wstring down = L"↓報告.xhc5";
    display.SetTransferStatus(10, &down);
    EXPECT_EQ(host.icon, 1);
    EXPECT_EQ(host.clock_updates, 1);
    display.SetTransferStatus(10, &down);
    EXPECT_EQ(host.log_notices, 2);
    EXPECT_EQ(host.clock_updates, 1) << "nothing changed";
    display.SetTransferStatus(20, nullptr);
    EXPECT_EQ(host.transfer_text, L"");
    EXPECT_EQ(host.progress, 20);
    // Not ready: nothing at all.
    host.ready = false;
    display.SetTransferStatus(30, &down);
    // Still 3: one notice for each call made while the host was ready.
    EXPECT_EQ(host.log_notices, 3);
    EXPECT_EQ(host.progress, 20);
}
