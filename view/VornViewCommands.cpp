// CVornView: the commands of the menus, the tool bar and the accelerators
// that act on tasks, on the chart's scale or on the view, and their update
// handler.
#include "foundation/io/FileApi.h"
#include "view/VornView.h"

#include "document/DocChange.h"
#include "document/AttachmentPaths.h"
#include "document/DocumentHost.h"
#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFiles.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFilterSet.h"
#include "shell/MaskText.h"
#include "view/ChartDates.h"
#include "view/ChartMetrics.h"
#include "view/ChartPenDates.h"
#include "view/DlgEditValuePopup.h"
#include "view/ViewHost.h"
#include "view/ViewTabs.h"
#include "view/VornListCtrl.h"

#include <algorithm>
#include <sys/stat.h>

using namespace viewcmd;

namespace {

// Null while there is no application object, so a line is written to the log only after a test of
// this pointer, as Cmd does.
app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

// Null without an application object. The toggle of kRestoreFiles then changes nothing, and
// GetCommandState shows that command as checked.
CProfile* Store()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetProfile() : nullptr;
}

constexpr const wchar_t* kMaskTitle = L"動作検証用データ変換";
constexpr const wchar_t* kRecyclerCaption = L"ごみ箱 - Vorn.5 Professional";
constexpr const wchar_t* kEmptyRecyclerDeletes = L"ごみ箱の中のタスクをすべて削除します。削除したタスクは元に戻せません。";
constexpr const wchar_t* kEmptyRecyclerQuestion =
    L"ごみ箱の中のタスクをすべて削除します。削除したタスクは元に戻せません。\nごみ箱を空にしますか？";
constexpr const wchar_t* kMaskSuffix = L"(検証用加工済)";

bool IsSortCommand(int id)
{
    return id == kSortName || id == kSortDate || id == kSortPriority || id == kSortReverse ||
           (id >= kSortColumnFirst && id <= kSortColumnLast);
}

// Ids of the column range become zero-based keys: kSortColumnFirst gives 0 and kSortColumnFirst +
// 3 gives 3. No range is tested here, so an id must have passed IsSortCommand first.
int SortKeyOf(int id)
{
    switch (id) {
    case kSortName: return CVornDoc::kSortByName;
    case kSortDate: return CVornDoc::kSortByDate;
    case kSortPriority: return CVornDoc::kSortByPriority;
    case kSortReverse: return CVornDoc::kSortReverse;
    default: return id - kSortColumnFirst;
    }
}

bool IsDateCommand(int id)
{
    return id == kStampActual || id == kBeginActual || id == kEndActual || id == kStopToday || id == kPlanToday;
}

// Whether the path lies inside the folder, compared by whole components of
// the two paths as written.
bool IsPathUnder(const std::wstring& path, std::wstring folder)
{
    // An empty folder has to leave here: back() needs at least one character, and a lone "/" put
    // in its place would hold every absolute path.
    if (folder.empty())
        return false;
    // The closing "/" ends the comparison at a whole component: "/tmp/ab/x" does not start with
    // "/tmp/a/", although it does start with "/tmp/a".
    if (folder.back() != L'/')
        folder += L'/';
    // The strict size test keeps the folder itself out: "/tmp/a/" is not under "/tmp/a", while
    // "/tmp/a/x" is.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Overwrites the texts in place and leaves dates, priority and children alone. The old texts
// survive only in what NoteTaskChange took before, so the task has to be noted before this runs.
void MaskTask(CTask& task)
{
    task.name = MaskText(task.name);
    task.comment = MaskText(task.comment);
    // The formatted comment carries the same text: it goes, so that the
    // plain masked comment is all that is left.
    task.comment_rtf.clear();
    task.has_comment_rtf = false;
    for (std::wstring& value : task.properties)
        if (!value.empty())
            value = MaskText(value);
    for (ReservationRule& rule : task.rules) {
        rule.name = MaskText(rule.name);
        rule.tn = MaskText(rule.tn);
        rule.tc = MaskText(rule.tc);
    }
    task.SetDirty();
}

// Appends the task and then its descendants, each parent ahead of its children, in the order of
// the tree. The pointers are not owned and hold only while the tree keeps those tasks.
void CollectTree(CTask* task, std::vector<CTask*>& out)
{
    out.push_back(task);
    for (const TaskPtr& child : task->children)
        CollectTree(child.get(), out);
}

} // namespace

void CVornView::NotifyModified(const void* sender) { AnnounceTasksChanged(sender); }

// Names the tasks of one undo or redo step in the announcement, where NotifyModified names none.
// The record is the front of undo_list after a successful commit or redo, and the front of
// redo_list after an undo.
void CVornView::NotifyRecorded(const void* sender, const UndoRecord& record)
{
    const std::vector<CTask*> tasks = RecordedTasks(record);
    AnnounceTasksChanged(sender, tasks);
}

