/*
 * Checks how a task row becomes one set of flags per day cell, and which of those cells are handed
 * on for painting. The fixture fixes the time zone and the clock, so that today is known, and
 * builds a file node with one task below it. Most tests call ComputeRowFlags or MergeChildRows
 * directly and compare one flag as a string of X and dots. The cache tests go through DrawRow
 * instead, where a recording painter stands in for the real renderer. Cell numbers are days
 * counted from the first date of the view.
 */
#include "view/ChartContext.h"

#include "foundation/base/Clock.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records which cells each row paint was asked to draw.
class RecordingPainter : public ChartRowPainter {
public:
    void SetRowColor(uint32_t color) override { colors.push_back(color); }
    // Applies the rule that a cell marked CCF_PAINTED is left alone, and notes the others. An
    // entry is added even if no cell is left, so a row without changes shows up as an empty list
    // and differs from a call that was not made.
    void DrawRow(QPainter*, const std::vector<ChartCellFlags>& flags, int, int, int count) override
    {
        std::vector<int> cells;
        for (int i = 0; i < count && i < static_cast<int>(flags.size()); ++i)
            if (!(flags[i] & CCF_PAINTED))
                cells.push_back(i);
        painted.push_back(cells);
    }
    // One entry per DrawRow call, so the size is also the number of calls.
    std::vector<std::vector<int>> painted;
    std::vector<uint32_t> colors;
};

DateValue Day(int year, int month, int day) { return DateValue::FromDate(year, month, day); }

// "X" where the bit is set, "." where not, over the first `count` cells.
std::string Pattern(const std::vector<ChartCellFlags>& flags, ChartCellFlags bit, int count)
{
    std::string s;
    // The vector must hold at least `count` cells, as the index is not checked. If `bit` combines
    // several flags, one of them is enough for an X.
    for (int i = 0; i < count; ++i)
        s += (flags[i] & bit) ? 'X' : '.';
    return s;
}

// Ten cells of 10 pixels from Monday 2024-05-06; today is Friday 2024-05-10
// (cell 4).
class ChartContextTest : public ::testing::Test {
protected:
    // The clock stands at 2024-05-10 09:00 UTC, given in milliseconds, and the zone is UTC, so the
    // local date is the same day.
    ChartContextTest() : tz_("UTC0"), clock_(1715331600000), scoped_(clock_), context_(&painter_)
    {
        // Cells of 10 x 20 pixels in an area of 100 x 100 give ten columns and five rows, so the
        // valid row slots are 0 to 4.
        context_.SetGeometry(10, 20, 100, 100);
        context_.SetCollapse(3, false);
        file_ = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file_->folder = true;
        // The parent's list of children keeps the task alive after the returned pointer is gone;
        // task_ only borrows it and is valid as long as file_ is.
        task_ = CTask::Create(file_.get()).get();
    }

    // Describes row 0 with ten cells. Day values are not set here, so no holidays appear unless a
    // test supplies them.
    ChartRowParams Params(DateValue first = Day(2024, 5, 6)) const
    {
        ChartRowParams p;
        p.row_slot = 0;
        p.item = 0;
        p.task = task_;
        p.left = 0;
        p.right = 100;
        p.top = 0;
        p.bottom = 20;
        p.first_date = first;
        // The method is const, so painter_ is seen as const here, though the object itself is not.
        p.renderer = const_cast<RecordingPainter*>(&painter_);
        return p;
    }

    // Goes straight to the computation, past the cache and the painter. The ten cells start at
    // zero, and a null task means the fixture's own.
    std::vector<ChartCellFlags> Compute(const ChartRowParams& params, CTask* task = nullptr)
    {
        std::vector<ChartCellFlags> out(10, 0);
        context_.ComputeRowFlags(params, task ? task : task_, out);
        return out;
    }

    // Adds a task behind the parent's present last child, or as the first one if there is none.
    // The parent owns it, so the returned pointer must not outlive the parent.
    CTask* Child(CTask* parent, DateValue begin, DateValue end)
    {
        CTask* t = CTask::Create(parent, parent->children.empty() ? nullptr : parent->children.back().get()).get();
        t->begin = begin;
        t->end = end;
        return t;
    }

