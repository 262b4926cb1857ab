/*
 * Checks the date ranges a calendar derives for tasks: the planned range, the actual range and the
 * span that combines the two. The expected dates rest on the fixture's calendar, where today is
 * 2024/01/10, weekends and Monday 1/8 are free and Friday 1/12 counts half. A planned range comes
 * from the task's own dates, from one date and a length walked over working days, or from the
 * tasks before it. Planned results are cached by task address in plan_ranges, so a test that edits
 * a task has to call UpdateToday before a new answer can appear.
 */
#include "WorkCalendarSupport.h"

#include "foundation/text/Unicode.h"

#include <string>
#include <vector>

namespace {

const DateValue kNull = DateValue::Null();

// Turns null into a word, so that an expected null range compares like a date and a failure
// message shows readable values.
std::string Text(const DateValue& d) { return d.IsNull() ? "null" : Utf8FromWide(FormatDateText(d)); }

} // namespace

using PlanRangeTest = WorkCalendarTest;

TEST_F(PlanRangeTest, OwnDatesAndLength)
{
    // A length is used up by adding day values, starting with the begin day itself, until the sum
    // reaches it. From Thursday 1/11 a length of 2 gives 1 + 0.5 for Thursday and Friday, nothing
    // for the weekend, and passes 2 on Monday 1/15. With an end instead of a begin the same walk
    // runs backwards: 1/10, 1/9 and, past the holiday and the weekend, 1/5 make 3. Lengths below 0
    // or above 1095 give no range.
    struct Case {
        const char* what;
        DateValue begin, end;
        DateSpan len;
        bool found;
        DateValue planBegin, planEnd;
    } cases[] = {
        {"begin and end", Ymd(2024, 1, 9), Ymd(2024, 1, 12), {}, true, Ymd(2024, 1, 9), Ymd(2024, 1, 12)},
        {"begin and end on one day", Ymd(2024, 1, 9), Ymd(2024, 1, 9), {}, true, Ymd(2024, 1, 9), Ymd(2024, 1, 9)},
        {"begin after end", Ymd(2024, 1, 12), Ymd(2024, 1, 9), Days(3), false, kNull, kNull},
        {"Friday + 3 over a weekend", Ymd(2024, 1, 19), kNull, Days(3), true, Ymd(2024, 1, 19), Ymd(2024, 1, 23)},
        {"Friday + 0", Ymd(2024, 1, 19), kNull, Days(0), true, Ymd(2024, 1, 19), Ymd(2024, 1, 19)},
        {"Friday + 3 over a weekend and a holiday", Ymd(2024, 1, 5), kNull, Days(3), true, Ymd(2024, 1, 5),
         Ymd(2024, 1, 10)},
        {"2.5 days end on the third", Ymd(2024, 1, 9), kNull, Days(2.5), true, Ymd(2024, 1, 9), Ymd(2024, 1, 11)},
        {"half day completes 1.5", Ymd(2024, 1, 11), kNull, Days(1.5), true, Ymd(2024, 1, 11), Ymd(2024, 1, 12)},
        {"half day falls short of 2", Ymd(2024, 1, 11), kNull, Days(2), true, Ymd(2024, 1, 11), Ymd(2024, 1, 15)},
        {"walk from a free day", Ymd(2024, 1, 13), kNull, Days(1), true, Ymd(2024, 1, 13), Ymd(2024, 1, 15)},
        {"begin, no length", Ymd(2024, 1, 9), kNull, {}, false, kNull, kNull},
        {"begin, invalid length", Ymd(2024, 1, 9), kNull, DateSpan{3, DateValue::invalid}, false, kNull, kNull},
        {"length -1", Ymd(2024, 1, 9), kNull, Days(-1), false, kNull, kNull},
        {"length 1096", Ymd(2024, 1, 9), kNull, Days(1096), false, kNull, kNull},
        {"end - 3 over a weekend", kNull, Ymd(2024, 1, 23), Days(3), true, Ymd(2024, 1, 19), Ymd(2024, 1, 23)},
        {"end - 3 over a holiday", kNull, Ymd(2024, 1, 10), Days(3), true, Ymd(2024, 1, 5), Ymd(2024, 1, 10)},
        {"end - 0", kNull, Ymd(2024, 1, 10), Days(0), true, Ymd(2024, 1, 10), Ymd(2024, 1, 10)},
        {"end, no length", kNull, Ymd(2024, 1, 10), {}, false, kNull, kNull},
        {"begin invalid counts as unset", DateValue::Invalid(), Ymd(2024, 1, 23), Days(1), true, Ymd(2024, 1, 23),
         Ymd(2024, 1, 23)},
        {"no dates, first task starts today", kNull, kNull, Days(2), true, Ymd(2024, 1, 10), Ymd(2024, 1, 11)},
        {"no dates, no length", kNull, kNull, {}, false, kNull, kNull},
    };
    for (const Case& c : cases) {
        // Empties the cache for this round. Together with removing the task at the end of the loop
        // it keeps the cases apart: the undated case must find no earlier task to follow, or it
        // would not start today.
        cal->UpdateToday();
        TaskPtr t = Add();
        t->begin = c.begin;
        t->end = c.end;
        t->len = c.len;
        // Twice: the second answer comes from the cache and must agree.
        for (int round = 0; round < 2; ++round) {
            // Start from a date no case expects, which shows that a failed call overwrites both
            // outputs with null.
            DateValue b = Ymd(2000, 1, 1), e = Ymd(2000, 1, 1);
            EXPECT_EQ(cal->GetPlanRange(t.get(), &b, &e, false), c.found) << c.what << " round " << round;
            EXPECT_EQ(Text(b), Text(c.planBegin)) << c.what << " round " << round;
            EXPECT_EQ(Text(e), Text(c.planEnd)) << c.what << " round " << round;
        }
        CTask::RemoveChild(t.get(), file.get());
    }
}

