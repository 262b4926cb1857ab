/*
 * Checks the clock text for fixed local times, then under a changed process locale, and last when
 * it is made again: one clock object gets successive times, because its answer depends on the time
 * before.
 */
#include "shell/frame/StatusClock.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

using frame::FormatStatusClock;
using frame::StatusClock;

namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi, int weekday)
{
    LocalDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.weekday = weekday;
    return t;
}

} // namespace

TEST(StatusClock, TheTextIsTheEraDateWeekdayAndTwelveHourTime)
{
    struct Case {
        LocalDateTime at;
        std::wstring text;
    };
    // Weekdays count from 0 for 日 and are passed in, not worked out from the date; 9 has no name
    // and leaves the brackets empty. Hour 12 gives PM 0 and 14 gives PM 2.
    const Case cases[] = {
        {At(2025, 5, 1, 14, 5, 4), L"令和 7年 5月 1日 (木)  PM 2:05"},
        {At(2025, 12, 31, 0, 0, 3), L"令和 7年 12月 31日 (水)  AM 0:00"},
        {At(2024, 6, 9, 12, 30, 0), L"令和 6年 6月 9日 (日)  PM 0:30"},
        {At(2019, 5, 1, 11, 59, 3), L"令和 元年 5月 1日 (水)  AM 11:59"},
        {At(2019, 4, 30, 23, 1, 2), L"平成 31年 4月 30日 (火)  PM 11:01"},
        {At(2025, 1, 4, 9, 7, 9), L"令和 7年 1月 4日 ()  AM 9:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatStatusClock(c.at), c.text) << c.at.year << "-" << c.at.month << "-" << c.at.day;
}

TEST(StatusClock, TheTextDoesNotFollowTheProcessLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Copied into a string, since the next setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::wstring text = FormatStatusClock(At(2025, 5, 4, 9, 15, 0));
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(text, L"令和 7年 5月 4日 (日)  AM 9:15");
    EXPECT_EQ(text.find(L"Sun"), std::wstring::npos);
}

TEST(StatusClock, TheTextIsRebuiltOnlyWhenTheMinuteChanges)
{
    StatusClock clock;
    std::wstring text;
    EXPECT_TRUE(clock.Update(At(2025, 5, 1, 14, 5, 4), text));
    // Emptied so that an update returning false but still writing the text would show.
    text.clear();
    EXPECT_FALSE(clock.Update(At(2025, 5, 1, 14, 5, 4), text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(clock.Update(At(2025, 5, 1, 14, 6, 4), text));
    EXPECT_EQ(text, L"令和 7年 5月 1日 (木)  PM 2:06");
}
