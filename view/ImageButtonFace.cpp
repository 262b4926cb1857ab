/*
 * Maps button flags to a style state by testing them in order of precedence, and computes the
 * picture's position.
 */
#include "view/ImageButtonFace.h"

int ImageButtonThemeState(const ImageButtonState& state)
{
    if (state.icon_button && state.chosen)
        return kPushPressed;
    // The states are exclusive: a disabled button never looks pressed, hot or
    // defaulted.
    if (state.disabled)
        return kPushDisabled;
    // Held down with the mouse elsewhere, the button falls through to defaulted or normal.
    if (state.down && state.hot)
        return kPushPressed;
    if (state.hot)
        return kPushHot;
    if (state.focused)
        return kPushDefaulted;
    return kPushNormal;
}

bool IsImageButtonPressed(const ImageButtonState& state)
{
    return state.down || (state.icon_button && state.chosen);
}

ImageOrigin CenterImage(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight, bool shifted)
{
    // A 16-pixel image in a 24-pixel button starts at 4, or 5 when shifted.
    ImageOrigin origin{(buttonWidth - imageWidth) / 2, (buttonHeight - imageHeight) / 2};
    if (shifted) {
        ++origin.x;
        ++origin.y;
    }
    return origin;
}
