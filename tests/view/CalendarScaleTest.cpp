#include "view/CalendarScale.h"

#include "model/Calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

ScaleLayoutInput Input(CalendarScaleKind kind, DateValue first, int days, int dayWidth)
{
    ScaleLayoutInput in;
    in.kind = kind;
    in.first_date = first;
    in.left = 100;
    in.top = 0;
    in.day_width = dayWidth;
    in.width = days * dayWidth;
    in.digit_width = 8;
    in.digit_height = 12;
    return in;
}

std::vector<std::wstring> LeftTexts(const std::vector<ScaleLabel>& labels)
{
    std::vector<std::wstring> out;
    for (const ScaleLabel& l : labels)
        if (!l.centred)
            out.push_back(l.text);
    return out;
}

const ScaleLabel* FindText(const std::vector<ScaleLabel>& labels, const std::wstring& text, int from = 0)
{
    for (size_t i = static_cast<size_t>(from); i < labels.size(); ++i)
        if (labels[i].text == text)
            return &labels[i];
    return nullptr;
}

} // namespace

TEST(CalendarScale, ScaleFollowsTheConfiguredDayWidth)
{
    EXPECT_EQ(ScaleForDayWidth(3, 8), CalendarScaleKind::Compact);
    EXPECT_EQ(ScaleForDayWidth(8, 8), CalendarScaleKind::Medium);
    EXPECT_EQ(ScaleForDayWidth(10, 10), CalendarScaleKind::Medium);
    EXPECT_EQ(ScaleForDayWidth(14, 8), CalendarScaleKind::Wide);
}

TEST(CalendarScale, MonthBoundaryNamesTheYearOnlyOnTheFirstMonthLabel)
{
    // 2024-05-20 for 50 days: May runs at the left edge, June 1st and July
    // 1st are in view.
    const auto labels = LayoutCalendarScale(Input(CalendarScaleKind::Wide, Day(2024, 5, 20), 50, 20));
    EXPECT_EQ(LeftTexts(labels), (std::vector<std::wstring>{L"5月 (2024年)", L"6月", L"7月"}));
    const ScaleLabel* june = FindText(labels, L"6月");
    ASSERT_NE(june, nullptr);
    // June 1st is day 12: left = 100 + 12 * 20, plus (20 - 8) / 2.
    EXPECT_EQ(june->x, 100 + 12 * 20 + 6);
    EXPECT_EQ(june->y, 0);
    EXPECT_EQ(june->color, ScaleLabelColor::ButtonText);
    // The first day: May's label on the month row, then its number and
    // weekday letter stacked below.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, L"5月 (2024年)");
    EXPECT_EQ(labels[0].x, 100 + 6);
    EXPECT_EQ(labels[0].y, 0);
    EXPECT_EQ(labels[1].text, L"20");
    EXPECT_EQ(labels[1].y, 13);
    EXPECT_TRUE(labels[1].centred);
    EXPECT_EQ(labels[1].width, 20);
    EXPECT_EQ(labels[2].text, L"月"); // 2024-05-20 is a Monday
    EXPECT_EQ(labels[2].y, 25);
}