TEST_F(PlanRangeTest, LongestLengthIsReached)
{
    TaskPtr t = Add();
    t->begin = Ymd(2024, 1, 9);
    t->len = Days(1095);
    DateValue b, e;
    ASSERT_TRUE(cal->GetPlanRange(t.get(), &b, &e, false));
    // SumDayValues returns 0 when the ends lie more than 1080 days apart, so the sum is taken in
    // two pieces that share no day: begin to begin + 1000, then begin + 1001 to the end. The last
    // day may carry the total past the length, because half days leave fractions, hence the
    // tolerance of 1.
    EXPECT_NEAR(cal->SumDayValues(b, b + 1000.0) + cal->SumDayValues(b + 1001.0, e), 1095.0, 1.0);
    // With five working days a week, 1095 days need about 1095 * 7 / 5 = 1533 calendar days. The
    // bound leaves 10 days of slack.
    EXPECT_GT(e - b, 1095.0 * 7 / 5 - 10);
}

TEST_F(PlanRangeTest, NullArgumentsGiveFalse)
{
    TaskPtr t = Add();
    t->begin = Ymd(2024, 1, 9);
    t->end = Ymd(2024, 1, 10);
    DateValue b, e;
    EXPECT_FALSE(cal->GetPlanRange(nullptr, &b, &e, false));
    EXPECT_FALSE(cal->GetPlanRange(t.get(), nullptr, &e, false));
    EXPECT_FALSE(cal->GetPlanRange(t.get(), &b, nullptr, false));
    EXPECT_FALSE(cal->GetActualRange(nullptr, &b, &e, false));
    EXPECT_FALSE(cal->GetActualRange(t.get(), &b, nullptr, false));
    // A call with a null argument must not leave a cache entry, not even when the task itself is
    // valid and has dates.
    EXPECT_TRUE(cal->plan_ranges.empty());
}

