/*
 * Checks how colour refs convert to and from QColor, and how a clicked swatch button asks a
 * replaceable chooser for its colour.
 */
#include "dialogs/ColorSwatchButton.h"

#include <gtest/gtest.h>

TEST(ColorSwatchButton, ColourRefsAndQColorsMapByteForByte)
{
    for (uint32_t ref : {0x000000u, 0xA0FFFFu, 0x123456u, 0xFFFFFFu}) {
        SCOPED_TRACE(ref);
        EXPECT_EQ(ColorToRef(ColorFromRef(ref)), ref);
    }
    // The lowest byte of a ref is red.
    const QColor c = ColorFromRef(0x0000FFu);
    EXPECT_EQ(c.red(), 255);
    EXPECT_EQ(c.blue(), 0);
}

TEST(ColorSwatchButton, AClickTakesTheChosenColourAndCancelKeepsIt)
{
    std::vector<uint32_t> offered;
    std::optional<uint32_t> answer = 0x203040u;
    ColorSwatchButton::SetChooser([&](uint32_t current, QWidget*) {
        offered.push_back(current);
        return answer;
    });
    ColorSwatchButton button;
    button.SetColor(0xFF112233u); // the mark byte is not a colour
    EXPECT_EQ(button.Color(), 0x112233u);
    button.click();
    EXPECT_EQ(button.Color(), 0x203040u);
    answer.reset();
    button.click();
    EXPECT_EQ(button.Color(), 0x203040u);
    // The chooser is set for the class, not one button, and refers to locals here, so it is
    // cleared before they go.
    ColorSwatchButton::SetChooser(nullptr);
    EXPECT_EQ(offered, (std::vector<uint32_t>{0x112233u, 0x203040u}));
}
