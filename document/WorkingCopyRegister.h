// The working copies of attachments that the program has handed out for the
// user to edit, one record each: the task and the attachment it was handed
// out for, and the bytes handed out (their SHA-1 and size), so that an edit
// is known for what it is wherever its task goes.
//
// Each working copy lies in a folder of its own in the working copies'
// folder (folders::WorkingCopyFolder, private, lasting across logouts and
// reboots), named at random when the copy is first made: no path, file or
// id leads two files or two tasks to one copy. A record follows the task it
// was handed to (a move, the recycle bin, Save As keep the task; a paste
// after a cut hands the record to the pasted task, a copy leaves it with
// the task copied), and is found through no other task.
//
// The records are kept as a small index in that folder
// ("working-copies.ini", written whole whenever a record changes, and
// before the copy it names is written), so that a copy left by a crash or
// by the end of a session is found again at the next start: it then waits,
// with the places its task had (the task file's real path, the file's id,
// the task's id), until the file that holds its task is open again. A
// record keeps the place each file on disk holds its task at until that
// file is saved again, however often the task moved meanwhile, and the
// newest place (a copy first handed out after such a move learns from the
// document where the files on disk hold the task); a saved file takes it
// before the recycle bin.
//
// An edit whose task is gone for good (the bin emptied, its file replaced
// by Save As, a file that no longer holds it, another program's deletion
// that a merge takes in, a task held without the copy's attachment, a file
// another user deleted or moved away from a folder still there, or saved
// another file over, a folder no record names) is
// named to the user, who keeps it as a file or discards it
// (CVornDoc::AskUnreachableWorkingCopies); nothing is deleted unasked but
// copies that hold what was handed out.
//
// The register holds a task (a counted reference) only while it stands in an
// open file: a file that closes lets go of its tasks (FileClosing), so that
// it never keeps a closed file alive. The tasks the last copy took are held
// so too, until the next copy or their file's close.
//
// It hears of the open files' lives as a listener of the document's file
// events (OnFileEvent: opened, saved, declined, closing, cleared); the task
// operations (copy, paste, a store into another file) and the write-backs
// are told to it directly.
//
// UI thread only (it reads the document).
#pragma once

#include "document/FileEvent.h"
#include "foundation/base/Guid.h"
#include "model/Task.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVornDoc;
struct AttachmentInfo;