    // Members are built in this order and destroyed in reverse: zone and clock are in place before
    // the context is made, and the painter outlives the context that points to it.
    testsupport::ScopedTimeZone tz_;
    ManualClock clock_;
    ScopedClock scoped_;
    RecordingPainter painter_;
    CChartContext context_;
    TaskPtr file_;
    CTask* task_ = nullptr;
};

} // namespace

TEST_F(ChartContextTest, DayFlagsOfOneRow)
{
    struct Case {
        const char* name;
        // Runs after the usual parameters are filled in, so a case can change the task, the view
        // or both. Null means the defaults are used as they are.
        std::function<void(CTask&, ChartRowParams&)> setup;
        ChartCellFlags bit;
        const char* expected;
    } cases[] = {
        {"today", nullptr, CCF_TODAY, "....X....."},
        {"past", nullptr, CCF_PAST, "XXXX......"},
        {"border", nullptr, CCF_BORDER, "X........."},
        {"week starts on Monday", nullptr, CCF_WEEK, "X......X.."},
        {"month start", [](CTask&, ChartRowParams& p) { p.first_date = Day(2024, 4, 26); }, CCF_MONTH, ".....X...."},
        {"today before the view", [](CTask&, ChartRowParams& p) { p.first_date = Day(2024, 5, 20); }, CCF_TODAY | CCF_PAST,
         ".........."},
        {"today after the view",
         [](CTask&, ChartRowParams& p) {
             p.first_date = Day(2024, 4, 1);
             // Day values go by cell, not by date, so cells 5 and 6 would still be holidays in
             // this view and lose the past colour. The last case of the table shows this.
             p.day_values = nullptr;
         },
         CCF_PAST, "XXXXXXXXXX"},
        {"today the day after the view",
         [](CTask&, ChartRowParams& p) { p.first_date = Day(2024, 4, 30); }, CCF_TODAY, ".........."},
        {"plan from before the view",
         [](CTask& t, ChartRowParams&) {
             // The bar is cut at the left edge of the view: 8 May is cell 2, so cells 0 to 2
             // remain.
             t.begin = Day(2024, 5, 1);
             t.end = Day(2024, 5, 8);
         },
         CCF_PLAN, "XXX......."},
        {"plan past the view",
         [](CTask& t, ChartRowParams&) {
             // 14 May is cell 8, and the end in June is cut at cell 9, the last of the view.
             t.begin = Day(2024, 5, 14);
             t.end = Day(2024, 6, 8);
         },
         CCF_PLAN, "........XX"},
        {"plan after the view",
         [](CTask& t, ChartRowParams&) {
             // 16 May would be cell 10, the first day past the view, so this tests the limit
             // itself.
             t.begin = Day(2024, 5, 16);
             t.end = Day(2024, 6, 8);
         },
         CCF_PLAN, ".........."},
        {"actual up to today", [](CTask& t, ChartRowParams&) { t.begin_act = Day(2024, 5, 7); }, CCF_ACTUAL,
         ".XXXX....."},
        {"stop", [](CTask& t, ChartRowParams&) { t.stop = Day(2024, 5, 15); }, CCF_STOP, ".........X"},
        {"stop on the day after the view", [](CTask& t, ChartRowParams&) { t.stop = Day(2024, 5, 16); }, CCF_STOP,
         ".........."},
        {"stop before the view", [](CTask& t, ChartRowParams&) { t.stop = Day(2024, 5, 1); }, CCF_STOP,
         ".........."},
        {"odd row", [](CTask&, ChartRowParams& p) { p.item = 3; }, CCF_ODD_ROW, "XXXXXXXXXX"},
        {"selected row ends in the frame's right edge", [](CTask&, ChartRowParams& p) { p.selected = true; },
         CCF_FRAME_RIGHT, ".........X"},
        {"cursor column wraps by the vector", [](CTask&, ChartRowParams& p) { p.cursor_column = 12; }, CCF_CURSOR,
         "..X......."},
        {"holidays without filling clear the bars",
         [](CTask& t, ChartRowParams&) {
             t.begin = Day(2024, 5, 6);
             t.end = Day(2024, 5, 15);
         },
         CCF_PLAN, "XXXXX..XXX"},
        {"holidays without filling",
         nullptr, CCF_HOLIDAY, ".....XX..."},
        {"holidays with filling keep the bars",
         [](CTask& t, ChartRowParams& p) {
             t.begin = Day(2024, 5, 6);
             t.end = Day(2024, 5, 15);
             // With filling on, a holiday cell inside the plan still shows a bar. The pattern
             // accepts either flag, so it checks for a bar without gaps and not which flag each
             // cell has.
             p.fill_holidays = true;
         },
         CCF_PLAN | CCF_HOLIDAY_BAR, "XXXXXXXXXX"},
        {"a stop on a holiday shows no mark", [](CTask& t, ChartRowParams&) { t.stop = Day(2024, 5, 11); }, CCF_STOP,
         ".........."},
        {"no past colour on a holiday", [](CTask&, ChartRowParams& p) { p.first_date = Day(2024, 4, 1); }, CCF_PAST,
         "XXXXX..XXX"},
    };
    // Saturday and Sunday of the view are holidays in the view's day values.
    const double dayValues[10] = {1, 1, 1, 1, 1, 0, 0, 1, 1, 1};
    for (const Case& c : cases) {
        // The task is shared by all cases, so dates left by the one before must be cleared first.
        task_->InitData();
        ChartRowParams params = Params();
        params.day_values = dayValues;
        params.day_value_count = 10;
        // The day values count only for a task that uses this same calendar. Otherwise holidays
        // are taken from the task's own calendar, as the next test shows.
        params.day_calendar = &CCalendar::ForTask(*task_);
        if (c.setup)
            c.setup(*task_, params);
        const std::vector<ChartCellFlags> flags = Compute(params);
        EXPECT_EQ(Pattern(flags, c.bit, 10), c.expected) << c.name;
    }
}

