/*
 * Drives the chart pens with mouse events on the view and checks the dates left on the tasks. A
 * typical test sets dates, selects tasks, puts a pen in the shared metrics and drags from one day
 * to another: the press starts the gesture, moves update the dates and the release ends it. The
 * undo list is the second witness, as a gesture that changed something adds one entry and a
 * refused one adds none. With Shift held, the gesture moves dates the selected tasks already have
 * instead of drawing new ones.
 */
#include "view/ChartPens.h"

#include "model/UserNameList.h"
#include "tests/view/ViewCommandSupport.h"

#include <string>

namespace {

// Adds short ways to set a plan, pick a pen and compare days to the command fixture, which
// supplies the tasks, the view, the document and the hosts.
class ChartPensTest : public ViewCommandTest {
protected:
    void SetPlan(CTask* task, int from, int to)
    {
        task->begin = Today() + from;
        task->end = Today() + to;
        // The fields were written directly, so the document's task cache is reset before the dates
        // are used.
        doc_->ResetTaskCache();
    }
    // The pen is picked by writing the shared chart metrics, which has to happen before the press.
    void UsePen(int pen) { GetChartMetrics().current_pen = pen; }
    size_t UndoCount() const { return doc_->undo_list.size(); }
    static std::string Text(const DateValue& date)
    {
        if (!date.IsValid())
            return "none";
        return std::to_string(date.GetYear()) + "-" + std::to_string(date.GetMonth()) + "-" +
               std::to_string(date.GetDay());
    }
    std::string Day(int offset) const { return Text(Today() + offset); }
};

TEST_F(ChartPensTest, PlanPenDrawsTheSameRangeInEitherDirection)
{
    struct Case {
        int from;
        int to;
    } cases[] = {{0, 3}, {3, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // A plan far away with a length: the new one replaces it whole.
        a_->begin = Today() + 30;
        // The plan is given as a begin and a length, 30 days off so that the drag cannot take hold
        // of one of its ends.
        a_->ClearEnd();
        a_->len.status = DateValue::valid;
        a_->len.days = 4;
        doc_->ResetTaskCache();
        Select({a_});
        UsePen(kPenPlan);
        // The undo list grows from row to row, so each row compares with its own start.
        const size_t before = UndoCount();
        Drag(a_, Today() + c.from, Today() + c.to);
        EXPECT_EQ(Text(a_->begin), Day(std::min(c.from, c.to)));
        EXPECT_EQ(Text(a_->end), Day(std::max(c.from, c.to)));
        EXPECT_FALSE(a_->len.IsValid()); // begin and end given
        EXPECT_EQ(UndoCount(), before + 1);
        EXPECT_FALSE(view_->Pens().IsPenDragging());
    }
    EXPECT_GT(target_.changes.size(), 0u);
}

TEST_F(ChartPensTest, GrabbingAnEndOfThePlanMovesOnlyThatEndAndAMiddleDayDrawsANewRange)
{
    // The plan covers days 0 to 3 before each drag. A press on day 3 or day 0 keeps the opposite
    // end in place; a press on day 1 is on neither end, so the old plan is replaced by 1 to 2.
    struct Case {
        int from;
        int to;
        int begin;
        int end;
    } cases[] = {
        {3, 5, 0, 5},  // the end grabbed
        {0, -2, -2, 3}, // the begin grabbed
        {1, 2, 1, 2},  // a middle day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SetPlan(a_, 0, 3);
        Select({a_});
        UsePen(kPenPlan);
        Drag(a_, Today() + c.from, Today() + c.to);
        EXPECT_EQ(Text(a_->begin), Day(c.begin));
        EXPECT_EQ(Text(a_->end), Day(c.end));
    }
}

TEST_F(ChartPensTest, ActualPenDrawsTheActualRange)
{
    Select({b_});
    UsePen(kPenActual);
    // Only the timer resets made by the drag itself are to be looked at.
    host_.timer_resets.clear();
    Drag(b_, Today() - 3, Today() - 1);
    // The automatic save waited from the press to the release.
    ASSERT_FALSE(host_.timer_resets.empty());
    EXPECT_FALSE(host_.timer_resets.front());
    EXPECT_TRUE(host_.timer_resets.back());
    EXPECT_EQ(Text(b_->begin_act), Day(-3));
    EXPECT_EQ(Text(b_->end_act), Day(-1));
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(ChartPensTest, StopPenSetsTheStopMarkAndRemovesItOnTheSameDay)
{
    // A press and release on one day is enough. The second one hits the day that already has the
    // mark and takes it away, as an undo step of its own.
    Select({a_});
    UsePen(kPenStop);
    Drag(a_, Today() + 2, Today() + 2);
    EXPECT_EQ(Text(a_->stop), Day(2));
    Drag(a_, Today() + 2, Today() + 2);
    EXPECT_FALSE(IsDateSet(a_->stop));
    EXPECT_EQ(UndoCount(), 2u);
}

TEST_F(ChartPensTest, EraserCutsThePlanAndRemovesAStopMarkInsideTheSpan)
{
    // Each row starts from a plan of 0 to 6 with a stop mark on day 3. Erasing 2 to 3 leaves 0 to
    // 1 and takes the mark too; erasing 5 to 8 leaves 0 to 4 and the mark.
    struct Case {
        int from;
        int to;
        std::string begin;
        std::string end;
    } cases[] = {
        {2, 3, Day(0), Day(1)},   // the middle: only the days before stay
        {-1, 1, Day(2), Day(6)},  // over the begin
        {5, 8, Day(0), Day(4)},   // over the end
        {-2, 7, "none", "none"},  // the whole plan
        {9, 10, Day(0), Day(6)},  // no overlap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SetPlan(a_, 0, 6);
        a_->stop = Today() + 3;
        Select({a_});
        UsePen(kPenEraser);
        Drag(a_, Today() + c.from, Today() + c.to);
        // Text looks only at IsValid, so IsDateSet decides first whether there is a date to print.
        EXPECT_EQ(IsDateSet(a_->begin) ? Text(a_->begin) : "none", c.begin);
        EXPECT_EQ(IsDateSet(a_->end) ? Text(a_->end) : "none", c.end);
        EXPECT_EQ(IsDateSet(a_->stop), !(c.from <= 3 && 3 <= c.to));
    }
}

TEST_F(ChartPensTest, ErasedDaysStayErasedWhenThePointerMovesBack)
{
    SetPlan(a_, 0, 6);
    Select({a_});
    UsePen(kPenEraser);
    // Sent as single events because the pointer has to turn round before the release. It reaches
    // day 6 and comes back to 4, and the plan still ends at 3.
    Mouse(QEvent::MouseButtonPress, DayPoint(a_, Today() + 4), Qt::NoModifier);
    Mouse(QEvent::MouseMove, DayPoint(a_, Today() + 6), Qt::NoModifier);
    Mouse(QEvent::MouseMove, DayPoint(a_, Today() + 4), Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, DayPoint(a_, Today() + 4), Qt::NoModifier);
    EXPECT_EQ(Text(a_->begin), Day(0));
    EXPECT_EQ(Text(a_->end), Day(3));
}

TEST_F(ChartPensTest, ShiftModeMovesEverySelectedTaskButTheReadOnlyOneAndBackRestoresThem)
{
    SetPlan(a_, 0, 2);
    b_->begin_act = Today() - 1;
    b_->end_act = Today();
    b_->stop = Today() + 4;
    SetPlan(c_, 1, 1);
    // This owner restriction is what makes c_ read-only.
    c_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    doc_->ResetTaskCache();
    Select({a_, b_, c_});
    // All three must be selected, otherwise c_ could stay unmoved merely for not being in the
    // selection.
    ASSERT_EQ(doc_->selection.size(), 3u);
    UsePen(kPenScroll);

    Drag(a_, Today(), Today() + 2, Qt::ShiftModifier);
    EXPECT_EQ(Text(a_->begin), Day(2));
    EXPECT_EQ(Text(a_->end), Day(4));
    EXPECT_FALSE(IsDateSet(a_->begin_act)); // a task without actual dates stays without
    EXPECT_EQ(Text(b_->begin_act), Day(1));
    EXPECT_EQ(Text(b_->end_act), Day(2));
    EXPECT_EQ(Text(b_->stop), Day(6));
    EXPECT_EQ(Text(c_->begin), Day(1)); // read-only: unchanged
    EXPECT_EQ(Text(c_->end), Day(1));
    EXPECT_EQ(UndoCount(), 1u);
    // And said, so that nobody takes it for moved.
    ASSERT_EQ(host_.boxes.size(), 1u);
    // The message says that 1 task with restricted editing was not moved.
    EXPECT_EQ(host_.boxes[0].text, L"編集が制限されている 1 件のタスクは移動されませんでした。");
    host_.boxes.clear();

    // Out and back within one gesture: nothing changed, nothing recorded.
    Mouse(QEvent::MouseButtonPress, DayPoint(a_, Today() + 3), Qt::ShiftModifier);
    EXPECT_TRUE(view_->Pens().IsShiftMode());
    Mouse(QEvent::MouseMove, DayPoint(a_, Today() + 5), Qt::ShiftModifier);
    // The dates follow the pointer while the button is still down.
    EXPECT_EQ(Text(a_->begin), Day(4));
    Mouse(QEvent::MouseMove, DayPoint(a_, Today() + 3), Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, DayPoint(a_, Today() + 3), Qt::ShiftModifier);
    EXPECT_EQ(Text(a_->begin), Day(2));
    EXPECT_EQ(Text(b_->stop), Day(6));
    EXPECT_EQ(UndoCount(), 1u);

    // The plan pen in shift mode moves only the plans.
    UsePen(kPenPlan);
    // b_ has only actual dates and a stop mark, so the plan pen leaves it alone although it is
    // selected.
    Drag(a_, Today(), Today() - 1, Qt::ShiftModifier);
    EXPECT_EQ(Text(a_->begin), Day(1));
    EXPECT_EQ(Text(b_->begin_act), Day(1));
    EXPECT_EQ(UndoCount(), 2u);
}

TEST_F(ChartPensTest, ShiftModeWithOnlyReadOnlyTasksSelectedIsRefused)
{
    SetPlan(a_, 0, 1);
    SetPlan(b_, 0, 1);
    a_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    b_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    Select({a_, b_});
    Drag(a_, Today(), Today() + 2, Qt::ShiftModifier);
    EXPECT_EQ(Text(a_->begin), Day(0));
    EXPECT_EQ(Text(b_->begin), Day(0));
    // With nothing movable in the selection, not even an empty undo step is recorded.
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(ChartPensTest, RefusedPressesChangeNothing)
{
    // The dragged span 3 to 5 lies outside the plan 0 to 1, so a plan pen that was let through on
    // a_ would show as a moved begin.
    struct Case {
        const char* name;
        int pen;
        bool twoSelected;
        bool onFolder;
    } cases[] = {
        {"plan pen on a folder", kPenPlan, false, true},
        {"plan pen with two tasks selected", kPenPlan, true, false},
        {"eraser with two tasks selected", kPenEraser, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPlan(a_, 0, 1);
        if (c.twoSelected)
            Select({a_, b_});
        else
            Select({c.onFolder ? folder_ : a_});
        UsePen(c.pen);
        CTask* pressed = c.onFolder ? folder_ : a_;
        Drag(pressed, Today() + 3, Today() + 5);
        EXPECT_EQ(Text(a_->begin), Day(0));
        EXPECT_FALSE(IsDateSet(folder_->begin));
        EXPECT_TRUE(doc_->undo_list.empty());
    }
}

TEST_F(ChartPensTest, ScrollPenDragsTheChartAlsoOnAFolderAndRecordsNothing)
{
    Select({folder_});
    UsePen(kPenScroll);
    const DateValue start = view_->ChartDate();
    // The points are taken before the chart moves.
    const QPoint press = DayPoint(folder_, Today() + 3);
    // The release is three days before the press, so the chart date has to move three days
    // forward.
    const QPoint release = DayPoint(folder_, Today());
    Mouse(QEvent::MouseButtonPress, press, Qt::NoModifier);
    EXPECT_TRUE(view_->Pens().IsScrollPenDragging());
    Mouse(QEvent::MouseMove, release, Qt::NoModifier);
    Mouse(QEvent::MouseButtonRelease, release, Qt::NoModifier);
    // The day grabbed stays under the pointer.
    EXPECT_EQ(Text(view_->ChartDate()), Text(start + 3));
    EXPECT_TRUE(doc_->undo_list.empty());
}

} // namespace

// Moving over the chart shows the pen in hand.
TEST_F(ChartPensTest, ThePointerShowsThePenOverTheChart)
{
    // No button is down here: the shape depends on the pen, the row under the pointer and Shift.
    // Shift replaces the plan pen's cross with the sizing arrow, and a folder gives the plain
    // arrow, as the plan pen does not draw there.
    struct Case {
        const char* name;
        int pen;
        bool onFolder;
        Qt::KeyboardModifiers modifiers;
        Qt::CursorShape shape;
    } cases[] = {
        {"plan pen over a task", kPenPlan, false, Qt::NoModifier, Qt::CrossCursor},
        {"eraser over a task", kPenEraser, false, Qt::NoModifier, Qt::PointingHandCursor},
        {"plan pen with Shift", kPenPlan, false, Qt::ShiftModifier, Qt::SizeHorCursor},
        {"plan pen over a folder", kPenPlan, true, Qt::NoModifier, Qt::ArrowCursor},
        {"stop pen over a task", kPenStop, false, Qt::NoModifier, Qt::CrossCursor},
        {"scroll pen over a task", kPenScroll, false, Qt::NoModifier, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({a_});
        UsePen(c.pen);
        Mouse(QEvent::MouseMove, DayPoint(c.onFolder ? folder_ : a_, Today() + 2), c.modifiers);
        EXPECT_EQ(view_->List()->viewport()->cursor().shape(), c.shape);
    }
}
