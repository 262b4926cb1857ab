// The shared fonts: sizes derived from the settings, the Windows faces
// mapped to the Noto CJK faces, and the metrics measured with them.
#include "view/SharedFonts.h"

#include "foundation/settings/Profile.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

TEST(SharedFonts, SizesAndRowHeight)
{
    struct Case {
        int size, small, large;
    };
    // Sizes are in points and results in tenths of a point. Size 10 gives a small font of 80,
    // which is 8 pt, while 3 stays at 30 instead of shrinking. The large font stays at 90 for
    // sizes 0, 3 and 10 and reaches 100 at 14.
    const Case cases[] = {{3, 30, 90}, {10, 80, 90}, {0, 0, 90}, {14, 120, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(fonts::SmallFontTenths(c.size), c.small) << c.size;
        EXPECT_EQ(fonts::LargeFontTenths(c.size), c.large) << c.size;
    }
    EXPECT_EQ(fonts::ListRowHeight(10, 0), 16);
    EXPECT_EQ(fonts::ListRowHeight(15, 2), 20);
}

TEST(SharedFonts, WindowsFacesBecomeNotoCjkAndMetricsAreMeasured)
{
    // The substitutions must be in place before the fonts below are resolved. QFontInfo reports
    // the face really matched, so the Noto CJK fonts have to be installed where the test runs.
    fonts::InstallFontSubstitutions();
    EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family().contains(QStringLiteral("Noto Sans Mono CJK")));
    EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("メイリオ"))).family().contains(QStringLiteral("Noto Sans CJK")));

    CProfile profile;
    profile.SetString(L"Ambient", L"Font", L"ＭＳ Ｐゴシック");
    profile.SetInt(L"Ambient", L"FontSize", 10);
    profile.SetInt(L"Ambient", L"HSize", 4);
    fonts::SharedFonts shared;
    shared.Update(profile);
    EXPECT_EQ(shared.font_size, 10);
    EXPECT_GT(shared.wide_char_width, 0);
    // The expectation uses the measured height of the main font and the HSize stored above, so it
    // holds whatever the font's pixel height is.
    EXPECT_EQ(shared.row_height, fonts::ListRowHeight(QFontMetrics(shared.main).height(), 4));
    ASSERT_TRUE(shared.large_main);
    const QFont* firstCaption = shared.caption.get();
    profile.SetInt(L"Ambient", L"FontSize", 20);
    shared.Update(profile);
    EXPECT_EQ(shared.caption.get(), firstCaption) << "caption fonts are made once";
    // Size 20 gives 18 pt: the second Update refreshes the small font although the caption fonts
    // stay.
    EXPECT_DOUBLE_EQ(shared.small.pointSizeF(), 18.0);
}

TEST(SharedFonts, TabFontIsTheLargeMainFont)
{
    CProfile profile;
    profile.SetInt(L"Ambient", L"FontSize", 16);
    fonts::SharedFonts shared;
    EXPECT_EQ(&shared.TabFont(), &shared.main) << "before the first update";
    shared.Update(profile);
    ASSERT_TRUE(shared.large_main);
    EXPECT_EQ(&shared.TabFont(), shared.large_main.get());
    EXPECT_DOUBLE_EQ(shared.TabFont().pointSizeF(), 12.0);
}
