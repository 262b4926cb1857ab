// CVornView: the rows of the tab, their refresh after task and selection
// changes, the chart following the selection, and the find command.
#include "view/VornView.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"
#include "model/Calendar.h"
#include "view/ChartDates.h"
#include "view/DlgEditValuePopup.h"
#include "view/ViewFind.h"
#include "view/ViewHost.h"
#include "view/ViewTabs.h"
#include "view/VornListCtrl.h"

#include <algorithm>

namespace {

app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

} // namespace

bool CVornView::IsFoldedAway() const
{
    if (IsActiveView())
        return false;
    const QWidget* top = window();
    return top != this && top->isVisible() && (!isVisible() || height() <= 0);
}

bool CVornView::IsRowShown(const CTask* task) const
{
    return std::any_of(rows_.rows.begin(), rows_.rows.end(), [task](const TaskRow& row) { return row.task == task; });
}

void CVornView::UpdateList(bool tabChanged)
{
    ScopeTrace trace(TraceLog(), "CVornView::UpdateList");
    if (!doc_)
        return;
    if (IsFoldedAway()) {
        rows_stale_ = true;
        return;
    }
    rows_stale_ = false;
    ++list_updates_;
    CTask* selected = doc_->GetSelectedTask();
    // Collected again when the document's tasks changed or the tab did;
    // after a change of known tasks only their blocks of rows are.
    if (seen_generation_ != static_cast<int64_t>(doc_->cache_generation)) {
        const bool patched = seen_generation_ >= 0 && rows_tab_ == current_tab_ &&
                             FilterOfTab(current_tab_, host_->GetFilterSet()) == nullptr &&
                             doc_->PatchViewRows(rows_, static_cast<uint32_t>(seen_generation_));
        if (!patched) {
            SetRowOptionsForTab(rows_, current_tab_, host_->GetFilterSet());
            doc_->GetViewRows(rows_);
        }
        seen_generation_ = doc_->cache_generation;
        rows_tab_ = current_tab_;
    }
    const int topIndex = list_->TopIndex();
    CTask* topTask = list_->ItemTask(topIndex);
    list_->setUpdatesEnabled(false);
    std::vector<CTask*> tasks;
    tasks.reserve(rows_.rows.size());
    for (const TaskRow& row : rows_.rows)
        tasks.push_back(row.task);
    list_->SetItems(tasks);
    recycler_ = doc_->root ? doc_->root->FindChildByType(L"recycler") : nullptr;
    CTask* parent = selected && selected->parent != doc_->root.get() ? selected->parent : nullptr;
    if (selected && tabChanged && IsActiveView()) {
        list_->KeepSelectionShown();
        selected = doc_->GetSelectedTask();
        parent = selected && selected->parent != doc_->root.get() ? selected->parent : nullptr;
    }
    const int newTop = topTask ? list_->FindItem(topTask) : -1;
    CTask* focus = selected;
    if (selected && list_->FindItem(selected) < 0)
        focus = parent;
    list_->setUpdatesEnabled(true);
    if (!IsActiveView() && newTop >= 0) {
        list_->SetTopIndex(newTop);
    } else if (focus) {
        if (topIndex >= 0)
            list_->SetTopIndex(topIndex);
        if (IsActiveView()) {
            const int focusItem = list_->FindItem(focus);
            if (focusItem >= 0 && focus != selected) {
                list_->SetFocusedItem(focusItem);
                list_->SetItemSelected(focusItem, true);
            }
            list_->SelectFromDocument(false);
        }
    } else if (topIndex >= 0) {
        list_->SetTopIndex(std::min(topIndex, std::max(0, list_->ItemCount() - 1)));
    }
    chart_.ResetCache();
    list_->viewport()->update();
}

void CVornView::UpdateListItem(const std::vector<CTask*>& tasks)
{
    ScopeTrace trace(TraceLog(), "CVornView::UpdateListItem");
    for (CTask* task : tasks) {
        if (!task)
            continue;
        const int item = list_->FindItem(task);
        if (item >= 0) {
            chart_.ResetRow((list_->ItemRect(item).top()) / std::max(1, row_height_));
            list_->viewport()->update(list_->ItemRect(item));
        }
        std::vector<CTask*> children;
        for (const TaskPtr& child : task->children)
            children.push_back(child.get());
        UpdateListItem(children);
    }
}

