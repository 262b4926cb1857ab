/*
 * Decides what the update dialog shows and does in each mode. OnTick polls the check while the
 * mode is Checking and moves it to a final mode, which later ticks leave alone. The beep and the
 * action of button 1 follow from that mode. Elapsed time and the poll come from the caller, so no
 * clock is read here.
 */
#include "dialogs/UpdateDialogState.h"

#include "foundation/app/SystemInfo.h"

namespace {

// The count of ticks after which the check is looked at, and the longest
// wait before that.
constexpr int kFirstLookTicks = 6;
// Lets a late timer look before the tick count is reached.
constexpr uint64_t kFirstLookMs = 9999;
constexpr int kProgressSteps = 5;

} // namespace

UpdateModeLook GetUpdateModeLook(UpdateCheckState mode, const std::wstring& product, const std::wstring& newVersion)
{
    UpdateModeLook look;
    switch (mode) {
    case UpdateCheckState::Idle:
    case UpdateCheckState::Checking:
        look.band_colour = 0xDEE6FF;
        look.title = L"更新確認中";
        look.body = L"ソフトウェアの更新を確認しています...";
        look.button1 = L"キャンセル";
        break;
    case UpdateCheckState::Failed:
        look.band_colour = 0xC0C0C0;
        look.title = L"更新の確認ができません";
        look.body = L"ソフトウェア情報の取得が出来ません。\r\nしばらく時間をおいてから、再度確認してください。";
        look.button1 = L"OK";
        look.body_centred = true;
        break;
    case UpdateCheckState::Newer:
        look.band_colour = 0xFFFFC0;
        look.title = L"更新が見つかりました";
        look.body = L"ソフトウェアの更新が公開されています。";
        look.version_line = product + L" " + newVersion;
        look.version_colour = 0x808000;
        look.button1 = L"更新をダウンロードする";
        look.button2_shown = true;
        look.button2 = L"後で確認する";
        break;
    case UpdateCheckState::Current:
        look.band_colour = 0xC0FFC0;
        look.title = L"更新の必要はありません";
        look.body = L"ソフトウェアは最新の状態です。";
        look.version_line = product + L" " + kVersionText;
        look.version_colour = 0x008000;
        look.button1 = L"OK";
        break;
    }
    return look;
}

// Idle becomes Checking, because OnTick polls in that mode only.
UpdateDialogState::UpdateDialogState(UpdateCheckState mode, std::wstring version, std::wstring downloadUrl)
    : mode_(mode == UpdateCheckState::Idle ? UpdateCheckState::Checking : mode), version_(std::move(version)),
      download_url_(std::move(downloadUrl))
{
}

bool UpdateDialogState::OnTick(uint64_t elapsedMs, const Poll& poll)
{
    bool finished = false;
    if (mode_ == UpdateCheckState::Checking) {
        // ticks_ rises at the end of each call, so the first look comes on the seventh call, about
        // 6.3 seconds in at 900 ms a tick, or on an earlier call once more than 9999 ms have
        // passed.
        if (ticks_ >= kFirstLookTicks || elapsedMs > kFirstLookMs) {
            std::wstring version;
            std::wstring url;
            const UpdateCheckState state = poll ? poll(version, url) : UpdateCheckState::Failed;
            if (state != UpdateCheckState::Checking) {
                // Idle would never leave the waiting look, so it ends the check as failed.
                mode_ = state == UpdateCheckState::Idle ? UpdateCheckState::Failed : state;
                version_ = std::move(version);
                download_url_ = std::move(url);
            } else if (elapsedMs > kGiveUpMs) {
                // Reached only while the poll still says Checking: a result that arrives after
                // 20000 ms is still taken.
                mode_ = UpdateCheckState::Failed;
            }
        }
        finished = mode_ != UpdateCheckState::Checking;
    }
    ++ticks_;
    // The position runs from 1 to 5 over the first five ticks, then stays at 5.
    if (mode_ == UpdateCheckState::Checking && ticks_ <= kProgressSteps)
        progress_ = ticks_;
    return finished;
}

bool UpdateDialogState::TakeBeep()
{
    if (mode_ != UpdateCheckState::Newer || beeped_)
        return false;
    beeped_ = true;
    return true;
}

UpdateDialogState::Button1 UpdateDialogState::Button1Action() const
{
    if (mode_ == UpdateCheckState::Checking)
        return Button1::CancelCheck;
    if (mode_ == UpdateCheckState::Newer && !download_url_.empty())
        return Button1::OpenAndExit;
    // Newer with an empty address also ends here.
    return Button1::Close;
}
