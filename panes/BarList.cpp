/*
 * Keeps the to-do pane, a tab bar above a list of rows built from the document's tasks. Data flows
 * from the collected items (items_) through the filter (shown_items_) and the arranged rows
 * (rows_) into the list control. A change leads either to a full Rebuild or to UpdateTasks, which
 * patches the items when CanUpdateByTasks allows it; both show the result through ShowItems.
 * SyncSelection then marks the selected task's row again, since refilling the list loses it.
 * RebuildWhenShown puts the work off while the pane is hidden.
 */
#include "panes/BarList.h"

#include "document/DocChange.h"
#include "panes/BarListCtrl.h"
#include "panes/ClipboardText.h"
#include "panes/PaneMessages.h"

#include "view/SharedFonts.h"

#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/settings/Profile.h"
#include "model/Task.h"
#include "model/TaskFilterSet.h"
#include "model/TodoThreshold.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

// The two fixed tabs. The host's filters follow them, so filter i is tab i + 2.
constexpr int kAllTab = 0;
constexpr int kFileTab = 1;

// Null while there is no application object; callers then use default settings or skip the saving.
CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

// One flat table describes the whole menu. A submenu takes the entries between its start and its
// end, and only one level works, because an end goes straight back to the main menu.
struct MenuEntry {
    int id;          // 0: separator; -1: submenu start; -2: submenu end
    const wchar_t* text;
};

// The pane's context menu ("ToDo").
const MenuEntry kMenu[] = {
    {CBarList::kCmdBegin, L"開始"},
    {CBarList::kCmdComplete, L"終了"},
    {CBarList::kCmdStop, L"中止"},
    {0, nullptr},
    {CBarList::kCmdShowS, L"優先度　緊急"},
    {CBarList::kCmdShowA, L"優先度　A"},
    {CBarList::kCmdShowB, L"優先度　B"},
    {CBarList::kCmdShowC, L"優先度　C"},
    {CBarList::kCmdShowD, L"優先度　D"},
    {0, nullptr},
    {-1, L"閾値"},
    {32914, L"今日"},
    {32915, L"1日"},
    {32916, L"2日"},
    {32917, L"3日"},
    {32918, L"7日"},
    {32919, L"14日"},
    {32920, L"21日"},
    {32921, L"28日"},
    {32922, L"すべて"},
    {-2, nullptr},
    {0, nullptr},
    {CBarList::kCmdUseChecks, L"確認マークの使用"},
    {CBarList::kCmdShowChecked, L"確認マーク済"},
    {-1, L"確認マークの有効期限"},
    {CBarList::kCmdLifetimeNextStart, L"次回起動時(&N)"},
    {CBarList::kCmdLifetimeHour, L"１時間(&H)"},
    {CBarList::kCmdLifetimeDay, L"１日(&D)"},
    {CBarList::kCmdLifetimeForever, L"無期限(&E)"},
    {-2, nullptr},
    {CBarList::kCmdClearChecks, L"全ての確認マークをクリア"},
    {0, nullptr},
    {CBarList::kCmdGroupView, L"グループで表示"},
    {CBarList::kCmdOptions, L"詳細設定"},
};

} // namespace

CBarList::CBarList(CVornDoc* doc, QWidget* parent)
    : QWidget(parent), doc_(doc), host_(std::make_unique<PaneHost>()), rebuild_time_(DateValue::Now())
{
    setObjectName(QStringLiteral("ToDoPane"));
    resize(200, 200);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("ToDoTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    list_ = new CBarListCtrl(doc_, this, this);
    row_bytes_.reserve(512);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (!changing_tab_)
            OnTabChanged(index);
    });
    // The list must exist by now, since this hands it the formats and the group layout. Copying
    // the group view afterwards keeps the first ShowItems from taking the loaded view for a
    // switch.
    LoadSettings();
    last_group_view_ = settings_.group_view;
    BuildTabs();
    SelectTab(settings_.save_tab ? settings_.tab : kAllTab);
    Layout();
}

CBarList::~CBarList() { SaveSettings(); }

void CBarList::SetHost(std::unique_ptr<PaneHost> host)
{
    // A null host puts the default back, so host_ can be used without a check elsewhere.
    host_ = host ? std::move(host) : std::make_unique<PaneHost>();
    // The filter tabs come from the host; the saved tab may be one of them.
    BuildTabs();
    if (settings_.save_tab)
        SelectTab(settings_.tab);
}

