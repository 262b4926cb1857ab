/*
 * Checks the progress figures of tasks and folders against a plan, the date at which a task's
 * progress line stands, and the moment of a reminder. The expected values rest on the fixture's
 * today, 2024/01/10, which itself counts as elapsed. Tasks are tested first through GetProgress;
 * folder figures are then compared with those of the tasks inside, with and without a memo, and at
 * last through the tooltip text. Most tests run a table of cases, and the failure message names
 * the case.
 */
#include "WorkCalendarSupport.h"

#include "foundation/text/Unicode.h"
#include "model/TaskParameter.h"

#include <map>
#include <string>
#include <vector>

namespace {

using TaskProgressTest = ProgressFixture;

const DateValue kNull = DateValue::Null();

// Null becomes a word of its own, so that null dates can be compared and show up readably in a
// failure.
std::string Text(const DateValue& d) { return d.IsNull() ? "null" : Utf8FromWide(FormatDateText(d)); }

} // namespace

// The actual percentage is the value's place between min and max: 50 on a scale of 20 to 70 gives
// 30 / 50, or 60 %. The expected value goes the other way: 40 % of that scale is 20 + 0.4 * 50 =
// 40. Without a plan the expectation equals what is reached, so such a task is neither ahead nor
// behind.
TEST_F(TaskProgressTest, ProgressAgainstThePlan)
{
    struct Case {
        const char* what;
        DateValue begin, end;
        double deg, min, max;
        bool p;
        bool computed;
        double actual, expectedPct, expectedValue;
    } cases[] = {
        // 1/5 and 1/8 to 1/10 lie before tomorrow: 4 of 10 working days.
        {"inside the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, true, true, 30, 40, 40},
        {"inside, other scale", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 50, 20, 70, true, true, 60, 40, 40},
        {"before the plan", Ymd(2024, 1, 15), Ymd(2024, 1, 26), 30, 0, 100, true, true, 30, 0, 0},
        {"before the plan, start value", Ymd(2024, 1, 15), Ymd(2024, 1, 26), 30, 20, 120, true, true, 10, 0, 20},
        {"plan begins tomorrow", Ymd(2024, 1, 11), Ymd(2024, 1, 12), 30, 0, 100, true, true, 30, 0, 0},
        {"after the plan", Ymd(2024, 1, 2), Ymd(2024, 1, 9), 30, 0, 100, true, true, 30, 100, 100},
        {"plan ends today", Ymd(2024, 1, 8), Ymd(2024, 1, 10), 30, 0, 100, true, true, 30, 100, 100},
        {"no plan", kNull, kNull, 30, 0, 100, true, true, 30, 30, 30},
        {"p off", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, false, false, -1, -1, -1},
        {"no scale", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 50, 50, true, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg, c.min, c.max);
        t->p = c.p;
        // The -1 markers tell which outputs were written. When GetProgress returns false, three of
        // them must still be -1, but value is filled in with the task's own deg even then.
        double actual = -1, expectedPct = -1, value = -1, expectedValue = -1;
        EXPECT_EQ(t->GetProgress(actual, expectedPct, value, expectedValue), c.computed) << c.what;
        EXPECT_DOUBLE_EQ(value, c.deg) << c.what;
        EXPECT_NEAR(actual, c.actual, 1e-9) << c.what;
        EXPECT_NEAR(expectedPct, c.expectedPct, 1e-9) << c.what;
        EXPECT_NEAR(expectedValue, c.expectedValue, 1e-9) << c.what;
    }
}

TEST_F(TaskProgressTest, FolderAverages)
{
    TaskPtr folder = MixedFolder();
    double actual = 0, expected = 0, values = 0, expectedValues = 0;
    int32_t count = 0, openCount = 0;
    ASSERT_TRUE(folder->GetFolderProgress(actual, expected, values, expectedValues, count, openCount));
    // The first two figures are means over the five tasks, so 56 stands for a sum of 280; the next
    // two are plain sums and are not divided.
    EXPECT_NEAR(actual, 56.0, 1e-9);
    EXPECT_NEAR(expected, 78.0, 1e-9);
    EXPECT_NEAR(values, 80.0, 1e-9);
    EXPECT_NEAR(expectedValues, 90.0, 1e-9);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(openCount, 3);

    TaskPtr empty = Add();
    empty->folder = true;
    Add(empty.get())->folder = true; // folders alone count nothing
    EXPECT_FALSE(empty->GetFolderProgress(actual, expected, values, expectedValues, count, openCount));
}

// A folder's figures are its tasks' own (GetProgress, IsOpenByActual) added
// up, whichever calendar is in force for each: the file's, a folder's own, a
// task's own, or none (a tree outside any file).
TEST_F(TaskProgressTest, FolderFiguresAreTheSumOfTheTasksOwn)
{
    // The rules make this calendar differ from the file's, which counts 9 January as a full day; a
    // task measured by the wrong calendar then gets another expected percentage.
    auto ownCalendar = [](double saturday) {
        auto calendar = std::make_shared<CCalendar>();
        calendar->AddRule(WeekdayRule(6, saturday));
        calendar->AddRule(DayRule(Ymd(2024, 1, 9), 0.25));
        return calendar;
    };
    // Remainders by different divisors mix the properties without random numbers. Task 12, for
    // example, runs from 13 to 16 January with p off, deg 50 and both actual dates set; task 0 is
    // finished and stopped as well.
    auto planned = [](CTask* parent, int i) {
        // Passing the last child as the predecessor puts the new task at the end; an empty folder
        // has none to pass.
        TaskPtr t = CTask::Create(parent, parent->children.empty() ? nullptr : parent->children.back().get());
        t->begin = Ymd(2024, 1, 1) + static_cast<double>(i % 13);
        t->end = t->begin + static_cast<double>(i % 9);
        t->p = i % 4 != 0;
        t->deg = 10.0 * (i % 7);
        t->deg_max = i % 5 == 0 ? 0.0 : 100.0;
        if (i % 6 == 0)
            t->begin_act = t->begin;
        if (i % 12 == 0)
            t->end_act = t->end;
        if (i % 17 == 0)
            t->stop = t->begin;
        return t;
    };
    // The file's calendar; a folder with a calendar of its own and a task
    // with one inside it; a folder below that without one.
    TaskPtr top = Add();
    top->folder = true;
    TaskPtr own = CTask::Create(top.get(), nullptr);
    own->folder = true;
    own->calendar = ownCalendar(0.5);
    TaskPtr below = CTask::Create(own.get(), nullptr);
    below->folder = true;
    for (int i = 0; i < 60; ++i) {
        // Remainders 0, 1 and 2 spread the sixty tasks evenly, twenty to each folder. The six
        // tasks with a calendar of their own (1, 11, 21, 31, 41, 51) land two in each, so all
        // three folders mix inherited and own calendars.
        TaskPtr t = planned(i % 3 == 0 ? top.get() : i % 3 == 1 ? own.get() : below.get(), i);
        if (i % 10 == 1)
            t->calendar = ownCalendar(1.0);
    }
    TaskPtr loose = CTask::Create(); // outside any file: a neutral calendar
    loose->folder = true;
    for (int i = 0; i < 20; ++i)
        planned(loose.get(), i);

    // The reference result, made the plain way from each task's public figures. It divides by the
    // number of tasks and so needs a folder with at least one; the loop below asserts that
    // GetFolderProgress succeeded before calling it.
    auto sumOwn = [](CTask& folder) {
        double actual = 0, expected = 0, values = 0, expectedValues = 0;
        int32_t count = 0, open = 0;
        std::vector<CTask*> tasks;
        folder.CollectTasks(tasks, false);
        for (CTask* t : tasks) {
            // The collected list can hold folders, the starting one included; counting them would
            // add their tasks twice.
            if (t == &folder || t->folder)
                continue;
            double a = 0, e = 0, v = 0, ev = 0;
            const bool isOpen = t->IsOpenByActual();
            open += isOpen ? 1 : 0;
            if (t->GetProgress(a, e, v, ev)) {
                actual += a;
                expected += e;
                values += v;
                expectedValues += ev;
            } else {
                // A task without figures still counts in the means: as 0 % if open, as 100 % if
                // closed, and with 100 % expected in both cases. It adds nothing to the two sums
                // of values.
                actual += isOpen ? 0.0 : 100.0;
                expected += 100.0;
            }
            ++count;
        }
        return std::vector<double>{actual / count, expected / count, values, expectedValues, double(count),
                                   double(open)};
    };
    // The folders overlap on purpose: top takes in all sixty tasks, own forty (its twenty and
    // those of below), below twenty. This covers sums that pass through one or two levels of
    // subfolders.
    for (const TaskPtr& folder : {file, top, own, below, loose}) {
        double actual = 0, expected = 0, values = 0, expectedValues = 0;
        int32_t count = 0, open = 0;
        ASSERT_TRUE(folder->GetFolderProgress(actual, expected, values, expectedValues, count, open));
        const std::vector<double> want = sumOwn(*folder);
        const std::vector<double> got{actual, expected, values, expectedValues, double(count), double(open)};
        // Each figure counts in millionths: the sums stay within half a
        // millionth a task of the plain ones.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6 * static_cast<double>(count))
                << Utf8FromWide(folder->name) << " " << folder->children.size() << " figure " << i;
        EXPECT_EQ(count, static_cast<int32_t>(want[4]));
        EXPECT_EQ(open, static_cast<int32_t>(want[5]));
    }
}

// A folder's sums are the same whether they are made for it alone or on the
// way to a folder above it; a memo hands in the sums it keeps for a child
// folder (which is then not summed again) and is handed those made for
// every folder summed.
TEST_F(TaskProgressTest, FolderSumsAreTheFoldersOwnAndAMemoStandsInForThem)
{
    // Keys are the addresses of the folders, so the tree must outlive the memo's use. Find hands
    // out a pointer into the map; that stays valid while Keep adds entries, because a std::map
    // does not move its elements.
    class Memo : public FolderProgressMemo {
    public:
        const FolderProgress* Find(const CTask& folder) override
        {
            const auto found = kept.find(&folder);
            // Null tells the caller that nothing is kept and the folder has to be summed.
            return found != kept.end() ? &found->second : nullptr;
        }
        void Keep(const CTask& folder, const FolderProgress& sums) override
        {
            kept[&folder] = sums;
            // Records the order of the calls; a folder answered from kept leaves no entry here,
            // which is how the test sees that it was not summed again.
            made.push_back(&folder);
        }
        std::map<const CTask*, FolderProgress> kept;
        std::vector<const CTask*> made;
    };
    auto same = [](const FolderProgress& a, const FolderProgress& b) { return a == b; };
    TaskPtr top = MixedFolder();
    CTask* sub = nullptr;
    for (const TaskPtr& child : top->children)
        if (child->folder)
            sub = child.get();
    ASSERT_NE(sub, nullptr);
    // A third level with one task of its own: the five tasks of the mixed folder become the six
    // expected below.
    TaskPtr below = Add(sub);
    below->folder = true;
    Progress(Ymd(2024, 1, 8), Ymd(2024, 1, 12), 20, 0, 100, below.get());

    Memo memo;
    const FolderProgress all = top->SumFolderProgress(&memo);
    EXPECT_TRUE(same(all, top->SumFolderProgress())) << "a memo changes no sum";
    // Children come before their parents, because a folder's sums are complete only once those of
    // its subfolders are in.
    EXPECT_EQ(memo.made, (std::vector<const CTask*>{below.get(), sub, top.get()})) << "each folder's sums kept";
    for (const CTask* folder : {below.get(), sub})
        EXPECT_TRUE(same(memo.kept[folder], folder->SumFolderProgress())) << "the sums made on the way up";
    EXPECT_EQ(all.tasks, 6);

    // A child's kept sums stand in for its tasks: it is not summed again.
    memo.kept.erase(top.get());
    memo.made.clear();
    // Amounts that no task accounts for: they can reach the total of top only through the kept
    // entry of sub, giving 106 tasks instead of 6.
    memo.kept[sub].tasks += 100;
    memo.kept[sub].value.Add(1000.0);
    const FolderProgress withKept = top->SumFolderProgress(&memo);
    EXPECT_EQ(memo.made, std::vector<const CTask*>{top.get()});
    EXPECT_EQ(withKept.tasks, all.tasks + 100);
    EXPECT_DOUBLE_EQ(withKept.value.Value(), all.value.Value() + 1000.0);
}

// A folder's percentage is that of its tasks alone: the same tasks spread
// over folders in any way give the same figures, and a mean that lies
// exactly on a half rounds away from zero, as a plain sum of whole
// percentages does.
TEST_F(TaskProgressTest, AFoldersFiguresAreTheSameHoweverItsTasksAreGrouped)
{
    struct Case {
        const char* what;
        std::vector<double> progress; // each task's value of 0 to 100
        const wchar_t* percent;
    };
    // Both lists of twelve add up to 606, and 606 / 12 = 50.5 must round up to 51. The mean of
    // 50.46 guards against rounding twice: by way of 50.5 it would wrongly end at 51 instead of
    // 50.
    const Case cases[] = {
        // Mean 50.5; tenths whose plain sum in one order falls short of 606.
        {"twelve tasks, mean 50.5 in tenths",
         {48.3, 66.7, 38.8, 80.7, 21.4, 9.6, 49.9, 2.9, 91.4, 85.5, 39.9, 70.9}, L"51%"},
        {"twelve tasks, mean 50.5 in whole percentages", {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 56}, L"51%"},
        {"two tasks, mean 50.46", {50.46, 50.46}, L"50%"},
        {"three thirds", {100.0 / 3, 100.0 / 3, 100.0 / 3}, L"33%"},
    };
    // The folders each grouping puts the tasks in, in order (sizes), and
    // whether each folder lies inside the one before it.
    struct Grouping {
        const char* what;
        std::vector<size_t> sizes;
        bool nested;
    };
    const Grouping groupings[] = {
        {"flat", {}, false},          {"two folders", {6, 6}, false},     {"three folders", {4, 4, 4}, false},
        {"a folder each", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false}, {"five and seven", {5, 7}, false},
        {"nested", {2, 3, 7}, true},  {"one alone", {1}, false},
    };
    for (const Case& c : cases) {
        std::wstring first;
        for (const Grouping& g : groupings) {
            TaskPtr top = Add();
            top->folder = true;
            std::vector<CTask*> folders;
            for (size_t n = 0; n < g.sizes.size(); ++n) {
                // When nested, each folder goes into the one made before it, and the first into
                // top; otherwise all lie side by side in top.
                TaskPtr folder = Add(g.nested && !folders.empty() ? folders.back() : top.get());
                folder->folder = true;
                folders.push_back(folder.get());
            }
            // The tasks fill the folders in turn; those left over go to the top.
            size_t folder = 0;
            size_t inFolder = 0;
            for (double value : c.progress) {
                // Moves on once the current folder has its share. With sizes 5 and 7, tasks 1 to 5
                // go to the first folder and 6 to 12 to the second; with the single size 1, eleven
                // of twelve tasks stay in top. Cases with few tasks leave some folders empty, and
                // these must not change the figures.
                while (folder < g.sizes.size() && inFolder == g.sizes[folder]) {
                    ++folder;
                    inFolder = 0;
                }
                Progress(DateValue::Null(), DateValue::Null(), value, 0, 100,
                         folder < folders.size() ? folders[folder] : top.get());
                ++inFolder;
            }
            std::wstring text;
            ASSERT_TRUE(CTask::GetFolderTooltipText(top->SumFolderProgress(), text)) << c.what << ", " << g.what;
            EXPECT_NE(text.find(std::wstring(L"進捗率: ") + c.percent), std::wstring::npos)
                << c.what << ", " << g.what << ": " << Utf8FromWide(text);
            // The first grouping, the flat one, sets the text that the others must repeat in full,
            // not just in the percentage.
            if (first.empty())
                first = text;
            EXPECT_EQ(text, first) << c.what << ", " << g.what;
        }
    }
}

// The date is the working day up to which the progress reaches: 60 % of the ten days from Monday
// 1/15 is six days, 15 to 19 and then 22, so 1/22. Nothing done gives the plan's first day, and a
// value beyond the scale stops at its last. A finished task whose plan ends today or later stands
// at the plan's end; without figures, a plan already over gives its first day.
TEST_F(TaskProgressTest, ProgressLineDate)
{
    struct Case {
        const char* what;
        DateValue begin, end, endAct, stop;
        bool p;
        double deg, min, max;
        bool found;
        // Checked even where found is false: the output then holds today, 1/10.
        DateValue date;
    } cases[] = {
        {"60 % of ten days from Monday", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 60, 0, 100, true,
         Ymd(2024, 1, 22)},
        {"60 % above a start value", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 80, 20, 120, true,
         Ymd(2024, 1, 22)},
        {"nothing done yet", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 0, 0, 100, true,
         Ymd(2024, 1, 15)},
        {"complete", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 100, 0, 100, true, Ymd(2024, 1, 26)},
        {"finished, plan ended yesterday", Ymd(2024, 1, 2), Ymd(2024, 1, 9), Ymd(2024, 1, 9), kNull, true, 100, 0,
         100, false, Ymd(2024, 1, 10)},
        {"finished, plan ends today", Ymd(2024, 1, 2), Ymd(2024, 1, 10), Ymd(2024, 1, 9), kNull, false, 0, 0, 100,
         true, Ymd(2024, 1, 10)},
        {"finished, plan ends tomorrow", Ymd(2024, 1, 2), Ymd(2024, 1, 11), Ymd(2024, 1, 9), kNull, false, 0, 0, 100,
         true, Ymd(2024, 1, 11)},
        {"stopped", Ymd(2024, 1, 2), Ymd(2024, 1, 11), kNull, Ymd(2024, 1, 9), true, 10, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"no plan", kNull, kNull, kNull, kNull, true, 10, 0, 100, false, Ymd(2024, 1, 10)},
        {"no figures, plan in the past", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, false, 0, 0, 100, true,
         Ymd(2024, 1, 2)},
        {"no figures, plan running", Ymd(2024, 1, 2), Ymd(2024, 1, 10), kNull, kNull, false, 0, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"falling scale", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, true, 10, 100, 0, false, Ymd(2024, 1, 10)},
        {"plan longer than 1080 days", Ymd(2021, 1, 4), Ymd(2024, 1, 9), kNull, kNull, true, 10, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"beyond the end value, past plan", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, true, 150, 0, 100, true,
         Ymd(2024, 1, 9)},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg, c.min, c.max);
        t->p = c.p;
        t->end_act = c.endAct;
        t->stop = c.stop;
        DateValue out;
        EXPECT_EQ(t->GetProgressDate(out), c.found) << c.what;
        EXPECT_EQ(Text(out), Text(c.date)) << c.what;
    }
    TaskPtr folder = Add();
    folder->folder = true;
    folder->begin = Ymd(2024, 1, 2);
    folder->end = Ymd(2024, 1, 3);
    DateValue out;
    // Refused because it is a folder, although it has a plan with both dates set.
    EXPECT_FALSE(folder->GetProgressDate(out));
}

