/*
 * Checks the conversion between a ReservationRule and the plain values the dialog shows, in both
 * directions and without a window. Opening turns stored numbers into list indexes, and storing
 * writes the chosen kind's values over an existing rule. The enabling, the day note and the
 * refusal at OK are worked out from the form alone. The kinds share the rule's n and w: a date
 * rule keeps its day and month there, an interval rule its count and start date, so the kind must
 * be known before either is read.
 */
#include "dialogs/ReservationForm.h"

#include "foundation/base/Guid.h"
#include "model/ReservationRule.h"
#include "model/RuleDates.h"

#include <gtest/gtest.h>

namespace {

// A fixed day keeps the results independent of the clock. It is also the start date a new rule
// opens with.
const DateValue kToday = DateValue::FromDate(2024, 5, 10);

// Works on a copy and returns it, so the caller's rule stays as it was. Passing an existing rule
// shows which fields storing leaves alone; with the default argument the form is stored into a new
// one.
ReservationRule Stored(const ReservationForm& form, ReservationRule rule = {})
{
    StoreReservationForm(form, rule);
    return rule;
}

} // namespace

TEST(ReservationForm, ANewRuleOpensWithTheDefaults)
{
    const ReservationForm form = ReservationFormFromRule(ReservationRule(), kToday);
    EXPECT_EQ(form.kind, 0);
    EXPECT_EQ(form.month_index, 1); // "毎月"
    EXPECT_EQ(form.day, 1);
    EXPECT_EQ(form.offset_index, 1); // "指定日をタスク予定日とする(標準)"
    EXPECT_EQ(form.holiday_index, 0);
    EXPECT_EQ(form.priority_index, 2); // "優先度 B"
    EXPECT_EQ(form.interval, 1);
    EXPECT_EQ(form.start, kToday);
    EXPECT_TRUE(form.reminder.empty());
}

TEST(ReservationForm, OpeningShowsEachKindsParametersAndClampsDayAndInterval)
{
    ReservationRule rule;
    rule.dm = 1;
    rule.n = 3;
    // The weekday list starts at 0 and w at 1, so 6 opens as index 5. The week in n is used as it
    // stands.
    rule.w = 6;
    rule.ofst = -1;
    rule.hm = 2;
    // The priority list runs from high to low: the index is 2 - tp, here 2 - (-2) = 4, and tp 0 is
    // index 2. The offset list is shifted by one instead, so -1 opens as 0.
    rule.tp = -2;
    rule.tr = ReminderTime{true, 8, 5};
    ReservationForm form = ReservationFormFromRule(rule, kToday);
    EXPECT_EQ(form.week_index, 3);
    EXPECT_EQ(form.weekday_index, 5);
    EXPECT_EQ(form.offset_index, 0);
    EXPECT_EQ(form.holiday_index, 2);
    EXPECT_EQ(form.priority_index, 4);
    EXPECT_EQ(form.reminder, L"8:05");
    // n and w hold the week and the weekday here. They must not leak into the date kind's month
    // and day.
    EXPECT_EQ(form.month_index, 1); // other kinds keep their defaults

    // Starts from a fresh rule, so nothing of the weekday case is carried over.
    rule = ReservationRule();
    rule.dm = 3;
    rule.n = 1000;
    rule.w = 0;
    rule.a = 0;
    form = ReservationFormFromRule(rule, kToday);
    EXPECT_EQ(form.interval, kReservationIntervalMax);
    // A start of 0 shows the earliest date the numbers can name.
    EXPECT_EQ(form.start, DateValue::FromDate(1900, 1, 1));

    rule = ReservationRule();
    // Opening cuts the day to 31, although 32 is accepted when the user types it.
    rule.n = 45;
    EXPECT_EQ(ReservationFormFromRule(rule, kToday).day, 31);
}

