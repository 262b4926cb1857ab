/*
 * Drives the status bar's transfer panes from a polled snapshot of the active transfer. Update
 * limits the rate and moves through three states: running, end line shown, cleared. Each state
 * sends its line to the host directly and its percent and text through SetTransferStatus, which
 * remembers what was last shown and passes on only differences.
 */
#include "shell/frame/TransferDisplay.h"

#include <cwchar>

namespace frame {

namespace {

constexpr uint64_t kRefreshMs = 200;
constexpr wchar_t kEndLine[] = L"インターネット同期中... 100.0%";

} // namespace

std::wstring WithThousandsSeparators(uint64_t value)
{
    const std::wstring digits = std::to_wstring(value);
    std::wstring out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in "1234567" before the 2
        // and the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += L',';
        out += digits[i];
    }
    return out;
}

std::wstring TransferLine(const ActiveTransfer& transfer)
{
    std::wstring line = transfer.upload ? L"送信中..." : L"受信中...";
    std::wstring detail;
    if (transfer.per_mille > 0) {
        wchar_t text[32];
        std::swprintf(text, 32, L"%d.%d%%", transfer.per_mille / 10, transfer.per_mille % 10);
        detail = text;
    } else if (transfer.bytes_done > 0) {
        // Rounds up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB; the widening keeps the
        // addition from overflowing 32 bits.
        detail = WithThousandsSeparators((static_cast<uint64_t>(transfer.bytes_done) + 1023) / 1024) + L" KB";
    }
    if (!detail.empty())
        line += L"  " + detail;
    return line;
}

bool TransferDisplay::Update(uint64_t tick, const ActiveTransfer& transfer)
{
    // A gap of exactly 200 ms is still skipped. A tick below the last one counts as due, otherwise
    // the display would stall until the clock caught up.
    if (has_run_ && tick >= last_run_ && tick - last_run_ <= kRefreshMs)
        return false;
    has_run_ = true;
    last_run_ = tick;
    if (transfer.running) {
        if (host_.IsReady())
            host_.SetStatusText(TransferLine(transfer));
        SetTransferStatus(transfer.per_mille / 10, &transfer.text);
        transfer_seen_ = true;
        end_shown_ = false;
        return true;
    }
    if (transfer_seen_) {
        // The first run after the end shows the full line, whatever time
        // passed since the last run that saw the transfer.
        transfer_seen_ = false;
        end_shown_ = true;
        end_shown_at_ = tick;
        if (host_.IsReady())
            host_.SetStatusText(kEndLine);
        // Handing back the text already shown leaves the pane's text alone and moves only the bar;
        // null would empty it.
        const std::wstring shown = text_;
        SetTransferStatus(100, &shown);
        return true;
    }
    if (end_shown_ && (tick < end_shown_at_ || tick - end_shown_at_ >= kRefreshMs)) {
        end_shown_ = false;
        if (host_.IsReady())
            host_.SetStatusText(L"");
        const std::wstring empty;
        SetTransferStatus(0, &empty);
    }
    return true;
}

void TransferDisplay::SetTransferStatus(int percent, const std::wstring* text)
{
    // Nothing is recorded while the host is not ready, so a later call still sees the difference
    // and sends it.
    if (!host_.IsReady())
        return;
    host_.NotifyTransferLog();
    const bool percentChanged = percent != percent_;
    if (percentChanged)
        percent_ = percent;
    bool textChanged = false;
    if (text != nullptr) {
        if (*text != text_) {
            text_ = *text;
            textChanged = true;
        }
    } else if (!text_.empty()) {
        text_.clear();
        textChanged = true;
    }
    if (!percentChanged && !textChanged)
        return;
    if (textChanged) {
        // Only the first character decides the icon, and an empty text has none to read.
        const int icon = text_.empty() ? -1 : (text_[0] == L'\u2191' ? 0 : 1);
        host_.SetTransferText(text_, icon);
    }
    if (percentChanged)
        host_.SetTransferProgress(percent_);
    host_.UpdateClock();
}

void TransferDisplay::Clear()
{
    const std::wstring empty;
    SetTransferStatus(0, &empty);
}

} // namespace frame