// The month (and on the compact scale the year) already running at the
// chart's left edge is named there on every scale, when its label ends
// before the next label of its row or the chart's end; the medium and wide
// scales fall back to the month alone, leaving the year to the next month.
TEST(CalendarScale, TheMonthRunningAtTheLeftEdgeIsNamedWhereItFits)
{
    struct Case {
        const char* what;
        CalendarScaleKind kind;
        DateValue first;
        int days;
        int dayWidth;
        std::vector<std::wstring> left;
    };
    // Estimated widths: 8 for a digit, a space or a bracket, 16 for a
    // kanji; "5月 (2024年)" is 96 pixels, "5月" 24, "2024年" 48.
    const Case cases[] = {
        {"wide, twelve days of May", CalendarScaleKind::Wide, Day(2024, 5, 20), 20, 20, {L"5月 (2024年)", L"6月"}},
        {"medium, twenty-two days of May", CalendarScaleKind::Medium, Day(2024, 5, 10), 40, 8,
         {L"5月 (2024年)", L"6月"}},
        {"medium, seven days: the month alone", CalendarScaleKind::Medium, Day(2024, 5, 25), 30, 8,
         {L"5月", L"6月 (2024年)"}},
        {"wide, one day: nothing fits", CalendarScaleKind::Wide, Day(2024, 5, 31), 20, 16, {L"6月 (2024年)"}},
        {"wide, one month in view", CalendarScaleKind::Wide, Day(2024, 5, 3), 20, 16, {L"5月 (2024年)"}},
        {"compact, year and month", CalendarScaleKind::Compact, Day(2024, 5, 10), 90, 3,
         {L"2024年", L"5月", L"6月", L"7月", L"8月"}},
        {"compact, five days of December", CalendarScaleKind::Compact, Day(2024, 12, 27), 90, 3,
         {L"2025年", L"1月", L"2月", L"3月"}},
        {"compact, a chart narrower than the year", CalendarScaleKind::Compact, Day(2024, 5, 10), 12, 3, {L"5月"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto labels = LayoutCalendarScale(Input(c.kind, c.first, c.days, c.dayWidth));
        EXPECT_EQ(LeftTexts(labels), c.left);
    }
    // Measured in the header's font, a label that fits by estimate may not.
    ScaleLayoutInput in = Input(CalendarScaleKind::Wide, Day(2024, 5, 20), 20, 20);
    in.text_width = [](const std::wstring& text) { return static_cast<int>(text.size()) * 30; };
    EXPECT_EQ(LeftTexts(LayoutCalendarScale(in)), (std::vector<std::wstring>{L"5月", L"6月 (2024年)"}));
}

TEST(CalendarScale, YearBoundaryNamesTheNewYear)
{
    // The few days of the month at the left edge have room for its name
    // alone; the year goes to the next month's label.
    const auto labels = LayoutCalendarScale(Input(CalendarScaleKind::Wide, Day(2024, 11, 25), 40, 16));
    EXPECT_EQ(LeftTexts(labels), (std::vector<std::wstring>{L"11月", L"12月 (2024年)", L"1月 (2025年)"}));
    const auto medium = LayoutCalendarScale(Input(CalendarScaleKind::Medium, Day(2024, 12, 25), 40, 8));
    EXPECT_EQ(LeftTexts(medium), (std::vector<std::wstring>{L"12月", L"1月 (2025年)", L"2月"}));
}

TEST(CalendarScale, MediumScaleStacksTheDigits)
{
    const auto labels = LayoutCalendarScale(Input(CalendarScaleKind::Medium, Day(2024, 5, 9), 2, 8));
    // Day 9: the units digit in the second row; day 10: "1" then "0" below it.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, L"9");
    EXPECT_EQ(labels[0].y, 13);
    EXPECT_EQ(labels[1].text, L"1");
    EXPECT_EQ(labels[1].y, 13);
    EXPECT_EQ(labels[1].x, 108);
    EXPECT_EQ(labels[2].text, L"0");
    EXPECT_EQ(labels[2].y, 24);
}

TEST(CalendarScale, CompactScaleWritesOnlyYearsAndMonths)
{
    // 2024-12-01 .. 2025-02-28: three 1sts, one January 1st.
    const auto labels = LayoutCalendarScale(Input(CalendarScaleKind::Compact, Day(2024, 12, 1), 90, 3));
    EXPECT_EQ(LeftTexts(labels), (std::vector<std::wstring>{L"2024年", L"12月", L"2025年", L"1月", L"2月"}));
    EXPECT_EQ(labels.size(), 5u);
    const ScaleLabel* year = FindText(labels, L"2025年");
    ASSERT_NE(year, nullptr);
    // Moved 2 pixels right; the year row h8/2 + 1 down, the month row h8 + 3 below it.
    EXPECT_EQ(year->x, 100 + 31 * 3 + 2 + (3 - 8) / 2);
    EXPECT_EQ(year->y, 7);
    EXPECT_EQ(FindText(labels, L"1月")->y, 22);
}

TEST(CalendarScale, HolidaysColourDayNumbersAndWeekdaysButNotMonths)
{
    ScaleLayoutInput in = Input(CalendarScaleKind::Wide, Day(2024, 4, 30), 3, 20);
    in.is_holiday = [](const DateValue& d) { return d.GetDay() == 1; };
    const auto labels = LayoutCalendarScale(in);
    for (const ScaleLabel& l : labels) {
        SCOPED_TRACE(std::string(l.text.begin(), l.text.end()).size());
        if (!l.centred)
            EXPECT_EQ(l.color, ScaleLabelColor::ButtonText);
        else if (l.x == 120)
            EXPECT_EQ(l.color, ScaleLabelColor::Holiday);
        else
            EXPECT_EQ(l.color, ScaleLabelColor::Working);
    }
    EXPECT_EQ(LeftTexts(labels), (std::vector<std::wstring>{L"5月 (2024年)"}));
}

TEST(CalendarScale, HoverTextNamesTheWeekdayAndTheHoliday)
{
    DayInfo plain;
    EXPECT_EQ(HeaderHoverText(Day(2024, 5, 10), plain), L"2024.5.10 (金)");
    DayInfo named;
    named.name = L"憲法記念日";
    EXPECT_EQ(HeaderHoverText(Day(2024, 5, 3), named), L"2024.5.3 (金)\n憲法記念日");
    EXPECT_EQ(HeaderHoverText(DateValue::Null(), plain), L"");
}

TEST(CalendarScale, DayUnderThePointerAndDragging)
{
    EXPECT_EQ(ScaleDayAt(99, 100, 200, 10), -1);
    EXPECT_EQ(ScaleDayAt(100, 100, 200, 10), 0);
    EXPECT_EQ(ScaleDayAt(135, 100, 200, 10), 3);
    EXPECT_EQ(ScaleDayAt(200, 100, 200, 10), -1);
    EXPECT_EQ(ScaleDayAt(150, 100, 200, 0), -1);
    // Grabbed on day 5 (x 155); moving right by three days shows three earlier days.
    const DateValue grabbed = Day(2024, 5, 11);
    EXPECT_EQ(DraggedChartDate(grabbed, 155, 100, 10).Value(), Day(2024, 5, 6).Value());
    EXPECT_EQ(DraggedChartDate(grabbed, 185, 100, 10).Value(), Day(2024, 5, 3).Value());
    EXPECT_EQ(DraggedChartDate(grabbed, 95, 100, 10).Value(), Day(2024, 5, 12).Value());
}

TEST(CalendarScale, CaptionClickSurvivesTwoPixels)
{
    EXPECT_TRUE(IsCaptionClick(10, 10, 12, 10));
    EXPECT_TRUE(IsCaptionClick(10, 10, 8, 12));
    EXPECT_FALSE(IsCaptionClick(10, 10, 13, 10));
    EXPECT_FALSE(IsCaptionClick(10, 10, 10, 7));
}
