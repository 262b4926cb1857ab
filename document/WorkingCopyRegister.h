// The working copies of attachments that the program has handed out for the
// user to edit, one record each: the task and the attachment it was handed
// out for, and the bytes handed out (their SHA-1 and size), so that an edit
// is known for what it is wherever its task goes.
//
// Each working copy lies in a folder of its own in the one-time folder,
// named at random when the copy is first made: no path, file or id leads two
// files or two tasks to one copy. A record follows the task it was handed to
// (a move, the recycle bin, Save As keep the task; a paste after a cut hands
// the record to the pasted task, a copy leaves it with the task copied), and
// is found through no other task.
//
// The records are kept as a small index in the one-time folder
// ("working-copies.ini", written whole whenever a record changes), so that
// a copy left by a crash or by the end of a session is found again at the
// next start: it then waits, with the places its task had (the task file's
// real path, the file's id, the task's id), until that file is open again.
//
// The register holds a task (a counted reference) only while it stands in an
// open file: a file that closes lets go of its tasks (FileClosing), so that
// it never keeps a closed file alive.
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
        bool operator==(const Place&) const = default;
    };
    struct Copy {
        // The name of its own folder in the one-time folder.
        std::string folder;
        // The file name of the working copy in it.
        std::wstring name;
        // The ids and origins the attachment has carried (a write-back gives
        // it a new id, a store into another file a new id and origin).
        std::vector<GUID> attachment;
        // The bytes handed out, or written back since.
        std::array<uint8_t, 20> digest{};
        uint64_t size = 0;
        // The places its task had, the newest last.
        std::vector<Place> places;
        // The task it belongs to, held while it stands in an open file: the
        // newest that does (a paste after a cut adds the pasted task; an undo
        // of the paste leaves the one cut). Empty while its file is closed.
        std::vector<TaskPtr> tasks;
        // The task's id in the copied tasks (Copy), until a paste takes it.
        GUID copied_as = GUID_NULL;
        // A write-back that its file has not saved yet lives in the open
        // file only: the bytes handed out before it (digest and size),
        // which the copy counts as its own again should the user decline
        // the file's changes or undo the write-back, and which the index
        // holds meanwhile (for a next start after a run that ended before
        // the save).
        bool written_unsaved = false;
        std::array<uint8_t, 20> before_digest{};
        uint64_t before_size = 0;
        // The digest and size are those of the last write-back, the bytes
        // before it above: should the task no longer hold what it wrote
        // (an undo, also after a save), the copy holds an edit again.
        bool written_back = false;
    };
    // Places kept per record.
    static constexpr size_t kPlacesKept = 4;
    // The index's name in the one-time folder.
    static constexpr char kIndexName[] = "working-copies.ini";

    explicit WorkingCopyRegister(CVornDoc& doc);
    ~WorkingCopyRegister() override;
    WorkingCopyRegister(const WorkingCopyRegister&) = delete;
    WorkingCopyRegister& operator=(const WorkingCopyRegister&) = delete;

    // The record of the task's attachment (by its id or origin), or null.
    const Copy* Find(const CTask* task, const AttachmentInfo& attachment);
    // The working copy's path: the one-time folder + the record's folder +
    // "/" + its name.
    std::wstring PathOf(const Copy& copy) const;
    // The task the record belongs to now; null while its file is closed.
    CTask* TaskOf(const Copy& copy) const;
    // The task whose working copy lies at the path (in a record's folder);
    // null when the path is no record's, or its file is closed. `known`
    // tells whether the path is a record's.
    CTask* TaskOfPath(const std::wstring& workingPath, bool& known);

    // The record of the task's attachment, made when there is none: a new
    // folder of its own (private), nothing in it yet. Null when the folder
    // cannot be made (errno tells why) or the task's file has no path.
    const Copy* Make(CTask* task, const AttachmentInfo& attachment);
    // The working copy of the record now holds these bytes (SHA-1 and size)
    // of the attachment, under the attachment's name.
    void Handed(const Copy& copy, const AttachmentInfo& attachment, const uint8_t* digest, uint64_t size);
    // The record's attachment was written back as `now` (its new id, its
    // digest and size).
    void WrittenBack(const Copy& copy, const AttachmentInfo& now);
    // Deletes the record's folder and the record.
    void Discard(const Copy& copy);

    // The open files' events: Opened (FileOpened), Saved (FileSaved, then
    // the new places written: Persist), Declined (ChangesDeclined), Closing
    // (FileClosing), Cleared (ReleaseTasks); a merge changes no record.
    void OnFileEvent(const FileEvent& event) override;

    // Whether the working copy holds other bytes than were handed out (also
    // when it cannot be read); a copy that is gone holds none.
    bool Differs(const Copy& copy) const;
    // The records whose copy differs from what was handed out, of the tasks
    // of the file node (null: of every open file), in the register's order.
    std::vector<const Copy*> Changed(const CTask* node);

    // The task operations. Copy: the selected tasks (and their subtrees)
    // went to the copied tasks under the ids they have now.
    void TasksCopied(const std::vector<CTask*>& tasks);
    // A paste made `pasted` (its subtree too) from the copied tasks, ids not
    // yet renewed: a record copied along whose task has left the open files
    // (cut, deleted) goes to the pasted task.
    void TaskPasted(CTask* pasted);
    // The task's attachment `was` is `now` after a store into another file.
    void AttachmentStoredAnew(const CTask* task, const AttachmentInfo& was, const AttachmentInfo& now);

    // Writes the index when a record's place changed (a move, a paste, Save
    // As, an undo); cheap while there is no record.
    void Persist();

    // The records as they stand (tests).
    const std::vector<std::unique_ptr<Copy>>& Copies();

    // At the program's end: deletes the one-time folder at the path but the
    // working copies that hold an edit and the index that names them
    // (whatever is left of a record with no edit goes with it), and the
    // folders of the register's form that the index does not name (whose
    // edits nobody can tell). The folder itself goes when nothing is kept.
    // True when nothing was kept. The caller writes the register's index
    // first (Persist).
    static bool ClearOneTimeFolder(const std::wstring& oneTimeFolder);

