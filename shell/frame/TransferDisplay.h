// The status bar's transfer display: what runs now (from the job queue), the
// text pane's line, the transfer pane's text and bar, and the short "100 %"
// line after a transfer ended. Widget-free: the frame gives it the active
// transfer and the tick and carries out what it asks of the host.
#pragma once

#include <cstdint>
#include <string>

namespace frame {

// The active transfer as the job queue reports it.
struct ActiveTransfer {
    bool running = false;
    std::wstring text; // direction mark and item name
    int32_t per_mille = 0;
    bool upload = false;
    uint32_t bytes_done = 0;
};

// Where the display goes.
class TransferDisplayHost {
public:
    virtual ~TransferDisplayHost() = default;
    virtual bool IsReady() = 0;
    // Status pane 0.
    virtual void SetStatusText(const std::wstring& text) = 0;
    // Status pane 1: the text with its direction mark (icon 0 for an upload
    // mark, 1 otherwise, -1 for an empty text).
    virtual void SetTransferText(const std::wstring& text, int icon) = 0;
    virtual void SetTransferProgress(int percent) = 0;
    // UM_TRANSFER_LOG_CHANGED to the transfer-log pane.
    virtual void NotifyTransferLog() = 0;
    virtual void UpdateClock() = 0;
};

// "送信中..." or "受信中..." with the detail: "%d.%d%%" of the per mille when
// above 0, else the kilobytes with thousands separators and " KB" when bytes
// were moved; the detail follows two blanks.
std::wstring TransferLine(const ActiveTransfer& transfer);
// "1234567" -> "1,234,567".
std::wstring WithThousandsSeparators(uint64_t value);

class TransferDisplay {
public:
    explicit TransferDisplay(TransferDisplayHost& host) : host_(host) {}

    // One refresh at the tick (milliseconds); runs only when more than
    // 200 ms passed since the last run (or the tick went backwards). While a
    // transfer runs its line is shown; on the first run after it ended the
    // line "インターネット同期中... 100.0%" and a full bar are shown, and a run
    // 200 ms or more after that clears them. Returns whether it ran.
    bool Update(uint64_t tick, const ActiveTransfer& transfer);

    // The transfer pane: percent and text (null: none).
    void SetTransferStatus(int percent, const std::wstring* text);
    // Empties the pane (the settings changed).
    void Clear();

    const std::wstring& Text() const { return text_; }
    int Percent() const { return percent_; }

private:
    TransferDisplayHost& host_;
    uint64_t last_run_ = 0;
    bool has_run_ = false;
    bool transfer_seen_ = false; // a transfer ran and its end is not shown yet
    bool end_shown_ = false;
    uint64_t end_shown_at_ = 0;
    std::wstring text_;
    int percent_ = 0;
};

} // namespace frame
