/*
 * Checks the text form of a reminder time in both directions: FormatReminderTime for values in and
 * out of range, and ParseReminderTime in its lenient and its strict mode.
 */
#include "model/ReminderTime.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReminderTime, Format)
{
    // Hours are held to -48 to 48 and minutes to 0 to 59 when formatted, so 60 hours and -5
    // minutes show as 48:00, and -60 and 75 as -48:59. A reminder that is off gives an empty text
    // whatever its numbers are.
    struct Case {
        ReminderTime r;
        const wchar_t* text;
    } cases[] = {
        {{true, 60, -5}, L"48:00"},
        {{true, -60, 75}, L"-48:59"},
        {{true, 9, 5}, L"9:05"},
        {{true, -3, 0}, L"-3:00"},
        {{false, 9, 5}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReminderTime(c.r), c.text);
}

TEST(ReminderTime, Parse)
{
    // The two modes fail differently. Lenient reading takes full-width digits and a bare hour but
    // turns the reminder off for "a9", "9:" or a leading blank. Strict reading accepts such a
    // blank and even "x:y", which gives 0:00. There "930" is hour 930, held to 48, and "12:345"
    // ends after two minute digits.
    struct Case {
        const wchar_t* text;
        bool lenient;
        bool on;
        int hour, minute;
    } cases[] = {
        {L"\xFF19", true, true, 9, 0},        // full-width nine
        {L"\xFF11\xFF12\xFF1A\xFF13\xFF10", true, true, 12, 30},
        {L"9:5", true, true, 9, 5},
        {L"a9", true, false, 0, 0},
        {L"9:", true, false, 0, 0},
        {L" 9", true, false, 0, 0},
        {L"-1:30", true, true, -1, 30},
        {L"930", false, true, 48, 0},
        {L"9", false, false, 0, 0},
        {L"", false, false, 0, 0},
        {L"", true, false, 0, 0},
        {L"12:345", false, true, 12, 34},
        {L" 9:00", false, true, 9, 0},
        {L"7:-5", false, true, 7, 0},
        {L"99999999999999:99", false, true, 48, 59},
        {L"x:y", false, true, 0, 0},           // unreadable parts stay 0
        {L"10:30", false, true, 10, 30},
    };
    for (const Case& c : cases) {
        ReminderTime r = ParseReminderTime(c.text, c.lenient);
        EXPECT_EQ(r.on, c.on) << c.text;
        EXPECT_EQ(r.hour, c.hour) << c.text;
        EXPECT_EQ(r.minute, c.minute) << c.text;
    }
}
