/*
 * Checks the way of the page margins through the setup dialog: stored in twips, shown in
 * hundredths of a millimetre rounded to tens, and converted back when the dialog ends with OK. A
 * fake print host takes the dialog's place: it keeps the values it was shown and answers with the
 * scripted ones.
 */
#include "view/PageSetup.h"

#include "tests/document/DocumentTestSupport.h"
#include "tests/view/PrintTestSupport.h"

#include <gtest/gtest.h>

TEST(PageSetup, RoundsToTensAwayFromZeroFromFive)
{
    struct Case {
        int value, want;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {5, 10}, {3175, 3180}, {3174, 3170}, {-4, 0}, {-5, -10}, {-3175, -3180},
                          {2540, 2540}, {19, 20}, {-19, -20}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToTens(c.value), c.want) << c.value;
}

TEST(PageSetup, ConvertsMarginsBetweenTwipsAndHundredthsOfMillimetres)
{
    struct Case {
        int twips, hundredths, back;
    };
    const Case cases[] = {
        {1800, 3180, 1802}, // 3175 rounds up to 3180, which is 1802.8 twips
        {1440, 2540, 1440},
        {0, 0, 0},
        {567, 1000, 566},   // 1000.1 -> 1000 -> 566.9
        {-1440, -2540, -1440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwipsToHundredthsMm(c.twips), c.hundredths) << c.twips;
        // The way back cuts the fraction off, so a round trip is not exact: 567 twips return as
        // 566.
        EXPECT_EQ(HundredthsMmToTwips(c.hundredths), c.back) << c.hundredths;
    }
    // The answer is rounded again before it goes back.
    EXPECT_EQ(HundredthsMmToTwips(2544), 1440);
    // 2545 goes up to 2550, and 2550 * 1440 / 2540 = 1445.7 is cut to 1445; 2544 goes down to
    // 2540, which is exactly 1440.
    EXPECT_EQ(HundredthsMmToTwips(2545), 1445);
}

class PageSetupTest : public VornDocTest {
protected:
    FakePrintHost print_host_;
    // Declared after the host it is built on, so it is destroyed first.
    ScopedPrintHost scoped_{print_host_};
};

TEST_F(PageSetupTest, OkStoresTheMarginsAndOrientationAndMarksTheSettingsChanged)
{
    app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
    // Cleared after the options are set, so that a set flag at the end comes from the dialog.
    app_.GetProfile().SetModified(false);
    print_host_.setup_answer = PageSetupValues{2000, 1504, 2546, 0, 1};
    ASSERT_TRUE(RunPageSetupDialog(nullptr));

    ASSERT_EQ(print_host_.setup_shown.size(), 1u);
    const PageSetupValues& shown = print_host_.setup_shown[0];
    EXPECT_EQ(shown.left, 3180);
    EXPECT_EQ(shown.top, 2540);
    EXPECT_EQ(shown.right, 3180);
    EXPECT_EQ(shown.bottom, 2540);
    EXPECT_EQ(shown.orientation, 2);

    const PageOptions& p = app_.GetPageOptions();
    EXPECT_EQ(p.margin_left, 1133);   // 2000
    EXPECT_EQ(p.margin_top, 850);     // 1504 -> 1500
    EXPECT_EQ(p.margin_right, 1445);  // 2546 -> 2550
    EXPECT_EQ(p.margin_bottom, 0);
    EXPECT_EQ(p.orientation, 1);
    EXPECT_TRUE(app_.GetProfile().IsModified());

    // The page options reach the store when the settings are written.
    app_.PrinterSaveOptions();
    EXPECT_EQ(app_.GetProfile().GetInt(L"Print.Page", L"MarginLeft", 0), 1133);
    EXPECT_EQ(app_.GetProfile().GetInt(L"Print.Page", L"Orientation", 0), 1);
}

TEST_F(PageSetupTest, CancelChangesNothing)
{
    app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
    app_.GetProfile().SetModified(false);
    print_host_.setup_ok = false;
    // Differs from the stored options, so values taken over in spite of the cancel would show.
    print_host_.setup_answer = PageSetupValues{0, 0, 0, 0, 1};
    EXPECT_FALSE(RunPageSetupDialog(nullptr));
    EXPECT_EQ(print_host_.setup_shown.size(), 1u);
    EXPECT_EQ(app_.GetPageOptions().margin_left, 1800);
    EXPECT_EQ(app_.GetPageOptions().orientation, 2);
    EXPECT_FALSE(app_.GetProfile().IsModified());
}
