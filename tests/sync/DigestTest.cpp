/*
 * Checks how a digest record turns values into short JSON strings and how it is filled from a
 * task. The value tests cover the text forms alone: UTC timestamps, numbers, and day offsets
 * counted from the creation day. The record tests then write whole objects and read them back
 * through Python's JSON reader, which keeps the order of pairs. The last group fills records from
 * tasks in the fixture's tree, whose clock stands at 2024-05-10 09:00 UTC.
 */
#include "sync/Digest.h"

#include "tests/sync/DigestTestSupport.h"

#include <gtest/gtest.h>

namespace {

using digesttest::DigestTreeTest;
using digesttest::HasKey;
using digesttest::ReadJsonLines;
using digesttest::ValueOf;

DateValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateValue::FromDateTime(y, mo, d, h, mi, s); }

TEST(DigestValues, TimestampsAreUtcWithTheStandardBias)
{
    // Null, invalid and zero dates give no text. The hour has no leading zero: 9:05:07 in Japan
    // less nine hours is "0:05:07", and 3:00 on 1 January falls back into the previous year.
    struct Case {
        const char* zone;
        DateValue local;
        const wchar_t* text;
    } cases[] = {
        {"UTC0", DateValue::Null(), L""},
        {"UTC0", DateValue::Invalid(), L""},
        {"UTC0", DateValue(0.0), L""},
        {"UTC0", At(2024, 5, 10, 9, 5, 7), L"2024-05-10 9:05:07"},
        {"JST-9", At(2024, 5, 10, 9, 5, 7), L"2024-05-10 0:05:07"},
        {"JST-9", At(2024, 1, 1, 3, 0, 0), L"2023-12-31 18:00:00"},
        // Summer time is not applied: Berlin counts one hour all year round.
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 7, 1, 12, 0, 0), L"2024-07-01 11:00:00"},
    };
    for (const Case& c : cases) {
        // The zone is set before the conversion and restored at the end of each round.
        testsupport::ScopedTimeZone tz(c.zone);
        EXPECT_EQ(digest::TimestampText(c.local), c.text) << c.zone << " " << Utf8FromWide(c.text);
    }
}

TEST(DigestValues, NumbersDropZerosAndTinyValues)
{
    // Only an exact zero gives an empty text; a tiny value such as 0.000001 is rounded and still
    // written as "0".
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {{0.0, L""}, {2.0, L"2"}, {1.25, L"1.25"}, {-0.5, L"-0.5"}, {0.000001, L"0"}, {100.0, L"100"}};
    for (const Case& c : cases)
        EXPECT_EQ(digest::NumberText(c.value), c.text) << c.value;
}

