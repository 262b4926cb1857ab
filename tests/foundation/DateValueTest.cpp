/*
 * Tests a date type that holds a day count as a double together with a status of valid, null or
 * invalid, and the text forms read from and written for it. Day 0 is 1899-12-30; in negative
 * values the whole part names the day and the fraction still runs forward from its midnight, so
 * the raw numbers do not rise steadily with time. Comparison, arithmetic and the UTC conversion
 * therefore have to work on a straight time line, and many cases sit around day 0 for that reason.
 * Tests that depend on the current time or the zone install a manual clock or a scoped time zone
 * first.
 */
#include "foundation/base/Clock.h"
#include "foundation/base/DateValue.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ScopedTimeZone;

// One second as a fraction of a day, the unit of the stored value.
constexpr double kSecond = 1.0 / 86400.0;

} // namespace

TEST(DateValue, KnownSerials)
{
    // The serials are whole days, so the weekday can be checked by hand: the serial modulo 7 gives
    // it, with 0 standing for 7. For 45351 the remainder is 5, a Thursday. The rows for 1900 show
    // that the year has no leap day: February 28 is 60 and March 1 is 61.
    struct Case {
        int y, m, d;
        double serial;
        int dayOfWeek; // 1 Sunday .. 7 Saturday
    } cases[] = {
        {1899, 12, 30, 0.0, 7},  {1899, 12, 29, -1.0, 6},  {1900, 1, 1, 2.0, 2},
        {1900, 2, 28, 60.0, 4},  {1900, 3, 1, 61.0, 5},    {1970, 1, 1, 25569.0, 5},
        {2000, 1, 1, 36526.0, 7}, {2024, 2, 29, 45351.0, 5}, {1600, 2, 29, -109512.0, 3},
        {9999, 12, 31, 2958465.0, 6}, {100, 1, 1, -657434.0, 6},
    };
    for (const Case& c : cases) {
        DateValue d = DateValue::FromDate(c.y, c.m, c.d);
        ASSERT_TRUE(d.IsValid()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(d.Value(), c.serial) << c.y << "-" << c.m << "-" << c.d;
        CivilDateTime civil;
        // Goes back from the bare serial and not from d, so an error in FromDate cannot hide one
        // in GetCivil.
        ASSERT_TRUE(DateValue(c.serial).GetCivil(civil));
        EXPECT_EQ(civil.year, c.y);
        EXPECT_EQ(civil.month, c.m);
        EXPECT_EQ(civil.day, c.d);
        EXPECT_EQ(civil.hour, 0);
        EXPECT_EQ(civil.day_of_week, c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(DateValue, TimeOfDayAndNegativeFractions)
{
    // A value and the civil time it stands for. -1.25 is day -1 plus a quarter of a day, 06:00 on
    // 1899-12-29, and not six hours before that day. On day 0 the sign has nothing to act on, so
    // 0.5 and -0.5 are both noon of 1899-12-30.
    struct Case {
        double value;
        int y, m, d, h, mi, s;
    } cases[] = {
        {2.25, 1900, 1, 1, 6, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0},
        {-1.75, 1899, 12, 29, 18, 0, 0},
        {-2.5, 1899, 12, 28, 12, 0, 0},
        {0.5, 1899, 12, 30, 12, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0},
        {45296.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0, 2024, 1, 5, 13, 14, 15},
        // To the nearest second; the last half second of a day rounds into
        // the next day, before 1899-12-30 as well.
        {45296.0 + 0.6 * kSecond, 2024, 1, 5, 0, 0, 1},
        {45296.0 + 0.4 * kSecond, 2024, 1, 5, 0, 0, 0},
        {45296.0 - 0.4 * kSecond, 2024, 1, 5, 0, 0, 0},
        {-1.0 - (1.0 - 0.2 * kSecond), 1899, 12, 30, 0, 0, 0},
        {-657434.5, 100, 1, 1, 12, 0, 0},
        {2958465.0 + 86399 * kSecond, 9999, 12, 31, 23, 59, 59},
    };
    for (const Case& c : cases) {
        CivilDateTime civil;
        ASSERT_TRUE(DateValue(c.value).GetCivil(civil)) << c.value;
        EXPECT_EQ((std::vector<int>{civil.year, civil.month, civil.day, civil.hour, civil.minute, civil.second}),
                  (std::vector<int>{c.y, c.m, c.d, c.h, c.mi, c.s}))
            << "value " << c.value;
    }
    // Building the same parts gives the value back.
    EXPECT_DOUBLE_EQ(DateValue::FromDateTime(1899, 12, 29, 6, 0, 0).Value(), -1.25);
    // Day -2 with a fraction of 0.75 is written -2.75. For a negative day the fraction is
    // subtracted, for a positive one it is added, as the next line shows.
    EXPECT_DOUBLE_EQ(DateValue::FromDateTime(1899, 12, 28, 18, 0, 0).Value(), -2.75);
    EXPECT_DOUBLE_EQ(DateValue::FromDateTime(1900, 1, 1, 18, 0, 0).Value(), 2.75);
}

// Parts are refused and never carried over: February 30 does not become March 1, and 24:00 does
// not become the next day. Years run from 100 to 9999, which the rows for 99 and 10000 bracket.
TEST(DateValue, OutOfRangeAndInvalidParts)
{
    struct Case {
        int y, m, d, h, mi, s;
    } cases[] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 2, 30, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 1, 0, 0, 0, 0},  {99, 12, 31, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
        {2024, 1, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        DateValue d = DateValue::FromDateTime(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(d.GetStatus(), DateValue::invalid) << c.y << "-" << c.m << "-" << c.d << " " << c.h;
        // The getters report -1 when there is no civil date; the date texts further down are built
        // from this value.
        EXPECT_EQ(d.GetYear(), -1);
    }
    // Values outside the civil range have no parts.
    for (double v : {-657435.0, -657434.0 - 0.6 * kSecond - 1.0, 2958466.0, 2958465.0 + 1.0 - 0.2 * kSecond,
                     1e300, -1e300}) {
        CivilDateTime civil;
        // The range applies after rounding. 2958466 less 0.2 seconds is 23:59:59.8 on 9999-12-31,
        // and its nearest second lies in the year 10000, so it has no parts. 1e300 fits no integer
        // type, so it has to be caught while it is still a double.
        EXPECT_FALSE(DateValue(v).GetCivil(civil)) << v;
        EXPECT_EQ(DateValue(v).GetMonth(), -1);
    }
    EXPECT_EQ(DateValue::Null().GetDay(), -1);
    EXPECT_EQ(DateValue::Invalid().GetDayOfWeek(), -1);
}

// Values within half a second count as equal, which absorbs the rounding of fractions such as
// 1/86400. The offsets 0.49 and 0.51 bracket the limit on both sides.
TEST(DateValue, EqualityWithinHalfASecond)
{
    DateValue a = DateValue::FromDateTime(2024, 1, 5, 10, 0, 0);
    EXPECT_EQ(a, DateValue(a.Value() + 0.49 * kSecond));
    EXPECT_EQ(a, DateValue(a.Value() - 0.49 * kSecond));
    EXPECT_NE(a, DateValue(a.Value() + 0.51 * kSecond));
    EXPECT_NE(a, DateValue(a.Value() - 0.51 * kSecond));
    // Before 1899-12-30 the distance is measured on the time line: -1.25 and
    // -0.75 are six and eighteen hours of 1899-12-29, -1.25 and -1.2500001
    // nearly the same moment.
    EXPECT_EQ(DateValue(-1.25), DateValue(-1.25 - 0.4 * kSecond));
    EXPECT_NE(DateValue(-1.25), DateValue(-0.75));
    // Across the 1899-12-30 fold: 1899-12-29 23:59:59.8 and 1899-12-30 00:00.
    EXPECT_EQ(DateValue(-1.0 - (1.0 - 0.2 * kSecond)), DateValue(0.0));

    // For null values only the status counts, so the 5.0 is ignored. The next lines show the
    // reverse: different statuses differ whatever number they carry.
    EXPECT_EQ(DateValue::Null(), DateValue(5.0, DateValue::null));
    EXPECT_NE(DateValue::Null(), DateValue(0.0));
    EXPECT_NE(DateValue(0.0), DateValue::Invalid());
    EXPECT_NE(DateValue::Null(), DateValue::Invalid());
}

// An ordering comparison is false as soon as one side is null or invalid, so such dates are
// neither before nor after anything. A sort that relies on these operators must deal with them
// separately.
TEST(DateValue, OrderingNeedsValidValues)
{
    DateValue early(-1.25), late(-1.75), later(0.0);
    EXPECT_TRUE(early < late);  // 06:00 before 18:00 of 1899-12-29
    EXPECT_TRUE(late < later);
    EXPECT_TRUE(later > early);
    EXPECT_FALSE(DateValue::Null() < later);
    EXPECT_FALSE(later < DateValue::Null());
    EXPECT_FALSE(DateValue::Invalid() > early);
    // The right side is 06:00:00.2, a little later than early although its raw number is smaller.
    EXPECT_TRUE(early <= DateValue(-1.25 - 0.2 * kSecond));
    // Null equals Null under ==, yet <= is false here, so <= must not be read as "less or equal"
    // for dates without a value.
    EXPECT_FALSE(DateValue::Null() <= DateValue::Null());
}

TEST(DateValue, ArithmeticFollowsTheTimeLineAndKeepsStatus)
{
    // 1899-12-30 00:00 minus 6 hours is 1899-12-29 18:00 (-1.75).
    EXPECT_DOUBLE_EQ((DateValue(0.0) - 0.25).Value(), -1.75);
    // 1899-12-29 06:00 plus 1 day is 1899-12-30 06:00.
    EXPECT_DOUBLE_EQ((DateValue(-1.25) + 1.0).Value(), 0.25);
    // 1899-12-28 12:00 plus 12 hours is 1899-12-29 00:00.
    EXPECT_DOUBLE_EQ((DateValue(-2.5) + 0.5).Value(), -1.0);
    // 1899-12-20 12:00 lies 9.5 days before 1899-12-30 00:00.
    EXPECT_DOUBLE_EQ((DateValue(10.5) - 20.0).Value(), -10.5);
    // 06:00 minus 18:00 of the same day is minus half a day; subtracting the raw numbers would
    // give plus 0.5.
    EXPECT_DOUBLE_EQ(DateValue(-1.25) - DateValue(-1.75), -0.5);
    // 1899-12-31 00:00 minus 1899-12-29 06:00 is 1.75 days, where the raw numbers would give 2.25.
    EXPECT_DOUBLE_EQ(DateValue(1.0) - DateValue(-1.25), 1.75);

    // Adding days does not turn a null date into a valid one, so callers can calculate first and
    // check the status afterwards.
    DateValue n = DateValue::Null() + 3.0;
    EXPECT_EQ(n.GetStatus(), DateValue::null);
    DateValue i = DateValue::Invalid() - 3.0;
    EXPECT_EQ(i.GetStatus(), DateValue::invalid);
    DateValue v = DateValue(100.0);
    v += 0.5;
    EXPECT_EQ(v.GetStatus(), DateValue::valid);
    EXPECT_DOUBLE_EQ(v.Value(), 100.5);
}

TEST(DateValue, DatePartDropsTheTime)
{
    EXPECT_DOUBLE_EQ(DateValue(45296.75).DatePart().Value(), 45296.0);
    // The fraction is cut towards zero. Rounding down would give -2, which is the day before.
    EXPECT_DOUBLE_EQ(DateValue(-1.25).DatePart().Value(), -1.0);
    EXPECT_EQ(DateValue::Null().DatePart().GetStatus(), DateValue::null);
}

// The value 0.0 counts as not set even though its status is valid, so midnight of 1899-12-30
// cannot be used as a real date here. -0.5 is noon of that same day and does count as set.
TEST(DateValue, IsDateSet)
{
    EXPECT_FALSE(IsDateSet(DateValue(0.0)));
    EXPECT_TRUE(IsDateSet(DateValue(-0.5)));
    EXPECT_TRUE(IsDateSet(DateValue(1.0)));
    EXPECT_FALSE(IsDateSet(DateValue(1.0, DateValue::null)));
    EXPECT_FALSE(IsDateSet(DateValue(1.0, DateValue::invalid)));
}

TEST(DateValue, NowTodayAndEnableDateUseTheClock)
{
    ScopedTimeZone zone("Asia/Tokyo");
    // This moment falls on different days in UTC and in Tokyo, so Today would be a day short if it
    // skipped the zone.
    ManualClock clock(1715038200000LL); // 2024-05-06 23:30:00 UTC = 2024-05-07 08:30 in Tokyo
    ScopedClock installed(clock);
    EXPECT_EQ(DateValue::Now(), DateValue::FromDateTime(2024, 5, 7, 8, 30, 0));
    EXPECT_DOUBLE_EQ(DateValue::Today().Value(), DateValue::FromDate(2024, 5, 7).Value());

    DateValue lastYear = DateValue::FromDateTime(2023, 8, 1, 15, 0, 0);
    DateValue d = lastYear;
    // Enabling a date that is already valid keeps it, time of day included.
    EnableDate(d, true);
    EXPECT_EQ(d.Value(), lastYear.Value());
    EXPECT_TRUE(d.IsValid());

    // Null and invalid dates have nothing to keep, so enabling them gives today at midnight,
    // without the clock's 08:30.
    for (DateValue start : {DateValue::Null(), DateValue::Invalid()}) {
        EnableDate(start, true);
        EXPECT_TRUE(start.IsValid());
        EXPECT_DOUBLE_EQ(start.Value(), DateValue::FromDate(2024, 5, 7).Value());
    }
    // Disabling drops the value: d held a date of 2023 until here, and enabling it again would
    // give today.
    EnableDate(d, false);
    EXPECT_TRUE(d.IsNull());
}

TEST(DateText, FormatAndFixedForm)
{
    EXPECT_EQ(FormatDateText(DateValue::FromDateTime(2024, 1, 5, 13, 0, 0)), L"2024/01/05");
    EXPECT_EQ(FormatDateText(DateValue(-657434.0)), L"0100/01/01");
    // These are the parts of -1 padded to four and two places. Null and invalid dates give the
    // same text, and it reads back as invalid, so null does not survive being written and read.
    EXPECT_EQ(FormatDateText(DateValue::Null()), L"-001/-1/-1");
    EXPECT_EQ(FormatDateText(DateValue::Invalid()), L"-001/-1/-1");

    DateValue d = ParseDateText(L"2024/01/05");
    EXPECT_TRUE(d.IsValid());
    EXPECT_DOUBLE_EQ(d.Value(), 45296.0);
    EXPECT_EQ(ParseDateText(L"2024/02/30").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateText(L"-001/-1/-1").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateText(L"2024/xx/05").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateText(L"").GetStatus(), DateValue::invalid);
}

TEST(DateText, FreeFormReader)
{
    // A text and the parts it must yield; in rows marked false the numbers are unused. The rows
    // ask for a four-digit year, month and day of one or two digits and the same separator twice.
    // A time needs blanks before it and two-digit minutes; seconds may be missing, but not after a
    // colon.
    struct Case {
        const wchar_t* text;
        bool valid;
        int y, m, d, h, mi, s;
    } cases[] = {
        {L"2024/1/5", true, 2024, 1, 5, 0, 0, 0},
        {L"2024/01/5", true, 2024, 1, 5, 0, 0, 0},
        {L"2024-1-05", true, 2024, 1, 5, 0, 0, 0},
        {L"2024.12.31", true, 2024, 12, 31, 0, 0, 0},
        {L" 2024/1/5 ", true, 2024, 1, 5, 0, 0, 0},
        {L"2024/1/5 9:05", true, 2024, 1, 5, 9, 5, 0},
        {L"2024/1/5 09:05:07", true, 2024, 1, 5, 9, 5, 7},
        {L"2024-01-05  23:59:59", true, 2024, 1, 5, 23, 59, 59},
        {L"2024/2/30", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1-5", false, 0, 0, 0, 0, 0, 0},
        {L"24/1/5", false, 0, 0, 0, 0, 0, 0},
        {L"20240/1/5", false, 0, 0, 0, 0, 0, 0},
        {L"2024/123/5", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5x", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5 9", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5 9:5", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5 25:00", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5 9:05:", false, 0, 0, 0, 0, 0, 0},
        {L"2024/1/5T9:05", false, 0, 0, 0, 0, 0, 0},
        {L"January 5, 2024", false, 0, 0, 0, 0, 0, 0},
        {L"1/5/2024", false, 0, 0, 0, 0, 0, 0},
        {L"", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DateValue d = ParseDateTimeText(c.text);
        if (!c.valid) {
            EXPECT_EQ(d.GetStatus(), DateValue::invalid) << testing::PrintToString(std::wstring(c.text));
            continue;
        }
        EXPECT_EQ(d, DateValue::FromDateTime(c.y, c.m, c.d, c.h, c.mi, c.s))
            << testing::PrintToString(std::wstring(c.text));
        // Checked besides equality because two dates without a value can compare equal, as Null
        // does above.
        EXPECT_TRUE(d.IsValid());
    }
    // The date reader takes the free forms too.
    EXPECT_EQ(ParseDateText(L"2024/1/5"), DateValue::FromDate(2024, 1, 5));
}

TEST(DateText, DateTimeFixedForm)
{
    EXPECT_EQ(ParseDateTimeText(L"2024/01/05 4:05:06"), DateValue::FromDateTime(2024, 1, 5, 4, 5, 6));
    EXPECT_EQ(ParseDateTimeText(L"2024/01/05 14:05:06"), DateValue::FromDateTime(2024, 1, 5, 14, 5, 6));
    EXPECT_EQ(ParseDateTimeText(L"2024/01/05"), DateValue::FromDate(2024, 1, 5));
    // Compared exactly, since a quarter of a day has an exact binary form. The reader must produce
    // the folded value and not -0.75.
    EXPECT_EQ(ParseDateTimeText(L"1899/12/29 6:00:00").Value(), -1.25);
    EXPECT_EQ(ParseDateTimeText(L"2024/02/30 4:05:06").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateTimeText(L"2024/01/05 4:05:60").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateTimeText(L"-001/-1/-1 -1:-1:-1").GetStatus(), DateValue::invalid);
    EXPECT_EQ(ParseDateTimeText(L"2024/01/05 xx:yy:zz").GetStatus(), DateValue::invalid);
}

TEST(UtcTimestamp, UsesTheStandardBias)
{
    // The bias is what must be added to local time to get UTC, in minutes. New York has 300, so
    // 21:00 becomes 2:00 of the next day, in July as well. In the last row 3:00 on day 0 is 0.125;
    // less 0.375 that is -0.25 on the time line, or 18:00 of the day before.
    struct Case {
        const char* zone;
        int bias;
        DateValue local;
        const wchar_t* text;
    } cases[] = {
        {"Asia/Tokyo", -540, DateValue::FromDateTime(2024, 1, 1, 9, 0, 0), L"2024/01/01 0:00:00"},
        {"Asia/Tokyo", -540, DateValue::FromDateTime(2024, 3, 1, 5, 30, 15), L"2024/02/29 20:30:15"},
        {"UTC", 0, DateValue::FromDateTime(2024, 7, 1, 12, 0, 0), L"2024/07/01 12:00:00"},
        // Summer in Berlin: still the standard bias of -60, not -120.
        {"Europe/Berlin", -60, DateValue::FromDateTime(2024, 7, 1, 12, 0, 0), L"2024/07/01 11:00:00"},
        {"Europe/Berlin", -60, DateValue::FromDateTime(2024, 1, 15, 0, 30, 0), L"2024/01/14 23:30:00"},
        {"America/New_York", 300, DateValue::FromDateTime(2024, 7, 1, 21, 0, 0), L"2024/07/02 2:00:00"},
        // Before 1899-12-30 the arithmetic runs on the time line too.
        {"Asia/Tokyo", -540, DateValue::FromDateTime(1899, 12, 30, 3, 0, 0), L"1899/12/29 18:00:00"},
    };
    for (const Case& c : cases) {
        // The zone must be set before the calls below, since neither formatting nor parsing takes
        // one as an argument.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(StandardBiasMinutes(), c.bias) << c.zone;
        EXPECT_EQ(FormatUtcTimestamp(c.local), c.text) << c.zone;
        DateValue back = ParseUtcTimestamp(c.text);
        EXPECT_TRUE(back.IsValid());
        // Reading applies the same bias backwards. The comparison allows half a second, so small
        // rounding errors from adding and removing the bias do not matter.
        EXPECT_EQ(back, c.local) << c.zone << " " << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(UtcTimestamp, RoundsToTheSecondAndWritesInvalidParts)
{
    ScopedTimeZone zone("UTC");
    // With a bias of zero only the rounding is left: 23:59:59.7 moves to the next second, and the
    // carry runs through to the date.
    DateValue almost(DateValue::FromDateTime(2024, 1, 1, 23, 59, 59).Value() + 0.7 * kSecond);
    EXPECT_EQ(FormatUtcTimestamp(almost), L"2024/01/02 0:00:00");
    EXPECT_EQ(FormatUtcTimestamp(DateValue::Null()), L"-001/-1/-1 -1:-1:-1");
    EXPECT_EQ(FormatUtcTimestamp(DateValue::Invalid()), L"-001/-1/-1 -1:-1:-1");
    EXPECT_EQ(ParseUtcTimestamp(L"garbage").GetStatus(), DateValue::invalid);
}

TEST(DateValueEpoch, LocalDatesPlaceInTheZoneAndInvalidOnesAreRefused)
{
    // In a POSIX zone string the offset counts westwards, so JST-9 lies nine hours ahead of UTC.
    // This form needs no zone database.
    testsupport::ScopedTimeZone tokyo("JST-9");
    int64_t seconds = 0;
    ASSERT_TRUE(LocalDateToEpochSeconds(DateValue::FromDateTime(2024, 5, 10, 18, 0, 0), seconds));
    EXPECT_EQ(seconds, 1715331600) << "18:00 in Tokyo is 09:00 UTC";
    // A value other than zero, so that a failing call that clears its output would be noticed.
    seconds = 7;
    EXPECT_FALSE(LocalDateToEpochSeconds(DateValue::Null(), seconds));
    EXPECT_FALSE(LocalDateToEpochSeconds(DateValue::Invalid(), seconds));
    EXPECT_EQ(seconds, 7) << "untouched on failure";
}