class WorkingCopyRegister : public FileEventListener {
public:
    // Where a task lay: the real path of its task file (NormalizeAbsolutePath;
    // for the recycle bin, the bin's file), the file's id, the task's id.
    struct Place {
        std::wstring path;
        GUID file_id = GUID_NULL;
        GUID task_id = GUID_NULL;
        // Whether the file on disk may hold the task under this id: a place
        // the file was opened or saved with (also one a move left before the
        // copy was first handed out), or the one the copy was first handed
        // out at when no file holds the task elsewhere (its file may be
        // saved so); not a place the task reached after the last save. The
        // next save of the file settles it.
        bool held = false;
        // Two places are one by where they are; `held` is what is known of it.
        bool operator==(const Place& other) const
        {
            return path == other.path && file_id == other.file_id && task_id == other.task_id;
        }
    };
    struct Copy {
        // The name of its own folder in the working copies' folder.
        std::string folder;
        // The file name of the working copy in it.
        std::wstring name;
        // The ids and origins the attachment has carried (a write-back gives
        // it a new id, a store into another file a new id and origin).
        std::vector<GUID> attachment;
        // The bytes handed out, or written back since.
        std::array<uint8_t, 20> digest{};
        uint64_t size = 0;
        // The places its task had that a file on disk may hold (`held`),
        // and the newest place, the newest last.
        std::vector<Place> places;
        // The task it belongs to, held while it stands in an open file: the
        // newest that does (a paste after a cut adds the pasted task; an undo
        // of the paste leaves the one cut). Empty while its file is closed;
        // a lost copy keeps those it followed.
        std::vector<TaskPtr> tasks;
        // The task's id in the copied tasks (Copy), until a paste takes it.
        GUID copied_as = GUID_NULL;
        // A write-back that its file has not saved yet lives in the open
        // file only: the bytes handed out before it (digest and size),
        // which the copy counts as its own again should the user decline
        // the file's changes or undo the write-back, and which the index
        // holds meanwhile (for a next start after a run that ended before
        // the save), with the write-back itself. The bin's save stores it
        // for no task file: a task cut into the bin with it is held by its
        // file on disk without it.
        bool written_unsaved = false;
        std::array<uint8_t, 20> before_digest{};
        uint64_t before_size = 0;
        // The write-back is in its file on disk, written at the end of the
        // session before the same save's merge of the server copy: should
        // that merge put another program's version over it (or take the
        // task or the attachment away), it never reached a copy of the file
        // that lasts, and the copy holds an edit again, as after an unsaved
        // write-back. Until a save of the file takes the server copy in (or
        // a merge of the disk copy shows another program read it there),
        // also over a close of the file and into the next start: the index
        // keeps it as a write-back not yet stored.
        bool server_copy_due = false;
        // The copy's file (size, change times, inode) and the version its
        // bin's task holds when they were last found not to match: while
        // neither changes, the copy is not read again. Memory only.
        struct Stamp {
            uint64_t size = 0;
            int64_t changed_ns = -1;
            int64_t status_ns = -1;
            uint64_t inode = 0;
            std::array<uint8_t, 20> held{};
            uint64_t held_size = 0;
            bool operator==(const Stamp&) const = default;
        };
        Stamp unmatched_in_bin{};
        // The digest and size are those of the last write-back, the bytes
        // before it above: should the task no longer hold what it wrote
        // (an undo, also after a save), the copy holds an edit again.
        bool written_back = false;
        // A write-back the task no longer held (an undo, a detach): its
        // digest and size, and whether the file on disk holds it (it did
        // then, and no save went without it since). Should an undo or a
        // redo give the task those very bytes again, the copy's edit is
        // written back again, no edit to offer.
        bool unwritten = false;
        std::array<uint8_t, 20> unwritten_digest{};
        uint64_t unwritten_size = 0;
        bool unwritten_on_disk = false;
        // Its task is gone for good (an emptied bin, a file that no longer
        // holds it, a file replaced): it binds to no task, and waits for the
        // user to keep its edit as a file or discard it. A task that stands
        // in an open file again for it (a redo, the task cut pasted once
        // more after the save that found it gone) takes it back.
        bool lost = false;
        // The place the bin's task waited at, in a file the start did not
        // open, when the start gave the copy to an older copy of the task
        // in another open file, and that task's place: should the user open
        // that file in the run, its task there takes the copy back, unless
        // the copy was written back or its task moved since; in a later run
        // too (the index keeps both), also before the older task's file
        // opens. No file id while there is none.
        Place given_over_from;
        Place given_over_to;
        // The tasks it followed that stood in no open file when the bin's
        // emptying let go of its task there (a paste an undo took out, which
        // a redo puts back): while it waits, the first of them a redo puts
        // into an open file takes it again. Until a file closes. Memory only.
        std::vector<TaskPtr> redo_tasks;
    };
    // An edit no task can take any more: the working copy `name` in the
    // folder `folder` of the working copies' folder, made for a task of the
    // file `where` (its path; empty when nobody can tell).
    struct Unreachable {
        std::string folder;
        std::wstring name;
        std::wstring where;
    };
    // The index's name in the working copies' folder.
    static constexpr char kIndexName[] = "working-copies.ini";

    explicit WorkingCopyRegister(CVornDoc& doc);
    ~WorkingCopyRegister() override;
    WorkingCopyRegister(const WorkingCopyRegister&) = delete;
    WorkingCopyRegister& operator=(const WorkingCopyRegister&) = delete;

    // The record of the task's attachment (by its id or origin), or null.
    const Copy* Find(const CTask* task, const AttachmentInfo& attachment);
    // The working copy's path: the working copies' folder + the record's
    // folder + "/" + its name.
    std::wstring PathOf(const Copy& copy) const;
    // The task the record belongs to now; null while its file is closed.
    CTask* TaskOf(const Copy& copy) const;
    // The task whose working copy lies at the path (in a record's folder);
    // null when the path is no record's, or its file is closed. `known`
    // tells whether the path is a record's.
    CTask* TaskOfPath(const std::wstring& workingPath, bool& known);

