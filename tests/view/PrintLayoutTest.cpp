/*
 * Checks the arithmetic that turns stored print settings into pages: reading the options, choosing
 * the date range, cutting it into date pages, ordering the sheets, and placing the printable
 * rectangle. Settings go into a local CProfile under "Print.Current" and come back through
 * ReadPrintOptions, while the other functions are called directly with plain values. Most tests
 * walk a table of cases and stream the case's name or inputs into the expectation, so a failure
 * points at its row. No state passes from one test to another, and the current day is passed in as
 * a fixed date, so results do not depend on the clock.
 */
#include "view/PrintLayout.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

// Dates are compared as text so that a mismatch shows two readable dates; the expected strings
// therefore have to follow the YYYY/MM/DD form that FormatDateText gives.
std::wstring Text(const DateValue& d) { return FormatDateText(d); }

} // namespace

// Zero, negative and non-numeric counts must all end at 40 rows and 62 days, because a page that
// holds nothing could not carry the chart forward.
TEST(PrintLayout, CountsOfZeroOrLessReadAsTheDefaults)
{
    struct Case {
        const wchar_t* row;
        const wchar_t* column;
        int rows;
        int days;
    };
    const Case cases[] = {
        {nullptr, nullptr, 40, 62}, // missing keys read as the settings table's defaults
        {L"25", L"31", 25, 31},
        {L"0", L"0", 40, 62},
        {L"-3", L"-1", 40, 62},
        {L"abc", L"x", 40, 62},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps a count set by an earlier row from hiding a missing key
        // in a later one.
        CProfile store;
        // A null entry leaves the key absent, which is a different input from a key holding an
        // empty string.
        if (c.row)
            store.SetString(L"Print.Current", L"Row", c.row);
        if (c.column)
            store.SetString(L"Print.Current", L"Column", c.column);
        const PrintOptions o = ReadPrintOptions(store, Day(2024, 5, 10));
        EXPECT_EQ(o.rows_per_page, c.rows) << (c.row ? c.row : L"(none)");
        EXPECT_EQ(o.days_per_page, c.days) << (c.column ? c.column : L"(none)");
    }
}

TEST(PrintLayout, ReadsTheOptionsAndTheirFallbacks)
{
    CProfile store;
    PrintOptions o = ReadPrintOptions(store, Day(2024, 5, 10));
    EXPECT_EQ(o.months_per_page, 2);
    EXPECT_EQ(o.font, L"ＭＳ ゴシック");
    EXPECT_EQ(o.header_font, L"ＭＳ ゴシック");
    EXPECT_EQ(o.font_size, 10);
    EXPECT_EQ(o.header_font_size, 8);
    EXPECT_TRUE(o.auto_range);
    EXPECT_FALSE(o.long_term);
    EXPECT_EQ(o.name_width, 300);
    EXPECT_EQ(o.column_width, 60);

    // Zero is a real value for this key and is kept, unlike the zero "FontSize2" below, which
    // falls back to 8. A month count of 0 means no month limit when the dates are paginated.
    store.SetString(L"Print.Current", L"Pagebreak", L"0");
    store.SetString(L"Print.Current", L"Font", L"Noto Sans");
    store.SetString(L"Print.Current", L"FontSize", L"12");
    store.SetString(L"Print.Current", L"FontSize2", L"0");
    // The two switches are written in different spellings, "false" here and "1" for "LongTerm", so
    // both the word and the digit form are covered.
    store.SetString(L"Print.Current", L"AutoRange", L"false");
    store.SetString(L"Print.Current", L"LongTerm", L"1");
    store.SetString(L"Print.Current", L"ColumnWidth1", L"200");
    store.SetString(L"Print.Current", L"ColumnWidth2", L"50");
    o = ReadPrintOptions(store, Day(2024, 5, 10));
    EXPECT_EQ(o.months_per_page, 0);
    EXPECT_EQ(o.font, L"Noto Sans");
    EXPECT_EQ(o.font_size, 12);
    EXPECT_EQ(o.header_font_size, 8);
    EXPECT_FALSE(o.auto_range);
    EXPECT_TRUE(o.long_term);
    EXPECT_EQ(o.name_width, 200);
    EXPECT_EQ(o.column_width, 50);
}

