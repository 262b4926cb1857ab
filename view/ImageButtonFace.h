// What the picture buttons show in a given state: whether the face is drawn
// pressed, the visual-style state number of the push button, and where the
// picture goes. No window; the buttons paint what this says.
#pragma once

struct ImageButtonState {
    bool hot = false;      // the mouse is over the button
    bool down = false;     // the button is being pressed
    bool disabled = false;
    bool focused = false;
    bool chosen = false;   // icon buttons: the icon currently chosen
    bool icon_button = false;
};

// Push-button style states.
enum : int {
    kPushNormal = 1,
    kPushHot = 2,
    kPushPressed = 3,
    kPushDisabled = 4,
    kPushDefaulted = 5,
};

// An icon button that is chosen is pressed; otherwise disabled wins, then
// pressed while hot, hot, and focused while not hot; else normal.
int ImageButtonThemeState(const ImageButtonState& state);
// The flat face is sunken: chosen or down for icon buttons, down for picture
// buttons.
bool IsImageButtonPressed(const ImageButtonState& state);

struct ImageOrigin {
    int x = 0;
    int y = 0;
};
// The picture centred in the button (integer division; a larger picture
// starts left of and above the button and is clipped), moved one pixel right
// and down when shifted.
ImageOrigin CenterImage(int buttonWidth, int buttonHeight, int imageWidth, int imageHeight, bool shifted);