// True means that the id belongs to the views, not that anything happened: a command that is
// refused or has no document answers true as well. The order of the tests matters, since
// everything after the null test of doc_ uses the document freely.
bool CVornView::Cmd(int id)
{
    if (!IsViewCommand(id))
        return false;
    ScopeTrace trace(TraceLog(), "CVornView::Cmd");
    if (app::logfile* log = TraceLog())
        log->write("Cmd(%d)", id);
    ChartMetrics& metrics = GetChartMetrics();
    CTask* s = doc_ ? doc_->GetSelectedTask() : nullptr;

    // Commands that need no document.
    switch (id) {
    case kFillHoliday:
        fill_holidays_ = !fill_holidays_;
        ApplyDayWidth();
        return true;
    case kScaleShort: ApplyScale(metrics.short_day_width); return true;
    case kScaleMedium: ApplyScale(metrics.medium_day_width); return true;
    case kScaleLong: ApplyScale(kLongTermDayWidth); return true;
    case kScaleCycle:
        ApplyScale(NextScaleWidth(metrics.day_width, metrics.short_day_width, metrics.medium_day_width));
        return true;
    case kAutoSeek: auto_seek_ = !auto_seek_; return true;
    // The default date is worked out afresh because the stored one may come from an earlier day or
    // another current file. The chart date is set before ApplyDayWidth, whose repaint then shows
    // it.
    case kResetChartDate:
        default_date_ = ComputeDefaultDate();
        SetChartDateValue(default_date_);
        ApplyDayWidth();
        return true;
    case kDebugDisplay: SetDebugDisplayOn(!IsDebugDisplayOn()); return true;
    case kPrintSettings: host_->OpenOptions(kPrintOptionsPage); return true;
    case kPrint:
    case kPrintPreview: PrintCommand(id == kPrintPreview); return true;
    case kRestoreFiles:
        if (CProfile* store = Store())
            store->Set(keys::RestoreEnable, store->Get(keys::RestoreEnable) ? 0 : 1);
        return true;
    default: break;
    }
    // Command ids and pen values run in parallel: kPenScrollCmd gives kPenScroll, the id after it
    // the next pen, up to kPenEraserCmd. Both series must keep the same order; GetCommandState
    // uses the same sum for the check mark, and ShiftCmd reads the pen to choose its dates.
    if (id >= kPenScrollCmd && id <= kPenEraserCmd) {
        metrics.current_pen = id - kPenScrollCmd + kPenScroll;
        return true;
    }
    // The id is one of the view's, so the answer stays true, but from here on doc_ is used without
    // a further test.
    if (!doc_)
        return true;

    if (IsSortCommand(id)) {
        SortCmd(SortKeyOf(id));
        return true;
    }
    if (id >= kPriorityFirst && id <= kPriorityLast) {
        PriorityCmd(PriorityOfCommand(id));
        return true;
    }
    if (IsDateCommand(id)) {
        DateCmd(id);
        return true;
    }
    switch (id) {
    case kOpenTree:
    case kCloseTree:
        if (s && s->folder) {
            // Folding is not handled as an edit: nothing is noted or committed here. The cache
            // reset makes the views collect their rows again, as they do so only for a new cache
            // generation or another tab.
            CVornDoc::SetTreeOpen(s, id == kOpenTree);
            doc_->ResetTaskCacheFor({s}, true, true);
            // Opened or closed folders: no task's data changed.
            static const std::vector<CTask*> none;
            AnnounceTasksChanged(this, none);
        }
        break;
    case kNextFile: list_->SelectNextFile(); break;
    case kMaskTestData: MaskTestDataCmd(); break;
    case kNewTask: NewTaskCmd(false); break;
    case kNewFolder: NewTaskCmd(true); break;
    case kRename:
        // The condition itself opens the edit: BeginCellEdit runs only when renaming is allowed,
        // and only its failure on a restricted task leads to the message.
        if (doc_->CanRenameTask() && !list_->BeginCellEdit(0) && doc_->IsTaskRestricted(s))
            TellRestricted(RestrictedRefusalText(RestrictedEdit::Rename));
        break;
    case kMoveUp: MoveCmd(true); break;
    case kMoveDown: MoveCmd(false); break;
    case kLevelUp: LevelCmd(true); break;
    case kLevelDown: LevelCmd(false); break;
    case kReverse: ReverseCmd(); break;
    case kShiftLeft: ShiftCmd(-1); break;
    case kShiftRight: ShiftCmd(1); break;
    case kCopy:
        if (doc_->CanCopy())
            doc_->Copy();
        break;
    case kCut: CutCmd(); break;
    case kPaste: PasteCmd(); break;
    case kDelete: DeleteCmd(RestrictedEdit::Delete); break;
    case kDeleteMenu:
        // The menu's delete does nothing when the selection may not be deleted. kDelete goes to
        // DeleteCmd without this test, and so can tell why an owner restriction refuses.
        if (!doc_->selection.empty() && doc_->CanDeleteSelection())
            DeleteCmd(RestrictedEdit::Delete);
        break;
    case kUndo: UndoRedoCmd(false); break;
    case kRedo: UndoRedoCmd(true); break;
    case kEmptyRecycler: EmptyRecyclerCmd(true); break;
    default: break;
    }
    return true;
}

void CVornView::ApplyScale(int dayWidth)
{
    // The width goes into the metrics first, because ApplyDayWidth works out the effective width
    // from there; the other way round the chart would keep the old scale.
    GetChartMetrics().day_width = dayWidth;
    ApplyDayWidth();
}