TEST(DigestValues, DayOffsetsCountFromTheCreationDay)
{
    // The time of day must not count: from 15:00 on the 10th to midnight on the 12th is only 1.375
    // days, yet the offset is 2 because counting starts at midnight of the 10th.
    const DateValue created = At(2024, 5, 10, 15, 0, 0);
    // Fractions are cut toward zero, so noon on the 8th, 1.5 days before, gives -1. Times are
    // first rounded to whole seconds: 0.4 seconds before the 12th counts as the 12th and gives 2,
    // while 0.6 seconds before it gives 1. A missing date on either side gives an empty text.
    struct Case {
        DateValue created;
        DateValue date;
        const wchar_t* text;
    } cases[] = {
        {created, At(2024, 5, 12), L"2"},
        {created, At(2024, 5, 10), L"0"},
        {created, At(2024, 5, 10, 23, 59, 59), L"0"},
        {created, At(2024, 5, 9), L"-1"},
        {created, At(2024, 5, 8, 12, 0, 0), L"-1"},
        {created, DateValue(At(2024, 5, 12).Value() - 0.4 / 86400.0), L"2"},
        {created, DateValue(At(2024, 5, 12).Value() - 0.6 / 86400.0), L"1"},
        {created, DateValue::Null(), L""},
        {created, DateValue::Invalid(), L""},
        {created, DateValue(0.0), L""},
        {DateValue::Null(), At(2024, 5, 12), L""},
        {DateValue(0.0), At(2024, 5, 12), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digest::DayOffsetText(c.created, c.date), c.text) << Utf8FromWide(FormatDateText(c.date));
}

TEST(Digest, NewRecordWritesOnlyItsId)
{
    CDigest record;
    EXPECT_EQ(record.deg_max, 100.0);
    EXPECT_TRUE(record.begin.IsNull());
    // The null id is sixteen zero bytes, or 22 Base64 characters without padding. The default
    // deg_max of 100 is not written, as progress is off.
    EXPECT_EQ(record.ToJson(), L"{\"id\":\"AAAAAAAAAAAAAAAAAAAAAA\"}");
}

TEST(Digest, EveryFieldInItsPlaceAndForm)
{
    // Japan's zone makes a missed conversion visible: the creation time 15:00 must be written as
    // 6:00, and the change on the 11th at 8:30 moves to the 10th at 23:30.
    testsupport::ScopedTimeZone tz("JST-9");
    CDigest r;
    r.id = GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    r.revision = 7;
    // This is also the base of the day offsets below; the check date, 10 June, is 21 days to the
    // end of May plus 10, which gives "31".
    r.ct = At(2024, 5, 10, 15, 0, 0);
    r.mt = At(2024, 5, 11, 8, 30, 0);
    r.len = DateSpan{2.5, DateValue::valid};
    r.begin = At(2024, 5, 12);
    r.end = At(2024, 5, 14);
    r.begin_act = At(2024, 5, 10);
    r.end_act = At(2024, 5, 9);
    r.plan_begin = At(2024, 5, 13);
    r.plan_end = At(2024, 5, 15);
    r.stop = At(2024, 5, 20);
    r.check = At(2024, 6, 10);
    r.reminder = At(2024, 5, 12, 9, 30, 0);
    r.name = L"会議 \"A\"/B";
    r.comment = L"1行目\n2行目";
    r.state = 5;
    r.group = 2;
    r.progress_on = true;
    r.deg = 30.5;
    // A zero minimum is dropped, so the expected list has no "dmin".
    r.deg_min = 0.0;
    r.deg_max = 60.0;
    auto read = ReadJsonLines(r.ToJson());
    ASSERT_TRUE(read.ok) << read.error;
    const digesttest::Pairs expected = {
        {L"id", GuidToBase64(r.id)},
        {L"sn", L"7"},
        {L"ct", L"2024-05-10 6:00:00"},
        {L"mt", L"2024-05-10 23:30:00"},
        {L"len", L"2.5"},
        {L"b", L"2"},
        {L"e", L"4"},
        {L"ba", L"0"},
        {L"ea", L"-1"},
        {L"bc", L"3"},
        {L"ec", L"5"},
        {L"sp", L"10"},
        {L"ck", L"31"},
        {L"rem", L"2024-05-12 0:30:00"},
        {L"na", L"会議 \"A\"/B"},
        {L"co", L"1行目\n2行目"},
        {L"st", L"5"},
        {L"gp", L"2"},
        {L"d", L"1"},
        {L"dval", L"30.5"},
        {L"dmax", L"60"},
    };
    ASSERT_EQ(read.lines.size(), 1u);
    // Compares whole lists, so a wrong order or an extra pair fails as well as a wrong value.
    EXPECT_EQ(read.lines[0], expected);
    EXPECT_EQ(GuidToBase64(r.id).size(), 22u);
}

TEST(Digest, ProgressPairsOnlyWithProgressOn)
{
    // The last four flags say which keys must appear. With progress on, "d" is written even at
    // degree 0, while "dval" is left out; "dmax" comes from the default of 100 and "dmin" is
    // absent because its default is zero.
    struct Case {
        bool on;
        double deg;
        bool d, dval, dmin, dmax;
    } cases[] = {
        {false, 30.0, false, false, false, false},
        {true, 0.0, true, false, false, true},
        {true, 30.0, true, true, false, true},
    };
    for (const Case& c : cases) {
        CDigest r;
        r.progress_on = c.on;
        r.deg = c.deg;
        auto read = ReadJsonLines(r.ToJson());
        ASSERT_TRUE(read.ok) << read.error;
        const auto& pairs = read.lines.at(0);
        EXPECT_EQ(HasKey(pairs, L"d"), c.d) << c.on << c.deg;
        EXPECT_EQ(HasKey(pairs, L"dval"), c.dval) << c.on << c.deg;
        EXPECT_EQ(HasKey(pairs, L"dmin"), c.dmin) << c.on << c.deg;
        EXPECT_EQ(HasKey(pairs, L"dmax"), c.dmax) << c.on << c.deg;
    }
}

TEST(Digest, LengthNeedsAValidStatus)
{
    CDigest r;
    // The span holds 3.0 in both halves of the test, so the status alone decides whether "len" is
    // written.
    r.len = DateSpan{3.0, DateValue::invalid};
    EXPECT_FALSE(HasKey(ReadJsonLines(r.ToJson()).lines.at(0), L"len"));
    r.len = DateSpan{3.0, DateValue::valid};
    EXPECT_EQ(ValueOf(ReadJsonLines(r.ToJson()).lines.at(0), L"len"), L"3");
}

TEST(Digest, HostileTextsReadBackExactly)
{
    // The control characters need an explicit length because the first is a zero. The byte order
    // mark is a separate literal since the "b" of "bom" would otherwise be read as another
    // hexadecimal digit.
    const std::wstring texts[] = {
        L"\"", L"\\", L"\\\"", L"</script>", L"a\tb\bc\fd\re\nf", std::wstring(L"\0\x01\x1f", 3),
        L"\x7f\x80\x9f", L"改行\n😀\U0001F9D1\u200D\U0001F4BB", L"\U0010FFFF", L"\xFEFF" L"bom",
    };
    for (const std::wstring& text : texts) {
        CDigest r;
        r.name = text;
        r.comment = text + L"/" + text;
        auto read = ReadJsonLines(r.ToJson());
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(ValueOf(read.lines.at(0), L"na"), text);
        EXPECT_EQ(ValueOf(read.lines.at(0), L"co"), text + L"/" + text);
    }
}

class DigestSetTaskTest : public DigestTreeTest {};

TEST_F(DigestSetTaskTest, CopiesTheTaskAndItsPlan)
{
    CTask* folder = AddTask(file_, L"folder", true);
    CTask* task = AddPlanned(folder, L"task", Today(2), Today(4));
    task->comment = L"note";
    task->ms = 12;
    task->mt = Today(-1);
    task->p = true;
    task->deg = 5;
    task->deg_min = 1;
    task->deg_max = 9;
    task->check = Today(1);
    task->reminder = ReminderTime{true, 9, 30};
    // The plan dates come through cached calendar data, so the caches are emptied after the last
    // change and before SetTask.
    Refresh();
    CDigest r;
    r.SetTask(task);
    EXPECT_EQ(r.id, task->id);
    EXPECT_EQ(r.name, L"task");
    EXPECT_EQ(r.comment, L"note");
    EXPECT_EQ(r.revision, 12);
    EXPECT_EQ(r.ct, task->ct);
    EXPECT_EQ(r.mt, task->mt);
    EXPECT_EQ(r.begin, Today(2));
    EXPECT_EQ(r.end, Today(4));
    EXPECT_EQ(r.plan_begin, Today(2));
    EXPECT_EQ(r.plan_end, Today(4));
    EXPECT_EQ(r.check, Today(1));
    // The reminder's 9:30 is placed on the planned first day: 9.5 of 24 hours after the start of
    // Today(2).
    EXPECT_EQ(r.reminder, Today(2) + 9.5 / 24.0);
    EXPECT_TRUE(r.progress_on);
    EXPECT_EQ(r.deg, 5.0);
    EXPECT_EQ(r.deg_min, 1.0);
    EXPECT_EQ(r.deg_max, 9.0);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.group, 0);
}