// The tab bar reports -1 while it has no tabs, as on the first BuildTabs; that counts as the first
// tab.
int CBarList::CurrentTab() const { return std::max(0, tabs_->currentIndex()); }

int CBarList::RowByte(int row) const
{
    return row >= 0 && row < static_cast<int>(row_bytes_.size()) ? row_bytes_[static_cast<size_t>(row)] : 0;
}

// ---- messages ----------------------------------------------------------------------------

void CBarList::OnDocChange(const DocChange& change)
{
    // A comment is not shown in the list: its rows stay.
    if (change.kind != DocChangeKind::Comment)
        OnModifiedTask(change.kind == DocChangeKind::Tasks ? change.tasks : nullptr);
}

intptr_t CBarList::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case UM_SELECTION_CHANGED: OnSelchangeTask(); return 0;
    case UM_SELECT_FILE_TAB: {
        const uint32_t param = static_cast<uint32_t>(lParam);
        // The pane's own tab changes go out with kToDoOrigin, so skipping them here keeps a change
        // from coming back as a request.
        if ((param & kToDoOrigin) != 0)
            return 0;
        int index = static_cast<int>(param & 0xFFFF);
        // The low 16 bits hold the tab. A request for the file tab from elsewhere opens the tab of
        // all tasks instead.
        if (index == kFileTab)
            index = kAllTab;
        // An index past the last tab is dropped here, whereas SelectTab would clamp it. SelectTab
        // also holds back the tab handler, so ApplyTab is called directly and the tab is not
        // announced again.
        if (index != CurrentTab() && index < tabs_->count()) {
            SelectTab(index);
            ApplyTab();
        }
        return 0;
    }
    case UM_TIMER_TICK:
        // Zero means that nothing is due. OnListActivity moves the stamp forward each time, so the
        // rebuild waits until the list has been quiet for longer than kDeferredRebuildMs.
        if (pending_rebuild_ != 0 && TickCountMs() - pending_rebuild_ > kDeferredRebuildMs) {
            pending_rebuild_ = 0;
            if (RebuildWhenShown())
                SyncSelection();
        }
        return 0;
    case UM_SETTINGS_CHANGED:
        LoadSettings();
        BuildTabs();
        if (RebuildWhenShown())
            SyncSelection();
        UpdateFileTabCaption();
        return 0;
    case UM_FOCUS_TODO: list_->setFocus(Qt::OtherFocusReason); return 0;
    case UM_LIST_CONTEXTMENU:
        // The point is packed as two signed 16-bit halves, x in the low one. Without the casts to
        // int16_t a coordinate of -1 (0xFFFF) would arrive as 65535.
        ShowContextMenu(QPoint(static_cast<int16_t>(wParam & 0xFFFF), static_cast<int16_t>((wParam >> 16) & 0xFFFF)));
        return 0;
    case UM_LIST_ACTIVITY: OnListActivity(); return 0;
    case UM_QUERY_CHECK_VALID: return IsCheckValid(reinterpret_cast<const CTask*>(wParam)) ? 1 : 0;
    default: return 0;
    }
}

// False means the rows are still the old ones. The caller must then leave the selection alone, as
// showEvent rebuilds and syncs it later.
bool CBarList::RebuildWhenShown()
{
    if (!isVisible()) {
        stale_ = true;
        return false;
    }
    Rebuild();
    return true;
}

void CBarList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) {
        Rebuild();
        SyncSelection();
    }
}

void CBarList::OnModifiedTask(const std::vector<CTask*>* tasks)
{
    // Null means that no task list came with the change, which calls for a full rebuild. A hidden
    // pane also takes the other branch: it forgets which tasks were named and only marks itself
    // stale.
    if (tasks != nullptr && isVisible()) {
        UpdateTasks(*tasks);
        SyncSelection();
    } else if (RebuildWhenShown()) {
        SyncSelection();
    }
    UpdateFileTabCaption();
}

void CBarList::OnSelchangeTask()
{
    // On the tabs other than the first, a new current file calls for collecting again. On the
    // first tab, moving to another file costs no rebuild.
    if (doc_ != nullptr && doc_->current_file != collected_file_ && CurrentTab() != kAllTab)
        RebuildWhenShown();
    // Stale rows wait for the pane to be shown, the selection with them.
    if (!stale_)
        SyncSelection();
    UpdateFileTabCaption();
}

void CBarList::OnListActivity()
{
    if (!settings_.show_checked)
        pending_rebuild_ = std::max<uint64_t>(1, TickCountMs());
}

