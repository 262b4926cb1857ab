// The task colour dialog without its widgets: the two colour checks and
// colours, the colour-while-open flag, the selected icon and which controls
// are enabled, made from the values the caller hands in and turned back
// into the values the caller reads after OK.
#pragma once

#include "panes/PageDialogs.h"

#include <cstdint>

class TaskColorForm {
public:
    static constexpr int kIconCount = 5;
    // The settings' defaults of the remembered colours (red in the low byte).
    static constexpr uint32_t kDefaultTextColor = 0x000000u;
    static constexpr uint32_t kDefaultBackgroundColor = 0xA0FFFFu;

    // Opening: a value above 0xFFFFFF turns its check on and gives its
    // colour; otherwise the remembered colour is shown with the check off.
    // An icon of -1 (or outside 0..4) selects icon 0.
    TaskColorForm(const TaskColorValues& in, uint32_t rememberedText, uint32_t rememberedBackground);

    bool text_check = false;
    bool background_check = false;
    uint32_t text_color = 0;       // 0x00BBGGRR
    uint32_t background_color = 0; // 0x00BBGGRR
    bool color_while_open = false;

    bool IsFolder() const { return folder_; }
    int CurrentIcon() const { return current_icon_; }
    // The chart icon button i draws: i * 100 + 8 for a task, i * 100 for a
    // folder.
    int IconNumber(int button) const;
    // Selects icon n; false (nothing changes) when it is already selected or
    // out of range.
    bool SelectIcon(int n);

    bool TextButtonEnabled() const { return text_check; }
    bool BackgroundButtonEnabled() const { return background_check; }
    bool WhileOpenEnabled() const { return !folder_ && (text_check || background_check); }

    // OK: the values for the caller. A colour whose check is off becomes 0;
    // with both checks off the flag is off.
    TaskColorValues Result() const;

private:
    bool folder_ = false;
    int current_icon_ = -1;
};