// ---- the update handler -------------------------------------------------------------------

ViewCommandState CVornView::GetCommandState(int id)
{
    const ChartMetrics& metrics = GetChartMetrics();
    // The first value is "enabled", the second "checked". An empty pair of braces below is the
    // answer for a command that is refused or is not the view's.
    ViewCommandState on{true, false};
    switch (id) {
    case kFillHoliday: return {true, fill_holidays_};
    // The scale marks compare widths and remember no command. A day width equal to none of the
    // three leaves all of them unmarked, and equal short and medium widths mark both.
    case kScaleShort: return {true, metrics.day_width == metrics.short_day_width};
    case kScaleMedium: return {true, metrics.day_width == metrics.medium_day_width};
    case kScaleLong: return {true, metrics.day_width == kLongTermDayWidth};
    case kAutoSeek: return {true, auto_seek_};
    // Enabled only while the chart stands away from its default date. That date is computed here
    // and not taken from default_date_, so a change of day or of the current file counts at once.
    case kResetChartDate: return {ChartDateDiffers(ComputeDefaultDate(), chart_date_), false};
    case kDebugDisplay: return {true, IsDebugDisplayOn()};
    case kRestoreFiles: {
        const CProfile* store = Store();
        return {true, store ? store->Get(keys::RestoreEnable) : true};
    }
    default: break;
    }
    if (id >= kPenScrollCmd && id <= kPenEraserCmd)
        return {true, metrics.current_pen == id - kPenScrollCmd + kPenScroll};
    if (!IsViewCommand(id))
        return {};
    if (!doc_) {
        // Commands without a last column stay enabled.
        const bool always = id == kScaleCycle || id == kNextFile || id == kMaskTestData || IsDateCommand(id) ||
                            id == kShiftLeft || id == kShiftRight || id == kDelete;
        return {always, false};
    }
    CTask* s = doc_->GetSelectedTask();
    auto enabled = [](bool value) { return ViewCommandState{value, false}; };
    if (IsSortCommand(id)) {
        // N and D stay as enabled as the sort tests: their keys say why a
        // restricted folder keeps its order. The sorts of the menus alone
        // are greyed.
        if (id == kSortDate)
            return enabled(doc_->CanSortByDate());
        if (id == kSortName)
            return enabled(doc_->CanSortFolder());
        // The folder whose order would change: the selected folder itself, or the parent of a
        // selected task. SortCmd asks about the same one, so the menu and the command agree.
        const bool free = !s || !doc_->FolderRestriction(s->folder ? s : s->parent);
        if (id >= kSortColumnFirst)
            return enabled(doc_->CanSortTask() && free);
        return enabled(doc_->CanSortFolder() && free);
    }
    // Ctrl+1 .. Ctrl+5 say why a restricted task keeps its priority.
    if (id >= kPriorityFirst && id <= kPriorityLast)
        return enabled(doc_->CanSetPriority() || (doc_->selection.size() == 1 && !s->folder && doc_->IsTaskRestricted(s)));
    switch (id) {
    case kPrint:
    case kPrintPreview: return enabled(doc_->CanPrint());
    case kOpenTree:
    case kCloseTree: return enabled(s && s->folder);
    case kNewTask:
    case kNewFolder: {
        if (doc_->selection.size() != 1 || !s)
            return {};
        // These tests concern the file the selection lies in: nothing new goes into the recycle
        // bin or a read-only file, even where the folder itself would have room.
        CTask* file = doc_->GetFileNode(s);
        if (!file || file == doc_->GetRecycler() || !file->folder || doc_->IsTaskReadOnly(file))
            return {};
        // The limits apply to the folder that would receive the task. One that already holds
        // kChildLimit children is full.
        CTask* folder = doc_->GetInsertParent(s);
        if (!folder || folder->children.size() >= CVornDoc::kChildLimit)
            return {};
        // Only new folders are bound by depth: a folder at level kFolderDepthLimit still takes
        // tasks, but no folder below it.
        if (id == kNewFolder && folder->GetLevel() >= CVornDoc::kFolderDepthLimit)
            return {};
        return on;
    }
    case kRename: return enabled(doc_->CanRenameTask());
    // The moves of the menus are greyed where a restriction refuses them
    // (their keys, Ctrl and the arrows, say why).
    case kMoveUp:
    case kMoveDown:
    case kLevelUp:
    case kLevelDown: {
        const bool able = id == kMoveUp     ? doc_->CanMoveUp()
                          : id == kMoveDown ? doc_->CanMoveDown()
                          : id == kLevelUp  ? doc_->CanLevelUp()
                                            : doc_->CanLevelDown();
        if (!able || KeptInPlace(*doc_, s))
            return {};
        // The target and offset come from the same helper that TellMoveRestricted uses, so the
        // menu greys the moves whose keys give a refusal. A file node, or a move without a target,
        // is not held back by a restriction here.
        int offset = 0;
        CTask* target = MoveCommandTarget(id, s, offset);
        return enabled(doc_->IsFileNode(s) || !target || !doc_->MoveRestriction(target, offset, s, false));
    }
    case kReverse: return enabled(doc_->CanReverse() && !doc_->FolderRestriction(s->parent));
    case kCopy: return enabled(doc_->CanCopy());
    // Ctrl+X says why a restricted task stays where it is.
    case kCut: return enabled(doc_->CanCopy() && (doc_->CanDeleteSelection() || doc_->IsTaskRestricted(s)));
    case kPaste: return enabled(doc_->CanPaste() && s != nullptr);
    case kDeleteMenu: return enabled(!doc_->selection.empty() && doc_->CanDeleteSelection());
    case kUndo: return enabled(!doc_->undo_list.empty());
    case kRedo: return enabled(!doc_->redo_list.empty());
    case kEmptyRecycler: {
        CTask* bin = doc_->root ? doc_->root->FindChildByType(L"recycler") : nullptr;
        return enabled(bin && bin->folder && !bin->children.empty());
    }
    default: return on;
    }
}