void CBarList::OnListItemChanged(int row)
{
    CTask* task = list_->GetItemTask(row);
    // A row without a task leaves the document's selection as it is.
    if (task == nullptr) {
        VornApp::NotifySelectionChanged(this);
        return;
    }
    if (doc_ == nullptr || task == doc_->GetSelectedTask())
        return;
    // The old selection is cleared first, so the clicked task becomes the only one selected. The
    // task change is announced before the selection change.
    doc_->ClearSelection();
    doc_->SelectTask(task);
    doc_->ResetTaskCache();
    AnnounceTasksChanged(this);
    VornApp::NotifySelectionChanged(this);
}

// ---- settings and tabs -------------------------------------------------------------------

void CBarList::LoadSettings()
{
    // With rows_ empty the next ShowItems finds a difference and refills the list, so new formats
    // also reach rows whose data stayed the same.
    rows_.clear();
    static const CProfile empty;
    const CProfile* profile = AppProfile();
    settings_ = ToDoSettings::Load(profile != nullptr ? *profile : empty);
    list_->LoadFormats(settings_);
    ApplyGroupLayout();
}

void CBarList::SaveSettings()
{
    if (CProfile* profile = AppProfile())
        settings_.Save(*profile);
}

void CBarList::ApplyGroupLayout() { list_->SetGroupView(settings_.group_view, settings_.group_mode); }

void CBarList::SelectTab(int index)
{
    // The flag keeps the currentChanged signal from OnTabChanged, so a tab set by code neither
    // takes the focus nor is announced. An index past the end goes to the last tab: with three
    // tabs, 7 becomes 2.
    changing_tab_ = true;
    tabs_->setCurrentIndex(std::clamp(index, 0, std::max(0, tabs_->count() - 1)));
    changing_tab_ = false;
}

void CBarList::BuildTabs()
{
    // Read before the tabs are removed, as it would be 0 afterwards. Only the index is kept, so
    // after the filters change it may stand for another filter, or be clamped when there are
    // fewer.
    const int current = CurrentTab();
    const CTaskFilterSet* filters = host_->GetFilterSet();
    const int filterCount = filters != nullptr ? filters->GetCount() : 0;
    changing_tab_ = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->setFont(fonts::GetSharedFonts().TabFont());
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(filterCount == 0 ? 70 : 30));
    tabs_->addTab(QStringLiteral("すべて"));
    tabs_->addTab(file_tab_caption_.empty() ? QStringLiteral("選択ファイル") : QString::fromStdWString(file_tab_caption_));
    for (int i = 0; i < filterCount; ++i)
        tabs_->addTab(QString::fromStdWString(filters->Get(i)->name));
    changing_tab_ = false;
    SelectTab(current);
    Layout();
}

void CBarList::UpdateFileTabCaption()
{
    // The recycle bin counts as no file and keeps the general caption.
    std::wstring caption = L"選択ファイル";
    if (doc_ != nullptr && doc_->current_file != nullptr && doc_->current_file != doc_->GetRecycler())
        caption = doc_->current_file->name;
    // The stored caption saves needless updates and also labels the tab when BuildTabs makes it
    // anew.
    if (caption == file_tab_caption_)
        return;
    file_tab_caption_ = caption;
    tabs_->setTabText(kFileTab, QString::fromStdWString(caption));
}