TEST_F(ChartContextTest, HolidaysOfAnotherCalendarComeFromIt)
{
    CCalendar own;
    DayValue sunday;
    // Week day 0 is Sunday: the holiday is expected in cell 6, which is 12 May.
    sunday.week = 0;
    sunday.value = 0.0;
    own.AddRule(sunday);
    own.SetTimeOffset(0);
    task_->SetCalendar(&own);
    ASSERT_TRUE(task_->calendar);
    const double dayValues[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // another calendar's: not used
    ChartRowParams params = Params();
    // The array would make each cell a holiday if it were used, so the single X proves that the
    // task's own calendar was asked.
    params.day_values = dayValues;
    params.day_value_count = 10;
    EXPECT_EQ(Pattern(Compute(params), CCF_HOLIDAY, 10), "......X...");
    // Without day values no holidays at all.
    params.day_values = nullptr;
    EXPECT_EQ(Pattern(Compute(params), CCF_HOLIDAY, 10), "..........");
}

TEST_F(ChartContextTest, ProgressPointBehindAndAheadOfToday)
{
    // Ten working days from Monday; the point moves with the progress.
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 15);
    task_->p = true;
    struct Case {
        // The low value puts the point before today and the high one after it.
        double deg;
        ChartCellFlags segment;
    } cases[] = {{15.0, CCF_PROG_BEHIND}, {85.0, CCF_PROG_AHEAD}};
    for (const Case& c : cases) {
        task_->deg = c.deg;
        DateValue point;
        ASSERT_TRUE(task_->GetProgressDate(point));
        // The point's cell is taken from the task and not written down, so the test does not
        // depend on how progress is turned into a date. The checks below only make sure that it
        // lies in the view and not on today.
        const int p = ChartDayIndex(Day(2024, 5, 6), point);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, 10);
        ASSERT_NE(p, 4);
        const auto flags = Compute(Params());
        std::string expected(10, '.');
        // Point and today both belong to the segment, whichever comes first. A point in cell 1
        // would give \".XXXX.....\" with today in cell 4.
        for (int i = std::min(p, 4); i <= std::max(p, 4); ++i)
            expected[i] = 'X';
        EXPECT_EQ(Pattern(flags, c.segment, 10), expected) << c.deg;
        std::string point1(10, '.');
        point1[p] = 'X';
        EXPECT_EQ(Pattern(flags, CCF_PROG_POINT, 10), point1) << c.deg;
        EXPECT_EQ(Pattern(flags, CCF_PROG_ON_TIME, 10), "..........") << c.deg;
    }
    // The progress line off: nothing.
    context_.SetProgressLine(false);
    EXPECT_EQ(Pattern(Compute(Params()), CCF_PROG_BEHIND | CCF_PROG_AHEAD | CCF_PROG_POINT, 10), "..........");
}

