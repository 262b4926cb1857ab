// What the document keeps for one open file node, in one record: the file's
// own record (OpenFileInfo, which it is, so that the file's fields are read
// and written as on any file record) and the document's state of the file
// beside it. The record lives in CVornDoc::file_infos under its node and goes
// with it when the file closes (RemoveFileNode erases it): whatever else the
// document keeps per file is a member here, never a map of its own keyed by
// the node, so that a file opened later at the same address starts clean.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/OpenFileInfo.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct OpenFileRecord : OpenFileInfo {
    // What the node's file on disk was when this document last read or
    // wrote it: a save skips the merge when the file is still exactly that.
    struct DiskStamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t mtime_ns = 0;
        int64_t ctime_ns = 0;
        bool operator==(const DiskStamp&) const = default;
    };
    // A task's version: its moment and revision counter.
    struct TaskVersion {
        DateValue mt;
        int32_t ms = 0;
    };
    // A task both sides changed that a save's merge met: the name of the
    // version kept and whether it is ours.
    struct MergeConflict {
        GUID id;
        std::wstring name;
        bool ours_kept = false;
    };
    // The file's kept file (ReopenKeptFiles, KeepUnsavedFile): its path and
    // which file it is, so that only that very file is ever removed; and the
    // change number of the file when the user declined its changes (いいえ).
    struct KeptFile {
        std::wstring path;
        // The file whose changes it holds; empty for a file never saved.
        std::wstring origin;
        uint64_t device = 0;
        uint64_t inode = 0;
        std::optional<int32_t> declined_changes;
    };

    OpenFileRecord() = default;
    explicit OpenFileRecord(const OpenFileInfo& info) : OpenFileInfo(info) {}
    explicit OpenFileRecord(OpenFileInfo&& info) : OpenFileInfo(std::move(info)) {}
    OpenFileRecord(const OpenFileRecord&) = default;
    OpenFileRecord(OpenFileRecord&&) = default;
    OpenFileRecord& operator=(const OpenFileRecord&) = default;
    OpenFileRecord& operator=(OpenFileRecord&&) = default;
    // A file record assigned to it replaces the file's fields only: the
    // document's state of the file stays (a save puts the record it wrote
    // in place so).
    OpenFileRecord& operator=(const OpenFileInfo& info)
    {
        OpenFileInfo::operator=(info);
        return *this;
    }
    OpenFileRecord& operator=(OpenFileInfo&& info)
    {
        OpenFileInfo::operator=(std::move(info));
        return *this;
    }

    // The file as this document last read or wrote it; none when that
    // could not be told.
    std::optional<DiskStamp> disk_stamp;
    // The tasks changed here since this document last read or wrote the
    // file, each with its version from then (taken before its first
    // change): a save's merge tells a task that both this program and
    // another changed from one changed on one side only.
    std::map<GUID, TaskVersion> read_versions;
    // Of those, the folders whose only change here is the day check's (its
    // rule moved on, the day's task made): no change of a user's, which a
    // change another program saved meanwhile outweighs at the merge.
    std::set<GUID> day_check_only;
    // The tasks of the file on disk that a move took elsewhere (a move
    // gives a task new ids) since this document last read or wrote the
    // file: each id the task has had since (it may have them again: an
    // undo, a redo), wherever it went (this file, another, the bin), with
    // the id the file on disk holds it under. A save keeps only
    // those whose old id the file still holds (an undo brought it back, and
    // a redo may take it away again).
    std::map<GUID, GUID> disk_ids;
    // Of those an undo or a redo noted (CVornDoc::NoteIdsGivenBack): the
    // ids of the attachments the task had where the file on disk holds it
    // (a move into another file stores them anew there). Kept while its
    // entry in disk_ids is.
    std::map<GUID, std::vector<GUID>> disk_attachments;
    // The ids a move gave the tasks it brought into the file since this
    // document last read or wrote it: the file on disk holds none of them.
    std::set<GUID> moved_in;
    // The attachments a move or a paste stored anew into the file in this
    // run (a new id): each new id with the id the attachment had before.
    std::map<GUID, GUID> stored_from;
    // The tasks both sides changed that the save's merges met, until told.
    std::vector<MergeConflict> merge_conflicts;
    // How many undo and redo steps the save's merges dropped, until told.
    size_t dropped_steps_untold = 0;
    // Every attachment of the file goes up at its next save that reaches
    // the server (CVornDoc::NoteAttachmentsDueForUpload).
    bool attachment_uploads_due = false;
    // The attachments the file held when this document last read or wrote
    // it (unknown for a file not read in this run): a save sends up those
    // the tasks brought in since, whatever their moment, since an undo or a
    // move may bring back one made before the previous save, when the file
    // did not hold it (CVornDoc::AttachmentsBroughtIn).
    std::optional<std::set<GUID>> saved_attachments;
    // The start's sync merged the file's server copy in: what other
    // computers changed meanwhile is in the tree (CVornDoc::ProcDelaySync).
    bool start_sync_merged = false;
    // The file's kept file, while it has one.
    std::optional<KeptFile> kept;
    // The highest change number the file was given in this run.
    int32_t issued_changes = 0;
};