TEST_F(TaskProgressTest, ReminderMoment)
{
    TaskPtr t = Add();
    t->reminder = ReminderTime{true, 9, 30};
    const DateValue fallback = Ymd(2024, 1, 20);
    // The task has no begin yet, so the fallback day supplies the date; 9:30 is 9.5 of 24 hours.
    EXPECT_TRUE(t->GetReminderDate(fallback, cal.get()) == Ymd(2024, 1, 20) + 9.5 / 24.0);
    // With neither a begin nor a fallback there is no day to add the time to.
    EXPECT_TRUE(t->GetReminderDate(kNull, cal.get()).IsNull());
    t->begin = Ymd(2024, 1, 15);
    t->len = Days(1);
    cal->UpdateToday();
    EXPECT_TRUE(t->GetReminderDate(fallback, cal.get()) == Ymd(2024, 1, 15) + 9.5 / 24.0);
    // Without a calendar the fallback day is used, even though the task now has a begin.
    EXPECT_TRUE(t->GetReminderDate(fallback, nullptr) == Ymd(2024, 1, 20) + 9.5 / 24.0);
    // A negative hour counts back from midnight of the start day: two hours before 1/15 is 22:00
    // on 1/14.
    t->reminder = ReminderTime{true, -2, 0};
    EXPECT_TRUE(t->GetReminderDate(fallback, cal.get()) == Ymd(2024, 1, 14) + 22.0 / 24.0);
    // Switched off, the reminder gives null although a begin and a fallback are both there.
    t->reminder.on = false;
    EXPECT_TRUE(t->GetReminderDate(fallback, cal.get()).IsNull());
}

TEST_F(TaskProgressTest, TaskWithoutCalendarUsesPlainDays)
{
    TaskPtr loose = CTask::Create(); // no file, no calendar anywhere
    loose->begin = Ymd(2024, 1, 6);  // a Saturday counts as a working day here
    loose->end = Ymd(2024, 1, 13);
    loose->p = true;
    loose->deg = 10;
    double actual = 0, expectedPct = 0, value = 0, expectedValue = 0;
    ASSERT_TRUE(loose->GetProgress(actual, expectedPct, value, expectedValue));
    EXPECT_NEAR(expectedPct, 62.5, 1e-9); // 5 of 8 days before tomorrow
    CTaskParameter r;
    VornApp::ComputeTaskParameter(&r, loose.get());
    // The plan has begun but begin_act is not set, which gives 4 here.
    EXPECT_EQ(r.state, 4);
    // Both ends count: 6 to 13 January is eight days, the weekend included.
    EXPECT_DOUBLE_EQ(r.plan_days, 8.0);
}
