// One change of tasks as the undo and redo histories keep it: the selection
// and the task images before and after, the ids a move renewed below the
// moved task, and the change counters of the files it touched.
// SelectionEntry names one selected task by its ids.
#pragma once

#include "document/TaskSnapshot.h"
#include "foundation/base/Guid.h"
#include "model/Task.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

struct SelectionEntry {
    GUID file_node_id = GUID_NULL;
    GUID task_id = GUID_NULL;
};

// The change counters of one touched file: its `changes` before the change and
// the value the change gave it.
struct FileChangeCount {
    TaskPtr file_node;
    int32_t before = 0;
    int32_t after = 0;
};

// A task below a moved one: the move gave it (as it gives the moved task and
// every task below it) a new id and changed nothing else of it, so the step
// keeps only the two ids, no image. An undo gives it back `before`, a redo
// `after` (its id at the commit). `task` keeps it alive; `parent` is its
// folder then, within the moved subtree (kept alive by that folder's own
// entry or the moved task's image).
struct RenewedId {
    TaskPtr task;
    CTask* parent = nullptr;
    GUID before = GUID_NULL;
    GUID after = GUID_NULL;
};

struct UndoRecord {
    // The counters of the last file processed at commit (one pair per record);
    // `file_counts` holds the pair of every touched file, and undo and redo
    // put those back.
    int32_t before_count = 0;
    std::vector<SelectionEntry> before_selection;
    std::vector<TaskSnapshot> before_images;
    int32_t after_count = 0;
    std::vector<SelectionEntry> after_selection;
    std::vector<TaskSnapshot> after_images;
    // Put back after the images: an image of the same task noted later in
    // the step holds the renewed id, not the one the task had before it.
    std::vector<RenewedId> renewed_ids;
    std::vector<FileChangeCount> file_counts;

    // Counters 0, all lists empty.
    void Clear()
    {
        *this = UndoRecord();
    }
    bool IsEmpty() const { return before_images.empty(); }
};

// The tasks of the record's images (each once, in the order noted): every
// task the change wrote, moved, or whose children it changed; then those
// whose ids a move renewed.
inline std::vector<CTask*> RecordedTasks(const UndoRecord& record)
{
    std::vector<CTask*> tasks;
    tasks.reserve(record.before_images.size() + record.renewed_ids.size());
    std::unordered_set<const CTask*> seen;
    for (const TaskSnapshot& image : record.before_images)
        if (seen.insert(image.GetTask()).second)
            tasks.push_back(image.GetTask());
    for (const RenewedId& renewed : record.renewed_ids)
        if (seen.insert(renewed.task.get()).second)
            tasks.push_back(renewed.task.get());
    return tasks;
}