// ---- tasks ----------------------------------------------------------------------------------

void CVornView::NewTaskCmd(bool folder)
{
    CTask* s = doc_->GetSelectedTask();
    CTask* parent = doc_->GetInsertParent(s);
    if (!parent || !(folder ? doc_->CanNewFolder(parent) : doc_->CanNewTask(parent)))
        return;
    // Comes after the quiet tests, so that a restriction is told only where a new task would
    // otherwise be possible, and before the note, so that a refusal leaves no change open.
    if (TellIfRestricted(doc_->FolderRestriction(parent), RestrictedEdit::Add))
        return;
    // The parent is noted before NewTask adds to it, so that the recorded state is the one without
    // the new child. Each way out from here has to commit or discard the note.
    doc_->NoteTaskChange(parent);
    const std::wstring folderName = L"新しいフォルダ";
    TaskPtr made = doc_->NewTask(parent, folder ? &folderName : nullptr);
    doc_->ResetTaskCache();
    if (!made) {
        NotifyModified(this);
        doc_->DiscardTaskChange();
        return;
    }
    // In a closed folder the new task would have no row, and the name edit at the end needs one.
    if (!parent->open)
        parent->open = true;
    if (folder)
        made->folder = true;
    // The order counts: the announcement brings the new row into the lists, then the selection
    // moves to the task, then the list follows the document, and only then can the edit of column
    // 0 open on that row.
    NotifyModified(this);
    doc_->ClearModifiedTasks();
    doc_->ClearSelection();
    doc_->SelectTask(made.get());
    VornApp::NotifySelectionChanged(this);
    doc_->CommitTaskChange();
    list_->SelectFromDocument(true);
    list_->BeginCellEdit(0);
}

bool CVornView::TellMoveRestricted(int id)
{
    CTask* s = doc_->GetSelectedTask();
    if (!s || doc_->selection.size() != 1 || doc_->IsFileNode(s))
        return false;
    int offset = 0;
    // Without a target, as for a first child moved up, nothing is told here and the answer is
    // false; the command's own tests then end it.
    CTask* target = MoveCommandTarget(id, s, offset);
    return target && TellIfRestricted(doc_->MoveRestriction(target, offset, s), RestrictedEdit::Move);
}

void CVornView::MoveCmd(bool up)
{
    CTask* s = doc_->GetSelectedTask();
    // Asked before CanMoveUp and CanMoveDown, because a refusal by those ends the command without
    // a word and the user would not learn of the restriction.
    if (TellMoveRestricted(up ? kMoveUp : kMoveDown))
        return;
    if (KeptInPlace(*doc_, s))
        return;
    if (!s || doc_->selection.size() != 1 || !(up ? doc_->CanMoveUp() : doc_->CanMoveDown()))
        return;
    if (doc_->IsFileNode(s)) {
        // The order of the files is not recorded for undo.
        CTask* target = up ? s->GetPrevious() : s->GetNextSibling();
        // For a first child GetPrevious answers the parent, which is no place among the siblings.
        // With files A, B, C, moving B up takes A as target with -1, so B lands before A; moving A
        // up finds the parent and changes nothing.
        if (up && target == s->parent)
            target = nullptr;
        if (target)
            doc_->MoveTask(target, up ? -1 : 1, s);
        doc_->DiscardTaskChange();
    } else {
        if (doc_->IsFileReadOnly(s) || !s->parent)
            return;
        CTask* target = up ? s->GetPrevious() : s->GetNextSibling();
        if (up && target == s->parent)
            target = nullptr; // S is the first child
        if (!target)
            return;
        // MoveTask answers whether the task moved: a move becomes an undo step, a failure drops
        // what was noted. The offset is -1 for the place before the target and 1 for the place
        // after it.
        if (doc_->MoveTask(target, up ? -1 : 1, s))
            doc_->CommitTaskChange();
        else
            doc_->DiscardTaskChange();
    }
    NotifyModified(nullptr);
    list_->SelectFromDocument(false);
}