TEST(ReservationForm, EnablingFollowsTheKindAndEveryDayHidesTheDay)
{
    struct Case {
        int kind;
        int month;
        bool monthOn, dayOn, dayShown, weekdayOn, monthEndOn, intervalOn;
    };
    // Being shown and being enabled are separate. The day is hidden whenever the month index is 0,
    // even for the weekday kind, and enabled only for kind 0 with another index. Kind 2 with index
    // 3 therefore shows it disabled.
    const Case cases[] = {
        {0, 1, true, true, true, false, false, false},   {0, 0, true, false, false, false, false, false},
        {1, 1, false, false, true, true, false, false},  {1, 0, false, false, false, true, false, false},
        {2, 3, false, false, true, false, true, false},  {3, 1, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " month " << c.month);
        ReservationForm form;
        form.kind = c.kind;
        form.month_index = c.month;
        const ReservationEnabling e = ReservationEnablingOf(form);
        EXPECT_EQ(e.month, c.monthOn);
        EXPECT_EQ(e.day, c.dayOn);
        EXPECT_EQ(e.day_shown, c.dayShown);
        EXPECT_EQ(e.weekday, c.weekdayOn);
        EXPECT_EQ(e.month_end, c.monthEndOn);
        EXPECT_EQ(e.interval, c.intervalOn);
    }
}

TEST(ReservationForm, TheDayIsCutToTheMonthsLength)
{
    struct Case {
        int month;
        int day;
        int32_t w;
        int32_t n;
    };
    // The stored month is the index minus one: 0 gives -1 for every day, 1 gives 0 for every
    // month, 3 gives 2 for February. The day is cut to the month's length, so index 5 with day 31
    // is stored as w 4 and n 30. February is special: 29 stays, but 30 to 32 become 28, not 29. A
    // day of 0 is raised to 1.
    const Case cases[] = {
        {3, 31, 2, 28},  // "2月": its end, every year
        {3, 30, 2, 28},
        {3, 29, 2, 29},  // 29 February as typed, made in leap years
        {3, 28, 2, 28},
        {1, 31, 0, 31},  // "毎月"
        {0, 31, -1, 31}, // "毎日"
        {5, 31, 4, 30},  // "4月"
        {3, 32, 2, 28},  // 32 passes the edit's check
        {13, 32, 12, 31},
        {2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "month " << c.month << " day " << c.day);
        ReservationForm form;
        form.month_index = c.month;
        form.day = c.day;
        const ReservationRule rule = Stored(form);
        EXPECT_EQ(rule.w, c.w);
        EXPECT_EQ(rule.n, c.n);
    }
}

