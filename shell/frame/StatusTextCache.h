// The status bar's texts of folders, kept while the tasks they sum stay as
// they were. A folder's text sums its whole subtree (for a file's node, every
// task of the file), so it is made once and kept until a change may have
// reached it: the document advances its cache generation on every change of
// the tasks, of today and of the calendars, and a change of known extent
// (CVornDoc::LastKnownChange) names the tasks it touched, so the folders
// outside their ways up and down keep their texts.
#pragma once

#include "model/Task.h"

#include <cstdint>
#include <string>
#include <vector>

class CVornDoc;

namespace frame {

class StatusTextCache {
public:
    // What SelectedTaskStatusText gives for `task` of `doc` now: a folder's
    // text as kept, else made (and kept); a task's always made.
    std::wstring TextOf(const CVornDoc& doc, const CTask& task);
    // Forgets every text (today moved without a change of the tasks: the
    // system clock was set).
    void Clear() { kept_.clear(); }
    // How many folders' texts are kept now (after the last TextOf).
    size_t KeptCount() const { return kept_.size(); }

private:
    // Drops the texts the changes since the last call may have reached.
    void Follow(const CVornDoc& doc);

    struct Kept {
        TaskPtr folder;
        std::wstring text;
    };
    std::vector<Kept> kept_;
    uint32_t generation_ = 0;
    bool following_ = false;
};

} // namespace frame