void CVornView::LevelCmd(bool up)
{
    CTask* s = doc_->GetSelectedTask();
    if (TellMoveRestricted(up ? kLevelUp : kLevelDown))
        return;
    if (KeptInPlace(*doc_, s))
        return;
    if (!s || doc_->selection.size() != 1 || !(up ? doc_->CanLevelUp() : doc_->CanLevelDown()))
        return;
    // A file node has no level to change: whatever is noted is dropped, and only the display is
    // brought up to date.
    if (doc_->IsFileNode(s)) {
        doc_->DiscardTaskChange();
        NotifyModified(nullptr);
        list_->SelectFromDocument(false);
        return;
    }
    if (doc_->IsFileReadOnly(s) || !s->parent)
        return;
    bool moved = false;
    if (up) {
        // The task leaves its folder and lands directly before it. With folder F holding X and Y,
        // moving Y up a level puts Y just above F, among F's siblings.
        moved = doc_->MoveTask(s->parent, -1, s);
    } else {
        // Only siblings after the task are searched, and the nearest folder takes it in (offset
        // 0). Among T1, T2, F1, F2, the task T1 passes over T2 and goes into F1; with no folder
        // further down nothing moves.
        CTask* folder = nullptr;
        for (CTask* next = s->GetNextSibling(); next; next = next->GetNextSibling())
            if (next->folder) {
                folder = next;
                break;
            }
        if (folder) {
            moved = doc_->MoveTask(folder, 0, s);
            // A closed folder would swallow the moved row, and the selection with it. It is opened
            // only after a successful move, so that a refused one leaves the tree as it was.
            if (moved && !folder->open)
                folder->open = true;
        }
    }
    if (!moved) {
        doc_->DiscardTaskChange();
        return;
    }
    doc_->CommitTaskChange();
    NotifyModified(nullptr);
    list_->SelectFromDocument(false);
}

void CVornView::ReverseCmd()
{
    CTask* s = doc_->GetSelectedTask();
    if (!s || !doc_->CanReverse())
        return;
    if (TellIfRestricted(doc_->FolderRestriction(s->parent), RestrictedEdit::Sort))
        return;
    // The parent is noted, not the selected task, since what changes is the order of the parent's
    // children.
    doc_->NoteTaskChange(s->parent);
    if (doc_->ReverseEx()) {
        doc_->CommitTaskChange();
        NotifyModified(this);
        doc_->ClearModifiedTasks();
    } else {
        doc_->DiscardTaskChange();
    }
}

void CVornView::SortCmd(int key)
{
    CTask* s = doc_->GetSelectedTask();
    if (!s || !doc_->CanSortTask(nullptr))
        return;
    // The tests ask the file node's rights only; a folder restricted to
    // others keeps its order, and says so.
    if (TellIfRestricted(doc_->FolderRestriction(s->folder ? s : s->parent), RestrictedEdit::Sort))
        return;
    // Tasks the tab hides keep their places.
    CVornDoc::SortScope scope = CVornDoc::SortScope::All();
    // Tab 0 sorts every task, tab 1 only the unfinished ones, and from tab 2 on the scope is that
    // of the tab's saved filter. Where FilterOfTab finds no filter, the unfinished tasks are
    // sorted as on tab 1.
    if (current_tab_ == 1) {
        scope = CVornDoc::SortScope::Unfinished();
    } else if (current_tab_ >= 2) {
        const CTaskFilter* filter = FilterOfTab(current_tab_, host_->GetFilterSet());
        scope = filter ? CVornDoc::SortScope::Matching(filter) : CVornDoc::SortScope::Unfinished();
    }
    bool changed = false;
    // A selected folder has its own children sorted; a selected task stands for its siblings, so
    // its parent is sorted instead.
    if (s->folder) {
        doc_->NoteTaskChange(s);
        changed = doc_->SortTask(scope, key);
    } else {
        CTask* parent = s->parent;
        if (!parent)
            return;
        doc_->NoteTaskChange(parent);
        // SortTask is given no folder and works from the selection, so the parent is selected for
        // the length of the call. Afterwards the task alone is selected again, whether or not the
        // sort changed anything.
        doc_->ClearSelection();
        doc_->SelectTask(parent);
        changed = doc_->SortTask(scope, key);
        doc_->ClearSelection();
        doc_->SelectTask(s);
    }
    if (changed) {
        doc_->CommitTaskChange();
        doc_->ClearModifiedTasks();
        NotifyModified(this);
        // The sort may have taken the selected row anywhere among its
        // siblings: it stays in view.
        list_->SelectFromDocument(true);
    } else {
        doc_->DiscardTaskChange();
    }
}

void CVornView::PriorityCmd(int priority)
{
    CTask* s = doc_->GetSelectedTask();
    // Stands before CanSetPriority because the test after it returns silently. The shape of this
    // condition is repeated in GetCommandState, which keeps the command enabled so that this
    // message can be reached.
    if (s && doc_->selection.size() == 1 && !s->folder && doc_->IsTaskRestricted(s)) {
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Change));
        return;
    }
    // Choosing the priority the task already has ends here, before anything is noted, so it marks
    // nothing as changed.
    if (!s || !doc_->CanSetPriority() || s->priority == priority)
        return;
    doc_->NoteTaskChange(s);
    s->priority = priority;
    s->SetDirty();
    // The front of undo_list is this change only when the commit answered true. Otherwise it would
    // be an older step, or the list would be empty, so the announcement then names no tasks.
    if (doc_->CommitTaskChange())
        NotifyRecorded(this, doc_->undo_list.front());
    else
        NotifyModified(this);
}