TEST_F(ChartContextTest, ProgressPointOnTodayIsOnTime)
{
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 15);
    task_->p = true;
    // Looks for a progress value that puts the point on 10 May and checks the first one found. If
    // there is none, the test fails at the end and does not pass without having checked anything.
    for (int deg = 0; deg <= 100; ++deg) {
        task_->deg = deg;
        DateValue point;
        if (task_->GetProgressDate(point) && ChartDayIndex(Day(2024, 5, 6), point) == 4) {
            const auto flags = Compute(Params());
            EXPECT_EQ(Pattern(flags, CCF_PROG_ON_TIME, 10), "....X.....");
            // On time replaces the other marks: there is neither a segment nor a separate point.
            EXPECT_EQ(Pattern(flags, CCF_PROG_BEHIND | CCF_PROG_AHEAD | CCF_PROG_POINT, 10), "..........");
            return;
        }
    }
    FAIL() << "no progress value puts the point on today";
}

TEST_F(ChartContextTest, ProgressPointOnTheDayAfterTheViewStaysInside)
{
    // The point lies on the first day past the view: the segment runs to the
    // last cell, and nothing is written past it.
    task_->begin = Day(2024, 5, 10);
    task_->end = Day(2024, 5, 30);
    task_->p = true;
    ChartRowParams params = Params();
    params.right = 60; // six cells: the view ends on Saturday the 11th
    for (int deg = 0; deg <= 100; ++deg) {
        task_->deg = deg;
        DateValue point;
        // Cell 6 is one past the last cell of this view, 0 to 5.
        if (task_->GetProgressDate(point) && ChartDayIndex(Day(2024, 5, 6), point) == 6) {
            // The vector has exactly as many cells as the view, so there is no spare room for a
            // write to cell 6.
            std::vector<ChartCellFlags> flags(6, 0);
            context_.ComputeRowFlags(params, task_, flags);
            EXPECT_EQ(Pattern(flags, CCF_PROG_AHEAD, 6), "....XX");
            // The point's own cell is outside the view, so its mark is dropped while the segment
            // up to the edge stays.
            EXPECT_EQ(Pattern(flags, CCF_PROG_POINT, 6), "......");
            return;
        }
    }
    FAIL() << "no progress value puts the point on the day after the view";
}

TEST_F(ChartContextTest, RequestsThatCannotBeServedComputeNothing)
{
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 15);
    // A width of 200 is twenty cells for ten places, 9 pixels are less than one cell, and the
    // valid slots are 0 to 4.
    struct Case {
        const char* name;
        std::function<void(ChartRowParams&)> setup;
    } cases[] = {
        {"wider than the output", [](ChartRowParams& p) { p.right = 200; }},
        {"no whole cell", [](ChartRowParams& p) { p.right = 9; }},
        {"negative slot", [](ChartRowParams& p) { p.row_slot = -1; }},
        {"slot past the cache", [](ChartRowParams& p) { p.row_slot = 5; }},
    };
    for (const Case& c : cases) {
        ChartRowParams params = Params();
        c.setup(params);
        // An unlikely value in the output shows that a refused request leaves the cells as they
        // were and does not even clear them.
        std::vector<ChartCellFlags> out(10, 0xABCDu);
        context_.ComputeRowFlags(params, task_, out);
        EXPECT_EQ(out, std::vector<ChartCellFlags>(10, 0xABCDu)) << c.name;
    }
    // Without a painter even valid parameters are refused.
    CChartContext noRenderer;
    std::vector<ChartCellFlags> out(10, 7);
    noRenderer.ComputeRowFlags(Params(), task_, out);
    EXPECT_EQ(out, std::vector<ChartCellFlags>(10, 7u));
}

