// Moving the planned dates of the tasks in a folder by a number of days, as
// one undoable change of the document. Rights are checked here, not only in
// the dialog: a folder the user may not edit is refused, and read-only tasks
// below it keep their dates (an editable task below a read-only one still
// moves).
#pragma once

#include <cstddef>
#include <cstdint>

class CTask;
class CVornDoc;

struct MoveAllOptions {
    int32_t days = 0;
    // Tasks in subfolders (at any depth) move too.
    bool include_subfolders = false;
    // Finished tasks (actual begin and end set, or a stop date) keep their
    // dates.
    bool only_unfinished = true;
};

enum class MoveAllResult {
    Moved,     // committed as one undo step, views told to rebuild
    Unchanged, // nothing to move (0 days, no set plan date); discarded
    NotFolder, // no selection, or its first item is a task
    ReadOnly,  // the folder is read-only (file, recycle bin, owner list)
};

// Moves the children of the document's first selected item, when that is a
// folder: commits one change and tells the views (no sender, hint -1) when
// anything moved, else discards the pending change. The tasks an owner
// restriction kept in place (that would have moved) are counted in
// `restricted` (when given).
MoveAllResult MoveSelectedFolder(CVornDoc& doc, const MoveAllOptions& options, size_t* restricted = nullptr);

// The recursive step: each child of the folder whose plan begin or plan end
// is set, that is not skipped as finished and that the user may edit, is
// noted in the document's pending change and its set plan dates moved by the
// days (time of day kept). With include_subfolders each child is walked in
// its turn, skipped or not. The folder's own dates never move. True when any
// task was noted; false for a task that is no folder. The children with a
// set plan date, not kept as finished, that an owner restriction keeps are
// counted in `restricted` (when given).
bool MoveFolderPlanDates(CVornDoc& doc, CTask* folder, const MoveAllOptions& options,
                         size_t* restricted = nullptr);