void CVornView::DateCmd(int id)
{
    CTask* s = doc_->GetSelectedTask();
    if (s && !s->folder && doc_->IsTaskRestricted(s)) {
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Change));
        return;
    }
    if (!s || s->folder || doc_->IsTaskReadOnly(s) || doc_->IsInRecycler(s) || !doc_->CanSetActualDates(s))
        return;
    // Today is the day of the file's calendar, which may differ from the system's date; the
    // system's date serves only when the file has no calendar.
    CCalendar* calendar = doc_->GetCalendar(s, false);
    const DateValue today = calendar ? calendar->GetToday() : DateValue::Today();
    doc_->NoteTaskChange(s);
    switch (id) {
    case kStampActual: doc_->StampTaskActual(today, s); break;
    case kBeginActual: doc_->SetTaskBeginAct(today, true, s); break;
    case kEndActual: doc_->SetTaskEndAct(today, true, s); break;
    case kStopToday: doc_->SetTaskStop(today, true, s); break;
    case kPlanToday: doc_->SetTaskPlan(today, s); break;
    default: break;
    }
    const bool committed = doc_->CommitTaskChange();
    // The chart returns to its default date after each of these commands, even when the commit
    // recorded nothing. This precedes the announcement, so that the repaint it causes already uses
    // the new date.
    default_date_ = ComputeDefaultDate();
    SetChartDateValue(default_date_);
    if (committed)
        NotifyRecorded(this, doc_->undo_list.front());
    else
        NotifyModified(this);
}

void CVornView::ShiftCmd(int days)
{
    CTask* s = doc_->GetSelectedTask();
    if (s && !s->folder && doc_->IsTaskRestricted(s)) {
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Move));
        return;
    }
    if (!s || s->folder || doc_->IsTaskReadOnly(s) || doc_->IsInRecycler(s)) {
        host_->Beep();
        return;
    }
    doc_->NoteTaskChange(s);
    // The current pen decides which dates move, by one day back or forward. False means that
    // nothing was shifted: the note taken above must then be discarded, or it would stay open for
    // the next command.
    if (!ShiftPenDates(*s, GetChartMetrics().current_pen, days)) {
        doc_->DiscardTaskChange();
        host_->Beep();
        return;
    }
    const bool committed = doc_->CommitTaskChange();
    // The dates have been written even if no step was recorded, so the cache is dropped here
    // before the announcement has the rows collected.
    if (!committed)
        doc_->ResetTaskCache();
    if (committed)
        NotifyRecorded(this, doc_->undo_list.front());
    else
        NotifyModified(this);
    Redraw();
}

// ---- editing --------------------------------------------------------------------------------

void CVornView::PasteCmd()
{
    CTask* s = doc_->GetSelectedTask();
    if (!s || !doc_->CanPaste())
        return;
    if (TellIfRestricted(doc_->FolderRestriction(doc_->GetInsertParent(s)), RestrictedEdit::Paste))
        return;
    // The same folder the restriction was asked about, noted before Paste adds to it. The
    // announcement at the end goes out after a failed paste as well.
    doc_->NoteTaskChange(doc_->GetInsertParent(s));
    if (doc_->Paste())
        doc_->CommitTaskChange();
    else
        doc_->DiscardTaskChange();
    doc_->ClearModifiedTasks();
    NotifyModified(this);
}

void CVornView::CutCmd()
{
    CTask* s = doc_->GetSelectedTask();
    if (!s || !doc_->CanCopy())
        return;
    if (!doc_->CanDeleteSelection()) {
        if (doc_->IsTaskRestricted(s))
            TellIfRestricted(doc_->RemovalRestriction(s), RestrictedEdit::Cut);
        return;
    }
    // Only what leaves goes onto the pad: a task an owner restriction keeps
    // in place is not pasted a second time elsewhere.
    std::vector<CTask*> leaving;
    // With three tasks selected and one of them restricted, two go onto the pad. DeleteCmd asks
    // RemovalRestriction about each selected task again, so what is deleted matches what was
    // copied.
    for (CTask* t : doc_->selection)
        if (!doc_->RemovalRestriction(t))
            leaving.push_back(t);
    if (leaving.empty()) {
        TellIfRestricted(doc_->RemovalRestriction(s), RestrictedEdit::Cut);
        return;
    }
    // The copy is made while the tasks are still in their places. The deletion follows under the
    // name of Cut, so that its messages speak of the command the user gave.
    doc_->CopyTasks(leaving);
    DeleteCmd(RestrictedEdit::Cut);
}

