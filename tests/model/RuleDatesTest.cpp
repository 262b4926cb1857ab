/*
 * Checks the conversions between dates and whole numbers of the form yyyymmdd, and the helpers for
 * the first and last day of a month.
 */
#include "model/RuleDates.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Text(const DateValue& d)
{
    if (d.IsNull())
        return L"null";
    if (!d.IsValid())
        return L"invalid";
    return FormatDateText(d);
}

} // namespace

TEST(RuleDates, YmdConversions)
{
    // Numbers outside the years 1900 to 2100 are moved to the nearer end, so 0 gives 1900/01/01. A
    // number inside them that names no day, such as 20230229, stays invalid.
    struct Case {
        int32_t ymd;
        const wchar_t* date;
    } cases[] = {
        {20240229, L"2024/02/29"}, {20230229, L"invalid"},  {0, L"1900/01/01"},
        {99999999, L"2100/12/31"}, {-5, L"1900/01/01"},     {20241301, L"invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(DateFromYmd(c.ymd)), c.date) << c.ymd;

    // Null, invalid and the zero date all give 0, a time of day is dropped, and dates beyond
    // either end are held to 19000101 or 21001231.
    struct Back {
        DateValue date;
        int32_t ymd;
    } backs[] = {
        {Ymd(2024, 3, 5), 20240305}, {DateValue::Null(), 0},      {DateValue(0.0), 0},
        {DateValue::Invalid(), 0},   {Ymd(1800, 1, 1), 19000101}, {Ymd(2200, 1, 1), 21001231},
        {Ymd(2024, 3, 5) + 0.75, 20240305},
    };
    for (const Back& b : backs)
        EXPECT_EQ(DateToYmd(b.date), b.ymd);

    EXPECT_EQ(Text(FirstOfNextMonth(Ymd(2024, 12, 15))), L"2025/01/01");
    EXPECT_EQ(Text(LastOfMonth(Ymd(2024, 2, 3))), L"2024/02/29");
    // 2100 is divisible by 100 but not by 400, so its February has 28 days.
    EXPECT_EQ(Text(LastOfMonth(Ymd(2100, 2, 3))), L"2100/02/28");
}