    // The record of the task's attachment, made when there is none: a new
    // folder of its own (private), nothing in it yet, named by the index
    // from now on. Null when the folder cannot be made (errno tells why) or
    // the task's file has no path.
    const Copy* Make(CTask* task, const AttachmentInfo& attachment);
    // The working copy of the record is to hold these bytes (SHA-1 and size)
    // of the attachment, under the attachment's name: the index says so
    // before the caller writes them, so that a copy the program dies while
    // writing is never taken for an edit.
    void Handed(const Copy& copy, const AttachmentInfo& attachment, const uint8_t* digest, uint64_t size);
    // The record's attachment was written back as `now` (its new id, its
    // digest and size).
    void WrittenBack(const Copy& copy, const AttachmentInfo& now, bool behind = false);
    // Deletes the record's folder and the record.
    void Discard(const Copy& copy);

    // The open files' events: Opened (FileOpened), Saved (FileSaved, then
    // the new places written: Persist), Declined (ChangesDeclined), Closing
    // (FileClosing), Cleared (ReleaseTasks), Merged (TaskMerged for each
    // task another program's version replaced, TasksRemoved for the tasks
    // another program deleted).
    void OnFileEvent(const FileEvent& event) override;

    // The recycle bin's own file was saved (no file event tells it): the
    // places of its tasks are those it holds now (a write-back one of them
    // holds is still one no task file saved).
    void RecyclerSaved(const CTask* bin);
    // The recycle bin is about to be emptied: the copies of its tasks that
    // hold no edit go, as at a close; an edit stays for the user to settle,
    // or for the closed file on disk that holds its task (a write-back no
    // task file saved then an edit against the bytes before it).
    void RecyclerEmptying(const CTask* bin) { FileClosing(bin); }

    // The user answered いいえ for the record's edit at a close: it goes once
    // the close goes ahead (the file's FileClosing, or DiscardDeclined at
    // the program's end), and stays should the close stop (KeepDeclined).
    // So do the tasks of a file whose changes the user declined at the
    // program's end (ChangesDeclined), and their write-backs: DiscardDeclined
    // lets go of them as the file's close does.
    void Decline(const Copy& copy);
    void KeepDeclined();
    void DiscardDeclined();

    // Whether the working copy holds other bytes than were handed out (also
    // when it cannot be read); a copy that is gone holds none.
    bool Differs(const Copy& copy) const;
    // Whether the record's task now holds another version of the attachment
    // than the copy was handed out or wrote back (another user's, brought
    // in by a merge, or a file attached in its place): an edit in the copy
    // is made against an older version. Such an edit is never written back
    // unasked, and the questions about it say so.
    bool IsBehind(const Copy& copy) const;
    // A merge replaced the task with another program's version: the copies
    // whose saved write-back it replaced hold no edit (they are behind); an
    // edit not stored stays one, behind, and so does a write-back the end
    // of the session wrote on the disk alone before this merge of the
    // server copy (server_copy_due).
    void TaskMerged(const CTask* task);
    // A merge into the file node took the tasks (and their subtrees) out
    // of it, and brought in the `added` ones: another program
    // deleted them, or moved them (a move into another folder gives a
    // task new ids). A copy whose task the merge moved follows it (the one
    // task brought in that holds the copy's attachment); the others are
    // the file's no more: one that holds no edit stays until the end's
    // clean-up (its editor may still have it open), an edit is
    // unreachable, named once (TakeUnreachable) and kept until the user
    // settles it.
    void TasksRemoved(CTask* node, const std::vector<const CTask*>& removed,
                      const std::vector<const CTask*>& added);
    // The records whose copy differs from what was handed out, of the tasks
    // of the file node (null: of every open file), in the register's order.
    std::vector<const Copy*> Changed(const CTask* node);

    // The task operations. Copy: the selected tasks (and their subtrees)
    // went to the copied tasks under the ids they have now (a copy handed
    // out for one of them later, for an attachment the copy holds, counts
    // as copied along).
    void TasksCopied(const std::vector<CTask*>& tasks);
    // A paste made `pasted` (its subtree too) from the copied tasks, ids not
    // yet renewed: a record copied along whose task has left the open files
    // (cut, deleted) goes to the pasted task.
    void TaskPasted(CTask* pasted);
    // The task's attachment `was` is `now` after a store into another file.
    void AttachmentStoredAnew(const CTask* task, const AttachmentInfo& was, const AttachmentInfo& now);