void CBarList::OnTabChanged(int index)
{
    // Focus moves to the pane only when neither it nor one of its children has it, so a focused
    // list keeps it.
    if (!isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
    // The rows are rebuilt before other parts of the program hear of the new tab.
    ApplyTab();
    VornApp::NotifySelectFileTab(this, index, kToDoOrigin);
    if (AppMessageTarget* main = GetMainWindowTarget())
        main->SendAppMessage(UM_SELECTION_CHANGED, 0, 2);
}

void CBarList::ApplyTab()
{
    // The remembered neighbours belong to the old tab's rows. Left in place, they could make
    // SyncSelection scroll the new tab to them.
    task_above_ = nullptr;
    task_below_ = nullptr;
    // Another tab's rows start at the top.
    list_->verticalScrollBar()->setValue(0);
    Rebuild();
    SyncSelection();
    if (CProfile* profile = AppProfile()) {
        profile->Set(keys::ToDoTab, CurrentTab());
        profile->SetModified(true);
    }
}

// ---- layout and mouse --------------------------------------------------------------------

void CBarList::Layout()
{
    // The list starts one pixel below the tabs. The lower bound of 0 keeps its height from going
    // negative in a pane that is lower than the tab bar.
    const int h = tabs_->count() > 0 ? tabs_->tabRect(0).height() : tabs_->sizeHint().height();
    tabs_->setGeometry(0, 0, width(), h);
    list_->setGeometry(0, h + 1, width(), std::max(0, height() - h - 1));
}

void CBarList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CBarList::mousePressEvent(QMouseEvent* event)
{
    if (QWidget* dock = parentWidget(); dock != nullptr && !dock->hasFocus())
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// ---- rebuilding --------------------------------------------------------------------------

void CBarList::Rebuild()
{
    stale_ = false;
    if (doc_ == nullptr)
        return;
    ++full_collects_;
    // The collection also reports the current file and each file's day. Together with the tab and
    // the filter set noted below, they are what CanUpdateByTasks compares with the present state.
    items_ = CollectToDoItems(*doc_, CurrentTab(), host_->GetFilterSet(), &collected_file_, &file_days_);
    items_valid_ = true;
    items_tab_ = CurrentTab();
    items_filters_ = host_->GetFilterSet();
    ShowItems();
}

// Tells whether the kept items still rest on the same tab, filter set, files and days, so that
// patching them is enough. A false answer costs a full collection but no wrong rows.
bool CBarList::CanUpdateByTasks(const std::vector<CTask*>& tasks) const
{
    // The file tab holds the tasks of the file it collected.
    if (doc_ == nullptr || !items_valid_ || stale_ || items_tab_ != CurrentTab() ||
        items_filters_ != host_->GetFilterSet() || (items_tab_ == kFileTab && collected_file_ != doc_->current_file))
        return false;
    // The files and their days as collected.
    size_t index = 0;
    const CTask* bin = doc_->FindTaskByType(L"recycler");
    for (const TaskPtr& child : doc_->root->children) {
        if (child.get() == bin)
            continue;
        // Files are compared by position, so one that was added, removed or moved ends the check.
        if (index >= file_days_.size() || file_days_[index].file != child.get())
            return false;
        const ToDoFileDay day = ToDoFileDayOf(*doc_, child.get());
        if (day.calendar != file_days_[index].calendar || day.today != file_days_[index].today)
            return false;
        ++index;
    }
    // Catches files missing from the end, which the loop cannot see: with three collected and two
    // left, index stops at 2.
    if (index != file_days_.size())
        return false;
    // A wait relationship makes a task's state hang on its siblings.
    for (const CTask* task : tasks)
        for (const CTask* node = task; node != nullptr; node = node->parent)
            if (node->relationship != 0)
                return false;
    return true;
}

// Patches items_ instead of collecting everything: the touched items are taken out, those that
// still belong are made anew, and these are merged back in tree order.
void CBarList::UpdateTasks(const std::vector<CTask*>& tasks)
{
    if (!CanUpdateByTasks(tasks)) {
        Rebuild();
        return;
    }
    const CTask* root = doc_->root.get();
    // Off the file tab another file may have become current without a new collection. Noting it
    // here keeps OnSelchangeTask from rebuilding because of it.
    collected_file_ = doc_->current_file;
    // No task's data changed (folders opened or closed, another file made
    // current): the items stay, and their rows with them while the day they
    // are grouped by is the same.
    if (tasks.empty()) {
        if (!shown_today_.IsValid() || ToDoToday() != shown_today_)
            ShowItems();
        return;
    }
    // The named tasks with their subtrees and their ancestors.
    std::unordered_set<const CTask*> taken;
    std::vector<CTask*> again;
    std::vector<CTask*> stack;
    for (CTask* task : tasks) {
        if (task == nullptr)
            continue;
        for (CTask* node = task->parent; node != nullptr && node != root; node = node->parent)
            if (taken.insert(node).second)
                again.push_back(node);
        stack.push_back(task);
        while (!stack.empty()) {
            CTask* node = stack.back();
            stack.pop_back();
            if (node == root || !taken.insert(node).second)
                continue;
            again.push_back(node);
            for (const TaskPtr& child : node->children)
                stack.push_back(child.get());
        }
    }
    // A change reaching most tasks is taken by collecting them all.
    if (taken.size() > items_.size() / 2 + 64) {
        // With 1000 items this starts at 565 taken tasks. The fixed 64 lets a short list be
        // patched as well: with no items it still takes 65.
        Rebuild();
        return;
    }
    // Gone too: a task that left the tree with a named task's children (its
    // way up, as it last stood, passes a named task that no longer holds
    // it; an attached task under a named one was taken above).
    std::unordered_set<const CTask*> named(tasks.begin(), tasks.end());
    // Remembers the answer for the last parent, since neighbouring items often share one and the
    // walk up need not be repeated. The walk follows the items' task pointers, so a task that left
    // the tree must still exist while this runs.
    const CTask* lastParent = nullptr;
    bool lastParentGone = false;
    std::erase_if(items_, [&](const ToDoItem& item) {
        if (taken.count(item.task) != 0)
            return true;
        const CTask* parent = item.task->parent;
        if (parent != lastParent) {
            lastParent = parent;
            // A task without a parent is no longer in the tree, so its item goes.
            lastParentGone = parent == nullptr;
            for (const CTask* node = parent; node != nullptr && node != root && !lastParentGone; node = node->parent)
                lastParentGone = named.count(node) != 0;
        }
        return lastParentGone;
    });
    const int tab = CurrentTab();
    TaskFilterPtr filter;
    if (tab >= 2) {
        const CTaskFilterSet* filters = host_->GetFilterSet();
        filter = filters != nullptr ? filters->Get(tab - 2) : nullptr;
        if (filters == nullptr) {
            ShowItems();
            return;
        }
    }
    const CTask* bin = doc_->FindTaskByType(L"recycler");
    std::vector<ToDoItem> made;
    for (CTask* task : again) {
        // Only the tasks of the open files outside the recycle bin count.
        CTask* file = doc_->GetFileNode(task);
        if (file == nullptr || file == bin)
            continue;
        if (tab == 1 && file != collected_file_)
            continue;
        const auto day = std::find_if(file_days_.begin(), file_days_.end(),
                                      [file](const ToDoFileDay& d) { return d.file == file; });
        if (day == file_days_.end())
            continue;
        ToDoItem item;
        // The old item is already erased, so a task that no longer qualifies simply drops out
        // here.
        if (MakeToDoItem(task, IsToDoListedByAttribute(task, root), *day, filter.get(), item))
            made.push_back(item);
    }
    // The sort and the binary search below must use the same order. The search also needs items_
    // to be in tree order already, which the merge preserves for the next update.
    const auto before = [](const ToDoItem& a, const ToDoItem& b) { return IsBeforeInTree(a.task, b.task); };
    std::sort(made.begin(), made.end(), before);
    // Each new item goes to its place in tree order among the kept ones.
    std::vector<ToDoItem> merged;
    merged.reserve(items_.size() + made.size());
    auto kept = items_.begin();
    for (const ToDoItem& item : made) {
        // The search can start at kept because the new items are sorted too. With A, C, D kept and
        // B new, A is copied, B follows, and kept then points at C.
        const auto at = std::lower_bound(kept, items_.end(), item, before);
        merged.insert(merged.end(), kept, at);
        merged.push_back(item);
        kept = at;
    }
    merged.insert(merged.end(), kept, items_.end());
    items_ = std::move(merged);
    ShowItems();
}

DateValue CBarList::ToDoToday() const
{
    // Uses doc_ without a check, so callers must have a document. The current file's calendar may
    // set its own today; without a valid one DateValue::Today counts. Only the day is returned, so
    // comparing it with shown_today_ ignores the time.
    const CCalendar* calendar = doc_->GetFileInfo(doc_->current_file).calendar.get();
    const DateValue today = calendar != nullptr && calendar->GetToday().IsValid() ? calendar->GetToday() : DateValue::Today();
    return today.DatePart();
}

void CBarList::ShowItems()
{
    ++arranges_;
    shown_today_ = ToDoToday();
    const ToDoGroupDates dates = MakeToDoGroupDates(shown_today_, settings_.week_offset);
    // Switching between the grouped and the plain view needs another list layout. Clearing rows_
    // along with the list makes the comparison below refill it.
    if (settings_.group_view != last_group_view_) {
        last_group_view_ = settings_.group_view;
        ApplyGroupLayout();
        rows_.clear();
        list_->DeleteAllItems();
    }
    // Set before the filter runs. FilterItems and IsCheckValid both judge a mark against this one
    // time, so the rows and the answers about them agree until the next call.
    rebuild_time_ = DateValue::Now();
    list_->SetCheckFlag(settings_.use_checks);
    // The filter works on a copy, so items_ keeps everything collected for UpdateTasks to patch.
    shown_items_.assign(items_.begin(), items_.end());
    FilterItems(shown_items_);
    list_->SetRedraw(false);
    std::vector<ToDoRow> rows = ArrangeToDoRows(shown_items_, dates, settings_.group_view, settings_.group_mode);
    // Equal rows leave the list alone, and with it the scroll position. The second test empties a
    // list that still has lines although rows_ is empty, as after LoadSettings cleared it.
    if (rows != rows_ || (rows.empty() && list_->GetItemCount() != 0)) {
        rows_ = std::move(rows);
        ToDoListContent content = FillToDoList(rows_, settings_.group_view, settings_.name_format);
        row_map_.clear();
        row_bytes_.clear();
        list_->DeleteAllItems();
        for (const ToDoListEntry& entry : content.entries) {
            // The two vectors must grow with each inserted row, because they are indexed by the
            // list's row number, in SelectRowOfTask and GoBack without a range check.
            list_->InsertItem(entry.text, entry.task);
            row_map_.push_back(entry.row_map);
            row_bytes_.push_back(entry.row_byte);
        }
        copy_text_ = std::move(content.copy_text);
    }
    list_->SetRedraw(true);
}

int CBarList::RowOfTask(const CTask* task) const
{
    // Rows without a task also return null, so a null task would otherwise match one of them.
    if (task == nullptr)
        return -1;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->GetItemTask(row) == task)
            return row;
    return -1;
}

void CBarList::PushHistory(int entry)
{
    // The history is a ring whose head is the newest entry. A repeat of that entry is not stored
    // again, and once the ring is full the oldest one is overwritten.
    if (history_count_ > 0 && history_[static_cast<size_t>(history_head_)] == entry)
        return;
    history_head_ = (history_head_ + 1) % kBackHistorySize;
    history_[static_cast<size_t>(history_head_)] = entry;
    history_count_ = std::min(history_count_ + 1, kBackHistorySize);
}

std::vector<int> CBarList::BackHistory() const
{
    std::vector<int> out;
    // Goes from the oldest entry to the newest. Adding the size keeps the index from going
    // negative: in a ring of 10 with the head at 1, i = 3 gives (1 - 3 + 10) % 10 = 8.
    for (int i = history_count_ - 1; i >= 0; --i)
        out.push_back(history_[static_cast<size_t>((history_head_ - i + kBackHistorySize) % kBackHistorySize)]);
    return out;
}

int CBarList::SelectRowOfTask(CTask* task)
{
    int found = -1;
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        // Every row is set, so the others lose their selection. If the task has several rows, all
        // are selected and the last is returned.
        const bool match = list_->GetItemTask(row) == task;
        list_->SetItemSelected(row, match);
        if (match)
            found = row;
    }
    if (found >= 0) {
        // A row mapped to -1 leaves the history as it is, whereas a task without a row is recorded
        // as 0.
        const int entry = row_map_[static_cast<size_t>(found)];
        if (entry != -1)
            PushHistory(entry);
    } else {
        PushHistory(0);
    }
    return found;
}

