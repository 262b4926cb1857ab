// The rows an export writes: the export base followed by the rows that the
// active view's current tab shows below it.
#pragma once

#include <vector>

class CTask;

// Appends the base, then the tasks of the rows that the active view's current
// tab shows below the base (DocumentHost::CollectShownTasks), in view order:
// the contents of closed folders are not among them and the tab's filter
// applies. A folder that would be the last appended row is left out. Without
// a view only the base is appended. The list is appended to, not cleared.
void CollectExportTasks(std::vector<CTask*>& list, CTask* base);
