/*
 * Maps tab indexes to filters and back: two fixed tabs, then one per saved filter, then "＋". The
 * other functions measure against PlusTabIndex, so a null set acts as a set with no filters and
 * "＋" is tab 2.
 */
#include "view/ViewTabs.h"

#include "model/Task.h"
#include "model/TaskFilterSet.h"

#include <algorithm>

namespace {

int FilterCount(const CTaskFilterSet* filters) { return filters ? filters->GetCount() : 0; }

} // namespace

std::vector<std::wstring> BuildTabTexts(const CTaskFilterSet* filters)
{
    std::vector<std::wstring> texts{L"すべて", L"完了を隠す"};
    for (int i = 0; i < FilterCount(filters); ++i)
        texts.push_back(filters->Get(i)->name);
    texts.push_back(L"＋");
    return texts;
}

int PlusTabIndex(const CTaskFilterSet* filters) { return kFirstFilterTab + FilterCount(filters); }

int ClampTab(int tab, const CTaskFilterSet* filters)
{
    // The upper bound is at least 1, so the range is never empty. With three filters "＋" is 5, and
    // tab 7 becomes 4.
    return std::clamp(tab, 0, PlusTabIndex(filters) - 1);
}

int StartTab(int stored, bool saveTab, const CTaskFilterSet* filters)
{
    if (!saveTab || stored < 0 || stored >= PlusTabIndex(filters))
        return 0;
    return stored;
}

int RequestedTab(long long lParam, const CTaskFilterSet* filters)
{
    int tab = static_cast<int>(lParam & 0xFFFF);
    // 0x10001 is tab 1 with the flag set and gives 0; plain 1 stays 1.
    if ((lParam & 0x10000) && tab == kTabHideFinished)
        tab = kTabAll;
    if (tab >= PlusTabIndex(filters))
        return -1;
    return tab;
}

bool EditFiltersIndexForTab(int tab, const CTaskFilterSet* filters, int& index)
{
    const int plus = PlusTabIndex(filters);
    if (tab == plus) {
        index = -3;
        return true;
    }
    if (tab >= kFirstFilterTab && tab < plus) {
        index = tab - kFirstFilterTab;
        return true;
    }
    return false;
}

const CTaskFilter* FilterOfTab(int tab, const CTaskFilterSet* filters)
{
    // This check also covers a null set: "＋" is then 2, so no index gets past it to the
    // dereference.
    if (tab < kFirstFilterTab || tab >= PlusTabIndex(filters))
        return nullptr;
    return filters->Get(tab - kFirstFilterTab).get();
}

void SetRowOptionsForTab(TaskRowList& rows, int tab, const CTaskFilterSet* filters)
{
    rows.Reset();
    rows.collapse_closed = true;
    rows.hide_finished = tab == kTabHideFinished;
    rows.filter = FilterOfTab(tab, filters);
}