void CBarList::SyncSelection()
{
    if (doc_ == nullptr || doc_->GetSelectedTask() == nullptr)
        return;
    list_->SetRedraw(false);
    int row = SelectRowOfTask(doc_->GetSelectedTask());
    if (row < 0) {
        // When the selected task is no longer listed, a former neighbour keeps the place, the one
        // below before the one above. It is only scrolled into view and not selected.
        row = RowOfTask(task_below_);
        if (row < 0)
            row = RowOfTask(task_above_);
    }
    if (row < 0) {
        task_above_ = nullptr;
        task_below_ = nullptr;
        list_->SetRedraw(true);
        return;
    }
    task_above_ = list_->GetItemTask(row - 1);
    task_below_ = list_->GetItemTask(row + 1);
    // A row without a task just above is scrolled into view first. The row itself comes last, so
    // it wins when the two do not fit.
    if (row > 0 && list_->GetItemTask(row - 1) == nullptr)
        list_->EnsureVisible(row - 1);
    list_->SetRedraw(true);
    list_->EnsureVisible(row);
}

bool CBarList::IsCheckValid(const CTask* task) const
{
    return doc_ != nullptr && IsToDoCheckValid(*doc_, task, settings_.lifetime, rebuild_time_);
}

std::vector<ToDoItem> CBarList::CollectItems()
{
    if (doc_ == nullptr)
        return {};
    return CollectToDoItems(*doc_, CurrentTab(), host_->GetFilterSet(), &collected_file_);
}