TEST_F(PlanRangeTest, TasksWithoutDatesFollowTheTasksBefore)
{
    TaskPtr folder = Add();
    folder->folder = true;
    folder->begin = Ymd(2024, 1, 15);
    folder->end = Ymd(2024, 1, 31);
    TaskPtr first = Add(folder.get()); // no dates: after its parent's end
    first->len = Days(1);
    TaskPtr a = Add(folder.get());
    a->begin = Ymd(2024, 1, 9);
    a->end = Ymd(2024, 1, 11);
    TaskPtr b = Add(folder.get());
    b->len = Days(2); // 1/12 (0.5), weekend, 1/15, 1/16
    TaskPtr none = Add(folder.get());
    none->begin = Ymd(2024, 1, 20);
    none->end = Ymd(2024, 1, 19); // no range: passed over
    TaskPtr noLen = Add(folder.get());
    TaskPtr c = Add(folder.get());
    c->len = Days(1);

    // Ask the last one first: the ones before it are decided on the way.
    DateValue bb, be;
    // The undated task c takes the day after the nearest earlier sibling that has a range. noLen
    // and none have none, so c follows b, whose own range must first be worked out from the end of
    // a.
    ASSERT_TRUE(cal->GetPlanRange(c.get(), &bb, &be, false));
    EXPECT_EQ(Text(bb), "2024/01/17");
    EXPECT_EQ(Text(be), "2024/01/17");
    ASSERT_TRUE(cal->GetPlanRange(b.get(), &bb, &be, false));
    EXPECT_EQ(Text(bb), "2024/01/12");
    EXPECT_EQ(Text(be), "2024/01/16");
    EXPECT_FALSE(cal->GetPlanRange(noLen.get(), &bb, &be, false));
    ASSERT_TRUE(cal->GetPlanRange(first.get(), &bb, &be, false));
    // As the first child it has no earlier sibling, so it starts the day after the folder's end of
    // 1/31.
    EXPECT_EQ(Text(bb), "2024/02/01");
    EXPECT_EQ(Text(be), "2024/02/01");

    // Asked in the other order on a fresh cache the answers are the same.
    cal->UpdateToday();
    ASSERT_TRUE(cal->GetPlanRange(b.get(), &bb, &be, false));
    EXPECT_EQ(Text(be), "2024/01/16");
    ASSERT_TRUE(cal->GetPlanRange(c.get(), &bb, &be, false));
    EXPECT_EQ(Text(bb), "2024/01/17");
}

TEST_F(PlanRangeTest, LongChainOfUndatedTasks)
{
    const int n = 5000;
    std::vector<TaskPtr> tasks;
    tasks.reserve(n);
    for (int i = 0; i < n; ++i) {
        TaskPtr t = CTask::Create(nullptr, nullptr);
        // With no dates and a zero length, each task occupies just the day after the one before
        // it, and free days are not skipped: the first falls on today, tasks[10] on today + 10 and
        // the last on today + 4999.
        t->len = Days(0);
        t->parent = file.get();
        file->children.push_back(t);
        tasks.push_back(t);
    }
    DateValue b, e;
    ASSERT_TRUE(cal->GetPlanRange(tasks.back().get(), &b, &e, false));
    EXPECT_TRUE(b == today + (n - 1)) << Text(b);
    // Asking for the last task decides the whole chain, and each task on the way leaves its own
    // cache entry.
    EXPECT_EQ(cal->plan_ranges.size(), static_cast<size_t>(n));
    ASSERT_TRUE(cal->GetPlanRange(tasks[10].get(), &b, &e, false));
    EXPECT_TRUE(b == today + 10.0);
}

TEST_F(PlanRangeTest, CacheHoldsUntilTodayIsRenewed)
{
    TaskPtr t = Add();
    t->begin = Ymd(2024, 1, 9);
    DateValue b, e;
    // A begin without an end or a length gives no range, and that failure is cached as well.
    EXPECT_FALSE(cal->GetPlanRange(t.get(), &b, &e, false));
    ASSERT_EQ(cal->plan_ranges.count(t.get()), 1u);
    t->len = Days(1); // the failure stays cached
    EXPECT_FALSE(cal->GetPlanRange(t.get(), &b, &e, false));
    EXPECT_TRUE(b.IsNull() && e.IsNull());
    cal->UpdateToday();
    ASSERT_TRUE(cal->GetPlanRange(t.get(), &b, &e, false));
    EXPECT_EQ(Text(e), "2024/01/09");
    t->len = Days(2); // a found range stays cached too
    EXPECT_TRUE(cal->GetPlanRange(t.get(), &b, &e, false));
    EXPECT_EQ(Text(e), "2024/01/09");
}

