#include "view/VornListCtrl.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "view/DlgEditValuePopup.h"

#include <algorithm>
#include <unordered_set>

// ---- the document's selection ---------------------------------------------------------------

void CVornListCtrl::AnnounceTasksChange() { AnnounceTasksChanged(this); }

void CVornListCtrl::AnnounceOpenChange()
{
    // Folders opened or closed: no task's data changed.
    static const std::vector<CTask*> none;
    AnnounceTasksChanged(this, none);
}

void CVornListCtrl::ClearSelectionByUser()
{
    for (Item& item : items_)
        item.selected = false;
    if (doc_) {
        const bool had = !doc_->selection.empty();
        doc_->ClearSelection();
        if (had)
            VornApp::NotifySelectionChanged(this);
    }
    viewport()->update();
}

void CVornListCtrl::SelectItemByUser(int item, bool extend)
{
    CTask* task = ItemTask(item);
    if (!task)
        return;
    if (editor_->IsOpen())
        editor_->FinishEdit();
    if (!extend) {
        // A plain selection deselects every other item first.
        for (size_t i = 0; i < items_.size(); ++i) {
            if (static_cast<int>(i) == item || !items_[i].selected)
                continue;
            items_[i].selected = false;
            if (doc_ && doc_->RemoveSelectedTask(items_[i].task))
                owner_.QueueSelectionNotice();
        }
    }
    if (!extend && doc_ && !doc_->selection.empty() &&
        !(doc_->selection.size() == 1 && doc_->selection.front() == task)) {
        // Tasks selected outside this list's items (hidden rows) do not stay
        // beside a plain selection.
        ClearSelectionByUser();
    }
    if (!doc_) {
        SetItemSelected(item, true);
        SetFocusedItem(item);
        return;
    }
    const uint32_t version = doc_->selection_version;
    CTask* first = doc_->GetSelectedTask();
    if (first && !doc_->IsSelected(task) && task->parent != first->parent)
        ClearSelectionByUser();
    CTask* fileBefore = doc_->current_file;
    doc_->SelectTask(task);
    if (!doc_->IsSelected(task)) {
        // The document refused it beside the others: it stands alone.
        ClearSelectionByUser();
        doc_->SelectTask(task);
    }
    items_[static_cast<size_t>(item)].selected = doc_->IsSelected(task);
    SetFocusedItem(item);
    if (doc_->current_file != fileBefore) {
        // Another file became current: no task's data changed, so lists
        // that hold every file's tasks keep their rows.
        static const std::vector<CTask*> none;
        AnnounceTasksChanged(this, none);
    }
    if (doc_->selection_version != version)
        owner_.QueueSelectionNotice();
    viewport()->update();
}

void CVornListCtrl::SelectFromDocument(bool scroll)
{
    if (!doc_ || !owner_.IsActiveView())
        return;
    CTask* task = doc_->GetSelectedTask();
    const int focus = FindItem(task);
    if (scroll && focus >= 0)
        EnsureVisible(focus);
    for (Item& item : items_)
        item.selected = item.task && doc_->IsSelected(item.task);
    if (focus >= 0)
        focused_ = focus;
    viewport()->update();
}

void CVornListCtrl::KeepSelectionShown()
{
    if (!doc_ || doc_->selection.empty())
        return;
    if (doc_->selection.size() == 1 && FindItem(doc_->selection.front()) >= 0)
        return;
    // One walk over the items finds which selected tasks they show.
    std::unordered_set<const CTask*> selected(doc_->selection.begin(), doc_->selection.end());
    size_t shown = 0;
    for (const Item& item : items_)
        if (selected.count(item.task) != 0)
            ++shown;
    if (shown == doc_->selection.size())
        return;
    const uint32_t version = doc_->selection_version;
    if (shown > 0) {
        // Shown siblings stay selected; the hidden ones leave the selection.
        std::vector<CTask*> kept;
        for (const Item& item : items_)
            if (selected.count(item.task) != 0)
                kept.push_back(item.task);
        const std::vector<CTask*> before = doc_->selection;
        for (CTask* task : before)
            if (std::find(kept.begin(), kept.end(), task) == kept.end())
                doc_->RemoveSelectedTask(task);
    } else {
        // None shown: the nearest folder above the first that is an item
        // (in the same file, so the current file stays), or nothing.
        int folder = -1;
        for (CTask* up = doc_->selection.front()->parent; up && folder < 0; up = up->parent)
            folder = FindItem(up);
        doc_->ClearSelection();
        if (folder >= 0)
            doc_->SelectTask(ItemTask(folder));
    }
    for (Item& item : items_)
        item.selected = item.task && doc_->IsSelected(item.task);
    SetFocusedItem(FindItem(doc_->GetSelectedTask()));
    if (doc_->selection_version != version)
        owner_.QueueSelectionNotice();
    viewport()->update();
}

void CVornListCtrl::SelectNextFile()
{
    if (!doc_)
        return;
    CTask* next = doc_->GetNextFile();
    if (!next)
        return;
    if (!next->open) {
        next->open = true;
        doc_->ResetTaskCache();
        AnnounceTasksChange();
    }
    doc_->ClearSelection();
    doc_->SelectTask(next);
    SelectFromDocument(true);
    VornApp::NotifySelectionChanged(this);
}

int CVornListCtrl::RangeAnchor() const
{
    if (last_selected_ >= 0 && last_selected_ < ItemCount())
        return last_selected_;
    return focused_ >= 0 && focused_ < ItemCount() ? focused_ : -1;
}

void CVornListCtrl::SelectRangeTo(int item)
{
    CTask* task = ItemTask(item);
    if (!task)
        return;
    const int anchor = RangeAnchor();
    if (anchor < 0) {
        SelectItemByUser(item, false);
        last_selected_ = item;
        return;
    }
    for (Item& it : items_)
        it.selected = false;
    if (doc_)
        doc_->ClearSelection();
    SelectItemByUser(item, true);
    // Only the item's siblings join, so the range never spans two files.
    const int step = item > anchor ? -1 : 1;
    for (int i = item + step; i != anchor + step; i += step)
        if (ItemTask(i) && ItemTask(i)->parent == task->parent)
            SelectItemByUser(i, true);
    SetFocusedItem(item);
    owner_.QueueSelectionNotice();
}