void CVornView::DeleteCmd(RestrictedEdit edit)
{
    host_->PrepareToDoForDeletion();
    CTask* s = doc_->GetSelectedTask();
    if (!s)
        return;
    if (doc_->IsFileNode(s)) {
        // Deleting a file node closes the file.
        if (doc_->IsSelectionOutsideRecycler()) {
            // Set before the close is sent, so that no row is painted from tasks that are being
            // closed.
            paint_suppressed_ = true;
            host_->SendCommand(kFrameCloseFile);
            list_->viewport()->update();
        }
        return;
    }
    if (!doc_->CanDeleteSelection()) {
        if (doc_->IsTaskRestricted(s))
            TellIfRestricted(doc_->RemovalRestriction(s), edit);
        return;
    }
    // The selected tasks an owner restriction keeps where they are (a
    // restricted task, or a folder holding one): said, so that nobody takes
    // them for deleted. When none would go, the first one's refusal is told.
    size_t restricted = 0;
    size_t holding = 0;
    for (CTask* t : doc_->selection) {
        const RestrictedRefusal refusal = doc_->RemovalRestriction(t);
        if (refusal.part == RestrictedPart::Contents)
            ++holding;
        else if (refusal)
            ++restricted;
    }
    // Every selected task falls under at most one of the two counts. With five selected, one
    // restricted and two holding restricted tasks, 3 is not 5: two tasks go and the counts are
    // told at the end. Only when the sum reaches the whole selection is nothing deleted.
    if (restricted + holding == doc_->selection.size()) {
        TellIfRestricted(doc_->RemovalRestriction(s), edit);
        return;
    }
    // The nearest sibling that stays, else the parent.
    const std::vector<CTask*> standIns = doc_->GetSelectionStandIns(s, doc_->selection);
    CTask* next = standIns.empty() ? nullptr : standIns.front();
    bool committed = false;
    if (doc_->MoveSelectionToRecycler())
        committed = doc_->CommitTaskChange();
    else
        doc_->DiscardTaskChange();
    doc_->ClearModifiedTasks();
    doc_->ClearSelection();
    // The list must not hold on to the row of a task that has just left. The new selection is also
    // made before the announcement, so that the windows are refreshed with the task that is
    // selected from now on.
    list_->ResetLastSelectedItem();
    // The To-Do pane with the focus keeps its own place; else the neighbour.
    if (!host_->SelectToDoFocusedTask() && next)
        doc_->SelectTask(next);
    if (committed)
        NotifyRecorded(this, doc_->undo_list.front());
    else
        NotifyModified(this);
    // Told last, when the tree, the selection and the windows already show the result. Both kinds
    // can occur at once; a line break joins them only if the first text is there.
    std::wstring left;
    if (restricted > 0)
        left = RestrictedLeftAloneText(restricted, edit);
    if (holding > 0)
        left += (left.empty() ? L"" : L"\n") + RestrictedContentsLeftAloneText(holding, edit);
    if (!left.empty())
        TellRestricted(left);
}

void CVornView::UndoRedoCmd(bool redo)
{
    // The popup may be editing a task that the step is about to change or take away, so it is
    // closed before the document moves.
    list_->EditPopup().CloseEdit();
    doc_->ClearModifiedTasks();
    // A step the document refused (it went, and the user was told) puts
    // nothing back.
    const bool done = redo ? doc_->Redo() : doc_->Undo();
    list_->ResetLastSelectedItem();
    // A step changes sides when it runs: after an undo its record is the front of redo_list, after
    // a redo the front of undo_list.
    if (done)
        NotifyRecorded(this, redo ? doc_->undo_list.front() : doc_->redo_list.front());
    else
        NotifyModified(this);
    VornApp::NotifySelectionChanged(this);
}

void CVornView::EmptyRecyclerCmd(bool ask)
{
    CTask* bin = doc_->root ? doc_->root->FindChildByType(L"recycler") : nullptr;
    if (!bin || bin->children.empty())
        return;
    // The tasks are destroyed for good: the user says so first, and No (the
    // button with the focus, and Esc) leaves the bin as it is. Edits of
    // working copies of its tasks lose their task: the question names them
    // and asks what becomes of them (キャンセル leaves the bin as it is).
    const std::vector<WorkingCopyRegister::Unreachable> edits = doc_->working_copies.EditsBelow(bin);
    // Unsaved working copies bring their own question, even when `ask` is false, as they are more
    // than the user agreed to before. It takes the place of the plain question, so with `ask` its
    // text opens with the warning that the tasks are deleted.
    if (!edits.empty()) {
        const std::wstring lead =
            (ask ? std::wstring(kEmptyRecyclerDeletes) + L"\n\n" : std::wstring()) +
            L"ごみ箱の次のタスクで開いて編集した添付ファイルは、変更がまだ添付ファイルに保存されていません。ごみ箱を空にす"
            L"ると、保存先のタスクがなくなります。";
        // Only Cancel keeps the bin; after any other answer the emptying goes on.
        if (doc_->AskUnreachableWorkingCopies(edits, lead, L"ごみ箱を空にしません。") == MsgAnswer::Cancel)
            return;
    } else if (ask && ShowSystemMessageBox(kRecyclerCaption, kEmptyRecyclerQuestion, MsgIcon::Question,
                                           MsgButtons::YesNo, MsgDefault::Second) != MsgAnswer::Yes) {
        return;
    }
    // The list forgets its last item before the tasks are destroyed, so that it is not left with a
    // pointer to one of them.
    list_->ResetLastSelectedItem();
    size_t droppedSteps = 0;
    if (!doc_->EmptyRecycler(&droppedSteps))
        return;
    std::wstring folder;
    // The bin's attachment folder is removed from disk only if it lies inside the program's
    // temporary folder; one kept anywhere else stays.
    if (VornApp::GetAttachmentFolder(folder, bin) && IsPathUnder(folder, folders::TempFolder())) {
        // The folder itself, not what a link there leads to: a trailing "/"
        // would make lstat follow it.
        struct stat st {};
        std::string native = NativePath(folder);
        // Takes off every closing "/", so "/tmp/x//" becomes "/tmp/x"; the size test keeps a lone
        // "/" from turning into an empty path.
        while (native.size() > 1 && native.back() == '/')
            native.pop_back();
        // With false the status is that of the entry itself, so a link in the folder's place is
        // not a directory here and is left alone.
        if (vt::PathStatus(native, st, false) && S_ISDIR(st.st_mode))
            VornApp::DeleteTempFolder(folder, true);
    }
    NotifyModified(this);
    // The selection went to the current file's row: the panes show its page.
    VornApp::NotifySelectionChanged(this);
    // Steps that would bring a destroyed task back went with it: Ctrl+Z
    // now stops short of them, which the user hears here.
    std::wstring done = L"ごみ箱を空にしました。";
    if (droppedSteps > 0)
        done += L"\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。";
    ShowSystemMessageBox(kRecyclerCaption, done, MsgIcon::Information, MsgButtons::Ok);
}

