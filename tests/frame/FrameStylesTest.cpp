// The small widget-free parts of the frame's look: the visual style number
// and the transfer pane's text.
#include "shell/frame/VisualStyle.h"
#include "shell/frame/VornStatusBar.h"

#include "foundation/settings/Profile.h"

#include <QFontInfo>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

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
    const Case cases[] = {{L"↑仕事", 0, L"仕事"}, {L"↓仕事", 1, L"仕事"}, {L"↑", 0, L""}, {L"", -1, L""}, {L"x件", 1, L"件"}};
    for (const Case& c : cases) {
        const TransferPaneText pane = TransferPaneText::FromText(c.text);
        EXPECT_EQ(pane.icon, c.icon);
        EXPECT_EQ(pane.text, c.rest);
    }
    EXPECT_EQ(OnlineText(false, true), L"");
    EXPECT_EQ(OnlineText(true, true), L"オンライン");
    EXPECT_EQ(OnlineText(true, false), L"オフライン");

    VornStatusBar bar;
    bar.SetTransfer(L"↓予定.xhc5", 40);
    EXPECT_EQ(bar.TransferIcon(), 1);
    EXPECT_EQ(bar.TransferText(), QStringLiteral("予定.xhc5"));
}

TEST(VornStatusBar, TheTransferPaneLaysOutIconTextAndBar)
{
    const QRect pane(10, 2, 300, 20);
    const TransferPaneGeometry withIcon = TransferPaneGeometry::For(pane, true);
    EXPECT_EQ(withIcon.icon, QRect(10, 4, 16, 16));
    EXPECT_EQ(withIcon.text.left(), 26);
    EXPECT_EQ(withIcon.text.right(), 129);
    EXPECT_EQ(withIcon.text.bottom(), 20);
    EXPECT_EQ(withIcon.bar, QRect(QPoint(131, 3), QPoint(308, 20)));
    const TransferPaneGeometry plain = TransferPaneGeometry::For(QRect(0, 0, 300, 10), false);
    EXPECT_TRUE(plain.icon.isNull());
    EXPECT_EQ(plain.text.left(), 0);
    // A pane lower than the icon keeps it at the top.
    EXPECT_EQ(TransferPaneGeometry::For(QRect(0, 5, 300, 10), true).icon.top(), 5);
}

TEST(VornStatusBar, TheTransferPanePaintsTheOnlineStateOnlyWithoutATransfer)
{
    VornStatusBar bar;
    bar.resize(900, 24);
    bar.show();
    QWidget* pane = bar.TransferWidget();
    auto inked = [pane](int fromX, int toX) {
        const QImage image = pane->grab().toImage();
        const QColor background = pane->palette().color(QPalette::Window);
        int count = 0;
        for (int x = fromX; x < std::min(toX, image.width()); ++x)
            for (int y = 0; y < image.height(); ++y)
                count += QColor(image.pixel(x, y)) != background ? 1 : 0;
        return count;
    };
    EXPECT_EQ(inked(0, 300), 0) << "internet access off: empty";
    bar.SetOnline(true, false);
    EXPECT_GT(inked(200, 300), 0) << "オフライン at the right";
    EXPECT_EQ(inked(0, 100), 0);
    bar.SetTransfer(L"↑仕事.xhc5", 40);
    EXPECT_EQ(bar.TransferIcon(), 0);
    EXPECT_GT(inked(0, 16), 0) << "the icon";
    EXPECT_GT(inked(16, 120), 0) << "the text";
    EXPECT_GT(inked(121, 300), 0) << "the bar";
    EXPECT_EQ(bar.TransferProgress(), 40);
}
