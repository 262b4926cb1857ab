// The filter tabs of a view without a window: their texts ("すべて",
// "完了を隠す", one per saved filter, "＋"), the tab a stored or requested
// index comes to, what a right click on a tab asks for, and the row options
// of a tab.
#pragma once

#include <string>
#include <vector>

class CTaskFilterSet;
class CTaskFilter;
struct TaskRowList;

inline constexpr int kTabAll = 0;
inline constexpr int kTabHideFinished = 1;
inline constexpr int kFirstFilterTab = 2;

// The texts of the tabs, the "＋" tab last. A null set has no filter tabs.
std::vector<std::wstring> BuildTabTexts(const CTaskFilterSet* filters);
// The index of the "＋" tab.
int PlusTabIndex(const CTaskFilterSet* filters);
// A tab that exists and is not "＋": the index clamped to 0 .. the last
// filter tab (used when the tabs are built again).
int ClampTab(int tab, const CTaskFilterSet* filters);
// The tab a start shows: the stored one when "SaveTab" is on, 0 otherwise;
// one at or beyond "＋" (or below 0) becomes 0.
int StartTab(int stored, bool saveTab, const CTaskFilterSet* filters);
// The tab a select-tab request gives: the low word of the parameter, tab 1
// from the To-Do pane (flag 0x10000) becomes 0; -1 when it names no tab
// that rows can show (beyond the filters, or "＋").
int RequestedTab(long long lParam, const CTaskFilterSet* filters);
// The UM_EDIT_FILTERS parameter of a right click on a tab: tab - 2 on a
// filter tab, -3 on "＋"; false (nothing posted) on tabs 0 and 1 and outside.
bool EditFiltersIndexForTab(int tab, const CTaskFilterSet* filters, int& index);

// The filter of a tab from 2 on (the set's filter tab - 2), else null.
const CTaskFilter* FilterOfTab(int tab, const CTaskFilterSet* filters);
// Resets the row list and sets the tab's options: closed folders skipped,
// finished tasks hidden exactly for tab 1, the tab's filter.
void SetRowOptionsForTab(TaskRowList& rows, int tab, const CTaskFilterSet* filters);