// One unusable end discards both dates: "someday" to 2024/03/02 gives all of May 2024, the month
// of the day passed in, and does not keep the valid end. An empty string counts as unusable, not
// as missing, so it gives the whole month rather than the 1st alone.
TEST(PrintLayout, AManualRangeThatCannotBeUsedIsTheCurrentMonth)
{
    struct Case {
        const wchar_t* begin;
        const wchar_t* end;
        const wchar_t* wantBegin;
        const wchar_t* wantEnd;
    };
    const Case cases[] = {
        {L"2024/01/15", L"2024/03/02", L"2024/01/15", L"2024/03/02"},
        {L"2024/03/02", L"2024/03/02", L"2024/03/02", L"2024/03/02"},
        {nullptr, nullptr, L"2024/05/01", L"2024/05/01"}, // both fall back to the 1st
        {L"2024/03/02", L"2024/01/15", L"2024/05/01", L"2024/05/31"}, // reversed
        {L"someday", L"2024/03/02", L"2024/05/01", L"2024/05/31"},
        {L"2024/01/15", L"", L"2024/05/01", L"2024/05/31"},
        {L"2024/13/40", L"2024/12/31", L"2024/05/01", L"2024/05/31"},
    };
    for (const Case& c : cases) {
        CProfile store;
        if (c.begin)
            store.SetString(L"Print.Current", L"BeginDate", c.begin);
        if (c.end)
            store.SetString(L"Print.Current", L"EndDate", c.end);
        const PrintOptions o = ReadPrintOptions(store, Day(2024, 5, 10));
        const std::wstring name = std::wstring(c.begin ? c.begin : L"-") + L".." + (c.end ? c.end : L"-");
        EXPECT_EQ(Text(o.begin), c.wantBegin) << name;
        EXPECT_EQ(Text(o.end), c.wantEnd) << name;
    }
}

// The earliest begin is moved back to the first of its month and the latest end forward to the
// last of its month, across all ranges. With 10 to 12 March and 28 February to 1 March, that is 1
// February to 31 March. Unset dates count as no range at all.
TEST(PrintLayout, TheAutomaticRangeCoversWholeMonths)
{
    struct Case {
        const char* name;
        std::vector<std::pair<DateValue, DateValue>> ranges;
        const wchar_t* begin;
        const wchar_t* end;
    };
    const Case cases[] = {
        {"plan March to May", {{Day(2024, 3, 10), Day(2024, 5, 5)}}, L"2024/03/01", L"2024/05/31"},
        {"plan and actual", {{Day(2024, 3, 10), Day(2024, 3, 12)}, {Day(2024, 2, 28), Day(2024, 3, 1)}},
         L"2024/02/01", L"2024/03/31"},
        {"nothing found", {}, L"2024/05/01", L"2024/05/31"},
        {"only unset dates", {{DateValue::Null(), DateValue::Null()}}, L"2024/05/01", L"2024/05/31"},
        {"December ends the year", {{Day(2023, 12, 3), Day(2023, 12, 4)}}, L"2023/12/01", L"2023/12/31"},
        {"a stray date is cut after ten years",
         {{Day(2024, 3, 10), Day(2024, 3, 12)}, {Day(2024, 4, 1), Day(9000, 1, 1)}},
         L"2024/03/01", L"2034/02/28"},
    };
    for (const Case& c : cases) {
        const auto [begin, end] = AutoPrintRange(c.ranges, Day(2024, 5, 10));
        EXPECT_EQ(Text(begin), c.begin) << c.name;
        EXPECT_EQ(Text(end), c.end) << c.name;
    }
}

// A page ends at whichever limit comes first. With 62 days and 2 months, a page from 1 March stops
// on 30 April after 61 days. The month limit runs from the page's own first day, not to the end of
// a calendar month: with 10 days and 1 month, the page starting 31 January still reaches 9
// February.
TEST(PrintLayout, DaysAreCutIntoPagesByDaysAndMonths)
{
    struct Case {
        const char* name;
        DateValue begin;
        DateValue end;
        int days;
        int months;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> pages;
    };
    const Case cases[] = {
        {"62 days, 2 months",
         Day(2024, 3, 1), Day(2024, 5, 31), 62, 2,
         {{L"2024/03/01", L"2024/04/30"}, {L"2024/05/01", L"2024/05/31"}}},
        {"31 days, no month limit (leap year)",
         Day(2024, 1, 1), Day(2024, 3, 31), 31, 0,
         {{L"2024/01/01", L"2024/01/31"}, {L"2024/02/01", L"2024/03/02"}, {L"2024/03/03", L"2024/03/31"}}},
        {"one page per month",
         Day(2023, 1, 1), Day(2023, 3, 31), 31, 1,
         {{L"2023/01/01", L"2023/01/31"}, {L"2023/02/01", L"2023/02/28"}, {L"2023/03/01", L"2023/03/31"}}},
        {"days cut first, then the months count again from the next day",
         Day(2024, 1, 1), Day(2024, 2, 29), 10, 1,
         {{L"2024/01/01", L"2024/01/10"}, {L"2024/01/11", L"2024/01/20"}, {L"2024/01/21", L"2024/01/30"},
          {L"2024/01/31", L"2024/02/09"}, {L"2024/02/10", L"2024/02/19"}, {L"2024/02/20", L"2024/02/29"}}},
        {"a single day", Day(2024, 5, 10), Day(2024, 5, 10), 62, 2, {{L"2024/05/10", L"2024/05/10"}}},
        {"a day per page when days per page is below 1",
         Day(2024, 5, 10), Day(2024, 5, 11), 0, 2, {{L"2024/05/10", L"2024/05/10"}, {L"2024/05/11", L"2024/05/11"}}},
        {"reversed", Day(2024, 5, 11), Day(2024, 5, 10), 62, 2, {}},
        {"invalid", DateValue::Invalid(), Day(2024, 5, 10), 62, 2, {}},
    };
    for (const Case& c : cases) {
        const std::vector<PrintDatePage> pages = PaginatePrintDates(c.begin, c.end, c.days, c.months);
        // This has to be an ASSERT, since the loop below indexes the expected pages by the actual
        // count.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(Text(pages[i].first), c.pages[i].first) << c.name << " page " << i;
            EXPECT_EQ(Text(pages[i].last), c.pages[i].second) << c.name << " page " << i;
        }
    }
}

