/*
 * Checks how the tasks of a file are chosen for the digest, given a state and a group, and put in
 * order. The first tests take the two steps of grouping alone: MakeDigestGroupBounds works out the
 * last days of the week and month from a today, and DigestGroupOf places an entry by its state and
 * then by its date within those bounds. The fixture tests then build small task trees and run
 * CollectDigestEntries over them. The tree and the profile settings must be in place before
 * Refresh, and Refresh comes before collecting, except where a test needs a calendar's shifted
 * today kept.
 */
#include "sync/DigestEntries.h"

#include "tests/sync/DigestTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using digesttest::DigestTreeTest;

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

// The offset names the weekday a week starts on, with 0 for Sunday, and the week ends on the day
// before it. From Monday 13 May 2024 the distance to the end is (offset + 5) % 7 days: offset 1
// gives 6 and so Sunday the 19th. INT32_MAX leaves 1 modulo 7 and gives the same day, while
// INT32_MIN leaves -2, which counts as 5 and gives 3 days, Thursday the 16th.
TEST(DigestGroupBounds, WeekEndsBeforeTheWeekOffsetsDay)
{
    struct Case {
        DateValue today;
        int32_t weekOffset;
        DateValue endOfWeek;
    } cases[] = {
        // Weeks from Monday (offset 1): a Sunday ends its own week.
        {Day(2024, 5, 12), 1, Day(2024, 5, 12)},
        {Day(2024, 5, 13), 1, Day(2024, 5, 19)},
        {Day(2024, 5, 10), 1, Day(2024, 5, 12)},
        // Weeks from Sunday: Saturday ends them.
        {Day(2024, 5, 10), 0, Day(2024, 5, 11)},
        {Day(2024, 5, 11), 0, Day(2024, 5, 11)},
        {Day(2024, 5, 12), 0, Day(2024, 5, 18)},
        // Weeks from Saturday.
        {Day(2024, 5, 10), 6, Day(2024, 5, 10)},
        // Numbers outside 0..6 count modulo 7.
        {Day(2024, 5, 13), 8, Day(2024, 5, 19)},
        {Day(2024, 5, 13), -6, Day(2024, 5, 19)},
        {Day(2024, 5, 13), INT32_MAX, Day(2024, 5, 13) + double((INT32_MAX % 7 + 5) % 7)},
        {Day(2024, 5, 13), INT32_MIN, Day(2024, 5, 13) + double(((INT32_MIN % 7) + 7 + 5) % 7)},
    };
    for (const Case& c : cases) {
        const DigestGroupBounds b = MakeDigestGroupBounds(c.today, c.weekOffset);
        EXPECT_EQ(b.end_of_week, c.endOfWeek) << Utf8FromWide(FormatDateText(c.today)) << " " << c.weekOffset;
        EXPECT_EQ(b.end_of_next_week, c.endOfWeek + 7.0);
        EXPECT_EQ(b.tomorrow, c.today + 1.0);
        // Today may itself be the last day of its week, so the distance runs from 0 to 6 and never
        // reaches 7.
        EXPECT_GE(b.end_of_week - b.today, 0.0);
        EXPECT_LE(b.end_of_week - b.today, 6.0);
    }
}