// A day OK does not store as typed gets a note of what it stores, and so
// does 29 February, which waits for leap years: a later day of February
// becomes its end, the 31st and 32nd of a month of 30 days its 30th, the
// 32nd of a month of 31 days its 31st, each made every year; the 32nd of
// every month becomes the 31st, which months of 30 days lack. A day stored
// as typed, every day, a refused day and the other kinds get none.
TEST(ReservationForm, TheNoteSaysWhatBecomesOfADayTheMonthLacks)
{
    struct Case {
        const char* name;
        int kind, month, day;
        const wchar_t* note;
    };
    // Index 5 with day 31 is April, so the note names 4月31日 and then 4月30日, the day that is
    // stored. Days 33 and 99 get no note because OK refuses them and nothing would be stored.
    // Index -1 has no month to name.
    const Case cases[] = {
        {"2月29日", 0, 3, 29, L"2月29日のタスクは、うるう年にだけ作成されます。\n平年の2月には作成されません。"},
        {"2月30日", 0, 3, 30, L"2月30日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。"},
        {"2月31日", 0, 3, 31, L"2月31日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。"},
        {"2月32日", 0, 3, 32, L"2月32日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。"},
        {"4月31日", 0, 5, 31, L"4月31日は、4月30日として保存されます。\nタスクは毎年4月30日に作成されます。"},
        {"6月32日", 0, 7, 32, L"6月32日は、6月30日として保存されます。\nタスクは毎年6月30日に作成されます。"},
        {"9月31日", 0, 10, 31, L"9月31日は、9月30日として保存されます。\nタスクは毎年9月30日に作成されます。"},
        {"11月31日", 0, 12, 31, L"11月31日は、11月30日として保存されます。\nタスクは毎年11月30日に作成されます。"},
        {"1月32日", 0, 2, 32, L"1月32日は、1月31日として保存されます。\nタスクは毎年1月31日に作成されます。"},
        {"12月32日", 0, 13, 32, L"12月32日は、12月31日として保存されます。\nタスクは毎年12月31日に作成されます。"},
        {"毎月32日", 0, 1, 32, L"毎月32日は、毎月31日として保存されます。\n31日のない月には作成されません。"},
        {"2月28日", 0, 3, 28, L""},
        {"4月30日", 0, 5, 30, L""},
        {"2月99日, refused at OK", 0, 3, 99, L""},
        {"4月33日, refused at OK", 0, 5, 33, L""},
        {"3月31日", 0, 4, 31, L""},
        {"毎月31日", 0, 1, 31, L""},
        {"毎日", 0, 0, 29, L""},
        {"毎日, 32", 0, 0, 32, L""},
        {"weekday kind", 1, 3, 29, L""},
        {"weekday kind, 4月31日 left in the date fields", 1, 5, 31, L""},
        {"no month chosen", 0, -1, 32, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReservationForm form;
        form.kind = c.kind;
        form.month_index = c.month;
        form.day = c.day;
        EXPECT_EQ(ReservationDayNote(form), c.note);
    }
}

TEST(ReservationForm, TheIntervalIsAtLeastOneAndCappedForMonthsAndYears)
{
    struct Case {
        int interval;
        int unit;
        int32_t n;
    };
    // The cap depends on the unit: 60 becomes 48 for unit 1 and 20 becomes 10 for unit 2, while
    // 1000 stays for unit 0. A count of 48 is still allowed. Zero and negative counts become 1 in
    // each unit tried.
    const Case cases[] = {{60, 1, 48}, {20, 2, 10}, {1000, 0, 1000}, {48, 1, 48}, {0, 0, 1}, {-5, 1, 1}, {0, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " unit " << c.unit);
        ReservationForm form;
        form.kind = 3;
        form.interval = c.interval;
        form.unit_index = c.unit;
        form.start = DateValue::FromDate(2024, 5, 1);
        const ReservationRule rule = Stored(form);
        EXPECT_EQ(rule.n, c.n);
        EXPECT_EQ(rule.a, c.unit);
        // The start date is packed into one number, year * 10000 + month * 100 + day: 20240000 +
        // 500 + 1 = 20240501.
        EXPECT_EQ(rule.w, 20240501);
        // The generator finds a next date for every stored interval rule.
        EXPECT_TRUE(IsDateSet(rule.GetOccurrence(kToday)));
    }
}

TEST(ReservationForm, StartDatesAreClampedToTheYmdRange)
{
    ReservationForm form;
    form.kind = 3;
    // A later start is moved to the last day of 2100, and the second half shows that this day
    // itself is allowed.
    form.start = DateValue::FromDate(2150, 3, 1);
    EXPECT_EQ(Stored(form).w, 21001231);
    form.start = DateValue::FromDate(2100, 12, 31);
    EXPECT_EQ(Stored(form).w, 21001231);
}

TEST(ReservationForm, OnlyTheChosenKindsParametersAreStored)
{
    ReservationRule rule;
    rule.dm = 3;
    rule.n = 7;
    rule.w = 20240101;
    rule.a = 0;
    ReservationForm form = ReservationFormFromRule(rule, kToday);
    form.kind = 2;
    form.month_end_index = 4;
    form.week_index = 5; // another kind's entry: not stored
    // The old interval rule is passed in, so the fields the new kind does not use can be compared
    // with their former values.
    rule = Stored(form, rule);
    EXPECT_EQ(rule.dm, 2);
    EXPECT_EQ(rule.n, 4);
    // Still the start date of the interval rule. The month-end kind replaces only the kind and n
    // here and leaves w and a alone.
    EXPECT_EQ(rule.w, 20240101);
    EXPECT_EQ(rule.a, 0);
}

TEST(ReservationForm, IdNextDateAndTexts)
{
    ReservationRule rule;
    // Set beforehand to show that storing clears it; a date found for the former parameters need
    // not fit the new ones.
    rule.next = DateValue::FromDate(2024, 6, 1);
    ReservationForm form;
    form.name = L"月次報告";
    form.task_name = L"報告 %m月";
    form.comment = L"一行目\r\n二行目";
    form.reminder = L"９：３０"; // full-width, read leniently
    form.priority_index = 0;
    rule = Stored(form, rule);
    // The rule has an id after the first store, and the second store below must keep it, so an
    // edited rule remains the same rule.
    EXPECT_FALSE(IsNullGuid(rule.id));
    EXPECT_TRUE(rule.next.IsNull());
    EXPECT_EQ(rule.name, L"月次報告");
    EXPECT_EQ(rule.tn, L"報告 %m月");
    EXPECT_EQ(rule.tc, L"一行目\r\n二行目");
    // The reverse of opening: index 0 gives 2 - 0 = 2.
    EXPECT_EQ(rule.tp, 2);
    EXPECT_TRUE(rule.tr.on);
    EXPECT_EQ(rule.tr.hour, 9);
    EXPECT_EQ(rule.tr.minute, 30);

    const GUID kept = rule.id;
    // A text that is no time turns the reminder off and does not make storing fail.
    form.reminder = L"あとで";
    rule = Stored(form, rule);
    EXPECT_EQ(rule.id, kept);
    EXPECT_FALSE(rule.tr.on);
}

TEST(ReservationForm, ValuesOutsideTheListsAreKeptNotReplacedBySentinels)
{
    // None of these values has a list entry. For w, 14 would need index 15, but the list ends at
    // 13 for December.
    ReservationRule rule;
    rule.ofst = 5;
    rule.hm = 9;
    rule.tp = 7;
    rule.w = 14;
    const ReservationForm form = ReservationFormFromRule(rule, kToday);
    EXPECT_EQ(form.offset_index, -1);
    EXPECT_EQ(form.holiday_index, -1);
    EXPECT_EQ(form.priority_index, -1);
    EXPECT_EQ(form.month_index, -1);
    // An index of -1 means that nothing is chosen, and storing then leaves the rule's field alone.
    // Converted like a normal index, it would turn the priority into 2 - (-1) = 3 and lose the 7.
    const ReservationRule stored = Stored(form, rule);
    EXPECT_EQ(stored.ofst, 5);
    EXPECT_EQ(stored.hm, 9);
    EXPECT_EQ(stored.tp, 7);
    EXPECT_EQ(stored.w, 14);
}

TEST(ReservationForm, OnlyTheChosenKindsDayIsCheckedAtOk)
{
    // Day 32 passes because storing cuts it to the month's last day. Storing would also raise a 0
    // to 1 without a word, so this check is what tells the user. With month index 0 or another
    // kind the day is not used, and whatever is left in its box must not block OK.
    struct Case {
        const char* name;
        int kind;
        int monthIndex;
        int day;
        bool refused;
    } cases[] = {
        {"date, every month, day 99", 0, 1, 99, true},
        {"date, every month, day 0", 0, 1, 0, true},
        {"date, in March, day 33", 0, 4, 33, true},
        {"date, every month, day 32", 0, 1, 32, false},
        {"date, every month, day 1", 0, 1, 1, false},
        {"date, every day (no day in use), day 99", 0, 0, 99, false},
        {"weekday, the date's day box at 99", 1, 1, 99, false},
        {"month end, the date's day box at 0", 2, 1, 0, false},
        {"interval, the date's day box at 500", 3, 1, 500, false},
    };
    for (const Case& c : cases) {
        ReservationForm form;
        form.kind = c.kind;
        form.month_index = c.monthIndex;
        form.day = c.day;
        EXPECT_EQ(ReservationDayRefused(form), c.refused) << c.name;
    }
}