TEST(ChartBarEdges, MarksRunEndsInsideTheView)
{
    // A run that touches the border of the view may go on outside it, so it gets no mark on that
    // side. In \"X.X.X\" the first cell is only an end, the last only a beginning, and the middle
    // one is both.
    struct Case {
        const char* plan;
        const char* begins;
        const char* ends;
    } cases[] = {
        {"..XXX..", "..X....", "....X.."},
        {"XXX....", ".......", "..X...."},
        {"....XXX", "....X..", "......."},
        {"X.X.X", "..X.X", "X.X.."},
        {"X", ".", "."},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(std::string(c.plan).size());
        std::vector<ChartCellFlags> flags(n, 0);
        for (int i = 0; i < n; ++i)
            flags[i] = c.plan[i] == 'X' ? ChartCellFlags{CCF_PLAN} : ChartCellFlags{0};
        MarkBarEdges(n + 5, flags); // a count past the vector stays inside it
        EXPECT_EQ(Pattern(flags, CCF_PLAN_BEGIN, n), c.begins) << c.plan;
        EXPECT_EQ(Pattern(flags, CCF_PLAN_END, n), c.ends) << c.plan;
    }
}

TEST_F(ChartContextTest, CollapsedFolderShowsItsDescendantsDownToTheDepth)
{
    // folder > a (actual Mon), b > c (actual Wed) > d (actual Fri, depth 3)
    CTask* folder = task_;
    folder->folder = true;
    folder->open = false;
    // Sets only actual dates, one day per task, so each X in the result can be traced to a single
    // task.
    auto child = [&](CTask* parent, DateValue actual) {
        CTask* t = Child(parent, DateValue::Null(), DateValue::Null());
        t->begin_act = actual;
        t->end_act = actual;
        return t;
    };
    child(folder, Day(2024, 5, 6));
    CTask* b = Child(folder, DateValue::Null(), DateValue::Null());
    b->folder = true;
    // This task is not marked as a folder, yet its child still shows at depth 3: the descent
    // follows the children and not the folder flag.
    CTask* c = child(b, Day(2024, 5, 8));
    // 13 May is cell 7, the X that only depth 3 adds.
    child(c, Day(2024, 5, 13));
    struct Case {
        int depth;
        const char* actual;
    } cases[] = {{0, ".........."}, {1, "X........."}, {2, "X.X......."}, {3, "X.X....X.."}};
    for (const Case& k : cases) {
        context_.SetCollapse(k.depth, false);
        std::vector<ChartCellFlags> out(10, 0);
        // A false result means the row is not merged, and the folder's own flags are computed
        // instead. The folder has no dates of its own, so depth 0 leaves the row empty.
        if (!context_.MergeChildRows(Params(), folder, out))
            context_.ComputeRowFlags(Params(), folder, out);
        EXPECT_EQ(Pattern(out, CCF_ACTUAL, 10), k.actual) << "depth " << k.depth;
    }
    // An open folder shows only its own bars.
    folder->open = true;
    std::vector<ChartCellFlags> out(10, 0);
    EXPECT_FALSE(context_.MergeChildRows(Params(), folder, out));
}

TEST_F(ChartContextTest, CollapsedFileNodeMergesOnlyWithCollapseTop)
{
    file_->open = false;
    task_->begin_act = Day(2024, 5, 7);
    task_->end_act = Day(2024, 5, 7);
    std::vector<ChartCellFlags> out(10, 0);
    // The second argument decides whether a closed file node may show its children. The depth is
    // the same in both calls, so only that switch makes the difference.
    context_.SetCollapse(3, false);
    EXPECT_FALSE(context_.MergeChildRows(Params(), file_.get(), out));
    context_.SetCollapse(3, true);
    ASSERT_TRUE(context_.MergeChildRows(Params(), file_.get(), out));
    EXPECT_EQ(Pattern(out, CCF_ACTUAL, 10), ".X........");
}