    // Writes the index when a record's place changed (a move, a paste, Save
    // As, an undo); cheap while there is no record. A record's task that
    // holds its attachment under an id the record does not know, stored
    // anew from one it knows (the redo of a move into another file, the
    // copy first handed out after the move's undo), tells it that id.
    void Persist();

    // The edits of the tasks below the node (the recycle bin before it is
    // emptied): their copies hold an edit, or a write-back that no file on
    // disk holds yet (it goes with the task). A bin's task that a closed
    // task file on disk holds is left out: its edit waits for that file.
    std::vector<Unreachable> EditsBelow(const CTask* node);
    // The edits waiting for the file at the path, which is about to be
    // replaced by another (Save As onto it).
    std::vector<Unreachable> EditsWaitingFor(const std::wstring& path);
    // The edits found unreachable since the last call (folders no record
    // names, found when the register first loads; records whose file opened
    // without their task); each is given once, and none a task took back
    // meanwhile.
    std::vector<Unreachable> TakeUnreachable();
    // Whether TakeUnreachable has something to give.
    bool HasUnreachable()
    {
        Sync();
        return !unreachable_.empty();
    }
    // Once a run, when the start has opened its files: an edit kept for a
    // task file that is not open is named (TakeUnreachable) should that
    // file on disk no longer hold its task with the attachment at any place
    // the record knows (another program's save took it away, or the file
    // was saved without it before its close). Its next open would name it,
    // and that open may never come. The record still waits for the file,
    // whose open binds it should the file hold the task again by then. A
    // file that does not read at once (held by another program, missing,
    // damaged), or another file now at its path, is left to that open. The
    // file of the record's newest place may be open (the task dragged into
    // it and the run ended before its save, the file the task came from
    // since saved as another): open without the task there, it takes the
    // edit no more than the closed file does. First, an edit the bin's task
    // keeps for a file the start did not open goes to the older task an
    // open file holds (TakeBackFromBin).
    void NameTasksGoneFromClosedFiles();
    // Writes the edit's bytes as the file at the path (replacing it whole,
    // or with `noReplace` never: EEXIST); the copy is read without
    // following a link. False (errno) when it cannot be read or written.
    bool KeepAs(const Unreachable& edit, const std::wstring& path, bool noReplace = false) const;
    // Deletes the edit's folder in the working copies' folder, and its
    // record when it has one.
    void Forget(const Unreachable& edit);
    // The edit stays where it is, its task gone: its record binds to no
    // task and is named at each start until the user settles it.
    void MarkLost(const Unreachable& edit);

    // The records as they stand (tests).
    const std::vector<std::unique_ptr<Copy>>& Copies();

    // At the program's end: deletes what the folder at the path holds of
    // the register's (its records' folders and the index) but the working
    // copies that hold an edit and the index that names them, and the
    // folders of the register's form that the index does not name and
    // that hold a file (whose edits nobody can tell; the next start names
    // them); an empty such folder goes. With `strays` (the one-time folder)
    // everything else in it goes too; the folder itself goes when nothing
    // is kept. True when nothing was kept. The caller writes the register's
    // index first (Persist).
    static bool ClearFolder(const std::wstring& folder, bool strays);

private:
    // The file node's file was saved (the recycle bin too): the write-backs
    // its tasks hold are in it, and the places of its tasks are those it
    // holds now. An edit whose task it held last of the files on disk (or
    // whose task's newest place was in it, no file on disk holding the
    // task elsewhere), and no open file holds, is unreachable
    // (TakeUnreachable). `anew`: saved as another file (Save As), which
    // alone its tasks' records follow from now on, and the tasks it sent
    // into the bin, whose deletion it holds: the file it was until now
    // (`before`) holds them on disk as they were, but no claim to them.
    // `serverCopyFollows`: written on the disk alone, the server copy's
    // merge to follow (server_copy_due).
    void FileSaved(const CTask* node, bool anew = false, const Place* before = nullptr,
                   bool serverCopyFollows = false);
    // The user declined the file node's changes: once its close goes ahead,
    // what its tasks' copies had written back is an edit not stored again,
    // kept with the copy for the file's next open; a close that stops
    // (KeepDeclined) leaves the write-backs the file's.
    void ChangesDeclined(const CTask* node);
    // A write-back no task file saved, in the file whose changes go: the
    // copy holds that edit against the bytes before it. Whether any did.
    bool UnwriteDeclined(const CTask* node);
    // The file node's file was opened (or the bin loaded): the records that
    // wait for it are given its tasks, and those of tasks in the bin that
    // it holds on disk (TakeBackFromBin); an edit whose task the file should
    // hold and does not is unreachable (TakeUnreachable).
    void FileOpened(CTask* node);
    // The file node closes: the records of its tasks whose copies hold no
    // edit or were declined go (folder and all); the others let go of the
    // tasks and wait for the file's next open. Tasks no longer in any open
    // file are let go of, except by a lost copy (a paste of the task cut
    // still takes it back).
    void FileClosing(const CTask* node);
    // The copies let go of their tasks in the file node (and of those no
    // open file holds), as the file closes.
    void LetGoOfTasksIn(const CTask* node);
    // The document's files are all gone (Clear): every task is let go of.
    void ReleaseTasks();

