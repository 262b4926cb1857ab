/*
 * Checks the rich edit commands as plain functions, without a control on screen. The first test
 * gives GetRichEditCommandState a command id and a control state and compares the enabled and
 * checked flags it answers. The second takes a command's menu text through ParseRichEditMenuText,
 * compares the label, swatch and bold glyph that come back, and sets the swatch against
 * RichEditCommandColor.
 */
#include "panes/RichEditCommands.h"

#include <gtest/gtest.h>

TEST(RichEditCommands, StateFollowsReadOnlyFormattingAndWrap)
{
    struct Case {
        int id;
        RichEditState state;
        bool enabled;
        bool checked;
    };
    // The first flag is read_only. The writable rich and plain states differ in the second flag
    // alone, and that is enough to disable bold and the downward indent in a text that can
    // otherwise be edited.
    const RichEditState writableRich{false, true, false, true};
    const RichEditState readOnlyRich{true, true, true, false};
    const RichEditState writablePlain{false, false, false, true};
    // Only the target device command is ever checked here, and it stays enabled in the read-only
    // state, where cut, paste and the formatting commands do not.
    const Case cases[] = {
        {ID_REDIT_COPY, readOnlyRich, true, false},
        {ID_REDIT_CUT, readOnlyRich, false, false},
        {ID_REDIT_PASTE, readOnlyRich, false, false},
        {ID_REDIT_TIMESTAMP, readOnlyRich, false, false},
        {ID_REDIT_CUT, writablePlain, true, false},
        {ID_REDIT_BOLD, writableRich, true, false},
        {ID_REDIT_BOLD, readOnlyRich, false, false},
        {ID_REDIT_BOLD, writablePlain, false, false},
        {ID_REDIT_MARKER_YELLOW, readOnlyRich, false, false},
        {ID_REDIT_INDENT_DOWN, writablePlain, false, false},
        {ID_REDIT_INDENT_UP, writableRich, true, false},
        {ID_REDIT_CLEAR, writableRich, true, false},
        {ID_REDIT_CLEAR, readOnlyRich, false, false},
        {ID_REDIT_TARGET_DEVICE, writableRich, true, true},
        {ID_REDIT_TARGET_DEVICE, readOnlyRich, true, false},
    };
    for (const Case& c : cases) {
        const RichEditCommandState state = GetRichEditCommandState(c.id, c.state);
        EXPECT_EQ(state.enabled, c.enabled) << c.id << " read-only " << c.state.read_only;
        EXPECT_EQ(state.checked, c.checked) << c.id;
    }
}

TEST(RichEditCommands, MenuTextsShowSwatchesAndTheBoldGlyph)
{
    struct Case {
        int id;
        QString label;
        std::optional<QColor> swatch;
        bool bold;
    };
    const Case cases[] = {
        {ID_REDIT_MARKER_YELLOW, QStringLiteral("マーカー"), QColor(255, 255, 0), false},
        {ID_REDIT_BOLD, QStringLiteral("太字"), std::nullopt, true},
        {ID_REDIT_RED, QStringLiteral("文字色 赤"), QColor(255, 0, 0), false},
        {ID_REDIT_GREEN, QStringLiteral("文字色 緑"), QColor(0, 176, 0), false},
        {ID_REDIT_CUT, QStringLiteral("切り取り\tCtrl+X"), std::nullopt, false},
        {ID_REDIT_INDENT_UP, QStringLiteral("インデント\tCtrl+→"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The label keeps the tab and shortcut of the menu text, while swatch and glyph are parsed
        // out of it.
        const RichEditMenuFace face = ParseRichEditMenuText(RichEditMenuText(c.id));
        EXPECT_EQ(face.label, c.label) << c.id;
        EXPECT_EQ(face.swatch, c.swatch) << c.id;
        EXPECT_EQ(face.bold_glyph, c.bold) << c.id;
        if (c.swatch && c.id != ID_REDIT_MARKER_YELLOW) {
            EXPECT_EQ(RichEditCommandColor(c.id), c.swatch) << c.id;
        }
    }
    EXPECT_EQ(RichEditCommandColor(ID_REDIT_MARKER_YELLOW), QColor(255, 255, 0));
    EXPECT_EQ(RichEditCommandColor(ID_REDIT_BLUE), QColor(0, 0, 255));
}
