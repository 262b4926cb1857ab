// What the update dialog shows and does, without its widgets: the mode
// (an UpdateCheckState: 1 checking, 2 failed, 3 newer, 4 current) with the
// version and the download address, the timer's steps that follow the
// embedded check, the texts and colours of each mode, and what button 1
// does. The dialog (DlgUpdate) wires and paints it.
#pragma once

#include "sync/UpdateCheckThread.h"

#include <cstdint>
#include <functional>
#include <string>

// The looks of one mode. Colours are 0xRRGGBB.
struct UpdateModeLook {
    uint32_t band_colour = 0;
    std::wstring title;
    std::wstring body;
    std::wstring version_line; // empty: none
    uint32_t version_colour = 0;
    std::wstring button1;
    bool button2_shown = false;
    std::wstring button2;
    bool body_centred = false; // the failure text stands centred in both areas
};

// `product` is the product name with its portable-mode suffix.
UpdateModeLook GetUpdateModeLook(UpdateCheckState mode, const std::wstring& product, const std::wstring& newVersion);

class UpdateDialogState {
public:
    // The embedded check's state with its texts (CUpdateCheckThread::GetState).
    using Poll = std::function<UpdateCheckState(std::wstring& version, std::wstring& downloadUrl)>;

    // The timer's period and the time after which a check counts as failed.
    static constexpr uint32_t kTimerMs = 900;
    static constexpr uint64_t kGiveUpMs = 20000;

    // Mode Checking runs a check of its own; any other mode shows its result.
    explicit UpdateDialogState(UpdateCheckState mode = UpdateCheckState::Checking, std::wstring version = {},
                               std::wstring downloadUrl = {});

    // One timer tick at `elapsedMs` since the dialog opened. True when the
    // mode has just left Checking (hide the progress bar, set the buttons,
    // stop the timer).
    bool OnTick(uint64_t elapsedMs, const Poll& poll);
    // Call when the buttons are set for the mode: true once for a newer
    // version (the dialog beeps).
    bool TakeBeep();

    UpdateCheckState Mode() const { return mode_; }
    const std::wstring& Version() const { return version_; }
    const std::wstring& DownloadUrl() const { return download_url_; }
    int ProgressPosition() const { return progress_; }

    // What button 1 does in the current mode.
    enum class Button1 {
        CancelCheck,     // checking: end the check, close as cancelled
        OpenAndExit,     // a newer version with an address: open it, end the program, close with OK
        Close,           // close with OK
    };
    Button1 Button1Action() const;

private:
    UpdateCheckState mode_;
    std::wstring version_;
    std::wstring download_url_;
    int ticks_ = 0;
    int progress_ = 0;
    bool beeped_ = false;
};