void CBarList::FilterItems(std::vector<ToDoItem>& items) const
{
    if (doc_ != nullptr)
        FilterToDoItems(items, settings_, *doc_, rebuild_time_);
}

bool CBarList::ClearAllChecks()
{
    if (doc_ == nullptr)
        return false;
    bool changed = false;
    size_t restricted = 0;
    // Collects afresh and without the filter, so marks are also cleared on tasks of this tab that
    // the settings hide.
    for (const ToDoItem& item : CollectItems()) {
        CTask* task = item.task;
        // Each task's own rights count: its file, the recycle bin and the
        // owner lists on its way up.
        if (!IsDateSet(task->check) || doc_->IsInRecycler(task) || doc_->IsTaskReadOnly(task)) {
            // Counts the marked tasks that a restriction protects, for the message at the end;
            // other skipped tasks go unmentioned.
            if (IsDateSet(task->check) && doc_->IsTaskRestricted(task))
                ++restricted;
            continue;
        }
        // The change is noted before the mark is altered, and one commit after the loop covers all
        // of them.
        doc_->NoteTaskChange(task);
        doc_->SetTaskCheck(task, false);
        changed = true;
    }
    if (changed)
        doc_->CommitTaskChange();
    // The marks an owner restriction kept are not taken for cleared.
    if (restricted > 0)
        TellRestricted(RestrictedLeftAloneText(restricted, RestrictedEdit::Change));
    return changed;
}

