/*
 * Splits each colour value from the caller into a check and a plain colour, and joins them again
 * for the caller. The constructor does the splitting, the public fields are edited in between, and
 * Result does the joining.
 */
#include "dialogs/TaskColorForm.h"

namespace {

// Marks a colour as set: a chosen black comes back as 0xFF000000 and stays distinct from 0, no
// colour.
constexpr uint32_t kSetMark = 0xFF000000u;
constexpr uint32_t kColorMask = 0xFFFFFFu;

} // namespace

TaskColorForm::TaskColorForm(const TaskColorValues& in, uint32_t rememberedText, uint32_t rememberedBackground)
    : text_color(rememberedText & kColorMask), background_color(rememberedBackground & kColorMask), folder_(in.folder)
{
    if (in.color > kColorMask) {
        text_check = true;
        text_color = in.color & kColorMask;
    }
    if (in.bgcolor > kColorMask) {
        background_check = true;
        background_color = in.bgcolor & kColorMask;
    }
    color_while_open = in.color_while_open;
    // current_icon_ is still -1 here, so even icon 0 counts as a change.
    SelectIcon(in.icon >= 0 && in.icon < kIconCount ? in.icon : 0);
}

int TaskColorForm::IconNumber(int button) const { return button * 100 + (folder_ ? 0 : 8); }

bool TaskColorForm::SelectIcon(int n)
{
    if (n == current_icon_ || n < 0 || n >= kIconCount)
        return false;
    current_icon_ = n;
    return true;
}

TaskColorValues TaskColorForm::Result() const
{
    TaskColorValues out;
    out.folder = folder_;
    out.color = text_check ? (kSetMark | text_color) : 0;
    out.bgcolor = background_check ? (kSetMark | background_color) : 0;
    out.icon = current_icon_;
    out.color_while_open = (text_check || background_check) && color_while_open;
    return out;
}