TEST(PrintLayout, RowGroupsVaryFastestInThePageOrder)
{
    // A partly filled last page counts as a page, so 90 rows at 40 give 3, and no rows give none.
    // A page size of 0 is taken as 1, which avoids a division by zero.
    EXPECT_EQ(CountRowPages(90, 40), 3);
    EXPECT_EQ(CountRowPages(80, 40), 2);
    EXPECT_EQ(CountRowPages(1, 40), 1);
    EXPECT_EQ(CountRowPages(0, 40), 0);
    EXPECT_EQ(CountRowPages(3, 0), 3);

    // 90 tasks, 40 rows, two date pages: six pages.
    const int rowPages = CountRowPages(90, 40);
    // Pages are numbered from 1, so page 4 with three row groups is (4 - 1) % 3 = 0 for the row
    // group and (4 - 1) / 3 = 1 for the date page.
    const PrintPageSlot want[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int page = 1; page <= 6; ++page) {
        const PrintPageSlot slot = GetPrintPageSlot(page, rowPages);
        EXPECT_EQ(slot.row_group, want[page - 1].row_group) << "page " << page;
        EXPECT_EQ(slot.date_page, want[page - 1].date_page) << "page " << page;
    }
}

TEST(PrintLayout, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, want;
    };
    // The last two rows fix the failure value: a zero divisor gives -1, and so does a quotient too
    // large for an int, as INT_MAX * 4 / 2 is.
    const Case cases[] = {
        {10, 3, 4, 8},    // 7.5
        {10, 1, 4, 3},    // 2.5
        {9, 1, 4, 2},     // 2.25
        {-10, 3, 4, -8},  // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {1800, 14032, 3565, 7085},
        {5, 5, 0, -1},
        {INT_MAX, 4, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// Margins are in 1440ths of an inch, ordered left, top, right, bottom, and the resolution follows
// from the sheet's pixels and millimetres. At 1200 dpi a margin of 1800 is 1.25 inches, or 1500
// pixels. Right and bottom are taken off the printable size, the last pair of the metrics: 800 -
// 48 = 752, not 816 - 48. Without millimetres no resolution can be worked out, so the margins are
// dropped and the full area is returned.
TEST(PrintLayout, MarginsPlaceThePrintableRectangle)
{
    struct Case {
        const char* name;
        PrintMargins margins;
        PrintDeviceMetrics device;
        PrintRect want;
    };
    const Case cases[] = {
        // A4 landscape at 1200 dpi, the default margins (1.25 and 1 inch).
        {"A4 landscape", {1800, 1440, 1800, 1440}, {14032, 9920, 297, 210, 14032, 9920}, {1500, 1200, 12532, 8720}},
        {"no margins", {0, 0, 0, 0}, {14032, 9920, 297, 210, 14032, 9920}, {0, 0, 14032, 9920}},
        // 96 dpi portrait letter-like sheet with a printable area smaller than the sheet.
        {"printable area", {1440, 720, 720, 1440}, {816, 1056, 216, 279, 800, 1000}, {96, 48, 752, 904}},
        {"no size in millimetres", {1800, 1440, 1800, 1440}, {100, 100, 0, 0, 100, 100}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        const PrintRect r = ComputePrintRect(c.margins, c.device);
        EXPECT_EQ(r.left, c.want.left) << c.name;
        EXPECT_EQ(r.top, c.want.top) << c.name;
        EXPECT_EQ(r.right, c.want.right) << c.name;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.name;
    }
}
