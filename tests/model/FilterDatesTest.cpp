/*
 * Pins the day and month numbers behind date filters and the Japanese labels made from them. An
 * index turns a date into a plain number, so a distance is a subtraction, and the formatters put
 * such distances into words. The index and current-year tests fix the time zone, because both
 * depend on the local day.
 */
#include "model/FilterDates.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>

namespace {

TEST(FilterDayNumbers, DayAndMonthIndex)
{
    ScopedTimeZone zone("JST-9");
    EXPECT_EQ(DayIndex(Ymd(2024, 3, 2)) - DayIndex(Ymd(2024, 2, 27)), 4);
    EXPECT_EQ(DayIndex(Ymd(2024, 1, 1)) - DayIndex(Ymd(2023, 1, 1)), 365);
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0)), 0);
    // The fraction is cut towards zero on both sides of the epoch: -2.9999 gives -2, where
    // rounding down would give -3.
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0) + 2.9999), 2);
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0) - 2.9999), -2);
    EXPECT_EQ(MonthIndex(Ymd(2024, 5, 31)), 2024 * 12 + 4);
    EXPECT_EQ(MonthIndex(Ymd(2024, 1, 1)) - MonthIndex(Ymd(2023, 12, 31)), 1);
    // A date without a value has year -1 and month -1, so the index is -1 * 12 + (-1 - 1) = -14.
    EXPECT_EQ(MonthIndex(DateValue::Null()), -14);
    EXPECT_EQ(MonthIndex(DateValue::Invalid()), -14);
}

TEST(FilterLabels, OffsetsCountsAndDates)
{
    struct IntText {
        int32_t n;
        const wchar_t* text;
    };
    // Whole weeks are named for 7, 28 and -21, but 35 stays in days. INT32_MIN has no positive
    // counterpart in 32 bits, so its magnitude needs a wider or unsigned type.
    for (const IntText& c : {IntText{0, L"今日"}, {7, L"1週間後"}, {28, L"4週間後"}, {-21, L"3週間前"}, {35, L"35日後"},
                             {-35, L"35日前"}, {3, L"3日後"}, {-1, L"1日前"}, {INT32_MIN, L"2147483648日前"}})
        EXPECT_EQ(FormatDayOffset(c.n), c.text) << c.n;
    for (const IntText& c : {IntText{0, L"今月"}, {6, L"半年後"}, {12, L"1年後"}, {-6, L"半年前"}, {-12, L"1年前"},
                             {-24, L"2年前"}, {-36, L"3年前"}, {24, L"24ヶ月後"}, {-5, L"5ヶ月前"}})
        EXPECT_EQ(FormatMonthOffset(c.n), c.text) << c.n;
    // The count includes today, so 1 reads as "today" and 0 falls to the week wording.
    for (const IntText& c : {IntText{1, L"今日"}, {0, L"0週間以内"}, {7, L"1週間以内"}, {21, L"3週間以内"},
                             {3, L"3日以内"}, {-2, L"-2日以内"}})
        EXPECT_EQ(FormatWithinDays(c.n), c.text) << c.n;
    EXPECT_EQ(FormatDayCount(30), L"30日間");
    EXPECT_EQ(FormatMonthCount(3), L"3ヵ月間");
    EXPECT_EQ(FormatFilterDate(Ymd(2024, 12, 5)), L"2024年 12月 5日");
    EXPECT_EQ(FormatFilterDate(DateValue::Invalid()), L"-1年-1月-1日");
}

TEST(FilterLabels, RangeOfTheCurrentYear)
{
    ScopedTimeZone zone("JST-9");
    // 2024-12-31 20:00 UTC is already 2025 in local time.
    ManualClock clock(UnixMsUtc(2024, 12, 31, 20, 0, 0));
    ScopedClock use(clock);
    DateValue b, e;
    SetRangeToCurrentYear(b, e);
    EXPECT_EQ(b, Ymd(2025, 1, 1));
    EXPECT_EQ(e, Ymd(2025, 12, 31));
    EXPECT_EQ(b.GetHour(), 0);
}

} // namespace