TEST_F(DigestSetTaskTest, ReminderWithoutPlanFallsOnToday)
{
    CTask* task = AddTask(file_, L"task");
    task->reminder = ReminderTime{true, 14, 0};
    Refresh();
    CDigest r;
    r.SetTask(task);
    EXPECT_TRUE(r.plan_begin.IsNull());
    // With no plan there is no first day, so 14:00 is added to the fixture's today.
    EXPECT_EQ(r.reminder, Today() + 14.0 / 24.0);
    task->reminder.on = false;
    // Filling the same record again must clear the earlier reminder, not merely skip it.
    r.SetTask(task);
    EXPECT_TRUE(r.reminder.IsNull());
}

TEST_F(DigestSetTaskTest, TheFoldersCalendarDecidesTheToday)
{
    // A folder calendar whose day starts 24 hours late: its today is the
    // day before the file's.
    CTask* folder = AddTask(file_, L"folder", true);
    CCalendar own;
    own.AddRule(DayValue{L"休み", 0.0, 0});
    folder->SetCalendar(&own);
    // Checked before the pointer is used on the next line.
    ASSERT_TRUE(folder->calendar);
    // The offset goes to the calendar the folder holds, reached through the folder, not to the
    // local one.
    folder->calendar->SetTimeOffset(-24);
    CTask* task = AddTask(folder, L"task");
    task->reminder = ReminderTime{true, 8, 0};
    CDigest r;
    r.SetTask(task);
    // The task has no plan, so its reminder falls on today as the folder's calendar sees it: 9 May
    // at 8:00, not 10 May.
    EXPECT_EQ(r.reminder, Today(-1) + 8.0 / 24.0);
}

} // namespace