// The last day is inclusive: on 28 February 2023 the month ends today, not a month later. February
// 2024 covers the leap day and December the step over the year's end.
TEST(DigestGroupBounds, MonthEndsOnItsLastDay)
{
    struct Case {
        DateValue today;
        DateValue endOfMonth;
    } cases[] = {
        {Day(2024, 5, 10), Day(2024, 5, 31)},
        {Day(2024, 2, 10), Day(2024, 2, 29)},
        {Day(2023, 2, 28), Day(2023, 2, 28)},
        {Day(2024, 12, 15), Day(2024, 12, 31)},
        {Day(2024, 4, 1), Day(2024, 4, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDigestGroupBounds(c.today, 0).end_of_month, c.endOfMonth)
            << Utf8FromWide(FormatDateText(c.today));
}

TEST(DigestGroupOf, ByStateAndByDate)
{
    // Friday 2024-05-10, weeks from Monday: the week ends on Sunday the 12th,
    // the next on the 19th, the month on the 31st.
    const DigestGroupBounds b = MakeDigestGroupBounds(Day(2024, 5, 10), 1);
    // Half a second as a fraction of a day. The case that uses it adds 0.8 of it, 0.4 seconds past
    // midnight, which must still count as today (group 2), while noon of the same day already
    // falls in group 5 with tomorrow.
    const double halfSecond = 0.5 / 86400.0;
    // State is looked at before date: states 7 and 8 give groups 10 and 11 whatever the date, and
    // a state 8 entry dated today without a plan still gets 11. Mode changes the result for state
    // 2 alone, where mode 1 gives group 1 instead of 4. For state 5 the nearest bound wins, so the
    // 11th is group 5 as tomorrow although it also lies in this week, and the 19th is group 7
    // although it also lies in this month.
    struct Case {
        int32_t state;
        DateValue date;
        // Matters for state 5 dated today: with a plan the entry is group 2, without one group 3.
        // On the 11th both give group 5.
        bool hasPlan;
        int32_t mode;
        int32_t group;
    } cases[] = {
        {1, Day(2024, 5, 1), true, 0, 1},
        {2, Day(2024, 5, 1), true, 0, 4},
        {2, Day(2024, 5, 1), true, 1, 1},
        {2, Day(2024, 5, 1), true, 2, 4},
        {3, Day(2024, 5, 1), true, 1, 4},
        {4, Day(2024, 5, 1), true, 0, 1},
        {7, Day(2024, 6, 1), true, 0, 10},
        {8, Day(2024, 6, 1), true, 0, 11},
        {8, Day(2024, 5, 10), false, 0, 11},
        {5, Day(2024, 5, 9), true, 0, 2},
        {5, Day(2024, 5, 10), true, 0, 2},
        {5, Day(2024, 5, 10), false, 0, 3},
        {5, Day(2024, 5, 10) + 0.4 * halfSecond * 2, true, 0, 2},
        {5, Day(2024, 5, 10) + 0.5, true, 0, 5},
        {5, Day(2024, 5, 11), true, 0, 5},
        {5, Day(2024, 5, 11), false, 0, 5},
        {5, Day(2024, 5, 12), true, 0, 6},
        {5, Day(2024, 5, 13), true, 0, 7},
        {5, Day(2024, 5, 19), true, 0, 7},
        {5, Day(2024, 5, 20), true, 0, 8},
        {5, Day(2024, 5, 31), true, 0, 8},
        {5, Day(2024, 6, 1), true, 0, 9},
        {5, Day(2025, 1, 1), true, 0, 9},
    };
    for (const Case& c : cases) {
        DigestEntry entry;
        entry.state = c.state;
        entry.sort_date = c.date;
        entry.has_plan = c.hasPlan;
        EXPECT_EQ(DigestGroupOf(entry, b, c.mode), c.group)
            << "state " << c.state << " " << Utf8FromWide(FormatDateText(c.date)) << " mode " << c.mode;
    }
}

// Adds collecting and lookup by name to the shared tree fixture. Tests that call
// CollectDigestEntries themselves, without Collect, have to see to Refresh on their own.
class DigestEntriesTest : public DigestTreeTest {
protected:
    std::vector<DigestEntry> Collect()
    {
        // Refresh has to follow the last change to the tree or settings, so it is done here and
        // not in the tests.
        Refresh();
        std::vector<DigestEntry> entries;
        CollectDigestEntries(file_, GroupToday(), entries);
        return entries;
    }
    // Gives the first entry whose task has this name, or null if the task was not chosen. The
    // pointer leads into the given vector, so the vector must outlive it and must not grow
    // meanwhile.
    const DigestEntry* Find(const std::vector<DigestEntry>& entries, const std::wstring& name)
    {
        for (const DigestEntry& e : entries)
            if (e.task->name == name)
                return &e;
        return nullptr;
    }
};

TEST_F(DigestEntriesTest, ChoosesTasksAndTheirStatesAndGroups)
{
    // Each case builds its tasks under an empty file; "t" is the task asked
    // about. Today is Friday 2024-05-10; weeks start on Monday.
    app_.GetProfile().SetString(L"Calendar", L"WeekOfst", L"1");
    // Today(n) lies n days from 10 May, so Today(2) is Sunday the 12th, Today(12) the 22nd and
    // Today(30) 9 June. State and group are compared for chosen tasks only; the zeros in the other
    // rows are fillers.
    struct Case {
        const char* what;
        std::function<void(CTask*)> build;
        bool chosen;
        int32_t state;
        int32_t group;
    } cases[] = {
        {"plan begins today", [this](CTask* f) { AddPlanned(f, L"t", Today(), Today(2)); }, true, 5, 2},
        {"plan begins tomorrow", [this](CTask* f) { AddPlanned(f, L"t", Today(1), Today(2)); }, true, 5, 5},
        {"plan begins on Sunday", [this](CTask* f) { AddPlanned(f, L"t", Today(2), Today(3)); }, true, 5, 6},
        {"plan begins next week", [this](CTask* f) { AddPlanned(f, L"t", Today(5), Today(6)); }, true, 5, 7},
        {"plan begins later in May", [this](CTask* f) { AddPlanned(f, L"t", Today(12), Today(13)); }, true, 5,
         8},
        {"plan begins in June", [this](CTask* f) { AddPlanned(f, L"t", Today(30), Today(31)); }, true, 5, 9},
        {"plan began before today", [this](CTask* f) { AddPlanned(f, L"t", Today(-2), Today(3)); }, true, 4, 1},
        {"started on plan",
         [this](CTask* f) { AddPlanned(f, L"t", Today(-1), Today(3))->begin_act = Today(-1); }, true, 3, 4},
        {"started, plan ended",
         [this](CTask* f) { AddPlanned(f, L"t", Today(-3), Today(-1))->begin_act = Today(-3); }, true, 1, 1},
        {"started, behind plan",
         [this](CTask* f) {
             // The plan runs from 6 to 14 May and the task was begun on its first day. With p set
             // and deg at 0 the state is 2, where the task started on plan above gets 3.
             CTask* task = AddPlanned(f, L"t", Today(-4), Today(4));
             task->begin_act = Today(-4);
             task->p = true;
             task->deg = 0;
         },
         true, 2, 4},
        {"finished",
         [this](CTask* f) {
             // An actual end takes the task out although its plan runs on until tomorrow.
             CTask* task = AddPlanned(f, L"t", Today(-1), Today(1));
             task->begin_act = Today(-1);
             task->end_act = Today();
         },
         false, 0, 0},
        {"stopped", [this](CTask* f) { AddPlanned(f, L"t", Today(), Today(1))->stop = Today(); }, false, 0, 0},
        {"no dates at all", [this](CTask* f) { AddTask(f, L"t"); }, true, 5, 3},
        {"a folder without dates", [this](CTask* f) { AddTask(f, L"t", true); }, false, 0, 0},
        // A length alone gives a plan that starts today.
        {"a length only",
         [this](CTask* f) { AddTask(f, L"t")->len = DateSpan{2.0, DateValue::valid}; }, true, 5, 2},
        {"a typed task without dates", [this](CTask* f) { AddTask(f, L"t")->type = L"x"; }, false, 0, 0},
        {"a typed task with a plan",
         [this](CTask* f) { AddPlanned(f, L"t", Today(), Today(1))->type = L"x"; }, false, 0, 0},
        {"a folder with a plan", [this](CTask* f) {
             // A folder is left out when it has no dates, as above, but one with a plan of its own
             // is chosen like a plain task.
             CTask* folder = AddPlanned(f, L"t", Today(), Today(1));
             folder->folder = true;
         }, true, 5, 2},
        {"under a folder off the To-Do list",
         [this](CTask* f) {
             // The task has no To-Do setting of its own here and takes the folder's, so switching
             // the folder off removes it.
             CTask* folder = AddTask(f, L"folder", true);
             folder->todo = false;
             AddPlanned(folder, L"t", Today(), Today(1));
         },
         false, 0, 0},
        {"on the To-Do list under a folder that is off",
         [this](CTask* f) {
             // A task's own setting overrides what it would take from its folder.
             CTask* folder = AddTask(f, L"folder", true);
             folder->todo = false;
             AddPlanned(folder, L"t", Today(), Today(1))->todo = true;
         },
         true, 5, 2},
        {"below a folder on the list inside one that is off",
         [this](CTask* f) {
             // The nearest setting on the way up decides: inner says yes before outer's no is
             // reached.
             CTask* outer = AddTask(f, L"outer", true);
             outer->todo = false;
             CTask* inner = AddTask(outer, L"inner", true);
             inner->todo = true;
             AddPlanned(inner, L"t", Today(), Today(1));
         },
         true, 5, 2},
        {"a file off the To-Do list",
         [this](CTask* f) {
             // The file node counts as the last step of that way up. This setting outlives the
             // case, which is why the loop resets it.
             f->todo = false;
             AddPlanned(f, L"t", Today(), Today(1));
         },
         false, 0, 0},
        {"waiting for an unfinished predecessor",
         [this](CTask* f) {
             // With relationship 1 on the folder, t waits for the child before it. Its plan still
             // lies ahead, which gives state 8, and state 8 puts it in group 11 and not in group
             // 6, where its Sunday begin alone would put it.
             CTask* folder = AddTask(f, L"chain", true);
             folder->relationship = 1;
             AddPlanned(folder, L"first", Today(), Today(1));
             AddPlanned(folder, L"t", Today(2), Today(3));
         },
         true, 8, 11},
        {"waiting with its plan begun",
         [this](CTask* f) {
             // The same chain, but t should have begun on 9 May while the first task is still
             // open: that is state 7, group 10.
             CTask* folder = AddTask(f, L"chain", true);
             folder->relationship = 1;
             AddPlanned(folder, L"first", Today(-3), Today(1));
             AddPlanned(folder, L"t", Today(-1), Today(3));
         },
         true, 7, 10},
        {"waiting without dates",
         [this](CTask* f) {
             // Without the chain an undated task would be state 5, group 3; waiting takes
             // precedence over that.
             CTask* folder = AddTask(f, L"chain", true);
             folder->relationship = 1;
             AddPlanned(folder, L"first", Today(), Today(1));
             AddTask(folder, L"t");
         },
         true, 8, 11},
        {"a waiting folder",
         [this](CTask* f) {
             // A folder with a plan is chosen when it is free to start, as seen above, but not
             // while it waits.
             CTask* folder = AddTask(f, L"chain", true);
             folder->relationship = 1;
             AddPlanned(folder, L"first", Today(), Today(1));
             AddPlanned(folder, L"t", Today(2), Today(3))->folder = true;
         },
         false, 0, 0},
        {"the predecessor finished",
         [this](CTask* f) {
             // Once the first task has an actual end, t no longer waits and is grouped by its date
             // again: the 12th ends the week, so group 6.
             CTask* folder = AddTask(f, L"chain", true);
             folder->relationship = 1;
             CTask* first = AddPlanned(folder, L"first", Today(-2), Today(-1));
             first->begin_act = Today(-2);
             first->end_act = Today(-1);
             AddPlanned(folder, L"t", Today(2), Today(3));
         },
         true, 5, 6},
        {"in a closed folder",
         [this](CTask* f) {
             // Whether a folder is shown open has no bearing on the digest.
             CTask* folder = AddTask(f, L"folder", true);
             folder->open = false;
             AddPlanned(folder, L"t", Today(1), Today(1));
         },
         true, 5, 5},
    };
    for (const Case& c : cases) {
        // The file node is shared by all cases, so its children and its To-Do setting must go back
        // to the start, or one case would leak into the next.
        file_->RemoveAllChildren();
        file_->todo = boost::logic::indeterminate;
        c.build(file_);
        auto entries = Collect();
        const DigestEntry* entry = Find(entries, L"t");
        // Both outcomes are asserted, so a task that should stay out fails the test too. After
        // this line a null entry is an expected one and is skipped.
        ASSERT_EQ(entry != nullptr, c.chosen) << c.what;
        if (!entry)
            continue;
        EXPECT_EQ(entry->state, c.state) << c.what;
        EXPECT_EQ(entry->group, c.group) << c.what;
    }
}

// An undated task borrows today as its sort date, so has_plan is what still tells it from a task
// planned for today.
TEST_F(DigestEntriesTest, SortDateIsThePlanBeginElseToday)
{
    AddPlanned(file_, L"planned", Today(3), Today(4));
    AddTask(file_, L"bare");
    auto entries = Collect();
    const DigestEntry* planned = Find(entries, L"planned");
    const DigestEntry* bare = Find(entries, L"bare");
    ASSERT_TRUE(planned && bare);
    EXPECT_TRUE(planned->has_plan);
    EXPECT_EQ(planned->sort_date, Today(3));
    EXPECT_FALSE(bare->has_plan);
    EXPECT_EQ(bare->sort_date, Today());
}

TEST_F(DigestEntriesTest, ThresholdLeavesLaterTasksOut)
{
    // With the To-Do window at "today" a task planned for tomorrow is later
    // (state 6); having dates, it stays out. A task without dates stays in.
    digesttest::ScopedTodoThreshold today(0);
    AddPlanned(file_, L"tomorrow", Today(1), Today(2));
    AddPlanned(file_, L"today", Today(), Today(2));
    AddTask(file_, L"bare");
    // Its length gives it a plan after "tomorrow": later, and not bare.
    AddTask(file_, L"length")->len = DateSpan{1.0, DateValue::valid};
    auto entries = Collect();
    EXPECT_EQ(Find(entries, L"tomorrow"), nullptr);
    EXPECT_EQ(Find(entries, L"length"), nullptr);
    ASSERT_NE(Find(entries, L"today"), nullptr);
    ASSERT_NE(Find(entries, L"bare"), nullptr);
    // The undated task sorts as today and has no plan, hence group 3.
    EXPECT_EQ(Find(entries, L"bare")->group, 3);
}

// Priority goes first, from 2 down to -2, so a task of 30 May with priority 2 stands before
// everything due today. Equal priorities go by rising state, then by date.
TEST_F(DigestEntriesTest, SortedByPriorityThenStateThenDate)
{
    AddPlanned(file_, L"B late", Today(-2), Today(3), 0);
    AddPlanned(file_, L"A in June", Today(30), Today(31), 1);
    AddPlanned(file_, L"B tomorrow", Today(1), Today(2), 0);
    AddPlanned(file_, L"urgent later", Today(20), Today(21), 2);
    AddPlanned(file_, L"A today", Today(), Today(1), 1);
    AddPlanned(file_, L"B today 1", Today(), Today(1), 0);
    AddPlanned(file_, L"D", Today(), Today(1), -2);
    AddPlanned(file_, L"B today 2", Today(), Today(1), 0);
    AddPlanned(file_, L"C", Today(-5), Today(1), -1);
    // Begun on plan, this task is state 3 and goes before "B late", state 4, although "B late" has
    // the earlier begin.
    CTask* started = AddPlanned(file_, L"B started", Today(-1), Today(3), 0);
    started->begin_act = Today(-1);
    auto entries = Collect();
    std::vector<std::wstring> names;
    for (const DigestEntry& e : entries)
        names.push_back(e.task->name);
    // "B today 1" and "B today 2" are equal in priority, state and date and keep the order they
    // were added in. "C" is state 4, yet its priority -1 keeps it behind every B.
    const std::vector<std::wstring> expected = {L"urgent later", L"A today",   L"A in June", L"B started",
                                                L"B late",       L"B today 1", L"B today 2", L"B tomorrow",
                                                L"C",            L"D"};
    EXPECT_EQ(names, expected);
}

// One tree is collected three times with other settings, so values kept from an earlier run would
// show. Mode 1 moves the state 2 task to group 1, and a mode that is no number leaves it in 4.
// With week offset 0 the week ends on Saturday the 11th, so Sunday falls into next week, group 7;
// Saturday stays in group 5 as tomorrow either way.
TEST_F(DigestEntriesTest, GroupModeAndWeekComeFromTheSettings)
{
    CTask* behind = AddPlanned(file_, L"behind", Today(-4), Today(4));
    behind->begin_act = Today(-4);
    behind->p = true;
    AddPlanned(file_, L"Saturday", Today(1), Today(2));
    AddPlanned(file_, L"Sunday", Today(2), Today(3));
    struct Case {
        const wchar_t* mode;
        const wchar_t* weekOffset;
        int32_t behindGroup;
        int32_t sundayGroup;
    } cases[] = {
        {L"1", L"1", 1, 6},
        {L"2", L"0", 4, 7},
        {L"x", L"1", 4, 6},
    };
    for (const Case& c : cases) {
        app_.GetProfile().SetString(L"ToDo", L"GroupView_Mode", c.mode);
        app_.GetProfile().SetString(L"Calendar", L"WeekOfst", c.weekOffset);
        auto entries = Collect();
        ASSERT_NE(Find(entries, L"behind"), nullptr);
        EXPECT_EQ(Find(entries, L"behind")->state, 2);
        EXPECT_EQ(Find(entries, L"behind")->group, c.behindGroup) << Utf8FromWide(c.mode);
        EXPECT_EQ(Find(entries, L"Saturday")->group, 5);
        EXPECT_EQ(Find(entries, L"Sunday")->group, c.sundayGroup) << Utf8FromWide(c.weekOffset);
    }
}

TEST_F(DigestEntriesTest, GroupsCountFromTheGivenToday)
{
    // The other file's calendar starts its day 24 hours late, so its today
    // is yesterday: the states follow the task's file, the groups the today
    // the caller gives (the program gives the current file's).
    CTask* other = AddFile(L"other");
    Record(other).calendar->SetTimeOffset(-24);
    // The plan begins on 10 May, one day ahead of the other file's today, the 9th, but on the very
    // day the caller passes.
    AddPlanned(other, L"t", Today(), Today(1));
    current_file_ = file_;
    std::vector<DigestEntry> entries;
    CollectDigestEntries(other, GroupToday(), entries); // no Refresh: it would renew the offset's today
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, 5);       // tomorrow in the other file's days
    EXPECT_EQ(entries[0].group, 2);       // but today for the current file
}

TEST_F(DigestEntriesTest, AppendsAfterWhatTheListHolds)
{
    AddPlanned(file_, L"t", Today(), Today(1));
    std::vector<DigestEntry> entries(1);
    // The held entry gets the priority that sorts last and a group no task gets here, so sorting
    // it along with the new entries or overwriting it would show.
    entries[0].priority = -2;
    entries[0].group = 42;
    Refresh();
    CollectDigestEntries(file_, GroupToday(), entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].group, 42);
    EXPECT_EQ(entries[1].task->name, L"t");
}

} // namespace
