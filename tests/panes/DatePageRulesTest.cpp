// The rules behind the date pages' check boxes and typed values.
#include "panes/DatePageRules.h"

#include "tests/panes/PageTestSupport.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

TEST(DatePageRules, TypedLengthsWithinTenYearsAreAccepted)
{
    struct Case {
        const wchar_t* text;
        std::optional<double> days;
    };
    // The number at the start counts and the rest is ignored, so 7日 gives 7, and a text without a
    // number gives 0. Full-width characters read as their plain forms, which is why －１ is refused
    // like -1. The limits 0 and 3650, ten years of 365 days, are themselves accepted; 3650.5 is
    // not.
    const Case cases[] = {
        {L"１２", 12.0},   {L"3650", 3650.0}, {L"1.5", 1.5},           {L"0", 0.0},
        {L"abc", 0.0},     {L"", 0.0},        {L"7日", 7.0},           {L"3650.5", std::nullopt},
        {L"-1", std::nullopt}, {L"4000", std::nullopt}, {L"－１", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(datepage::ParseLengthText(c.text), c.days) << std::string(QString::fromWCharArray(c.text).toUtf8());
}

// A reminder box filled again: the user's text stays for the task it showed
// while the task's reminder is the one it showed (typing not yet applied
// stays pending) or is what the text reads as; another task, a reminder
// changed since (a merge) or switched off fills it anew.
TEST(DatePageRules, AReminderBoxKeepsTheUsersTextWhileItsReminderStands)
{
    const TaskPtr task = CTask::Create();
    const TaskPtr other = CTask::Create();
    const ReminderTime nine{true, 9, 0};
    const ReminderTime ten{true, 10, 30};
    struct Case {
        const char* name;
        const CTask* shown_task;
        ReminderTime shown;
        ReminderTime now;
        const wchar_t* text;
        // Whether the user changed the text since the box was filled. Text that was not typed and
        // differs from the reminder is not kept.
        bool typed;
        bool keep;
        // True only for kept text that the task does not hold yet; a box filled anew has nothing
        // pending.
        bool pending;
    };
    // 9:0 reads as 9:00, so it stays with nothing left to apply. 10:3 does not read as 10:30, so
    // when the reminder has become 10:30 the box is filled anew, while a typed 10:30 stays.
    const Case cases[] = {
        {"typing over an unchanged reminder", task.get(), nine, nine, L"10:3", true, true, true},
        {"the text of the reminder", task.get(), nine, nine, L"9:00", false, true, false},
        {"typed back to the reminder", task.get(), nine, nine, L"9:0", true, true, false},
        {"the reminder became the typed one", task.get(), nine, ten, L"10:30", true, true, false},
        {"another program changed the reminder", task.get(), nine, ten, L"10:3", true, false, false},
        {"text not typed that differs", task.get(), nine, nine, L"0", false, false, false},
        {"another task shown before", other.get(), nine, nine, L"10:3", true, false, false},
        {"nothing shown before", nullptr, nine, nine, L"10:3", true, false, false},
        {"the reminder switched off", task.get(), nine, ReminderTime{}, L"10:3", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        task->reminder = c.now;
        // Goes in as what the box showed last and comes back updated.
        datepage::BoxShown<ReminderTime> shown{c.shown_task, c.shown};
        const datepage::BoxRefill refill = datepage::RefillReminderBox(c.text, c.typed, *task, shown);
        EXPECT_EQ(refill.keep, c.keep);
        EXPECT_EQ(refill.pending, c.pending);
        // Whether or not the text is kept, the record moves on to this task and its present
        // reminder, so the next refill compares against them.
        EXPECT_EQ(shown.task, task.get());
        EXPECT_TRUE(datepage::SameReminder(shown.value, c.now));
    }
}

TEST(DatePageRules, ReminderCheckTakesTheDaysOffsetAsItsHour)
{
    struct Case {
        const wchar_t* offset; // null: key missing
        bool on;
        int hour;
    };
    // A missing key gives hour 6 and a negative offset is raised to 0. Switched off, the hour is 0
    // even with 5 stored.
    const Case cases[] = {{L"5", true, 5}, {L"6", true, 6}, {L"-3", true, 0}, {L"0", true, 0},
                          {nullptr, true, 6}, {L"5", false, 0}};
    for (const Case& c : cases) {
        // A new profile for each case, so the key of the case before cannot hide a missing one.
        CProfile profile;
        if (c.offset != nullptr)
            profile.SetString(L"Calendar", L"TimeOfst", c.offset);
        const ReminderTime reminder = datepage::ReminderForCheck(profile, c.on);
        EXPECT_EQ(reminder.on, c.on);
        EXPECT_EQ(reminder.hour, c.hour) << (c.offset ? std::string(QString::fromWCharArray(c.offset).toUtf8()) : "missing");
        EXPECT_EQ(reminder.minute, 0);
        // The hour has no leading zero and the minutes have two digits, as in 5:00. A reminder
        // that is off gives an empty text.
        EXPECT_EQ(QString::fromStdWString(FormatReminderTime(reminder)),
                  c.on ? QStringLiteral("%1:00").arg(c.hour) : QString());
    }
}

TEST(DatePageRules, CalendarDatesKeepTheDayAndDropNothingElse)
{
    EXPECT_EQ(datepage::ToQDate(Day(2024, 2, 29)), QDate(2024, 2, 29));
    EXPECT_EQ(datepage::ToQDate(Day(2024, 2, 29) + 0.75), QDate(2024, 2, 29)) << "18:00 is still that day";
    // Null and Invalid are different values here, yet both become an invalid QDate. The way back
    // from an invalid QDate gives Null.
    EXPECT_FALSE(datepage::ToQDate(DateValue::Null()).isValid());
    EXPECT_FALSE(datepage::ToQDate(DateValue::Invalid()).isValid());
    EXPECT_EQ(datepage::FromQDate(QDate(2025, 12, 31)), Day(2025, 12, 31));
    EXPECT_TRUE(datepage::FromQDate(QDate()).IsNull());
}

// GoogleTest does not let one suite mix TEST and TEST_F, so the tests that need a document have a
// suite of their own.
class DatePageRulesTest : public TaskPageTest {};

TEST_F(DatePageRulesTest, SwitchedPlanDatesSnapToThePlanRange)
{
    const DateValue today = DateValue::Today();
    // Off: null. On without a date: today.
    EXPECT_TRUE(datepage::PlanDateForCheck(*doc_, *task_, false, false).IsNull());
    EXPECT_EQ(datepage::PlanDateForCheck(*doc_, *task_, true, false), today);

    // A begin and a length: the end snaps to the end of the plan range.
    task_->begin = Day(2024, 5, 6); // a Monday
    task_->len = DateSpan{3.0, DateValue::valid};
    // The last argument asks for the end of the plan instead of its begin. The begin counts as the
    // first day: 6, 7 and 8 May make three.
    const DateValue end = datepage::PlanDateForCheck(*doc_, *task_, true, true);
    EXPECT_TRUE(end > task_->begin) << "the range ends after its begin";
    EXPECT_EQ(end, Day(2024, 5, 8)) << "three days from Monday (a calendar without rules works every day)";
}

TEST_F(DatePageRulesTest, SwitchedLengthIsOneDayOrTheWorkingDaysOfThePlan)
{
    // Switching off gives a span that is not valid, which differs from a valid length of 0.
    EXPECT_FALSE(datepage::LengthForCheck(*doc_, *task_, false).IsValid());
    DateSpan length = datepage::LengthForCheck(*doc_, *task_, true);
    EXPECT_TRUE(length.IsValid());
    EXPECT_EQ(length.days, 1.0) << "no plan end: one day";

    task_->begin = Day(2024, 5, 6);
    // Both ends count, so 6 to 10 May is five days although the dates lie only four apart.
    task_->end = Day(2024, 5, 10);
    length = datepage::LengthForCheck(*doc_, *task_, true);
    EXPECT_TRUE(length.IsValid());
    EXPECT_EQ(length.days, 5.0) << "Monday to Friday";

    // (A task of its own: the calendar keeps each task's plan range.)
    CTask* longer = AddTask(file_, L"長期");
    // The two dates lie 1461 days apart, 366 for 2020 and 365 for each of the next three years,
    // well over the limit.
    longer->begin = Day(2020, 1, 1);
    longer->end = Day(2024, 1, 1);
    EXPECT_EQ(datepage::LengthForCheck(*doc_, *longer, true).days, 0.0) << "spans over 1080 days count 0";
}