    // Loads the index when the working copies' folder is not the one loaded.
    void Sync();
    // The records that wait for a file whose folder no longer holds it
    // (deleted or moved away by another user) are lost: an edit is named
    // (TakeUnreachable). A file that cannot be reached is waited for.
    void LoseFilesGone();
    void Save();
    // The place the task has now; false when its file has no path.
    bool PlaceOf(const CTask* task, Place& place) const;
    // The place of the task id in the file node's file; false when the
    // file has no path.
    bool PlaceIn(const CTask* node, const GUID& id, Place& place) const;
    bool InOpenFile(const CTask* task) const;
    // The place the record is to be found at: the newest place a file on
    // disk may hold (one of a task file before one of the bin); null when
    // there is none.
    static const Place* WaitingPlace(const Copy& copy);
    // Binds the record to its task in the node's file; false when the node's
    // file should hold it and does not (or holds it with a copy of its own
    // of the attachment, and the bin no task of the record's). With
    // `newestOnly` only the record's newest place counts, and a record
    // that finds no task there is left for the next call. A record that
    // waits for a file open without its task (cut out of it, not saved)
    // goes to the task the node's file holds on disk where it knows one.
    bool Bind(Copy& copy, CTask* node, bool newestOnly = false);
    // Binds the record to the task in the bin at its newest place there,
    // should that task hold the attachment and no copy of its own.
    bool BindInBin(Copy& copy);
    // The record just bound: should its task hold, under an id the copy
    // knows, the very bytes the copy holds, the copy holds no edit (the
    // file holds a write-back whose undo it never got; the bin holds a
    // write-back no task file saved).
    void SettleHeldBytes(Copy& copy) const;
    // The record just bound to a task of a file: a write-back no task file
    // saved that the task does not hold is an edit of the copy again.
    void UnwriteUnheld(Copy& copy) const;
    // A record bound to a task in the recycle bin goes to its task in the
    // node's file when that file holds it where the record knows a file on
    // disk holds it, and (with `newerMayWait`) no other file that may hold
    // it at a newer place can give it back.
    void TakeBackFromBin(Copy& copy, CTask* node, bool newerMayWait = true);
    // TakeBackFromBin for each open file but `skip`, until the record has
    // left the bin.
    void TakeBackFromBinIntoOpenFiles(Copy& copy, const CTask* skip, bool newerMayWait);
    // The file the start left closed opened (Copy::given_over_from): its
    // task takes the copy back from the older copy of the task.
    void TakeBackFromOlderTask(Copy& copy, CTask* node);
    // The record goes to the task, which stands at the place (holding no
    // edit should the task hold its bytes).
    void TakeTask(Copy& copy, CTask* task, const Place& place);
    // Whether another record of the copy's attachment is the task's.
    bool HasCopyOfItsOwn(const Copy& copy, const CTask* task) const;
    // Whether the task may take the record over from another task: it holds
    // the copy's attachment and has no copy of its own of it (the user
    // opened it there meanwhile).
    bool MayTake(const Copy& copy, const CTask* task) const;
    // Whether NameTasksGoneFromClosedFiles named the record, unbound since.
    bool NamedWhileWaiting(const Copy& copy) const;
    // Whether the record's task holds the attachment as the copy's last
    // write-back stored it.
    bool HoldsWriteBack(const Copy& copy) const;
    // Whether the record's task holds, under an id the copy knows, an
    // attachment of these bytes.
    bool HoldsBytes(const Copy& copy, const std::array<uint8_t, 20>& digest, uint64_t size) const;
    // The task holds the write-back an undo or a detach took away again
    // (an undo, a redo): the copy's bytes are written back once more.
    void WriteBackReturned(Copy& copy) const;
    // The attachment the record's task holds of the copy's (by an id the
    // copy knows, else by an origin), or null.
    const AttachmentInfo* HeldAttachment(const Copy& copy) const;
    // The task's attachment the copy is of, or null.
    static const AttachmentInfo* AttachmentOf(const Copy& copy, const CTask* task);
    // The record's task holds none of the ids the copy knows, but one a
    // move or a paste of this run stored anew from one of them: the copy
    // knows that attachment by it too.
    void LearnIdsStoredAnew(Copy& copy) const;
    // The task no longer holds the copy's last write-back: an undo, or a
    // write-back its file never saved (or wrote on the disk alone, the
    // server copy's merge to follow), is an edit again; a saved one that
    // another version replaced leaves the copy behind, with no edit.
    void WriteBackGone(Copy& copy) const;
    bool WaitsFor(const Copy& copy, const CTask* node) const;
    // Whether the place the record waits at lies in a task file that is not
    // open: that file's next open takes the record.
    bool WaitsForClosedFile(const Copy& copy) const;
    // Whether a task file on disk holds the task at the place the record
    // waits at while no open file shows a task there: the file is closed,
    // or open with the task's removal (a cut, a deletion) not saved yet.
    // A declined close brings the task back; a save without it names the
    // edit.
    bool WaitsForFileOnDisk(const Copy& copy) const;
    // Whether a task file that is open holds the place's file and no task
    // at the place (its task was cut or moved out, not saved yet) but one
    // of `pasted` (a paste that put the task back under that id).
    bool OpenWithoutTaskAt(const Place& place, const std::vector<CTask*>& pasted = {}) const;
    // The copy's file and the version its task holds, as the bin's check
    // of the copy against its task stamps them (a file not there stamps
    // as changed_ns -1).
    Copy::Stamp StampOf(const Copy& copy) const;
    // The record's write-back is not in its file: the copy holds an edit
    // against the bytes before it again (the write-back is kept, should the
    // task hold it again; a decline of the file's changes forgets it).
    static void Unwrite(Copy& copy);
    // Whether the record's write-back has yet to reach a copy of its file
    // that lasts: not saved, or written on the disk with the server copy's
    // merge still to come.
    static bool WriteBackPending(const Copy& copy) { return copy.written_unsaved || copy.server_copy_due; }
    void Remove(const Copy& copy);
    Unreachable EditOf(const Copy& copy, const std::wstring& where) const;