private:
    // The file node's file was saved: the write-backs its tasks hold are
    // in it. `anew`: saved as another file (Save As), which alone its
    // tasks' records follow from now on.
    void FileSaved(const CTask* node, bool anew = false);
    // The user declined the file node's changes: what its tasks' copies
    // had written back is an edit not stored again, kept with the copy for
    // the file's next open.
    void ChangesDeclined(const CTask* node);
    // The file node's file was opened (or the bin loaded): the records that
    // wait for it are given its tasks.
    void FileOpened(CTask* node);
    // The file node closes: the records of its tasks whose copies hold no
    // edit go (folder and all); the others let go of the tasks and wait for
    // the file's next open. Tasks no longer in any open file are let go of.
    void FileClosing(const CTask* node);
    // The document's files are all gone (Clear): every task is let go of.
    void ReleaseTasks();

    // Loads the index when the one-time folder is not the one loaded.
    void Sync();
    void Save();
    // The place the task has now; false when its file has no path.
    bool PlaceOf(const CTask* task, Place& place) const;
    bool InOpenFile(const CTask* task) const;
    void Bind(Copy& copy, CTask* node);
    // Whether the record's task holds the attachment as the copy's last
    // write-back stored it.
    bool HoldsWriteBack(const Copy& copy) const;
    // The record's write-back is not in its file: the copy holds an edit
    // against the bytes before it again.
    static void Unwrite(Copy& copy);
    void Remove(const Copy& copy);

    CVornDoc& doc_;
    std::wstring folder_; // the one-time folder loaded (ends with "/")
    bool loaded_ = false;
    std::vector<std::unique_ptr<Copy>> copies_;
    std::string written_; // the index as last written
};