void CVornView::MaskTestDataCmd()
{
    CTask* s = doc_->GetSelectedTask();
    if (!s) {
        ShowSystemMessageBox(kMaskTitle, L"データファイルが選択されていません。", MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    CTask* file = doc_->GetFileNode(s);
    if (!file)
        return;
    if (doc_->IsFileReadOnly(file) || file == doc_->GetRecycler()) {
        ShowSystemMessageBox(kMaskTitle, L"データファイルが読み取り専用です。", MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    if (ShowSystemMessageBox(kMaskTitle,
                             L"タスク名やコメントを無意味な文字に変換します。\n\nこのコマンドは不具合の原因究明の為に\n"
                             L"データファイルを開発元へ送信する場合にお使いください。\n",
                             MsgIcon::Information, MsgButtons::OkCancel, MsgDefault::Second) != MsgAnswer::Ok)
        return;
    OpenFileInfo& record = doc_->GetFileInfo(file);
    const std::wstring question = L"データ内の文章が記号で上書きされます。必ず別名で保存した複製ファイルを用いてください。\n\n\"" +
                                  record.path + L"\"の書き換えを行ってよろしいですか？";
    if (ShowSystemMessageBox(kMaskTitle, question, MsgIcon::Warning, MsgButtons::YesNo, MsgDefault::Second) !=
        MsgAnswer::Yes)
        return;

    std::vector<CTask*> tasks;
    // The list is taken once, with the file node first, and serves both the notes and the masking.
    // Nothing in between may add or remove tasks, or its pointers would no longer match the tree.
    CollectTree(file, tasks);
    // The whole tree is noted before the first change, the file node included, so that the one
    // commit at the end covers all of it.
    for (CTask* task : tasks)
        doc_->NoteTaskChange(task);

    // A different file from now on: new identities, a new name and path, and
    // no way to the server copy of the original.
    record.RenewIds(true);
    record.server.clear();
    record.inet = false;
    file->name += kMaskSuffix;
    file->SetDirty();
    // A file without a path has nothing to rename. Otherwise the suffix goes between title and
    // extension, so the type of the file stays and a later save does not go to the original's
    // path.
    if (!record.path.empty()) {
        const PathParts parts = SplitPath(record.path);
        record.path = parts.folder + parts.title + kMaskSuffix + parts.ext;
        doc_->SetPathName(record.path);
    }
    doc_->ResetTaskCache();
    VornApp::NotifySelectionChanged(nullptr);

    // The file node is left out: it keeps its name with the suffix added above, by which the
    // masked file can be recognised.
    for (CTask* task : tasks)
        if (task != file)
            MaskTask(*task);
    // Done before the commit, so that it belongs to the same change as the masked texts.
    file->ClearAttachmentsTree();
    doc_->CommitTaskChange();
    doc_->ClearModifiedTasks();
    AnnounceTasksChanged();
}

void CVornView::PrintCommand(bool preview)
{
    // The selected folder, or while nothing is selected the file the title
    // names.
    CTask* s = doc_ ? doc_->FileCommandTask() : nullptr;
    if (s == nullptr)
        return;
    if (!s->folder) {
        ShowSystemMessageBox(L"Vorn.5 Professional",
                             L"タスクが選択されているため印刷ができません\n印刷するタスクを含む、ファイルまたはフォルダを選択してください。",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Counts shown tasks, not children: a closed folder full of tasks gives 0 and is refused like
    // an empty one.
    if (doc_->CountShownTasks() == 0) {
        ShowSystemMessageBox(L"Vorn.5 Professional",
                             L"印刷対象がありません\n閉じたファイルまたはフォルダを選択しているか、フォルダが空です。",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Every refusal has returned by now, so the timer stopped here is always started again below,
    // whether or not pages were printed. A new return between the two calls would leave automatic
    // saving off.
    if (DocumentHost* host = GetDocumentHost())
        host->ResetTimerForSave(false);
    if (preview)
        RunPrintPreview();
    else
        RunPrint();
    if (DocumentHost* host = GetDocumentHost())
        host->ResetTimerForSave(true);
}
