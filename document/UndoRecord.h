// One change of tasks as the undo and redo histories keep it: the selection
// and the task images before and after, and the change counters of the files
// it touched. SelectionEntry names one selected task by its ids.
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
    std::vector<FileChangeCount> file_counts;

    // Counters 0, all lists empty.
    void Clear()
    {
        *this = UndoRecord();
    }
    bool IsEmpty() const { return before_images.empty(); }
};

// The tasks of the record's images (each once, in the order noted): every
// task the change wrote, moved, or whose children it changed.
inline std::vector<CTask*> RecordedTasks(const UndoRecord& record)
{
    std::vector<CTask*> tasks;
    tasks.reserve(record.before_images.size());
    std::unordered_set<const CTask*> seen;
    for (const TaskSnapshot& image : record.before_images)
        if (seen.insert(image.GetTask()).second)
            tasks.push_back(image.GetTask());
    return tasks;
}
