// The one document of the application: every open task file under one root
// node, the per-file records and their calendars, the selection, and the
// change history (note, commit, undo, redo). Every change of tasks goes
// through it. One document exists at a time; GetVornDoc() reaches it while it
// exists. The document and its tree are used on the UI thread only.
//
// The document is the model's host (ModelHost): it answers the default
// calendar, the file calendars, the document path and the current user's
// names. It installs itself as the model host on construction and removes
// itself on destruction. What it needs of the frame, the splash window and
// the views goes through DocumentHost.
#pragma once

#include "document/AttachmentWatch.h"
#include "document/FileEvent.h"
#include "document/OpenFileRecord.h"
#include "document/HeldServerCopies.h"
#include "document/PendingUploads.h"
#include "document/ReminderItem.h"
#include "document/RestrictedEdits.h"
#include "document/TaskParameterCache.h"
#include "document/UndoRecord.h"
#include "document/WorkingCopyRegister.h"
#include "foundation/app/UiServices.h"
#include "model/ModelHost.h"
#include "model/OpenFileInfo.h"
#include "model/Task.h"
#include "document/JobInfoEx.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AttachmentCopy;
class CCalendar;
enum class TaskFileError;
class CJobQueue;
class CTaskFilter;
class SaveTransfer;
struct SaveSwitches;
struct DayValue;

