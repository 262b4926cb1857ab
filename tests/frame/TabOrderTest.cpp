/*
 * Checks which stop NextTabStop gives the focus to next, by running a table of starting stops and
 * directions over one shared list.
 */
#include "shell/frame/TabOrder.h"

#include <gtest/gtest.h>

#include <vector>

using frame::TabArea;

TEST(TabOrder, TheWalkGoesAreaByAreaInTheOrderTheControlsWereMade)
{
    using frame::NextTabStop;
    using frame::TabStop;
    // The focus chain made the property page's controls first, a view's
    // list later and the To-Do list last.
    const std::vector<TabStop> stops = {
        {TabArea::Property, 0}, {TabArea::Property, 1}, {TabArea::LowerView, 2},
        {TabArea::FindBox, 3},  {TabArea::ToDo, 4},     {TabArea::Property, 5},
    };
    // The areas are walked as To-Do list, property pane, view, find box, so the stops come as 4,
    // 0, 1, 5, 2, 3 and then round to 4. Stop 5 follows 1 although it was made last.
    struct Case {
        const char* name;
        int current;
        bool forward;
        int next;
    } cases[] = {
        {"from the list to the find box", 2, true, 3},
        {"from the find box round to the To-Do list", 3, true, 4},
        {"from the To-Do list to the property pane's first", 4, true, 0},
        {"through the property pane", 1, true, 5},
        {"from the property pane's last to the view", 5, true, 2},
        {"back from the To-Do list to the find box", 4, false, 3},
        {"back from the property pane's first to the To-Do list", 0, false, 4},
        {"a focus outside the stops goes to the first", -1, true, 4},
        {"or, backwards, to the last", -1, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextTabStop(stops, c.current, c.forward), c.next) << c.name;
    // With no stops there is nothing to go to, and the result is -1.
    EXPECT_EQ(NextTabStop({}, -1, true), -1);
}
