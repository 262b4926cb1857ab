// The events of an open file's life, and the listener that every concern
// kept per file implements to follow them. The document announces each
// event once, from the one place where it happens, to each listener in the
// order they were added (CVornDoc::AddFileEventListener). A listener reads
// and may change the document's tasks but not its list of files; what it
// keeps per file it keeps until the file's Closing (or Cleared).
#pragma once

#include "document/TaskSnapshot.h"
#include "foundation/base/Guid.h"
#include "model/Task.h"

#include <unordered_set>
#include <vector>

enum class FileEventKind {
    // A task file was read into the node (an open, a file the last session
    // kept, reopened at the start) or the recycle bin was loaded; the
    // node's record is in place.
    Opened,
    // A save's merges took the versions of other copies of the file into
    // the node's tasks: the copy on disk (another program's save), the
    // server copy (also the delayed sync's download). Told once per save
    // that changed a task so, or whose merges met a deletion new to ours
    // (of a task ours no longer holds: nothing of ours changed), once its
    // merges are over and whether or not it then wrote the file, before
    // the save commits the merges' notes.
    Merged,
    // The node's file was saved (SaveDocument: Save, Save As, the delayed
    // saves and syncs) and its record holds what was written; the recycle
    // bin's own file is no file saved.
    Saved,
    // The user answered いいえ for the node's changes as they stand.
    Declined,
    // The node is about to leave the document (a close): its record and
    // tasks are still there.
    Closing,
    // Every file left the document at once (CVornDoc::Clear); no node.
    Cleared,
};

// What a save's merges did to one task of ours.
struct MergedTask {
    // The task's id after the merges.
    GUID id = GUID_NULL;
    // The task: in the node's tree, or for a removed one the task as it
    // left it (held here, so alive while the event is told).
    TaskPtr task;
    // Another copy's version replaced ours; the task stays (a merge may
    // have moved it into another folder). Never set with `added`.
    bool replaced = false;
    // The task came from another copy: ours had none.
    bool added = false;
    // Another copy deleted it: the merges took it, with its subtree (whose
    // tasks are not listed of their own), out of the node's tree.
    bool removed = false;
};

struct FileEvent {
    explicit FileEvent(FileEventKind what, CTask* file = nullptr) : kind(what), node(file) {}

    FileEventKind kind;
    // The file node; null for Cleared.
    CTask* node;
    // Saved: saved as another file (Save As of a file that had one): its
    // tasks belong to the new file from now on, the old file on disk keeps
    // its own.
    bool anew = false;
    // Saved anew: the path and the id of the file it was until now.
    std::wstring previous_path;
    GUID previous_id = GUID_NULL;
    // Saved: a synchronised file written on the disk alone, its server
    // copy's merge and upload to follow as the next save of the file (the
    // end of the session writes every file before anything goes to the
    // server); what that merge replaces never reached a copy of the file
    // that lasts.
    bool server_copy_follows = false;
    // Merged: the copies whose versions came in.
    bool from_disk = false;
    bool from_server = false;
    // Merged: each task the merges changed, in the order they first
    // changed it.
    std::vector<MergedTask> tasks;
    // Merged: the image of each task the merges changed or moved or whose
    // children they changed, taken before their first change of it (a task
    // they made has none); no step of the user's history.
    std::vector<TaskSnapshot> before;
    // Merged: the ids the other copies record as deleted that ours did not
    // (also of tasks no longer in the node's tree, deleted or moved here),
    // and the ids our tasks hold now that the file on disk holds under
    // one of those (a move, into the bin too, gave them new ones).
    std::unordered_set<GUID> deleted;
};

class FileEventListener {
public:
    virtual ~FileEventListener() = default;
    virtual void OnFileEvent(const FileEvent& event) = 0;
};
