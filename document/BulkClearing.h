// The bulk clearing commands: the check marks, the actual dates or the stop
// dates of every task below a folder, as one undoable change. Only tasks the
// user may edit are changed; read-only tasks below the folder keep their
// dates (an editable task below a read-only one is still cleared), and the
// user is told how many an owner restriction kept.
#pragma once

#include <cstddef>

class CTask;
class CVornDoc;

namespace VornApp {
// Clears below the task and, when something changed, commits one change and
// tells the views to rebuild; when tasks with the date set were kept by an
// owner restriction, one box names their count. Nothing without a document
// or for a task that is not a folder.
void ClearCheckMarks(CTask* task);
void ClearActualDates(CTask* task);
void ClearStopDates(CTask* task);
// The recursive steps: every descendant of the folder whose date is set is
// noted in the document's pending change and cleared. True when any was.
// The folder itself is never touched; false for a task that is no folder.
// The tasks with the date set that an owner restriction keeps are counted in
// `restricted` (when given).
bool ClearCheckMarksRecursive(CTask* folder, CVornDoc* doc, size_t* restricted = nullptr);
bool ClearActualDatesRecursive(CTask* folder, CVornDoc* doc, size_t* restricted = nullptr);
bool ClearStopDatesRecursive(CTask* folder, CVornDoc* doc, size_t* restricted = nullptr);
} // namespace VornApp
