// The order Tab walks the main window in: its controls grouped by the area
// they sit in (a pane, a view, the find box), the areas in a fixed order,
// and within an area the order in which its controls were made. No widget:
// the frame lists its tab stops and asks here where the focus goes.
#pragma once

#include <vector>

namespace frame {

// The areas in the order Tab visits them: the panes of the left column from
// the top, the panes shown from the 表示 menu, the views, the find box.
enum class TabArea { ToDo, Shortcut, Property, Property2, Network, UpperView, LowerView, FindBox };

struct TabStop {
    TabArea area = TabArea::ToDo;
    int made = 0; // the control's place in the window's focus chain
};

// Where the focus goes from stop `current` (an index into `stops`, -1 when
// the focus is on none of them): the next stop in the walk's order, or the
// one before when not `forward`, round from the last to the first. -1 when
// there are no stops.
int NextTabStop(const std::vector<TabStop>& stops, int current, bool forward);

} // namespace frame
