/*
 * Checks how a button's state selects its themed face and its pressed look, and where a picture
 * lands on the button. Both tests walk a local table and label a failure with the row's name or
 * the button's size, so a new case needs only a new row.
 */
#include "view/ImageButtonFace.h"

#include <gtest/gtest.h>

TEST(ImageButtonFace, ThemeStateAndPressedFace)
{
    struct Case {
        const char* name;
        ImageButtonState state;
        int theme;
        bool pressed;
    } cases[] = {
        {"normal", {}, kPushNormal, false},
        {"hot", {.hot = true}, kPushHot, false},
        {"pressed while hot", {.hot = true, .down = true}, kPushPressed, true},
        {"held down after leaving", {.down = true}, kPushNormal, true},
        {"focused", {.focused = true}, kPushDefaulted, false},
        {"focused and hot", {.hot = true, .focused = true}, kPushHot, false},
        {"disabled stays disabled with the focus", {.disabled = true, .focused = true}, kPushDisabled, false},
        {"chosen icon", {.chosen = true, .icon_button = true}, kPushPressed, true},
        {"chosen icon while disabled", {.disabled = true, .chosen = true, .icon_button = true}, kPushPressed, true},
        {"chosen means nothing to a picture button", {.chosen = true}, kPushNormal, false},
    };
    for (const Case& c : cases) {
        // Checked apart because the two can differ: a button held down after the pointer has left
        // is drawn with the normal face but still counts as pressed.
        EXPECT_EQ(ImageButtonThemeState(c.state), c.theme) << c.name;
        EXPECT_EQ(IsImageButtonPressed(c.state), c.pressed) << c.name;
    }
}

TEST(ImageButtonFace, PicturesAreCentred)
{
    struct Case {
        int bw, bh, iw, ih;
        bool shifted;
        int x, y;
    } cases[] = {
        {24, 24, 16, 16, false, 4, 4},
        {24, 24, 16, 16, true, 5, 5},
        {25, 23, 16, 16, false, 4, 3},
        {20, 20, 40, 30, false, -10, -5}, // larger: centred and clipped
    };
    for (const Case& c : cases) {
        // Half of the spare room goes before the picture: 25 - 16 = 9 gives 4 and 23 - 16 = 7
        // gives 3. A shifted picture moves one pixel right and down.
        const ImageOrigin o = CenterImage(c.bw, c.bh, c.iw, c.ih, c.shifted);
        EXPECT_EQ(o.x, c.x) << c.bw << "x" << c.bh;
        EXPECT_EQ(o.y, c.y) << c.bw << "x" << c.bh;
    }
}