TEST_F(PlanRangeTest, DestroyedTaskLeavesNoCachedRange)
{
    CCalendar other; // every live calendar forgets the task
    TaskPtr t = Add();
    t->begin = Ymd(2024, 1, 9);
    t->end = Ymd(2024, 1, 9);
    DateValue b, e;
    ASSERT_TRUE(cal->GetPlanRange(t.get(), &b, &e, false));
    ASSERT_TRUE(other.GetPlanRange(t.get(), &b, &e, false));
    // Kept as a lookup key and not dereferenced. The cache is keyed by address, so an entry that
    // outlived its task would be taken for the range of a later task allocated at the same place.
    const CTask* address = t.get();
    CTask::RemoveChild(t.get(), file.get());
    // The test holds a reference of its own, so taking the task out of its parent is not enough to
    // destroy it.
    t.reset();
    EXPECT_EQ(cal->plan_ranges.count(address), 0u);
    EXPECT_EQ(other.plan_ranges.count(address), 0u);

    // New tasks, one of which usually lands at the freed address: none of
    // them sees the old range.
    std::vector<TaskPtr> fresh;
    for (int i = 0; i < 8; ++i) {
        TaskPtr n = Add();
        n->begin = Ymd(2024, 2, 1);
        n->end = Ymd(2024, 2, 2);
        fresh.push_back(n);
    }
    for (const TaskPtr& n : fresh) {
        ASSERT_TRUE(cal->GetPlanRange(n.get(), &b, &e, false));
        EXPECT_EQ(Text(b), "2024/02/01");
    }
}

TEST_F(PlanRangeTest, WalkStopsWhenNoDayWorks)
{
    CCalendar idle;
    // Rules of value 0 for all seven weekdays mean that no walk can ever collect a full day. The
    // search has to give up in each form: forwards from a begin, backwards from an end, and
    // forwards from today.
    for (int w = 0; w < 7; ++w)
        idle.AddRule(WeekdayRule(w, 0.0));
    struct Case {
        DateValue begin, end;
    } cases[] = {{Ymd(2024, 1, 9), kNull}, {kNull, Ymd(2024, 1, 9)}, {kNull, kNull}};
    for (const Case& c : cases) {
        TaskPtr t = Add();
        t->begin = c.begin;
        t->end = c.end;
        t->len = Days(1);
        DateValue b, e;
        EXPECT_FALSE(idle.GetPlanRange(t.get(), &b, &e, false));
        EXPECT_TRUE(b.IsNull() && e.IsNull());
        // A zero length needs no working day.
        idle.UpdateToday();
        // The failed answer for length 1 is cached, so the new length would go unnoticed without
        // the UpdateToday before it.
        t->len = Days(0);
        EXPECT_TRUE(idle.GetPlanRange(t.get(), &b, &e, false));
        CTask::RemoveChild(t.get(), file.get());
    }
}

TEST_F(PlanRangeTest, FolderModeSpansTheDirectChildren)
{
    TaskPtr folder = Add();
    folder->folder = true;
    folder->begin = Ymd(2024, 3, 1);
    folder->end = Ymd(2024, 3, 2);
    TaskPtr a = Add(folder.get());
    a->begin = Ymd(2024, 1, 15);
    a->end = Ymd(2024, 1, 16);
    TaskPtr sub = Add(folder.get());
    sub->folder = true;
    sub->begin = Ymd(2024, 1, 17);
    sub->end = Ymd(2024, 1, 18);
    TaskPtr deep = Add(sub.get()); // lies outside, but only sub's own dates count
    deep->begin = Ymd(2023, 1, 1);
    deep->end = Ymd(2025, 1, 1);
    TaskPtr undated = Add(folder.get());

    DateValue b, e;
    // Folder mode takes the earliest begin and the latest end of the direct children, here 1/15
    // from a and 1/18 from sub. The undated child has no range and adds nothing, and the folder's
    // own March dates are ignored.
    ASSERT_TRUE(cal->GetPlanRange(folder.get(), &b, &e, true));
    EXPECT_EQ(Text(b), "2024/01/15");
    EXPECT_EQ(Text(e), "2024/01/18");
    // The span of the children is not stored under the folder. plan_ranges holds one range for a
    // task, so a stored span would be returned by the next call, which asks for the folder's own
    // dates.
    EXPECT_EQ(cal->plan_ranges.count(folder.get()), 0u);
    ASSERT_TRUE(cal->GetPlanRange(folder.get(), &b, &e, false));
    EXPECT_EQ(Text(b), "2024/03/01");

    TaskPtr empty = Add();
    empty->folder = true;
    EXPECT_FALSE(cal->GetPlanRange(empty.get(), &b, &e, true));
    // Folder mode on a plain task is the task's own range.
    ASSERT_TRUE(cal->GetPlanRange(a.get(), &b, &e, true));
    EXPECT_EQ(Text(b), "2024/01/15");
}