TEST_F(ChartContextTest, MeetingSegmentsOfChildrenLoseThePointBetweenThem)
{
    CTask* folder = task_;
    folder->folder = true;
    folder->open = false;
    std::vector<int> points;
    // Both children have their point before today, so both segments end in cell 4 and the later
    // point falls inside the segment of the earlier one.
    for (double deg : {5.0, 25.0}) {
        CTask* t = Child(folder, Day(2024, 5, 6), Day(2024, 5, 15));
        t->p = true;
        t->deg = deg;
        DateValue point;
        ASSERT_TRUE(t->GetProgressDate(point));
        points.push_back(ChartDayIndex(Day(2024, 5, 6), point));
    }
    // These checks secure that layout; with equal points or one on today, the expected pattern
    // below would not apply.
    ASSERT_LT(points[0], points[1]);
    ASSERT_LT(points[1], 4);
    ASSERT_GT(points[1], 0);
    std::vector<ChartCellFlags> out(10, 0);
    ASSERT_TRUE(context_.MergeChildRows(Params(), folder, out));
    std::string expected(10, '.');
    // Only the earlier point remains, as the merged line starts there and runs on through the
    // later one.
    expected[points[0]] = 'X';
    EXPECT_EQ(Pattern(out, CCF_PROG_POINT, 10), expected);
}

TEST_F(ChartContextTest, RowCachePaintsOnlyChangedCells)
{
    // A plan ahead of today (a plan wholly past would carry a progress point).
    task_->begin = Day(2024, 5, 11);
    task_->end = Day(2024, 5, 12);
    const ChartRowParams params = Params();
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    context_.DrawRow(params);
    // The cache holds nothing for this row yet, so all cells count as changed.
    ASSERT_EQ(painter_.painted.size(), 1u);
    EXPECT_EQ(painter_.painted.back(), all);

    context_.DrawRow(params);
    EXPECT_EQ(painter_.painted.back(), std::vector<int>{});

    // The plan grows from cells 5 and 6 to cells 5 to 8, so only 7 and 8 differ from the cached
    // row. The weekend cells keep their bar because no day values are given.
    task_->end = Day(2024, 5, 14);
    CCalendar::ForgetTask(task_);
    context_.DrawRow(params);
    EXPECT_EQ(painter_.painted.back(), (std::vector<int>{7, 8}));

    // Only the background colour changed: the whole row.
    task_->bgcolor = 0xFF112233u;
    // The flags are the same as before. The row colour is cached and compared separately, and a
    // new one repaints the cells that would otherwise be skipped.
    context_.DrawRow(params);
    EXPECT_EQ(painter_.painted.back(), all);
    EXPECT_EQ(painter_.colors.back(), 0xFF112233u);
    EXPECT_EQ(context_.CachedRowColor(0), 0xFF112233u);

    // A colour that applies only while the task is open drops when it ends.
    task_->color_active = true;
    // 20 May would be cell 14, so the stop puts no mark into this view; what is checked is the row
    // colour falling back to 0, meaning none.
    task_->stop = Day(2024, 5, 20);
    context_.DrawRow(params);
    EXPECT_EQ(painter_.colors.back(), 0u);

    context_.ResetCache();
    context_.DrawRow(params);
    EXPECT_EQ(painter_.painted.back(), all);

    context_.EnableCache(false);
    // With the cache off, an unchanged row is painted in full again. Its parameters are still
    // kept, as the last check shows.
    context_.DrawRow(params);
    EXPECT_EQ(painter_.painted.back(), all);
    EXPECT_EQ(context_.LastParams(0).right, 100);
}

TEST_F(ChartContextTest, RowsOutsideTheCacheAreNotPainted)
{
    ChartRowParams params = Params();
    // The number of rows is the first slot that is not valid.
    params.row_slot = context_.CachedRows();
    context_.DrawRow(params);
    params.row_slot = -1;
    context_.DrawRow(params);
    params.row_slot = 0;
    params.right = 200; // wider than the cache
    context_.DrawRow(params);
    // The painter is not called at all, not even with an empty row.
    EXPECT_TRUE(painter_.painted.empty());
}

