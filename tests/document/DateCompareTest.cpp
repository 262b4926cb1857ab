/*
 * Checks two date comparisons: a same-or-later order on day-number values that tolerates a
 * fraction of a second and gives null and invalid operands fixed results, and a same-calendar-day
 * test on Unix seconds that depends on the local time zone.
 */
#include "document/DateCompare.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Values count in days, so a second is 1/86400; the 0.4 s and 0.6 s cases pin the tolerance
// between those two.
constexpr double kSecond = 1.0 / 86400.0;

TEST(DateCompare, IsSameOrLater)
{
    const DateValue day = DateValue::FromDateTime(2024, 5, 10, 12, 0, 0);
    struct Case {
        const char* what;
        DateValue a;
        DateValue b;
        bool result;
    };
    const Case cases[] = {
        {"both null", DateValue::Null(), DateValue::Null(), true},
        {"null and valid", DateValue::Null(), day, false},
        {"valid and null", day, DateValue::Null(), false},
        {"invalid", DateValue::Invalid(), day, false},
        {"both invalid", DateValue::Invalid(), DateValue::Invalid(), false},
        {"later", day + 1.0, day, true},
        {"earlier", day, day + 1.0, false},
        {"equal", day, day, true},
        {"0.4 s later", DateValue(day.Value() + 0.4 * kSecond), day, true},
        {"0.4 s earlier", day, DateValue(day.Value() + 0.4 * kSecond), true},
        {"0.6 s earlier", day, DateValue(day.Value() + 0.6 * kSecond), false},
        // Before 1899-12-30 the fraction counts forwards while the day counts
        // backwards: -1.75 (1899-12-29 18:00) is later than -1.25 (06:00).
        {"folded days before the epoch", DateValue(-1.75), DateValue(-1.25), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrLater(c.a, c.b), c.result) << c.what;
}

TEST(DateCompare, IsSameLocalDay)
{
    // POSIX counts offsets west of Greenwich as positive, so "JST-9" is UTC+9.
    testsupport::ScopedTimeZone tz("JST-9");
    // 2024-05-10 14:59:59 UTC is 23:59:59 in Tokyo; one second later is the 11th.
    const int64_t lastSecond = 1715353199;
    // 86399 seconds back is 00:00:00 on the 10th in Tokyo, the earliest second that still matches.
    EXPECT_TRUE(IsSameLocalDay(lastSecond, lastSecond - 86399));
    EXPECT_FALSE(IsSameLocalDay(lastSecond, lastSecond + 1));
    // 365 days on is 10 May 2025: equal month and day must not match across years.
    EXPECT_FALSE(IsSameLocalDay(lastSecond, lastSecond + 86400 * 365));
}

} // namespace
