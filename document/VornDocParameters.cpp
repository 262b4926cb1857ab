// CVornDoc: the cached figures of each task, folders summed from their
// children.
#include "document/VornDoc.h"

#include "document/TaskFigures.h"
#include "model/TaskParameter.h"

const CTaskParameter* CVornDoc::GetTaskParameter(CTask* task)
{
    if (!task) {
        if (selection.empty())
            return nullptr;
        task = selection.front();
    }
    if (const CTaskParameter* found = parameter_cache.Find(task))
        return found;
    // A cache filled after a reset usually grows to every task: one table of
    // that size instead of a rehash at every doubling.
    if (parameter_cache.IsEmpty() && !task_cache.empty())
        parameter_cache.Reserve(task_cache.size());

    CTaskParameter record;
    VornApp::ComputeTaskParameter(&record, task);
    if (task->folder) {
        for (const TaskPtr& child : task->children) {
            // Every child's record lands in the cache on the way.
            const CTaskParameter& r = *GetTaskParameter(child.get());
            record.plan_days += r.plan_days;
            if (r.p) {
                record.p = true;
                record.deg += r.deg;
                record.deg_min += r.deg_min;
                record.deg_max += r.deg_max;
                record.expected += r.expected;
            }
        }
        if (record.p) {
            record.actual_pct = CalcProgressRate(record.deg, record.deg_min, record.deg_max);
            record.expected_pct = CalcProgressRate(record.expected, record.deg_min, record.deg_max);
            record.value_diff = record.deg - record.expected;
            record.pct_diff = CalcProgressRate(record.value_diff, 0.0, record.deg_max - record.deg_min);
        }
    }
    CTaskParameter* stored = parameter_cache.Add(task);
    *stored = record;
    return stored;
}
