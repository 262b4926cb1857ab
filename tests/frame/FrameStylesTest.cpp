// The small widget-free parts of the frame's look: the visual style number
// and the transfer pane's text.
#include "shell/frame/VisualStyle.h"
#include "shell/frame/VornStatusBar.h"

#include "foundation/settings/Profile.h"

#include <QFontInfo>

#include <gtest/gtest.h>

// The bounds are tested from both sides: 99 and 110 fall back to 100, while 100 and 109 are kept.
// "105x" falls back too, so the whole text must be a number, not just its beginning.
TEST(VisualStyle, AppLookOutsideTheRangeOrTextGivesTheProgramsOwn)
{
    struct Case {
        const wchar_t* text;
        int look;
    };
    const Case cases[] = {{L"99", 100}, {L"110", 100}, {L"abc", 100}, {L"", 100},
                          {L"104", 104}, {L"109", 109}, {L"100", 100}, {L"105x", 100}};
    for (const Case& c : cases)
        EXPECT_EQ(visual::ParseAppLook(c.text), c.look) << std::string(c.text, c.text + wcslen(c.text));
    EXPECT_TRUE(visual::UsesSmartDocking(101));
    EXPECT_FALSE(visual::UsesSmartDocking(104));
    EXPECT_TRUE(visual::UsesSmartDocking(107));
    EXPECT_NE(visual::PaletteFor(107).color(QPalette::Window), visual::PaletteFor(100).color(QPalette::Window));
}

TEST(VornStatusBar, TransferTextShowsTheDirectionAsIcon)
{
    struct Case {
        std::wstring text;
        int icon;
        std::wstring rest;
    };
    // Icon 0 stands for the up arrow, 1 for the down arrow and -1 for neither. The first character
    // is cut off even when it is no arrow: "x件" leaves "件".
    const Case cases[] = {{L"↑仕事", 0, L"仕事"}, {L"↓仕事", 1, L"仕事"}, {L"↑", 0, L""}, {L"", -1, L""}, {L"x件", -1, L"件"}};
    for (const Case& c : cases) {
        const TransferPaneText pane = TransferPaneText::FromText(c.text);
        EXPECT_EQ(pane.icon, c.icon);
        EXPECT_EQ(pane.text, c.rest);
    }
    EXPECT_EQ(OnlineText(false, true), L"");
    EXPECT_EQ(OnlineText(true, true), L"オンライン");
    EXPECT_EQ(OnlineText(true, false), L"オフライン");

    // The bar splits the text itself, so callers pass the arrow and the name in one string.
    VornStatusBar bar;
    bar.SetTransfer(L"↓予定.xhc5", 40);
    EXPECT_EQ(bar.TransferIcon(), 1);
    EXPECT_EQ(bar.TransferText(), QStringLiteral("予定.xhc5"));
}
