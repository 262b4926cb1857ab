// The status bar's texts of folders, made from sums kept while the tasks
// they sum stay as they were. A folder's text sums its whole subtree (for a
// file's node, every task of the file); the sums of every folder below it
// are kept on the way, so that after a change only the folders it reached
// are summed again, each from its own tasks and the sums kept for its other
// folders. The document advances its cache generation on every change of
// the tasks, of today and of the calendars, and a change of known extent
// (CVornDoc::LastKnownChange) names the tasks it touched; the folders
// outside their ways up and down keep their sums.
//
// Folders are kept by address only, never by a handle: the cache keeps no
// task alive, and a folder is looked at only while the document holds it.
//
// The owner may sum the files' folders ahead of a click (Fill), a bounded
// share at a time, so that after a start or after a change that dropped
// every sum the first click on a file's row finds them kept. A folder with
// more tasks of its own than a share is summed over several calls: its sums
// so far are kept aside until its last task is summed (dropped by any
// change of the tasks meanwhile).
#pragma once

#include "model/Task.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CVornDoc;

namespace frame {

class StatusTextCache : private FolderProgressMemo {
public:
    // What SelectedTaskStatusText gives for `task` of `doc` now: a folder's
    // text made from its sums as kept, else summed (and kept); a task's
    // always made.
    std::wstring TextOf(const CVornDoc& doc, const CTask& task);
    // Drops the sums the changes of `doc` since the last call may have
    // reached (all of them after anything but one change of known extent).
    // The owner calls it after every change, so that nothing of a closed
    // file is kept and each change of known extent is followed on its own.
    void Follow(const CVornDoc& doc);
    // Sums the folders below each of `folders` (and the folder itself)
    // whose sums are not kept, in their order, the deepest first, and stops
    // once `budget` tasks and folders (at least one) have been summed: a
    // call sums no more than that, a folder's own tasks going on at the
    // next call where the budget ran out among them. True when the sums of
    // every one of `folders` are kept; false when some are left for the
    // next call. The folders are the document's now.
    bool Fill(const CVornDoc& doc, const std::vector<const CTask*>& folders, size_t budget);
    // Forgets every sum (today moved without a change of the tasks: the
    // system clock was set).
    void Clear() { kept_.clear(); }
    // How many folders' sums are kept now.
    size_t KeptCount() const { return kept_.size(); }
    // Whether the folder's sums are kept (as of the last change followed).
    bool Holds(const CTask& folder) const { return kept_.count(&folder) != 0; }
    // How many tasks and folders have been summed over the cache's life
    // (each a folder's child looked at once): a text made from kept sums
    // adds none.
    size_t SummedCount() const { return summed_; }

private:
    const FolderProgress* Find(const CTask& folder) override;
    void Keep(const CTask& folder, const FolderProgress& sums) override;
    // Fill for one folder: false once the step's budget ran out before its
    // sums were kept.
    bool FillBelow(const CTask& folder, size_t until);

    struct Kept {
        // The folder's parent when its sums were made (compared, never
        // followed).
        const CTask* parent = nullptr;
        FolderProgress sums;
    };
    std::unordered_map<const CTask*, Kept> kept_;
    // The folder a fill stopped among the tasks of (null: none), the sums
    // of its children before `next`; kept only while the tasks stay as
    // they were (no change since), so the folder is the document's.
    struct Part {
        const CTask* folder = nullptr;
        size_t next = 0;
        FolderProgress sums;
    };
    Part part_;
    uint32_t generation_ = 0;
    bool following_ = false;
    size_t summed_ = 0;
};

} // namespace frame