void CBarList::GoBack()
{
    if (history_count_ <= 0)
        return;
    // The head stands for the present place, so it is dropped and the entry before it becomes the
    // target. After 4, 7, 9 the 9 goes and the row mapped to 7 is sought. The 7 stays, and
    // PushHistory does not double it when that row is selected.
    history_head_ = (history_head_ - 1 + kBackHistorySize) % kBackHistorySize;
    --history_count_;
    // With a single entry there is nothing to go back to, and the history is left empty.
    if (history_count_ <= 0 || doc_ == nullptr)
        return;
    const int wanted = history_[static_cast<size_t>(history_head_)];
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        if (row_map_[static_cast<size_t>(row)] != wanted)
            continue;
        // The first row with the wanted entry settles the search. When no row has it, the
        // selection stays as it is.
        CTask* task = list_->GetItemTask(row);
        if (task != nullptr && task != doc_->GetSelectedTask()) {
            doc_->ClearSelection();
            doc_->SelectTask(task);
            doc_->ResetTaskCache();
            AnnounceTasksChanged();
            VornApp::NotifySelectionChanged(nullptr);
        }
        return;
    }
}

// Selects task_to_reselect_ again, but only while the focus is in the pane and the document's
// selection is empty or has ended. It announces nothing; true tells the caller that the selection
// was set.
bool CBarList::SelectFocusedTask()
{
    if (doc_ == nullptr)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (focus != this && !isAncestorOf(focus)))
        return false;
    // The stored pointer may have outlived its task, so the document is asked for it before it is
    // selected.
    if (task_to_reselect_ == nullptr || !doc_->HasTask(task_to_reselect_))
        return false;
    CTask* first = doc_->GetSelectedTask();
    if (first != nullptr && first->IsNotEnded())
        return false;
    doc_->ClearSelection();
    doc_->SelectTask(task_to_reselect_);
    return true;
}

// ---- commands ----------------------------------------------------------------------------

void CBarList::Toggle(bool& flag) { flag = !flag; }

