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

#include "document/ReminderItem.h"
#include "document/TaskParameterCache.h"
#include "document/UndoRecord.h"
#include "model/ModelHost.h"
#include "model/OpenFileInfo.h"
#include "model/Task.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CCalendar;
class CTaskFilter;
class SaveTransfer;
struct DayValue;

// The record id of the recycle bin's file: it carries no sync data and is
// never merged.
inline constexpr GUID kRecyclerFileId{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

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
    // Opens the start-up files (sample file, "ReadMe.xhc5" after an update,
    // the [Restore] entries), applies the auto-close settings, sets
    // program_ready when no delayed sync waits, and drops the undo history.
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
    OpenFileInfo& GetFileInfo(const CTask* task);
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
    void Undo();
    void Redo();
    // DiscardTaskChange, then both histories emptied.
    void ClearUndo();
    // Counts a change of the file outside a commit (an import): its `changes`
    // takes a fresh number. Numbers never come back, so a file reads as
    // modified after any change since its save, whatever was undone between.
    void CountFileChange(CTask* fileNode);
    void AddModifiedTask(CTask* task);
    void ClearModifiedTasks() { modified_tasks.clear(); }

    // ---- selection -----------------------------------------------------------------
    // Makes the task's file the current file and adds the task to the
    // selection when it is a sibling of the selected tasks. True when an
    // ancestor folder had to be opened (not whether the task was added).
    bool SelectTask(CTask* task);
    bool RemoveSelectedTask(CTask* task);
    void ClearSelection();
    // With a task: it is selected; with null: anything is selected.
    bool IsSelected(const CTask* task) const;
    CTask* GetSelectedTask() const { return selection.empty() ? nullptr : selection.front(); }

    // ---- read-only rules ---------------------------------------------------------------
    bool IsTaskReadOnly(const CTask* task);
    bool IsFileReadOnly(const CTask* task);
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
    // The next file node after the selected task in tree order (wrapping);
    // null when the start is not in an open file.
    CTask* GetNextFile();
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
    // Writes the name (column 0) or user value column - 1, noting the task
    // first while auto_note is set. False for no task or a column outside
    // 0 to 21. Rights are the caller's business (IsColumnReadOnly).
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
    // The caller notes the folder before and commits after.
    bool SortTask(const SortScope& scope, int key);
    // Reverses the selected siblings among the positions they hold; the other
    // children stay. False unless CanReverse.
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
    // root) and the record (null ids filled). False when the file cannot be
    // opened (after the retries) or read; CTaskFile tells the user about
    // format errors itself.
    bool Load(const std::wstring& path, OpenFileInfo& record, CTask* node);
    // The numbered backups "<path>.bk1".."bkN" before a save: the day's first
    // save shifts the generations and copies the file to generation 1
    // (keeping its modification time). A negative count deletes that
    // generation and copies to generation 1 without shifting.
    static void RotateBackups(const std::wstring& path, int count);
    // Saves one file (null: the current file) to the path (empty: its own
    // path) with the numbered backups and the Save As bookkeeping. False when
    // nothing was saved; the file's record is then as before.
    bool SaveDocument(CTask* node, const std::wstring& path);
    // The save core: temporary backup, exclusive open with retries, merge of
    // the copy on disk (and, through the transfer seam, of the server copy),
    // write, completeness check. True only when a complete file was written;
    // the record then holds what was written. On false the record is as
    // before and the temporary backup, when made, stays beside the file.
    bool Save(const std::wstring& path, OpenFileInfo& record, CTask* node);
    // Saves the current file to the path after the duplicate-path and
    // portable-location checks; every refusal and failure shows its box.
    // True only when the file was saved.
    bool OnSaveDocument(const std::wstring& path);
    // The Save command: to the current path when that file exists and the
    // title still matches it, otherwise through Save As. True when saved;
    // on false path name and title are as before.
    bool DoFileSave();
    void OnFileSave();
    // Save As: the host asks for the path (the current folder and title
    // offered); the file is saved as a new copy with fresh identities.
    bool OnFileSaveAs();
    // The question for one file before it closes (the bin is saved without
    // asking). False when the user cancels or a save fails.
    bool SaveModified(CTask* node);
    // The same for every open file, in order; the first false ends it.
    bool SaveModified();
    // Writes the [Restore] list of open files for the next start.
    void SaveProfile();
    // Closing the document: the trace line "AutoDelete %d" with auto_delete,
    // then the host closes the document's windows.
    void OnCloseDocument();
    // Whether the main window may close: the restore list is written, then
    // every open file is asked about (SaveModified). False keeps it open.
    bool CanCloseFrame();
    // Before the main window closes; traces only.
    void PreCloseFrame();
    // Commands 32788 and 32789 reach the document and do nothing.
    void OnFileUnion();
    void OnFileSaveSelected();
    // The document object is deleted when its last window closes.
    bool auto_delete = true;
    // [File] "AutoSave", "AutoSave(ForceTimer)" or "AutoSave(Timer)" is on.
    bool IsAutoSaveEnabled();
    // Reports the first two open files that carry the same file id.
    void CheckDuplicateFileIds();
    // Whether the record's path names an open file (exact text).
    bool IsPathOfOpenFile(const std::wstring& path) const;

    // ---- recycle bin -------------------------------------------------------------------
    // Makes the bin and loads it from its file when the root has none.
    void LoadRecycler();
    // Writes the bin to its file in the settings folder; false when not saved.
    bool SaveRecycler();
    CTask* GetRecycler() const { return FindTaskByType(L"recycler"); }
    // The bin's file: the settings folder + "recycler".
    static std::wstring RecyclerPath();

    // The server-copy and digest steps of a save (null: none). Not owned.
    SaveTransfer* save_transfer = nullptr;

    // ---- framework state ---------------------------------------------------------------
    // The document's modified flag; the window title follows it (the host
    // is given the current title again).
    void SetModifiedFlag(bool modified);
    bool IsModified() const { return modified_; }
    const std::wstring& GetPathName() const { return path_name_; }
    const std::wstring& GetTitle() const { return title_; }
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
    // Keyed by file node; the null key holds the default record.
    std::map<const CTask*, OpenFileInfo> file_infos;
    CTask* current_file = nullptr;
    bool current_file_read_only = false;
    bool save_as_active = false;
    bool save_prompts_on = true;
    bool open_attempted = false;
    bool startup_open_active = false;
    bool sync_download_only = false;
    bool auto_note = false;
    std::vector<CTask*> delayed_sync_queue;
    bool reservation_enabled = false;

private:
    OpenFileInfo& CurrentFileInfo();
    void AppendSelection(std::vector<SelectionEntry>& out) const;
    void RestoreSelection(const std::vector<SelectionEntry>& entries);
    void ApplyFileCounts(const UndoRecord& record, bool after);
    int32_t TakeChangeNumber(const CTask* fileNode);
    std::wstring ProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& def);

    std::wstring path_name_;
    std::wstring title_ = L"Untitled";
    bool modified_ = false;
    bool old_format_told_ = false;
    // What a file node's file on disk was when this document last read or
    // wrote it: a save skips the merge when the file is still exactly that.
    struct DiskStamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t mtime_ns = 0;
        int64_t ctime_ns = 0;
        bool operator==(const DiskStamp&) const = default;
    };
    std::map<const CTask*, DiskStamp> disk_stamps_;
    static bool StampOf(int fd, DiskStamp& stamp);

    // The highest change number each file node was given in this run.
    std::map<const CTask*, int32_t> issued_changes_;
};

// The document, or null while none exists.
CVornDoc* GetVornDoc();