// The record id of the recycle bin's file: it carries no sync data and is
// never merged.
inline constexpr GUID kRecyclerFileId{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// The tasks that Copy took: deep copies (ids kept) under a detached root, in
// selection order, the record id of the file they came from, and where the
// stored files of their attachments lay when they were copied (attachment id
// to path), so that a paste finds them after a cut or once that file closed.
struct ScratchPad {
    TaskPtr tasks;
    GUID source_file_id = GUID_NULL;
    std::map<GUID, std::wstring> attachment_sources;
};

class CVornDoc : public ModelHost {
public:
    // Undo records kept at most.
    static constexpr size_t kUndoLimit = 1024;
    // Numbered name forms NewFileNode tries.
    static constexpr int kNameSuffixLimit = 2000;
    // Restore entries opened at start-up at most.
    static constexpr int kRestoreLimit = 64;

    CVornDoc();
    ~CVornDoc() override;
    CVornDoc(const CVornDoc&) = delete;
    CVornDoc& operator=(const CVornDoc&) = delete;

    // ---- resets and start-up ----------------------------------------------------------
    // Caches, pending change, both histories, queued tasks and the selection
    // cleared; no path, title "Untitled".
    void Init();
    // The same up to the path, then every child of the root detached. True.
    bool Clear();
    // The New command (and the first call at start-up): Init, the application
    // calendar loaded, the recycle bin made. Once a file was opened or made
    // before, it also adds an untitled file node ("無題ファイル", numbered
    // when taken) that reads as modified, and selects it. True.
    virtual bool OnNewDocument();
    // Opens the start-up files (sample file, "ReadMe.xhc5" after an update,
    // the [Restore] entries) and the files the end of the last session kept
    // (ReopenKeptFiles), applies the auto-close settings, sets
    // program_ready when no delayed sync waits, and drops the undo history.
    // The start ends with one file current and selected whenever a file is
    // open: the file that was current before (the command line's), else
    // the reopened kept file that became current, else the first open file.
    void OpenStartup();
    // The start-up list: the sample file on the first start, "ReadMe.xhc5"
    // after an update, then the [Restore] entries ("00".. at most 64; bare
    // file names taken from the program folder; other paths made absolute in
    // portable mode).
    std::vector<std::wstring> CollectStartupFiles();
    // Opens one task file as a new file node (".xhc5", or ".xhc" read-only).
    // True when the path is open afterwards, also when it already was; a file
    // titled "ごみ箱" is reported open without reading it. False, and no node,
    // for a file that cannot be read, a wrong extension, a file inside the
    // program's one-time folder, or a declined clock question. Every open
    // ends with the duplicate-id check over the open files.
    virtual bool OnOpenDocument(const std::wstring& path);

    // ---- caches and calendars ----------------------------------------------------------
    // Today refreshed on every calendar, task caches emptied,
    // cache_generation advanced.
    void ResetTaskCache();
    // What ResetTaskCache gives, after a change whose extent is known: only
    // `tasks` changed (their data, their children and the tasks that came
    // or went with them; with openOnly only the open state of folders at and
    // under them). The caches that cannot hang on the other tasks are kept
    // where that is sure (without a wait relationship, task calendar or new
    // day on the way); otherwise all go. cache_generation advances either
    // way, and the change is kept as the last known one.
    void ResetTaskCacheFor(const std::vector<CTask*>& tasks, bool treeKept, bool openOnly);
    // The last change with a known extent: it took cache_generation from
    // `from` to `to`; `tasks` as given to ResetTaskCacheFor. partial: only
    // the tasks named (their data, their children, the tasks that came or
    // went with them) changed, on the same day, and the caches of the others
    // were kept; otherwise every task may have changed. open_only: no more
    // than folders opened or closed, on the same day.
    struct KnownChange {
        uint32_t from = 0;
        uint32_t to = 0;
        std::vector<TaskPtr> tasks;
        bool partial = false;
        bool open_only = false;
    };
    const KnownChange& LastKnownChange() const { return known_change_; }
    // The rows of GetViewRows after the last known change, made from `rows`
    // as collected at rowsGeneration right before it (same options, no
    // filter) by collecting again only the blocks of the changed tasks.
    // False when that cannot be sure (a filter, another generation or many
    // tasks named): the rows are to be collected afresh.
    bool PatchViewRows(TaskRowList& rows, uint32_t rowsGeneration);
    // The current file's calendar takes the rules and is written to its file;
    // every other calendar reloads its rules. False when the write failed.
    bool UpdateDayValue(const std::vector<DayValue>& rules);
    // The calendar of the default record (the application calendar).
    CCalendar* GetDefaultCalendar() override;
    CCalendar* GetFileCalendar(const CTask* fileNode) override;
    // Without fileOnly: the own calendar of the task or its nearest ancestor
    // that has one, else its file's; with fileOnly the file's (no task: the
    // current file's; the root: the default record's).
    CCalendar* GetCalendar(CTask* task, bool fileOnly);

    // ---- nodes and records -------------------------------------------------------------
    // A new top-level node named `name`, or name + "(i)" for the first i from 1
    // to 2000 not taken by a child of the root (the 2000th form when all are).
    // Attached as the last child of the root, or left without parent.
    TaskPtr NewFileNode(const std::wstring& type, const std::wstring& name, bool attach);
    // The recycle bin at its place ([Recycler] "Top": first, else last) and an
    // identity for every node of the tree.
    void PlaceRecycler();
    // The ancestor-or-self whose parent is the root; null for the root, null
    // and for a task outside the tree.
    CTask* GetFileNode(const CTask* task) const;
    // The record of the task's file node; the default record when it has none.
    OpenFileRecord& GetFileInfo(const CTask* task);
    // The file node whose record names the same file as the path: the same
    // device and inode when both exist, else the same normalised absolute
    // path (letter case counts); null when none.
    CTask* FindFileByPath(const std::wstring& path);
    // The first child of the root with that type.
    CTask* FindTaskByType(std::wstring_view type) const;
    // Opens every closed ancestor below the root; true when one was opened.
    bool OpenParent(CTask* task);
    // The node and every folder below it opened or closed.
    static void SetTreeOpen(CTask* node, bool open);
    // The network is up and [System] "InternetAccess" is on.
    bool IsInternetSyncAvailable();

    // ---- file events -------------------------------------------------------------------
    // The listeners of the open files' events (FileEvent.h), told in the
    // order they were added; the working-copy register is the first, from
    // the document's construction. Not owned: a listener is removed before
    // it goes. Adding one already there, or removing one that is not,
    // does nothing.
    void AddFileEventListener(FileEventListener* listener);
    void RemoveFileEventListener(FileEventListener* listener);

    // ---- change tracking ---------------------------------------------------------------
    // Before a task changes: holds the auto-save countdown and records the
    // task's image (and, for the first note, the selection). Null only holds
    // the countdown.
    void NoteTaskChange(CTask* task);
    // Ends the change: stamps the changed tasks, gives every touched file a
    // new change number, records one undo entry (at most kUndoLimit kept) and
    // empties the redo history. False when nothing was noted.
    bool CommitTaskChange();
    // Drops the pending change; the tasks keep their changed values.
    void DiscardTaskChange();
    // Undo and redo put the newest step's tasks back and select what the
    // step had selected (its tasks outside the recycle bin). When none of
    // them is left, the tasks selected before stay selected where the step
    // left them in an open file; else the one that takes the place of the
    // first of them (GetSelectionStandIns), else its file, a file the step
    // changed or the current file: an open file stays current. Nothing is
    // put back while steps a merge dropped wait to be told of (they are
    // told now), nor from a step over a task now restricted to others (the
    // step goes, and the user is told). True when a step was put back.
    bool Undo();
    bool Redo();
    // DiscardTaskChange, then both histories emptied.
    void ClearUndo();
    // Counts a change of the file outside a commit (the day's tasks, a
    // switch of the file's settings): its `changes` takes a fresh number, and
    // so does `saved_changes`, since no state of the history is the one on
    // disk any longer. Numbers never come back, so a file reads as modified
    // after any change since its save, whatever was undone or redone between.
    void CountFileChange(CTask* fileNode);
    void AddModifiedTask(CTask* task);
    void ClearModifiedTasks() { modified_tasks.clear(); }

    // ---- selection -----------------------------------------------------------------
    // Makes the task's file the current file and adds the task to the
    // selection when it is a sibling of the selected tasks. A file that
    // becomes current goes to the top of the recent files, except while the
    // start opens its files again. True when an ancestor folder had to be
    // opened (not whether the task was added).
    bool SelectTask(CTask* task);
    bool RemoveSelectedTask(CTask* task);
    void ClearSelection();
    // The merges of a save took tasks out of the tree: the selection and
    // the queue of changed tasks hold none of them (nor of their subtrees).
    void ForgetTasksMergedAway(const FileEvent& event);
    // With a task: it is selected; with null: anything is selected.
    bool IsSelected(const CTask* task) const;
    CTask* GetSelectedTask() const { return selection.empty() ? nullptr : selection.front(); }
    // The tasks that take the task's place in the selection when it leaves
    // the tree, best first: its following siblings, nearest first, then its
    // preceding siblings, nearest first (both without the tasks of
    // `leaving`), then its parent. Empty for a task without a parent.
    std::vector<CTask*> GetSelectionStandIns(const CTask* task, const std::vector<CTask*>& leaving) const;

    // ---- read-only rules ---------------------------------------------------------------
    bool IsTaskReadOnly(const CTask* task);
    bool IsFileReadOnly(const CTask* task);
    // Whether the task is read-only for its owner settings alone: the
    // restriction of an owner list (the task's or an ancestor's) that leaves
    // the current user out, in a writable file outside the recycle bin.
    bool IsTaskRestricted(const CTask* task);
    // Whether a task below the task (not the task itself) is restricted.
    bool HoldsRestrictedTask(const CTask* task);
    // The owner restrictions of the structural changes. A folder's children
    // are the folder's: a folder restricted to others takes no task, loses
    // none and keeps their order. A task that changes folder takes new ids
    // with its whole subtree, so a restricted task below it keeps it in
    // place; within its folder it may move.
    // The folder (null: none) refused as the receiver of new, pasted or
    // reordered children.
    RestrictedRefusal FolderRestriction(const CTask* folder);
    // What refuses MoveTask (target, offset, task): the task, the folder it
    // leaves or enters, or a task below it when it changes folder. None for
    // a top-level node, a task leaving the recycle bin for a free folder,
    // and whatever MoveTask refuses for other reasons. Without `subtree` the
    // tasks below are not walked: the quick answer the menus' states and
    // the drop marks take.
    RestrictedRefusal MoveRestriction(const CTask* target, int offset, const CTask* task, bool subtree = true);
    // What keeps the task from the recycle bin: the task, its folder, or a
    // task below it.
    RestrictedRefusal RemovalRestriction(const CTask* task);
    // Whether the record's file is of the old ".xhc" format (letter case
    // ignored); the first time in a run also tells the user that such files
    // open read-only. Sets current_file_read_only to the answer.
    bool UpdateReadOnlyFileFlag(const OpenFileInfo& record);
    bool IsFileNode(const CTask* task) const;
    bool IsInRecycler(const CTask* task) const;
    // The owner list in force for the task; null when none is set on the way
    // up to its file node.
    const UserNameList* GetOwnerList(const CTask* task) const;
    bool CanGenerateRecurring(CTask* folder);
    // The task still belongs to an open file outside the recycle bin.
    bool HasTask(const CTask* task);

    // ---- finding tasks -----------------------------------------------------------------
    CTask* FindTask(const TaskRef& ref) const;
    CTask* FindTaskByGuid(const GUID& fileNodeId, const GUID& taskId) const;
    // The first file node (child of the root) whose record carries the file
    // id; null when no open file has it.
    CTask* FindFileByGuid(const GUID& fileId) const;
    // The next file node after `from` (null: the selected task) in tree
    // order (wrapping); null when the start is not in an open file.
    CTask* GetNextFile(CTask* from = nullptr);
    // The task the file commands (the exports, printing, the CSV import,
    // the attachments' transfers, the optimisation) act on: the first
    // selected task, or while nothing is selected the file the window's
    // title names (DocumentHost::FileNamedByTitle), as Save does, unless
    // that is the recycle bin; null when there is neither.
    CTask* FileCommandTask();
    // Every task of the open files outside the recycle bin, in tree order
    // (built when empty).
    const std::vector<CTask*>& GetTaskCache();

    // ---- view rows, reminders, columns and task figures -----------------------------
    // The rows of every top-level node (the recycle bin included) with its
    // visible subtree under the list's options; the last direct child of each
    // folder within the folder's block of rows gets its flag set. The rows'
    // memory is reserved in steps of 512 above the largest count seen.
    void GetViewRows(TaskRowList& rows);
    // A copy of task_cache (built first when empty). Always true.
    bool GetTaskList(std::vector<CTask*>& list);
    // Every child of the root but the recycle bin, in order. Always true.
    bool GetFileList(std::vector<CTask*>& list);
    // Each selected task followed, when it is open, by its subtree without the
    // contents of closed nodes. True when the list is not empty.
    bool GetSelectedTaskTree(std::vector<CTask*>& list);
    // The reminders with from <= moment < to (a moment within half a second
    // of `from` counts as at it); none before the program is ready or when
    // either bound is not a valid date. True when the list is not empty.
    bool GetDueReminders(std::vector<ReminderItem>& list, const DateValue& from, const DateValue& to);
    // Column 0 the name, column 1 the status text or else the state word,
    // column k > 1 user value k - 1. False (out untouched) without a task;
    // otherwise true when the text is not empty.
    bool GetColumnText(std::wstring& out, int column, CTask* task);
    // Writes the name (column 0) or user value column - 1, noting the task first while auto_note is
    // set. False for no task, a column outside 0 to 21, or the text the cell holds (nothing noted or
    // changed; a caller that noted the task discards). Rights are the caller's (IsColumnReadOnly).
    bool SetColumnText(int column, CTask* task, const std::wstring& text);
    void SetColumnVisible(int column, bool visible);
    // Position 0 gives column 0; otherwise the column of the set bit of that
    // rank in visible_columns, 0 when there are fewer set bits.
    int GetVisibleColumn(int position) const;
    // The task is read-only, or the column is the status column.
    bool IsColumnReadOnly(CTask* task, int column);
    // The task's figures (null: the first selected task), folders summed
    // from their children; cached until the next ResetTaskCache, which also
    // ends the record's life. Null when there is no task.
    const CTaskParameter* GetTaskParameter(CTask* task) override;
    // The process-wide mark that sizes the row reservation (511 at start).
    static uint32_t GetRowHighWaterMark();
    static void ResetRowHighWaterMarkForTests();

    // ---- sorting and reversing a folder ------------------------------------------------
    // Which children of the folder take part in a sort: all of them, the
    // unfinished ones, or those the filter accepts; the others keep their
    // order behind the sorted ones.
    struct SortScope {
        const CTaskFilter* filter = nullptr;
        bool unfinished_only = false;
        static SortScope All() { return {}; }
        static SortScope Unfinished() { return {nullptr, true}; }
        static SortScope Matching(const CTaskFilter* filter) { return {filter, false}; }
    };
    // Sort keys: 0 the status column, 1 to 20 the user values 1 to 20, and:
    static constexpr int kSortByName = 100;
    static constexpr int kSortByDate = 101;
    static constexpr int kSortByPriority = 102;
    static constexpr int kSortReverse = 103;
    // Orders the children of the first selected task by the key (ascending;
    // when they already are, descending). Texts compare by UTF-16 code
    // units, dates earliest first with undated children last; both stable.
    // True when the order changed (key 103 always reverses and is true).
    // False, nothing changed, for a folder restricted to others. The caller
    // notes the folder before and commits after.
    bool SortTask(const SortScope& scope, int key);
    // Reverses the selected siblings among the positions they hold; the other
    // children stay. False unless CanReverse and their folder is not
    // restricted to others.
    bool ReverseEx();
    bool CanReverse();
    // Without a task: the first selected task, or its parent when it is not
    // a folder. True for an editable folder with more than one child.
    bool CanSortFolder(CTask* task = nullptr);
    bool CanSortTask(CTask* task = nullptr);
    // CanSortFolder, and some child has a plan, actual or stop date.
    bool CanSortByDate(CTask* task = nullptr);

    // ---- opening and saving files -------------------------------------------------------
    // Reads the task file into the node (its tree copied from the file's
    // root) and the record (null ids filled, the file as read stamped, no
    // change of ours noted). False when the file cannot be
    // opened (after the retries) or read; CTaskFile tells the user about
    // format errors itself unless `tellFormatError` is false (OnOpenDocument
    // names the file and every cause in one box of its own), and unless
    // `quietError` is given: then nothing is shown or asked, and the reason
    // of a failure goes there (None when the file could not be opened).
    bool Load(const std::wstring& path, OpenFileRecord& record, CTask* node, bool tellFormatError = true,
              TaskFileError* quietError = nullptr);
    // The numbered backups "<path>.bk1".."bkN" before a save: the day's first
    // save shifts the generations and copies the file to generation 1
    // (keeping its modification time). A negative count deletes that
    // generation and copies to generation 1 without shifting. False when a
    // generation could not be removed or shifted (the rotation stops there,
    // nothing older is written over it) or the copy failed (no partial copy
    // stays).
    static bool RotateBackups(const std::wstring& path, int count);
    // Saves one file (null: the current file) to the path (empty: its own
    // path) with the numbered backups and the Save As bookkeeping. False when
    // nothing was saved; the file's record is then as before.
    bool SaveDocument(CTask* node, const std::wstring& path);
    // The save core: temporary backup, exclusive open with retries, merge of
    // the copy on disk (and, through the transfer seam, of the server copy),
    // write, completeness check. An edit still under way is committed once
    // the file is held, before the merges. True only when a complete file
    // was written; the record then holds what was written. On false the
    // record is as before (but for the edit's count) and the temporary
    // backup, when made, stays beside the file.
    bool Save(const std::wstring& path, OpenFileInfo& record, CTask* node);
    // A save's merge met two versions of one task of the file node: ours
    // and the copy's (on disk or on the server); the merge keeps ours when
    // `oursKept`. When this program and another both changed the task since
    // this program last read or wrote the file, and not alike, the task is
    // noted for TellMergeConflicts.
    void MeetTwoVersions(const CTask* node, const CTask& ours, const CTask& theirs, bool oursKept);
    // A save's merge met two versions of one task of the file node: whether
    // ours gives way to theirs, whatever their moments say. It does where
    // ours holds only the day check's change since this program last read
    // or wrote the file, and theirs is a later version than the one read:
    // the day check's change makes no user's change older.
    bool DayCheckGivesWay(const CTask* node, const CTask& ours, const CTask& theirs) const;
    // The merge took their version of the task: the day check's change of
    // it is gone.
    void ForgetDayCheckChange(const CTask* node, const CTask& task);
    // A save's merge met two orders of one folder of the file node (the
    // node itself for its own tasks): this program and the server copy's
    // saver both changed it, each its own way, and the merge takes the
    // copy's. Noted for TellMergeConflicts as the folder's order.
    void MeetTwoOrders(const CTask* node, const CTask& folder);
    // After a save of the file node: names the tasks its merges met changed
    // on both sides and whose version they kept, in one box (the first five
    // by name, then the count of the rest), which also says when its merges
    // dropped steps of the undo and redo histories. While the idle auto-save
    // runs nothing is shown; the word waits for the next save.
    void TellMergeConflicts(const CTask* node);
    // A save that does not hold the UI thread while it waits for the server
    // (VornDocSaveRun.cpp). StartSave starts the download of the node's
    // server copy and returns at once; the caller then calls ContinueSave
    // from the UI thread's timer until it answers false. Once the copy is
    // here, `core` (the save itself, e.g. DoFileSave or SaveDocument of the
    // node) runs with that copy and only starts the upload; ContinueSave
    // follows the upload to its end, then `done` gets core's answer. The
    // document is touched only inside those calls, on the UI thread; the
    // caller keeps every command that changes the document away while
    // IsSaveRunning. StartSave answers false, with nothing started, when
    // the node's save transfers nothing (a plain save is quick), the file is
    // read-only or has no file yet, or a save runs already: then the caller
    // saves the usual way.
    bool StartSave(CTask* node, std::function<bool()> core, std::function<void(bool)> done = {});
    bool ContinueSave();
    bool IsSaveRunning() const { return save_run_ != nullptr; }
    // The save's own core runs now (a box of it runs the events).
    bool IsSaveCoreRunning() const { return save_run_ != nullptr && save_run_->stepping; }
    // Gives the transfers of save runs the time up to `tick` (TickCountMs;
    // 0: no limit): a run still waiting for the server then gives its
    // transfers up at its next turn and ends. A run whose core has not run
    // by then does not run it; its `done` gets whether the file has no
    // changes left to save (the end of the session wrote it locally first).
    void LimitSaveTransfers(uint64_t tick) { save_transfer_limit_ = tick; }
    bool IsSaveTransferTimeOver() const;
    // Whether the save run that ended last gave its transfers up at that
    // limit: its file's server copy was not brought up to date. Its `done`
    // may ask; the next StartSave clears it.
    bool SaveTransfersGivenUp() const { return save_transfers_given_up_; }
    // What a save of the node with the record does (merge, sync, upload;
    // the mobile digest is the transfer layer's to decide).
    void DecideSaveSwitches(const OpenFileInfo& record, CTask* node, SaveSwitches& switches);
    // Saves the file (null: the current file) to the path after the
    // duplicate-path and portable-location checks; every refusal and
    // failure shows its box. True only when the file was saved.
    bool OnSaveDocument(const std::wstring& path);
    bool OnSaveDocument(CTask* node, const std::wstring& path);
    // The Save command for the file: to its path when that file exists and
    // the title still matches it, otherwise through Save As. Without a file
    // it saves the current file, starting from the document's path name and
    // title; a file given starts from its own path and name. The path name
    // and title change only when Save As saved (OnFileSaveAs). No file
    // becomes current.
    bool DoFileSave(CTask* node = nullptr);
    void OnFileSave();
    // Save As of the file (null: the current file): the host asks for the
    // path (the file's folder and title offered); the file is saved as a
    // new copy with fresh identities. Once saved, the document's path name
    // and title name the new file when it is the current file or no file
    // is current. No file becomes current.
    bool OnFileSaveAs(CTask* node = nullptr);
    // The question for one file before it closes (the bin is saved without
    // asking). False when the user cancels or a save fails.
    bool SaveModified(CTask* node);
    // The same for every open file, in order; the first false ends it.
    bool SaveModified();
    // SaveModified(node) for a close that does not hold the window while a
    // synchronised file's save waits for the server: a save to make is
    // first offered to `start` with its core (the save itself, as
    // SaveModified would make it); when `start` takes it as a save run
    // (StartSave), kSaveStarted comes back and the core's answer is the
    // save's. Without `start`, or when it declines, the save is made here.
    enum class ModifiedAnswer { kAnswered, kRefused, kSaveStarted };
    using SaveStarter = std::function<bool(CTask* node, std::function<bool()> core)>;
    ModifiedAnswer AskSaveModified(CTask* node, const SaveStarter& start);
    // The files a close asks about, in order, after the restore list and
    // (before the window was ever shown) the settings are written; none
    // when the questions are off. CanCloseFrame asks them in one go.
    std::vector<CTask*> BeginCloseQuestions();
    // Writes the [Restore] list of open files for the next start.
    void SaveProfile();
    // The idle pass's part of it: writes the list when the open files or
    // their paths differ from what it last wrote, so that the settings'
    // next save (the idle pass's too) keeps what a crash would lose.
    void UpdateReopenList();
    // The open files (the recycle bin among them) whose changes are not
    // saved, in their order.
    std::vector<CTask*> ChangedFiles() const;

    // ---- work kept at the end of the session ----------------------------------------
    // Where the end of the session keeps the tasks of a file it could not
    // save (one never saved, or one whose save failed): the settings folder
    // + "unsaved/", one task file each, "NN <name>.xhc5".
    static std::wstring KeptFilesFolder();
    // Writes the file's tasks there as a task file of their own (new ids,
    // no server): over the file's own kept file when it has one (replaced
    // whole, so that the old copy stays until the new one is complete),
    // else as a new one. True when the file is complete on disk, or when
    // there is nothing to keep (a file never saved that holds no task and
    // has no kept file); false otherwise, errno telling why, and the old
    // kept file as it was. The trace log names the outcome.
    bool KeepUnsavedFile(CTask* node);
    // At start-up: each kept file opens as a file never saved, named as it
    // was (numbered when the name is taken) and read as modified, so that
    // its save asks for a name. The kept file stays on disk, remembered
    // with the file, until the tasks are saved under a name (SaveDocument),
    // or the user declined them and the file or the window closed
    // (RemoveFileNode, PreCloseFrame); a crash meanwhile loses nothing. A
    // kept file that cannot be read is not taken again: a damaged one is
    // renamed aside (KeptFileAside), never removed. One box (shown once
    // the start is over, the splash gone) names each reopened file, the file whose changes it
    // holds and where it is kept, and each kept file that was not read,
    // with its path. When no other file is open, the first reopened file
    // becomes the current file. The number opened.
    int ReopenKeptFiles();
    // The text of that box, until the frame shows it once the start is over
    // (empty: nothing to say).
    std::wstring kept_files_notice;
    // Where a kept file that does not read as a task file is moved: its
    // path + ".damaged" (no longer a task file, so never reopened).
    static std::wstring KeptFileAside(const std::wstring& path);
    // The file beside a kept file that names the file whose changes it
    // holds (a save that failed): its path + ".origin", the path in UTF-8.
    static std::wstring KeptOriginPath(const std::wstring& path);
    // Closing the document: the trace line "AutoDelete %d" with auto_delete,
    // then the host closes the document's windows.
    void OnCloseDocument();
    // ---- closing one file ----------------------------------------------------------
    // Takes a top-level file node out of the document, its Closing told
    // first: its record (all kept for the file), its places in the delayed
    // queues, the selection, the changed-task queue and the undo history,
    // then the node itself. Its kept file goes when the user declined its
    // changes as they stand (いいえ to the question), and stays on disk
    // otherwise. The node is destroyed; false (nothing done) for a node
    // that is not a child of the root.
    bool RemoveFileNode(CTask* node);

    // Whether the main window may close: edits in working copies are asked
    // about (AskChangedWorkingCopies), the restore list is written, then
    // every open file is asked about (SaveModified). False keeps it open.
    bool CanCloseFrame();
    // Before the main window closes, its questions answered: the kept files
    // of the files whose changes the user declined as they stand (いいえ)
    // go, and the edits of working copies declined at the close.
    void PreCloseFrame();
    // Commands 32788 and 32789 reach the document and do nothing.
    void OnFileUnion();
    void OnFileSaveSelected();
    // The document object is deleted when its last window closes.
    bool auto_delete = true;
    // [File] "AutoSave", "AutoSave(ForceTimer)" or "AutoSave(Timer)" is on.
    bool IsAutoSaveEnabled();
    // Reports, once, the first open file that carries the same file id as
    // `opened` (the file an open has just added), naming both; nothing when
    // `opened` is null or makes no such pair. A pair of files opened before
    // was reported when the later of them opened, and is not reported again.
    void CheckDuplicateFileIds(const CTask* opened);
    // Whether the record's path names an open file (exact text).
    bool IsPathOfOpenFile(const std::wstring& path) const;

    // ---- CSV export ----------------------------------------------------------------------
    // Writes the tasks that the active view shows of the file holding the
    // first selected task (FileCommandTask) as CSV in code page 932 (LF line
    // ends, every field followed by a comma, texts quoted). False without a
    // path; false after a message box when there is no such file or no task
    // is shown, or after the error
    // box (errno and the path) when the file cannot be written, so the
    // caller shows nothing more. Characters the code page lacks are written
    // as "?": after the file is written, one box names how many tasks lost
    // characters and the first few of them. The document is not changed.
    bool ExportCsv(const std::wstring& path);

    // ---- recycle bin -------------------------------------------------------------------
    // Makes the bin and loads it from its file when the root has none. Its
    // tasks keep their attachment records, and the bin's record where their
    // stored files lie (OpenFileInfo::attachment_stores).
    void LoadRecycler();
    // Writes the bin to its file in the settings folder; false when not saved.
    bool SaveRecycler();
    // After the save of the file `saved`: the bin, changed, goes to disk too
    // when no task the bin on disk holds is then on disk nowhere.
    void SaveRecyclerBesideAFile(CTask* saved);
    CTask* GetRecycler() const { return FindTaskByType(L"recycler"); }
    // The bin's file: the settings folder + "recycler".
    static std::wstring RecyclerPath();
    // Destroys every task in the bin and writes the empty bin: the pending
    // change is dropped, the selection and the queue of changed tasks are
    // cleared, and the undo and redo steps that hold a destroyed task (as
    // the task or the parent of one of their images) are dropped, their
    // number left in `droppedSteps` when given; every other step stays, and
    // the destroyed tasks leave the children lists of its images (undoing
    // the rename of a folder that held one renames it back and leaves the
    // task gone). A file whose saved state lay beyond a dropped step reads as
    // modified until it is saved. The file that was current stays current,
    // its row selected (the bin's row when the bin was). False, with nothing
    // changed, when the bin is missing or empty.
    bool EmptyRecycler(size_t* droppedSteps = nullptr);

    // ---- recurring tasks and idle work ------------------------------------------------
    // Passes over a folder's rules one generation makes at most.
    static constexpr int kReservationPassLimit = 13;
    // Generation over the whole file of the node, then a save (when `save`
    // and the program is ready) or the file marked modified (and, when
    // `save`, queued for the delayed save). True when the file changed.
    // A read-only file gives false.
    bool ReservationFile(CTask* node, bool save);
    // Generation for the task's own rules, or with `recursive` for the task
    // and every task below it. True when a rule advanced, a task was made or
    // an old one went to the recycle bin, also when the folder's child limit
    // stopped the generation after that (its message is shown). Commits
    // nothing, and notes nothing but the moves to the bin of a generation
    // that belongs to the change under way (KeepGenerationInHistory).
    bool Reservation0(CTask* task, bool recursive);
    // The framework's idle hook: the day check (recurring tasks once the
    // user has been idle for 20 s after a change of day), then the
    // attachment watchdog, the delayed saves and the delayed syncs, and the
    // look at the attachment jobs (FollowAttachmentJobs).
    void OnIdle();
    // Recurring tasks for every writable open file outside the recycle bin.
    void OnNewDate();
    // Saves every file waiting in delayed_save_queue that is still open.
    void ProcDelaySave();
    // Downloads and merges the server copy of every file waiting in
    // delayed_sync_queue (nothing is uploaded), then generates its recurring
    // tasks; sets program_ready at the end. One file a call: a file whose
    // save waits for the server saves as a run of the main window, and the
    // files after it wait for the next idle pass after its end.
    void ProcDelaySync();
    // Starts watching a working copy (an entry for the same attachment of the
    // same task is replaced; the same attachment of another file's task is
    // that file's own). An entry without a process is refused.
    void AddAttachmentWachdog(const AttachmentWatchEntry& entry);
    // One watchdog pass when it is due (every 3.57 s while entries exist):
    // every changed working copy is written back, whatever its program is
    // doing, all of a pass in one commit; an entry goes once its program has
    // ended and nothing is left to write back.
    void ProcAttachmentWachdog();
    // Asks for a watchdog pass about 100 ms from now.
    void ReqAttachmentWachdog();
    // The document still holds a record for the file node.
    bool CheckFileInfo(const CTask* node) const;
    // The attachment writer the watchdog calls: (task, check only, quiet);
    // unset, VornApp::UpdateAttachmentFiles.
    std::function<bool(CTask*, bool, bool)> update_attachment_files;
    std::vector<CTask*> delayed_save_queue;
    JobInfoExPtr sync_download_job;
    JobInfoExPtr sync_upload_job;
    // The delayed sync is running (the application shows no other syncs).
    bool delayed_sync_active = false;
    std::vector<AttachmentWatchEntry> attachment_watch_list;
    // The working copies handed out for the user to edit, and what they
    // were handed out for. It hears of the open files' events as their
    // first listener.
    WorkingCopyRegister working_copies{*this};
    // The attachment uploads queued and not yet seen to end well, kept in
    // the settings folder for the next start.
    PendingUploads pending_uploads;
    // The server copy each synchronised file was last read from or
    // uploaded as, kept in the settings folder for the next start.
    HeldServerCopies held_server_copies;
    // Before the file node's file closes (null: before the program ends):
    // when working copies of its tasks hold edits not written back, one
    // question names them: はい writes them back into their tasks (the
    // file then has changes to save), いいえ declines them (they go once
    // the close goes ahead: the file's RemoveFileNode, PreCloseFrame; a
    // close that stops keeps them, KeepDeclinedWorkingCopies), キャンセル
    // answers false. Copies that could not be written back stay where they
    // are, said in a box, for the file's next open. Nobody is asked while
    // `unattended`: the edits stay for the next start. True when the close
    // may go on.
    bool AskChangedWorkingCopies(CTask* node);
    // The close asked about stops (a question cancelled, a save that
    // failed): the edits declined at its question stay as they are.
    void KeepDeclinedWorkingCopies();
    // The user agreed, in the close's question, to write back edits made
    // against an older version of their attachment (WorkingCopyRegister::
    // IsBehind): the write-back asks no more (UpdateAttachmentFiles).
    bool behind_write_back_agreed = false;
    // Edits of working copies whose task is gone for good, named in one
    // question that starts with `lead` and ends with `cancel` (what
    // キャンセル does): はい keeps each as a file the user chooses (several:
    // each under its own name in a folder the user chooses; one whose
    // chooser is cancelled stays, named again at the next start), いいえ
    // discards them. Without a question (nothing to name):
    // Yes. Nobody is asked while `unattended`: Cancel. `settle` false only
    // asks: the caller settles them with SettleUnreachableWorkingCopies once
    // what makes them unreachable has gone ahead.
    MsgAnswer AskUnreachableWorkingCopies(const std::vector<WorkingCopyRegister::Unreachable>& edits,
                                          const std::wstring& lead, const std::wstring& cancel,
                                          bool settle = true);
    void SettleUnreachableWorkingCopies(const std::vector<WorkingCopyRegister::Unreachable>& edits,
                                        MsgAnswer answer);
    // Names the edits found unreachable since the last call (at the start,
    // at a file's open), once; the frame calls it when nothing stands over
    // the box.
    void TellUnreachableWorkingCopies();
    // The 32-bit tick of the last watchdog pass; 0 while the list is empty.
    uint32_t watch_tick = 0;

    // The server-copy and digest steps of a save (null: none). Not owned.
    SaveTransfer* save_transfer = nullptr;

    // ---- task operations ---------------------------------------------------------------
    // A new task needs fewer children than this in its folder.
    static constexpr size_t kChildLimit = 2000;
    // A new folder may land at most this many levels below its file node.
    static constexpr int kFolderDepthLimit = 16;
    // Attachments a task holds at most.
    static constexpr size_t kAttachmentLimit = 255;

    // The task's id and its file node's id (the task's own for a file node,
    // the root's for the root).
    TaskRef GetTaskRef(const CTask* task) const;
    // The folder a new task goes into: the root for none, the task itself
    // when it is a folder or a file node, else its parent.
    CTask* GetInsertParent(CTask* task) const;
    // A new task beside or in the task (see GetInsertParent): the first child
    // of a folder or file node, right behind an ordinary task, last under the
    // root for none. Without a name it is "新しいタスク", numbered after its
    // most recently changed siblings. Empty handle, nothing made, when the
    // receiving folder lies in a read-only file or in the recycle bin, is
    // restricted to others (FolderRestriction), or already holds
    // kChildLimit children. The caller notes the receiving folder before and
    // commits after.
    TaskPtr NewTask(CTask* task, const std::wstring* name = nullptr);
    // The selected tasks (deep copies, ids kept) into the scratch pad, their
    // names onto the clipboard (one a line), both in the order the list shows
    // the tasks, whatever order they were selected in. False when nothing is
    // selected.
    bool Copy();
    // Copy of the given tasks (siblings) instead of the selection.
    bool CopyTasks(const std::vector<CTask*>& tasks);
    // The scratch pad's tasks, in its order, with new ids, beside or in the
    // selected task; attachments from another file are stored again. False,
    // nothing changed, unless CanPaste holds and the receiving folder can
    // take every pasted task and is not restricted to others. The caller notes GetInsertParent of the
    // selected task before and commits after.
    bool Paste();
    // Moves the task beside the target (offset -1 before it, +1 behind it)
    // or into the target folder as its first child (offset 0). Notes the
    // tasks it changes; the caller commits. False, nothing noted or changed,
    // for a missing task or target, a cycle, a file node that would leave the
    // root or an ordinary task that would become a top-level node, a target
    // that is no folder, a read-only task (tasks in the recycle bin may
    // leave it), a receiving folder in a read-only file, or an owner
    // restriction (MoveRestriction). A task that
    // reaches another folder gets new ids; its old ones are recorded as
    // deleted in its former file's record.
    bool MoveTask(CTask* target, int offset, CTask* task);
    // The files on disk that hold the task under another id, as a move
    // since each was last read or written gave it the one it has now: each
    // file's node (the bin's for the bin) with that id; empty when none.
    std::vector<std::pair<const CTask*, GUID>> SavedIdsOf(const CTask* task) const;
    // The ids the attachment had before moves and pastes into other files
    // stored it anew in this run, the latest first; empty when none.
    std::vector<GUID> EarlierAttachmentIds(const GUID& id) const;
    // The ids of the attachments the file node's file on disk holds the
    // task under `id` with, where an undo or a redo gave the task another
    // id (OpenFileRecord::disk_attachments); empty when none are noted.
    std::vector<GUID> DiskAttachmentIdsOf(const CTask* node, const GUID& id) const;
    // Whether the file node's file on disk may hold a task under the id:
    // its tree held it when the file was last read or saved (and no move
    // brought it in since).
    bool FileOnDiskMayHold(const CTask* node, const GUID& id) const;
    // A top-level node was moved: [Recycler] "Top" follows the bin's place.
    virtual void OnTopTaskMoved(CTask* node);
    // The task with its subtree to the front of the recycle bin, its
    // deletion recorded in its file's record, new ids. Its attachments'
    // stored files stay in its file's store; the bin's record notes that
    // file for each of them. False, nothing changed, without a bin, for the
    // bin, a file node, a task already in the bin, a read-only task, or an
    // owner restriction (RemovalRestriction). The
    // caller commits.
    bool MoveToRecycler(CTask* task);
    // MoveToRecycler for every selected task when CanDeleteSelection holds;
    // true when any moved.
    bool MoveSelectionToRecycler();
    // attachment_sources emptied, then filled with the stored path of every
    // attachment in the task's subtree (closed folders included); for a task
    // in the recycle bin, the path in the store of the file it came from.
    void BuildAttachmentSources(CTask* task);
    // For a subtree that reached another file: an attachment whose stored
    // file that file's store already holds (a task back from the bin in the
    // file it came from) keeps its record; the others are stored anew into
    // that store from attachment_sources (one store per attachment id).
    // Those that cannot come along (no stored file, a file never saved, the
    // task's limit, a failed store, whose error box is shown) are dropped,
    // and one warning names the dropped ones. Empties attachment_sources.
    void CopyAttachmentsFromSource(CTask* task);

    // ---- task edits ---------------------------------------------------------------------
    // Each setter works on the given task, else the first selected one, and
    // keeps the task's dates consistent. It does nothing and answers false
    // without a task or for a read-only task; otherwise it notes the task
    // first while auto_note is set (SetTaskPlan never does), sets its dirty
    // flag and answers true.
    bool SetTaskCheck(CTask* task, bool set);
    // Starts, ends, or (both set) clears the actual dates of the task.
    bool StampTaskActual(const DateValue& date, CTask* task = nullptr);
    // The chart pen's click on a day.
    bool SetTaskPlan(const DateValue& date, CTask* task = nullptr);
    bool SetTaskBegin(const DateValue& date, CTask* task = nullptr);
    bool SetTaskEnd(const DateValue& date, CTask* task = nullptr);
    bool SetTaskLen(const DateSpan& length, CTask* task = nullptr);
    // With toggle, a field already set becomes null instead of the date.
    bool SetTaskBeginAct(const DateValue& date, bool toggle, CTask* task = nullptr);
    bool SetTaskEndAct(const DateValue& date, bool toggle, CTask* task = nullptr);
    bool SetTaskStop(const DateValue& date, bool toggle, CTask* task = nullptr);
    // A copy of the reminder when it is on; otherwise off at 0:00.
    bool SetTaskReminder(const ReminderTime& reminder, CTask* task = nullptr);

    // ---- command availability -----------------------------------------------------------
    // Tests with an optional task take the first selected task without one.
    bool CanCopy();
    bool CanPaste();
    bool CanNewTask(CTask* task = nullptr);
    bool CanNewFolder(CTask* task = nullptr);
    // (CanReverse and the CanSort… tests stand with the sorting above.)
    bool IsSelectionOutsideRecycler();
    // The file of FileCommandTask is open and not the recycle bin.
    bool CanPrint();
    bool IsCurrentFileEditable();
    bool CanRenameTask();
    bool CanDeleteSelection();
    bool CanDragTask(CTask* task = nullptr);
    bool CanEditTask(CTask* task = nullptr);
    bool CanCheckTask(CTask* task = nullptr);
    bool CanSetReminder(CTask* task = nullptr);
    bool CanSetPriority();
    bool CanEditProperties(CTask* task = nullptr);
    bool CanSetActualDates(CTask* task = nullptr);
    // Attachments may be added to the task (null: the first selected one): at
    // most one task selected, the task exists, is not read-only, not in the
    // recycle bin, not a file node, and its file has a path.
    bool CanAttachFile(CTask* task = nullptr);
    bool CanMoveUp();
    bool CanMoveDown();
    bool CanLevelUp();
    bool CanLevelDown();
    // The tasks the active view's current tab shows below the first selected
    // task, or while nothing is selected below the file the title names
    // (what printing prints: FileCommandTask); 0 without either.
    size_t CountShownTasks();

    ScratchPad scratch_pad;
    // Attachment id to the stored path of its file; the first entry of an id
    // stays.
    std::map<GUID, std::wstring> attachment_sources;
    // The attachment store for tasks that reach another file (null: none);
    // the program's store from the start. Not owned.
    AttachmentCopy* attachment_copy = nullptr;
    // Where the stored file of a task's attachment lies: for a task in the
    // recycle bin in the store of the file it came from (empty when the bin
    // does not know it, or its record names no task file by an absolute,
    // normalised path), else in its own file's store. Empty without
    // attachment_copy.
    std::wstring StoredSourcePath(CTask* task, const AttachmentInfo& attachment);
    // ---- attachments -------------------------------------------------------------------
    // CanAttachFile (with the availability tests above) tells whether
    // attachments may be added to a task.
    // Appends a copy of the record when CanAttachFile holds for the task and
    // it holds fewer than kMaxAttachments. False otherwise. Traced.
    bool SetTaskAttachment(const AttachmentInfo& record, CTask* task);
    // Queue the upload or download of the task's attachment at the index (-1:
    // every attachment; true when any request was). Refused (false), in this
    // order: no task; no attachment at the index; a name that is no plain
    // path component; the file not synchronised (`inet`) or the program
    // offline; then a file without server descriptor is done (true, no job);
    // no job queue; a job of that attachment and direction still queued, or
    // without force any job of it listed; for a download without overwrite,
    // the stored file exists. An upload queued is pending (pending_uploads)
    // until its job completes; `job`, when given, receives the id of the
    // last job queued. Traced.
    bool ReqTaskAttachmentUpload(int index, CTask* task, bool force);
    bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite, int32_t* job = nullptr);
    // After a save: the uploads (not forced) of every attachment of the task
    // and its subtree whose `ct` is not before the moment of the previous
    // save (every attachment when the moment is not set).
    void ReqChangedAttachmentUploads(const DateValue& moment, CTask* task);
    // The ids of the attachments of the file node's tasks that the file did
    // not hold when this document last read or wrote it (none when that is
    // not known): taken before a save's merges, so that only what this
    // program put in counts. ReqBroughtInAttachmentUploads queues their
    // uploads (not forced) after the save; NoteSavedAttachments notes what
    // the file holds after a read or a write.
    std::set<GUID> AttachmentsBroughtIn(CTask* node);
    void ReqBroughtInAttachmentUploads(const std::set<GUID>& ids, CTask* node);
    void NoteSavedAttachments(CTask* node);
    // The file node's file has just been made synchronised (its server
    // holds none of its attachments yet): from its next save that reaches
    // the server on, until they are queued, every attachment of the file is
    // uploaded (forced, so that jobs listed for the same attachments of
    // another file do not refuse them). Save As notes its copy so too.
    void NoteAttachmentsDueForUpload(CTask* node);
    // After a save whose server copy went up: `names` are what the server
    // lists beside that copy. Every attachment the file (by its id) names
    // whose stored file is on this computer and that the server lacks (no
    // "<attachment folder>-<id>.bin" among the names) is uploaded, forced,
    // unless a job of its upload is queued or running. The attachments
    // lacked that are not here either are named in the trace.
    void ReqUploadsTheServerLacks(const GUID& fileId, const std::vector<std::wstring>& names);
    // The record of the file at `path` holds a server copy (or none) that
    // the next start reads it with: it is kept in held_server_copies.
    void KeepHeldServerCopy(const std::wstring& path, const OpenFileInfo& record);
    // The idle pass's look at the attachment jobs, at most every half
    // second: NoteEndedUploads, then the entries of files that disprove
    // them go (JudgePendingFiles), then the pending uploads not yet queued in
    // this run whose file is open, synchronised and online are queued
    // (forced; an attachment the file no longer names is forgotten), the
    // listings of their server copies' folders an earlier end cut off are
    // started for those files likewise (save_transfer->ListBeside), and a
    // download the user asked for that ended without the file is told in a
    // box (the server has no such file, or the download failed).
    void FollowAttachmentJobs();
    // Pending uploads whose job completed are forgotten; one that ended
    // otherwise waits for its file's next save or the next start; the list
    // is written when it changed.
    void NoteEndedUploads();
    // The attachment uploads queued or running now, one line each: the
    // attachment's name and, when the pending list knows it, its task
    // file's path in brackets.
    std::vector<std::wstring> AttachmentUploadsUnderWay();
    // The download of an attachment the user asked for (the job of that id
    // in job_queue), told when it ends without the file.
    void NoteAskedDownload(int32_t job, const std::wstring& name);
    // Deletes the stored attachments of the selected task's file (while
    // nothing is selected, of the file the title names) that nothing
    // can bring back any more: no task of an open file with that attachment
    // folder, of the file as saved on disk, of another task file on disk
    // whose attachment folder this is (the same title in the same folder:
    // ".xhc5", ".xhc" and the numbered backups ".bk<n>"), of the recycle
    // bin, of the copied tasks, nor of an undo or redo step refers to them.
    // The histories stay. When one of those files on disk cannot be read,
    // or the folder cannot be listed, nothing is deleted: a warning names
    // the file and the answer is false. `sharing` (when given) receives the
    // file names of the other task files on disk that share the attachment
    // folder, whose attachments stayed. Only folders named exactly by a
    // dashed lower-case attachment id directly inside the file's attachment
    // folder are touched, and in them only regular files; links are never
    // followed. False (nothing done) unless exactly one task is selected,
    // or none and the title names a file, that is neither read-only nor in
    // the recycle bin, and its file has an attachment folder. Traced.
    bool OptimizeFile(std::vector<std::wstring>* sharing = nullptr);
    // The application's job list, where the attachment requests and the
    // delayed sync's downloads go (null: none). Not owned.
    CJobQueue* job_queue = nullptr;
    // ---- spreadsheet export -------------------------------------------------------------
    // Writes the file that holds the first selected task (FileCommandTask)
    // as an XML Spreadsheet 2003 workbook (UTF-16LE): the rows the active view's tab
    // shows, one worksheet per up to six months of the date range (at most
    // 20), one column per day. Reads [Export.Excel] "AutoRange", "Begin",
    // "End", "Baselineskip", [View] "StatusEnable" and the user columns;
    // writes back [Export.Excel] "Length" clamped to 1..6. False without a
    // path; false after a message box when there is no such file or no task
    // is exported, or after the error box (errno and the path) when the template is
    // missing or the file cannot be made or written, so the caller shows
    // nothing more. Changes no task.
    bool ExportExcel(const std::wstring& path);
    // The automatic range of the export (the export dialog shows it): from
    // the first day of the month of the earliest plan or actual date among
    // the exported rows (folders included) to the last day of the month of
    // the latest; the month of the calendar's today when none has a date.
    // Both stay now when there is no such file.
    void GetExportDateRange(DateValue& begin, DateValue& end);

    // ---- framework state ---------------------------------------------------------------
    // The document's modified flag; the window title follows it (the host
    // is given the current title again).
    void SetModifiedFlag(bool modified);
    bool IsModified() const { return modified_; }
    const std::wstring& GetPathName() const { return path_name_; }
    // The title of the current file: a file never saved is called by its
    // node's name as it stands (the list names a new file after New);
    // otherwise the title kept since the file became current or was saved.
    std::wstring GetTitle() const;
    void SetPathName(const std::wstring& path) { path_name_ = path; }
    void SetTitle(const std::wstring& title) { title_ = title; }

    // ---- ModelHost ---------------------------------------------------------------------
    bool HasDocument() override { return true; }
    std::wstring GetDocumentPath() override { return path_name_; }
    const UserNameList* GetCurrentUserNames() override;

    // ---- members -------------------------------------------------------------------------
    TaskPtr root;
    std::vector<CTask*> modified_tasks;
    std::vector<CTask*> selection;
    uint32_t selection_version = 0;
    std::vector<CTask*> task_cache;
    std::vector<CTask*> reminder_cache;
    uint32_t cache_generation = 0;
    UndoRecord pending_change;
    std::deque<UndoRecord> undo_list; // newest first
    std::deque<UndoRecord> redo_list; // newest first
    std::bitset<22> visible_columns;
    TaskParameterCache parameter_cache;
    // Keyed by file node; the null key holds the default record. Each open
    // file's record holds all the document keeps for the file, and goes
    // with the file when it closes.
    std::map<const CTask*, OpenFileRecord> file_infos;
    CTask* current_file = nullptr;
    bool current_file_read_only = false;
    bool save_as_active = false;
    // Why the last Save failed where the system told (errno: no permission,
    // a full disk, ...); 0 when it did not, or succeeded.
    int save_error = 0;
    bool save_prompts_on = true;
    // Nobody is there to answer (the session ends): the save question takes
    // the answer はい without a box, and Save As, with nobody to name the
    // file, saves nothing and answers false.
    bool unattended = false;
    // The end of the session writes each file before anything goes to the
    // server: while set, a save writes the local file only, as a save
    // without the Internet would (no server copy, no upload, no jobs).
    bool local_save_only = false;
    bool open_attempted = false;
    bool startup_open_active = false;
    bool sync_download_only = false;
    bool auto_note = false;
    std::vector<CTask*> delayed_sync_queue;
    bool reservation_enabled = false;
    // When the document was made (the program's start): check marks set
    // before it expire with the To-Do lifetime "next start".
    DateValue start_time = DateValue::Now();

private:
    OpenFileInfo& CurrentFileInfo();
    void AppendSelection(std::vector<SelectionEntry>& out) const;
    void RestoreSelection(const std::vector<SelectionEntry>& entries);
    // What an undo or redo of the record selects when it leaves none of the
    // tasks of the record's selection and none of those selected before it:
    // best first, held so that none is freed meanwhile; the caller takes the
    // first that is then in an open file outside the recycle bin.
    std::vector<TaskPtr> SelectionStandInsFor(const UndoRecord& record) const;
    void ApplyFileCounts(const UndoRecord& record, bool after);
    // Undo (forward false) or redo (forward true): the newest record of
    // `from` is put back and moves to `to`.
    void StepHistory(std::deque<UndoRecord>& from, std::deque<UndoRecord>& to, bool forward);
    // Drops the undo and redo steps `drops` picks; with `dependentsFollow`, a
    // dropped step that moved tasks takes the steps beyond it (the older
    // ones of the undo history, the later ones of the redo history) along,
    // as their images were taken on the tree it left. A file whose saved
    // state lay beyond a dropped step, seen from now, cannot come back to
    // it: its saved point takes a number no state holds, so it reads as
    // modified until it is saved. Answers how many steps went.
    size_t DropHistorySteps(const std::function<bool(const UndoRecord&)>& drops, bool dependentsFollow = false);
    // What the user is told of the steps merges dropped.
    static constexpr wchar_t kMergedStepsDroppedText[] =
        L"ほかの場所の変更を取り込んだタスクに関わる操作は、元に戻す・やり直しができなくなりました。";
    // A save's merges into the event's file (its Merged event): what they
    // changed is no step of this user's. The caches are reset for the tasks
    // they changed; the steps over a task they replaced with another
    // program's version, removed, moved, reordered the children of, made
    // restricted to others or gave an id an image gives another task are
    // dropped, and so are the steps that would bring back into the file a
    // task of an id their copy deleted (a task deleted or moved here as
    // well); the others keep what they added to or took from a
    // folder. The dropped steps wait to be told of (TellMergeConflicts,
    // Undo, Redo). The file's saved state, unless it is the state now, is
    // on disk no more: it reads as modified until saved (a save that writes
    // puts the saved state back where it stands).
    void TakeMergedTasks(const FileEvent& event);
    // The undo and redo histories follow the Merged events.
    class HistoryFollower : public FileEventListener {
    public:
        explicit HistoryFollower(CVornDoc& doc) : doc_(doc) {}
        void OnFileEvent(const FileEvent& event) override
        {
            if (event.kind == FileEventKind::Merged)
                doc_.TakeMergedTasks(event);
        }

    private:
        CVornDoc& doc_;
    };
    HistoryFollower history_follower_{*this};
    // Tells, in one box, of the steps merges dropped that wait to be told of;
    // false when none waited.
    bool TellDroppedSteps();
    // The next step of the history (undo, or redo when forward) would change
    // a task restricted to others: it goes, the user is told, and true.
    bool DropsRestrictedStep(bool forward);
    int32_t TakeChangeNumber(const CTask* fileNode);
    std::wstring ProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& def);
    // A key of the settings table with its default text (a family key in the given section).
    std::wstring ProfileText(const settings::Key& key);
    std::wstring ProfileText(const std::wstring& section, const settings::Key& key);

    // The day check of OnIdle: its last 32-bit tick, the day of the month
    // seen then (0 before the first check) and whether a new day waits.
    uint32_t day_check_tick_ = 0;
    int day_check_day_ = 0;
    bool new_day_pending_ = false;
    // Set while ReservationFile generates (the day check, an open): its
    // generation belongs to no change under way, whatever that holds.
    bool day_generation_ = false;
    // The folders the day check under way made tasks in (or room for them).
    std::vector<CTask*> generated_folders_;
    // Making room in the folder for one generated task; false (after the
    // message) when it stays at the child limit. `moved` counts the tasks
    // sent to the recycle bin; `owned`: the generation belongs to the change
    // under way, which takes the moves too (else RecycleForRoom).
    bool MakeReservationRoom(CTask* folder, int& moved, bool owned);
    // The generation for one task's own rules (Reservation0 without its
    // trace); `checks` counts the rule checks made.
    bool GenerateFromRules(CTask* task, int& checks);
    // The generation is no step of the user's: the undo and redo images of
    // the folder keep the tasks it added to the folder (and took from it,
    // `was` being its children before) and the dates its rules moved on
    // to, so that an undo takes back the user's step, not the day's tasks.
    // One that is `owned` (a rule added or edited: the change under way
    // holds the folder) belongs to that change from where it noted the
    // folder; else the change under way keeps it as the steps do.
    void KeepGenerationInHistory(CTask* folder, const std::vector<TaskPtr>& was, bool owned);
    // Moves a task to the recycle bin to make room for a generated one, as
    // no step of the user's: the move is stamped and counted but not left
    // noted, and the steps (and the change under way) keep the task in the
    // bin, so that no undo or redo brings it back beside the day's task.
    bool RecycleForRoom(CTask* task);

    // Adds the stored path of every attachment of the task's subtree to the
    // map (the first path of an id stays).
    void CollectAttachmentSources(CTask* task, std::map<GUID, std::wstring>& sources);
    // The attachment ids that something other than the tree on disk refers
    // to for the optimisation of the file whose attachment folder is given.
    void CollectKeptAttachmentIds(const std::wstring& folder, std::set<GUID>& ids);

    // Why the last Load failed, as the line of the open's failure box
    // (empty when nothing is to be told).
    std::wstring load_failure_;
    // The box of a file that did not open: its path and the cause.
    void ReportOpenFailure(const std::wstring& path, const std::wstring& cause);
    // How many names the last Load cut (CTaskFile::texts_cut),
    // and the box that tells it of the file opened at the path.
    size_t load_texts_cut_ = 0;
    void ReportCutTexts(const std::wstring& path, size_t count);

    std::wstring path_name_;
    std::wstring title_ = L"Untitled";
    bool modified_ = false;
    bool old_format_told_ = false;
    // Tells every listener of the event (a listener removed meanwhile is
    // not told).
    void AnnounceFileEvent(const FileEvent& event);
    std::vector<FileEventListener*> file_listeners_;
    // The document's per-file state lives in the file's record
    // (OpenFileRecord); these are its parts.
    using DiskStamp = OpenFileRecord::DiskStamp;
    using TaskVersion = OpenFileRecord::TaskVersion;
    using MergeConflict = OpenFileRecord::MergeConflict;
    using KeptFile = OpenFileRecord::KeptFile;
    // The record stored under the node (the default record for null); null
    // when the node has none.
    OpenFileRecord* OwnRecord(const CTask* node);
    // Gives the task and its subtree new ids as a move does, the file on
    // disk of each task's place before it (`from`, the file node it left;
    // null: no file holds that place) noting the id it holds the task
    // under (OpenFileRecord::disk_ids).
    void RenewMovedIds(CTask* task, const CTask* from);
    // A task an undo or a redo gave back another id, with the file node it
    // stood in before the step and the id it had there.
    struct IdBeforeStep {
        CTask* task = nullptr;
        const CTask* file = nullptr;
        GUID id = GUID_NULL;
        std::vector<GUID> attachments; // the ids of its attachments there
    };
    // After an undo or a redo: a task whose id the step changed is held by
    // the files on disk as it was before the step (the file it stood in,
    // saved since the move the step takes back, holds it under the id the
    // move gave), as RenewMovedIds notes for a move.
    void NoteIdsGivenBack(const std::vector<IdBeforeStep>& before);
    // What a paste looks up of the ids the files on disk hold, gathered
    // once a paste (RenewPastedIds).
    struct PasteIds {
        bool gathered = false;
        // The ids some file's disk holds a task under, by the id a task left
        // in the bin (or gone) has now and by the one on disk.
        std::unordered_map<GUID, std::vector<std::pair<OpenFileRecord*, GUID>>> held;
        // The ids of the tasks that stand in a file outside the bin, each
        // with the records of the files it stands in (a file saved as
        // another and opened again holds the same ids as the new one).
        std::unordered_map<GUID, std::vector<const OpenFileRecord*>> standing;
    };
    // Gives a pasted task and its subtree new ids; a task pasted after a
    // cut (its copied id stands in none of the files whose disk holds the
    // task cut, and the task the disk holds under it lies in the bin) is
    // known to those files on disk as that task.
    void RenewPastedIds(CTask* pasted, PasteIds& ids);
    // Set while a save merges: what the merge changes is no change of ours.
    bool merging_ = false;
    // Notes the task's version before it changes here (the first change
    // since the file was last read or written counts).
    void NoteReadVersion(const CTask* task);
    // The day check changes the folder (its rule, the day's task): noted as
    // its version before, and as the day check's only change when no change
    // of the user's came before it since the file was read or written.
    void NoteDayCheckChange(const CTask* folder);
    // The downloads the user asked for that are not told yet: the job and
    // the attachment's name.
    std::vector<std::pair<int32_t, std::wstring>> asked_downloads_;
    // The tick of FollowAttachmentJobs' last look.
    uint64_t attachment_jobs_tick_ = 0;
    // The pending uploads and due listings (pending_uploads) of the file at
    // `path` go when the record read there (the file opened, or read where
    // it lies) disproves them: the file is not synchronised (once it is
    // again, all its attachments go up and its next save lists its
    // server's folder), or it is another file (another id) than the one
    // the server copy kept for the path came from
    // (HeldServerCopies::KeptForAnotherFile). A backup of the file put back
    // is still the file, whose server lacks the uploads. Called before the
    // kept copy's entry is judged for the read, which may drop it.
    void DropDisprovedPending(const std::wstring& path, const OpenFileInfo& record);
    // FollowAttachmentJobs' look at the files of the pending uploads and
    // listings: an open file is judged by its record (its sync switched
    // off, or a copy saved as another file over it), a file that is not
    // open by the record read where it lies, once a run
    // (pending_files_seen_), when it is small (a large one is judged when
    // it is opened). A missing or unreadable file proves nothing (a drive
    // not mounted comes back).
    void JudgePendingFiles();
    // The pending files not open that this run has looked at.
    std::set<std::wstring> pending_files_seen_;
    // After a save: queues those uploads when the node is due and its file
    // is synchronised and online.
    void ReqDueAttachmentUploads(CTask* node);
    // Save As: copies the attachment store of the file at `fromPath` into
    // that of `toPath`; a copy that failed is told in a box naming the
    // attachments and the folder that still holds them.
    void TakeAttachmentStoreAlong(CTask* node, const std::wstring& fromPath, const std::wstring& toPath);
    static bool StampOf(int fd, DiskStamp& stamp);
    static DiskStamp StampOfStatus(const struct stat& st);
    // Removes the leftover temporary backups of the node's file at the path
    // (RemoveStaleBackups). Removing one that is a second name of the file
    // moves the file's change time on; that alone does not make the file
    // another program's change for the next save.
    void RemoveStaleBackupsOf(const CTask* node, const std::wstring& path, const std::function<bool()>& fileComplete);

    // Whether the kept file's path still leads to the file this document
    // kept.
    static bool IsOwnKeptFile(const KeptFile& kept);
    // Forgets the node's kept file and removes it when its path still leads
    // to that file; `why` goes to the trace log.
    void RemoveKeptFile(const CTask* node, const char* why);
    // The user answered いいえ for the node's changes as they stand now.
    void NoteDeclinedChanges(CTask* node);
    // The node's kept file goes when the user declined the changes it has.
    void RemoveDeclinedKeptFile(const CTask* node);

    // The files the delayed sync has still to fetch, with their jobs.
    struct DelayedSyncItem {
        CTask* node;
        JobInfoExPtr job;
    };
    std::vector<DelayedSyncItem> delayed_sync_items_;

    // The open files a close asks about (none when the questions are off),
    // after the settings a close before the first show must not lose.
    std::vector<CTask*> QuestionFiles();

    // The save StartSave started, until ContinueSave ends it.
    struct SaveRun {
        TaskPtr node;
        std::function<bool()> core;
        std::function<void(bool)> done;
        bool core_ran = false;
        bool saved = false;
        bool given_up = false; // the transfers were given up at the limit
        // ContinueSave is under way (a box of the save runs the events).
        bool stepping = false;
    };
    std::unique_ptr<SaveRun> save_run_;
    // The open files' paths as SaveProfile last wrote them.
    std::vector<std::wstring> reopen_written_;
    bool reopen_ever_written_ = false;
    std::vector<std::wstring> OpenFilePaths();
    uint64_t save_transfer_limit_ = 0;
    bool save_transfers_given_up_ = false;

    KnownChange known_change_;
    // Own calendars of tasks the last full cache reset met (file nodes'
    // not counted): while there are none, a known change needs no walk.
    size_t task_calendars_ = 0;
    bool ResetTaskCachePartly(const std::vector<CTask*>& tasks, bool treeKept, bool openOnly);
};

// The document, or null while none exists.
CVornDoc* GetVornDoc();