    CVornDoc& doc_;
    std::wstring folder_; // the working copies' folder loaded (ends with "/")
    bool loaded_ = false;
    bool closed_files_read_ = false; // NameTasksGoneFromClosedFiles ran since the load
    // Folders of the records it named: each waits for its file all the same
    // (a keep that failed leaves it so), and the file's open without the
    // task asks no second time in the run.
    std::vector<std::string> named_waiting_;
    std::vector<std::unique_ptr<Copy>> copies_;
    std::string written_; // the index as last written
    std::vector<std::string> declined_;   // folders of records declined at a close
    std::vector<const CTask*> declined_files_; // file nodes whose changes were declined at a close
    // The tasks the last copy took (and every task below them), each with
    // the id it had then, which its copy on the pad holds: a record first
    // made for one of them after the copy is copied along as one made
    // before is (Make). Held until the next copy, or until their file closes.
    struct CopiedTask {
        TaskPtr task;
        GUID id = GUID_NULL;
    };
    std::vector<CopiedTask> copied_tasks_;
    // The tasks a paste made from those (each with its id among them),
    // while their file is open: a copy first handed out for one follows the
    // task cut, should an undo take the paste away (Make).
    std::vector<CopiedTask> pasted_tasks_;
    std::vector<Unreachable> unreachable_; // found, not yet given
};
