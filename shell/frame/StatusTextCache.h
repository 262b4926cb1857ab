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
#pragma once

#include "model/Task.h"

#include <cstdint>
#include <string>
#include <unordered_map>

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
    // Forgets every sum (today moved without a change of the tasks: the
    // system clock was set).
    void Clear() { kept_.clear(); }
    // How many folders' sums are kept now.
    size_t KeptCount() const { return kept_.size(); }

private:
    const FolderProgress* Find(const CTask& folder) override;
    void Keep(const CTask& folder, const FolderProgress& sums) override;

    struct Kept {
        // The folder's parent when its sums were made (compared, never
        // followed).
        const CTask* parent = nullptr;
        FolderProgress sums;
    };
    std::unordered_map<const CTask*, Kept> kept_;
    uint32_t generation_ = 0;
    bool following_ = false;
};

} // namespace frame