void CVornView::OnModifiedTask(const void* sender, bool rebuild)
{
    ScopeTrace trace(TraceLog(), "CVornView::OnModifiedTask");
    if (!doc_)
        return;
    list_->EditPopup().CloseEdit();
    // A change from no window may have replaced any row.
    if (!sender)
        list_->ResetLastSelectedItem();
    // A change that made or removed tasks advanced the task-cache
    // generation: the rows must be collected again even when changed tasks
    // are queued, or new rows would be missing and removed ones painted.
    const bool rowsChanged = seen_generation_ != static_cast<int64_t>(doc_->cache_generation);
    if (!rebuild) {
        // The rows were put into the list just before (a change of the
        // settings shows them anew itself).
    } else if (doc_->modified_tasks.empty() || rowsChanged) {
        UpdateList();
    } else {
        std::vector<CTask*> parents;
        for (CTask* task : doc_->modified_tasks) {
            CTask* parent = task ? task->parent : nullptr;
            if (parent && std::find(parents.begin(), parents.end(), parent) == parents.end())
                parents.push_back(parent);
        }
        UpdateListItem(parents);
    }
    paint_suppressed_ = false;
}

void CVornView::OnSelchangeTask(const void* sender, intptr_t flags)
{
    ScopeTrace trace(TraceLog(), "CVornView::OnSelchangeTask");
    (void)sender;
    if (!doc_ || list_->IsRowDragging())
        return;
    // Selecting may have opened folders: the rows are collected again
    // before the selection is looked for among them.
    if (seen_generation_ != static_cast<int64_t>(doc_->cache_generation))
        UpdateList();
    CTask* selected = doc_->GetSelectedTask();
    if (!(flags & 0x2) && selected && !IsRowShown(selected))
        VornApp::NotifySelectFileTab(this, kTabAll, kTabOrigin);

    AutoSeekInput in;
    in.chart_date = chart_date_;
    in.visible_days = visible_days_;
    in.default_date = default_date_;
    if (auto_seek_ && selected) {
        CCalendar* calendar = doc_->GetCalendar(selected, false);
        CCalendar& inForce = calendar ? *calendar : CCalendar::ForTask(*selected);
        in.has_range = GetChartTaskRange(inForce, selected, in.begin, in.end);
    }
    const DateValue date = AutoSeekDate(in);
    if (ChartDateDiffers(date, chart_date_)) {
        SetChartDateValue(date);
        chart_.ResetCache();
        list_->viewport()->update();
        header_->viewport()->update();
    }
    day_values_valid_ = false;
}

CTask* CVornView::FindNext(const FindRequest& request)
{
    if (!doc_)
        return nullptr;
    // The rows the list shows serve while no task changed since they were
    // collected for this tab and the tab has no filter (whose conditions may have been
    // edited since); otherwise the tab's rows are collected afresh.
    TaskRowList collected;
    const TaskRowList* rows = &rows_;
    if (seen_generation_ != static_cast<int64_t>(doc_->cache_generation) || rows_tab_ != current_tab_ ||
        FilterOfTab(current_tab_, host_->GetFilterSet()) != nullptr || rows_.rows.empty()) {
        SetRowOptionsForTab(collected, current_tab_, host_->GetFilterSet());
        doc_->GetViewRows(collected);
        rows = &collected;
    }
    CVornDoc* doc = doc_;
    return FindNextRow(rows->rows, doc_->GetSelectedTask(), request,
                       [doc](const CTask* task) { return doc->IsInRecycler(task); });
}

void CVornView::CollectShownTasks(std::vector<CTask*>& out, int tab, const CTask* parent)
{
    if (!doc_)
        return;
    TaskRowList rows;
    SetRowOptionsForTab(rows, tab < 0 ? current_tab_ : tab, host_->GetFilterSet());
    doc_->GetViewRows(rows);
    for (const TaskRow& row : rows.rows)
        if (!parent || row.task->IsDescendantOf(parent))
            out.push_back(row.task);
}
