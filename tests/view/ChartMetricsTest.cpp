/*
 * Checks how the chart metrics follow from the stored settings: the font size sets zoom, line
 * width and header font, the stored day width is scaled by that zoom, and measured text can widen
 * the cells afterwards. LoadChartMetrics reads a CProfile filled in the test, while
 * ApplyChartTextMeasure works on the metrics themselves.
 */
#include "view/ChartMetrics.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <string>

TEST(ChartMetrics, FontSizeGivesZoomLineWidthAndHeaderFont)
{
    // The header font is ten times the size less two, held between 90 and 160: 13 gives 110, while
    // 20 would give 180 and stays at 160. The negative and the largest int must end at the same
    // limits.
    struct Case {
        int fontSize;
        int zoom;
        int line;
        int header;
    } cases[] = {
        {0, 100, 1, 90}, {9, 100, 1, 90}, {11, 100, 1, 90}, {12, 150, 2, 100}, {13, 150, 2, 110},
        {14, 200, 2, 120}, {18, 200, 2, 160}, {20, 200, 2, 160}, {-5, 100, 1, 90}, {2147483647, 200, 2, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        EXPECT_EQ(ZoomPercentForFontSize(c.fontSize), c.zoom);
        EXPECT_EQ(LineWidthForFontSize(c.fontSize), c.line);
        EXPECT_EQ(HeaderFontTenthsForFontSize(c.fontSize), c.header);
    }
}

TEST(ChartMetrics, LoadTakesTheStoredDayWidthAndZoomsIt)
{
    CProfile store;
    store.SetString(L"Ambient", L"FontSize", L"12");
    store.SetString(L"View", L"CalendarCX", L"20");
    ChartMetrics m;
    m.short_day_width = 16;
    m.medium_day_width = 9;
    LoadChartMetrics(m, store);
    EXPECT_EQ(m.day_width, 20);
    EXPECT_EQ(m.zoom_percent, 150);
    EXPECT_EQ(m.effective_day_width, 30);
    EXPECT_EQ(m.header_font_tenths, 100);
    EXPECT_EQ(m.line_width, 2);
    EXPECT_TRUE(m.progress_line); // the settings table's default

    store.SetString(L"Chart", L"ProgressLine", L"1");
    store.SetString(L"View", L"CalendarCX", L"3");
    LoadChartMetrics(m, store);
    EXPECT_TRUE(m.progress_line);
    // The 3-pixel scale zoomed: 4-pixel cells.
    EXPECT_EQ(m.effective_day_width, 4);
}

TEST(ChartMetrics, MissingOrUnusableDayWidthTakesTheShortTermScale)
{
    for (const wchar_t* stored : {L"", L"0", L"-4", L"abc"}) {
        // The lengths 0 to 3 all differ, so they tell the rows apart in a failure.
        SCOPED_TRACE(std::wstring(stored).size());
        CProfile store;
        // The empty entry stands for a key that was not stored.
        if (*stored)
            store.SetString(L"View", L"CalendarCX", stored);
        ChartMetrics m;
        m.short_day_width = 17;
        LoadChartMetrics(m, store);
        EXPECT_EQ(m.day_width, 17);
        EXPECT_EQ(m.effective_day_width, 17);
    }
}

TEST(ChartMetrics, MeasuredTextRaisesOnlyTheShortAndMediumScales)
{
    // A width equal to the short or medium scale is raised, 14 to 15 and 8 to 10. The widths 3 and
    // 30 match neither scale and stay.
    struct Case {
        int dayWidth;
        int expected;
    } cases[] = {{14, 15}, {8, 10}, {3, 3}, {30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dayWidth);
        ChartMetrics m;
        m.short_day_width = 14;
        m.medium_day_width = 8;
        m.day_width = c.dayWidth;
        m.effective_day_width = c.dayWidth;
        ApplyChartTextMeasure(m, {10, 12, 15});
        EXPECT_EQ(m.effective_day_width, c.expected);
        EXPECT_EQ(m.header_height, 40);
    }
}