bool CBarList::OnToDoCommand(int id)
{
    // The threshold commands have consecutive ids, so the distance from the first is the index.
    // They return early because the threshold is kept outside settings_ and goes out as a settings
    // change.
    if (id >= kCmdThresholdFirst && id <= kCmdThresholdLast) {
        const int index = id - kCmdThresholdFirst;
        SetTodoThreshold(index);
        if (CProfile* profile = AppProfile())
            profile->Set(keys::ToDoThreshold, index);
        if (doc_ != nullptr)
            doc_->ResetTaskCache();
        AnnounceSettingsChanged(this);
        return true;
    }
    switch (id) {
    case kCmdBack: GoBack(); return true;
    case kCmdShowS: Toggle(settings_.show_s); break;
    case kCmdShowA: Toggle(settings_.show_a); break;
    case kCmdShowB: Toggle(settings_.show_b); break;
    case kCmdShowC: Toggle(settings_.show_c); break;
    case kCmdShowD: Toggle(settings_.show_d); break;
    case kCmdShowChecked: Toggle(settings_.show_checked); break;
    case kCmdLifetimeNextStart: settings_.lifetime = kCheckUntilNextStart; break;
    case kCmdLifetimeHour: settings_.lifetime = kCheckOneHour; break;
    case kCmdLifetimeDay: settings_.lifetime = kCheckOneDay; break;
    case kCmdLifetimeForever: settings_.lifetime = kCheckForever; break;
    case kCmdClearChecks: ClearAllChecks(); break;
    case kCmdUseChecks: Toggle(settings_.use_checks); break;
    case kCmdGroupView: Toggle(settings_.group_view); break;
    case kCmdOptions:
        if (AppMessageTarget* main = GetMainWindowTarget())
            main->PostAppMessage(UM_OPEN_OPTIONS, kOptionPageToDo, 0);
        break;
    case kCmdCopy: CopyTextToClipboard(copy_text_); break;
    default: return false;
    }
    // Commands that leave the switch by break are saved and announced together here. Going back
    // returns earlier, since GoBack does its own announcing.
    SaveSettings();
    AnnounceTasksChanged(this);
    return true;
}

CBarList::CommandState CBarList::OnUpdateToDoCommand(int id) const
{
    CommandState state;
    if (id >= kCmdThresholdFirst && id <= kCmdThresholdLast) {
        state.checked = GetTodoThreshold() == id - kCmdThresholdFirst;
        return state;
    }
    const bool checks = settings_.use_checks;
    switch (id) {
    case kCmdShowChecked:
        state.checked = settings_.show_checked;
        state.enabled = checks;
        break;
    case kCmdShowS: state.checked = settings_.show_s; break;
    case kCmdShowA: state.checked = settings_.show_a; break;
    case kCmdShowB: state.checked = settings_.show_b; break;
    case kCmdShowC: state.checked = settings_.show_c; break;
    case kCmdShowD: state.checked = settings_.show_d; break;
    case kCmdLifetimeNextStart:
    case kCmdLifetimeHour:
    case kCmdLifetimeDay:
        // Relies on the three ids following each other in the order of the lifetime values 1 to 3:
        // the first command gives 0 + 1, the third 2 + 1. Renumbering either side would tick the
        // wrong entry.
        state.checked = settings_.lifetime == id - kCmdLifetimeNextStart + 1;
        state.enabled = checks;
        break;
    case kCmdLifetimeForever:
        // Unlike the three lifetimes above, this one loses its tick while marks are not in use.
        state.checked = checks && settings_.lifetime == kCheckForever;
        state.enabled = checks;
        break;
    case kCmdClearChecks: state.enabled = checks; break;
    case kCmdUseChecks: state.checked = checks; break;
    case kCmdGroupView: state.checked = settings_.group_view; break;
    default: break;
    }
    return state;
}

void CBarList::ShowContextMenu(const QPoint& panePos)
{
    if (!rect().contains(panePos))
        return;
    QMenu menu(this);
    QMenu* current = &menu;
    for (const MenuEntry& entry : kMenu) {
        if (entry.id == 0) {
            current->addSeparator();
        } else if (entry.id == -1) {
            // Later entries go into this submenu until its end entry points current back at the
            // main menu.
            current = menu.addMenu(QString::fromWCharArray(entry.text));
        } else if (entry.id == -2) {
            current = &menu;
        } else {
            QAction* action = current->addAction(QString::fromWCharArray(entry.text));
            action->setData(entry.id);
            // Begin, complete and stop are not handled by OnToDoCommand, so the host sets their
            // state; the pane sets that of the others.
            const bool paneCommand = entry.id != kCmdBegin && entry.id != kCmdComplete && entry.id != kCmdStop;
            if (paneCommand) {
                const CommandState state = OnUpdateToDoCommand(entry.id);
                action->setCheckable(true);
                action->setChecked(state.checked);
                action->setEnabled(state.enabled);
                if (entry.id == kCmdOptions)
                    action->setCheckable(false);
            } else {
                host_->UpdateFrameCommand(*action);
            }
        }
    }
    // Zero can stand for no choice because in the table it marks separators, which carry no
    // command.
    const int chosen = host_->RunMenu(menu, mapToGlobal(panePos));
    if (chosen == 0)
        return;
    // Ids that the pane does not handle, such as begin, go on to the host.
    if (!OnToDoCommand(chosen))
        host_->SendCommand(chosen);
}