TEST_F(PlanRangeTest, ActualRanges)
{
    // An actual range needs an actual begin; an actual end alone does not count. Its end is the
    // actual end, else the stop date, else today. A begin that lies after this end is pulled back
    // to it, so a task begun on 1/20 with today at 1/10 gives 1/10 for both.
    struct Case {
        const char* what;
        DateValue beginAct, endAct, stop;
        bool started;
        DateValue begin, end;
    } cases[] = {
        {"not started", kNull, Ymd(2024, 1, 9), kNull, false, kNull, kNull},
        {"finished", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, true, Ymd(2024, 1, 2), Ymd(2024, 1, 9)},
        {"stopped", Ymd(2024, 1, 2), kNull, Ymd(2024, 1, 5), true, Ymd(2024, 1, 2), Ymd(2024, 1, 5)},
        {"finished wins over stop", Ymd(2024, 1, 2), Ymd(2024, 1, 4), Ymd(2024, 1, 5), true, Ymd(2024, 1, 2),
         Ymd(2024, 1, 4)},
        {"running ends today", Ymd(2024, 1, 2), kNull, kNull, true, Ymd(2024, 1, 2), Ymd(2024, 1, 10)},
        {"begin after today", Ymd(2024, 1, 20), kNull, kNull, true, Ymd(2024, 1, 10), Ymd(2024, 1, 10)},
        {"begin after end", Ymd(2024, 1, 20), Ymd(2024, 1, 12), kNull, true, Ymd(2024, 1, 12), Ymd(2024, 1, 12)},
    };
    for (const Case& c : cases) {
        TaskPtr t = Add();
        t->begin_act = c.beginAct;
        t->end_act = c.endAct;
        t->stop = c.stop;
        DateValue b = Ymd(2000, 1, 1), e = Ymd(2000, 1, 1);
        EXPECT_EQ(cal->GetActualRange(t.get(), &b, &e, false), c.started) << c.what;
        EXPECT_EQ(Text(b), Text(c.begin)) << c.what;
        EXPECT_EQ(Text(e), Text(c.end)) << c.what;
    }

    TaskPtr folder = Add();
    folder->folder = true;
    TaskPtr x = Add(folder.get());
    x->begin_act = Ymd(2024, 1, 3);
    x->end_act = Ymd(2024, 1, 4);
    TaskPtr y = Add(folder.get());
    y->begin_act = Ymd(2024, 1, 5);
    y->end_act = Ymd(2024, 1, 8);
    Add(folder.get()); // not started
    DateValue b, e;
    // The span runs from the begin of x to the end of y, and the child that has not started is
    // left out. Without folder mode the folder has no actual begin of its own and the call fails.
    ASSERT_TRUE(cal->GetActualRange(folder.get(), &b, &e, true));
    EXPECT_EQ(Text(b), "2024/01/03");
    EXPECT_EQ(Text(e), "2024/01/08");
    EXPECT_FALSE(cal->GetActualRange(folder.get(), &b, &e, false));
}

TEST_F(PlanRangeTest, SpanTakesStopDateAndActualBegin)
{
    DateValue first, last;
    TaskPtr task = Add();
    task->begin = Ymd(2024, 3, 10);
    task->end = Ymd(2024, 3, 20);
    EXPECT_TRUE(cal->GetTaskSpan(task.get(), first, last));
    EXPECT_EQ(first, Ymd(2024, 3, 10));
    EXPECT_EQ(last, Ymd(2024, 3, 20));

    // A started task counts from its actual begin, not from the end of its
    // actual range.
    task->begin_act = Ymd(2024, 3, 5);
    task->end_act = Ymd(2024, 3, 25);
    EXPECT_TRUE(cal->GetTaskSpan(task.get(), first, last));
    EXPECT_EQ(first, Ymd(2024, 3, 5));
    // The actual end of 3/25 does not extend the span: the last day still comes from the plan.
    EXPECT_EQ(last, Ymd(2024, 3, 20));

    // Only a stop date: both ends.
    TaskPtr stopped = Add();
    stopped->stop = Ymd(2024, 2, 2);
    EXPECT_TRUE(cal->GetTaskSpan(stopped.get(), first, last));
    EXPECT_EQ(first, Ymd(2024, 2, 2));
    EXPECT_EQ(last, Ymd(2024, 2, 2));

    TaskPtr bare = Add();
    EXPECT_FALSE(cal->GetTaskSpan(bare.get(), first, last));
}