TEST_F(ChartContextTest, GeometryRoundsUpAndIgnoresEmptySizes)
{
    context_.SetGeometry(14, 20, 100, 101);
    // 100 / 14 is a little over 7 and 101 / 20 a little over 5, so a partly visible column and row
    // still get their own cells.
    EXPECT_EQ(context_.CachedColumns(), 8);
    EXPECT_EQ(context_.CachedRows(), 6);
    context_.SetGeometry(14, 20, 0, 101);
    context_.SetGeometry(0, 20, 100, 101);
    // Had one of the two calls been accepted, this would no longer be 8; an empty area or cell
    // width leaves the earlier layout in place.
    EXPECT_EQ(context_.CachedColumns(), 8);
    CChartContext noRenderer;
    noRenderer.SetGeometry(10, 10, 100, 100);
    EXPECT_EQ(noRenderer.CachedRows(), 0);
    // Cells start with all bits set, which differs from a computed row, so the first draw after a
    // change of geometry paints everything.
    EXPECT_EQ(context_.CachedFlags(0), std::vector<ChartCellFlags>(8, 0xFFFFFFFFu));
}

TEST_F(ChartContextTest, SettingsAreRead)
{
    CProfile store;
    store.SetString(L"Calendar", L"WeekOfst", L"-6"); // Monday, taken modulo 7
    store.SetString(L"Chart", L"ProgressLine", L"0");
    context_.LoadSettings(store);
    // -6 becomes 1 modulo 7, and with Sunday as 0 that is Monday: cells 0 and 7.
    EXPECT_EQ(Pattern(Compute(Params()), CCF_WEEK, 10), "X......X..");
    store.SetString(L"Calendar", L"WeekOfst", L"3");
    context_.LoadSettings(store);
    // 3 is Wednesday, 8 and 15 May, so the line moves to cells 2 and 9. Loading again replaces the
    // earlier setting.
    EXPECT_EQ(Pattern(Compute(Params()), CCF_WEEK, 10), "..X......X");
}

TEST_F(ChartContextTest, CompactScaleShowsNoHolidaysAndMarksRunEnds)
{
    context_.SetGeometry(3, 20, 30, 100);
    task_->begin = Day(2024, 5, 7);
    task_->end = Day(2024, 5, 12);
    const double dayValues[10] = {1, 1, 1, 1, 1, 0, 0, 1, 1, 1};
    ChartRowParams params = Params();
    // The usual width of 100 would be 33 cells of 3 pixels, more than the ten that are cached, and
    // the row would be refused.
    params.right = 30;
    params.day_values = dayValues;
    params.day_value_count = 10;
    // Calendar and day values match the task, so at the normal scale cells 5 and 6 would be
    // holidays. The compact scale ignores them, and the bar runs through the weekend.
    params.day_calendar = &CCalendar::ForTask(*task_);
    context_.DrawRow(params);
    // The flags are read from the cache because DrawRow is what marks the ends of a run.
    const std::vector<ChartCellFlags>& cached = context_.CachedFlags(0);
    EXPECT_EQ(Pattern(cached, CCF_HOLIDAY | CCF_HOLIDAY_BAR, 10), "..........");
    EXPECT_EQ(Pattern(cached, CCF_PLAN, 10), ".XXXXXX...");
    EXPECT_EQ(Pattern(cached, CCF_PLAN_BEGIN, 10), ".X........");
    EXPECT_EQ(Pattern(cached, CCF_PLAN_END, 10), "......X...");
}

TEST_F(ChartContextTest, RowVisibility)
{
    struct Case {
        const char* name;
        std::function<void(CTask&)> setup;
        bool visible;
    } cases[] = {
        {"nothing", [](CTask&) {}, false},
        {"plan in view", [](CTask& t) { t.begin = Day(2024, 5, 12); t.end = Day(2024, 5, 20); }, true},
        {"plan after the view", [](CTask& t) { t.begin = Day(2024, 5, 20); t.end = Day(2024, 5, 22); }, false},
        {"stop in view", [](CTask& t) { t.stop = Day(2024, 5, 8); }, true},
        {"stop before the view", [](CTask& t) { t.stop = Day(2024, 4, 8); }, false},
        {"actual running", [](CTask& t) { t.begin_act = Day(2024, 3, 1); }, true},
    };
    // A row is visible if a bar or a stop falls into the view. 12 May is cell 6 and counts, 20 May
    // would be cell 14 and does not. An actual without an end runs up to today, so one begun in
    // March still reaches the view.
    for (const Case& c : cases) {
        task_->InitData();
        c.setup(*task_);
        EXPECT_EQ(context_.IsRowVisible(Params(), task_), c.visible) << c.name;
    }
}
