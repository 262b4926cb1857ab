/*
 * Checks the chart's context menu at two levels. BuildChartMenu is given a filled input, and its
 * items are looked up by id for their enabled and checked flags. The fixture tests open the menu
 * through the view, with the answer set in view_host_ beforehand, and then look at the task's
 * dates, the menus recorded and the length of the undo list.
 */
#include "view/ChartMenu.h"

#include "tests/view/ViewCommandSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace chartmenu;

namespace {

// The result refers into items, so that vector must outlive it. An id that is not found gives a
// default item, which is static because a reference to a plain local would dangle.
const ChartMenuItem& Item(const std::vector<ChartMenuItem>& items, int id)
{
    for (const ChartMenuItem& item : items)
        if (item.id == id)
            return item;
    static const ChartMenuItem none;
    return none;
}

DateValue Day(int n) { return DateValue(45000.0 + n); }

TEST(ChartMenu, StatesFollowTheDayTheTaskAndItsRights)
{
    // The disabled list names the ids expected to be off; the rest of the seven must be on. A
    // future day turns off the actual dates but not the stop mark, while read-only turns off the
    // plan and the stop mark.
    struct Case {
        const char* name;
        int day;
        bool readOnly;
        bool folder;
        bool canActual;
        std::vector<int> disabled;
    } cases[] = {
        {"a past day", -1, false, false, true, {}},
        {"a future day", 2, false, false, true, {kActualBegin, kActualEnd, kActualDay}},
        {"read-only", 0, true, false, true, {kPlanBegin, kPlanEnd, kPlanDay, kStop}},
        {"a folder", 0, false, true, true, {kPlanBegin, kPlanEnd, kPlanDay, kActualBegin, kActualEnd, kActualDay, kStop}},
        {"no actual dates", 0, false, false, false, {kActualBegin, kActualEnd, kActualDay, kStop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartMenuInput in;
        in.day = Day(c.day);
        in.today = Day(0);
        in.read_only = c.readOnly;
        in.folder = c.folder;
        in.can_set_actual = c.canActual;
        const std::vector<ChartMenuItem> items = BuildChartMenu(in);
        for (int id : {kPlanBegin, kPlanEnd, kPlanDay, kActualBegin, kActualEnd, kActualDay, kStop}) {
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(Item(items, id).enabled, !disabled) << id;
        }
        // This item stays enabled in every row, the folder included.
        EXPECT_TRUE(Item(items, 32901).enabled);
    }
}

TEST(ChartMenu, ChecksMarkTheDatesOnTheDay)
{
    // Plan begin and end both lie on day 3, so the whole-day item is checked with them. The actual
    // range runs from 3 to 5: its begin is checked, its end and whole-day items are not.
    ChartMenuInput in;
    in.day = Day(3);
    in.today = Day(10);
    in.begin = Day(3);
    in.end = Day(3);
    in.begin_act = Day(3);
    in.end_act = Day(5);
    in.stop = Day(4);
    in.current_pen = 3;
    const std::vector<ChartMenuItem> items = BuildChartMenu(in);
    EXPECT_TRUE(Item(items, kPlanDay).checked);
    EXPECT_TRUE(Item(items, kPlanBegin).checked);
    EXPECT_TRUE(Item(items, kPlanEnd).checked);
    EXPECT_TRUE(Item(items, kActualBegin).checked);
    EXPECT_FALSE(Item(items, kActualEnd).checked);
    EXPECT_FALSE(Item(items, kActualDay).checked);
    EXPECT_FALSE(Item(items, kStop).checked);
    EXPECT_TRUE(Item(items, 32899).checked);
    EXPECT_FALSE(Item(items, 32897).checked);
}

// Opens the menu over task a_ on a given day. ShowChartMenu takes a screen position, so the
// viewport point is mapped to global first.
class ChartMenuViewTest : public ViewCommandTest {
protected:
    void OpenMenuAt(const DateValue& day)
    {
        const QPoint point = DayPoint(a_, day);
        view_->Pens().ShowChartMenu(*view_->List(), view_->List()->viewport()->mapToGlobal(point));
    }
};

TEST_F(ChartMenuViewTest, PlanItemOnThePlansBeginClearsThePlan)
{
    a_->begin = Today();
    a_->end = Today() + 2;
    doc_->ResetTaskCache();
    Select({a_});
    // The answer stays set for both openings: the same item first clears the plan and then, on a
    // day where no plan begins, sets one.
    view_host_.menu_answer = kPlanDay;
    OpenMenuAt(Today());
    ASSERT_EQ(view_host_.menus.size(), 1u);
    EXPECT_FALSE(IsDateSet(a_->begin));
    EXPECT_FALSE(IsDateSet(a_->end));
    EXPECT_EQ(doc_->undo_list.size(), 1u);

    OpenMenuAt(Today() + 1); // again: a one-day plan there
    EXPECT_TRUE(a_->begin == Today() + 1);
    EXPECT_TRUE(a_->end == Today() + 1);
    EXPECT_EQ(doc_->undo_list.size(), 2u);
}

TEST_F(ChartMenuViewTest, APenItemSelectsThePenAndAppliesItOnce)
{
    Select({a_});
    view_host_.menu_answer = 32900; // the stop pen
    OpenMenuAt(Today() - 2);
    EXPECT_EQ(GetChartMetrics().current_pen, kPenStop);
    EXPECT_TRUE(a_->stop == Today() - 2);
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(ChartMenuViewTest, NoMenuWithTwoTasksSelectedAndNothingForADisabledItem)
{
    Select({a_, b_});
    OpenMenuAt(Today());
    EXPECT_TRUE(view_host_.menus.empty());

    // No menu has been recorded so far, so the single one counted below is this one. It does open
    // for a read-only task, yet the answer has no effect.
    Record(file_).writable = false;
    Select({a_});
    view_host_.menu_answer = kPlanBegin; // disabled on a read-only task
    OpenMenuAt(Today());
    ASSERT_EQ(view_host_.menus.size(), 1u);
    EXPECT_FALSE(IsDateSet(a_->begin));
    EXPECT_TRUE(doc_->undo_list.empty());
}

} // namespace
