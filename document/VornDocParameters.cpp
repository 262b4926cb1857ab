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
    if (auto found = parameter_cache.find(task); found != parameter_cache.end())
        return found->second.get();

    std::shared_ptr<CTaskParameter> record = NewTaskParameter();
    VornApp::ComputeTaskParameter(record.get(), task);
    if (task->folder) {
        CTaskParameter& sum = *record;
        for (const TaskPtr& child : task->children) {
            // Every child's record lands in the cache on the way.
            const CTaskParameter& r = *GetTaskParameter(child.get());
            sum.plan_days += r.plan_days;
            if (r.p) {
                sum.p = true;
                sum.deg += r.deg;
                sum.deg_min += r.deg_min;
                sum.deg_max += r.deg_max;
                sum.expected += r.expected;
            }
        }
        if (sum.p) {
            sum.actual_pct = CalcProgressRate(sum.deg, sum.deg_min, sum.deg_max);
            sum.expected_pct = CalcProgressRate(sum.expected, sum.deg_min, sum.deg_max);
            sum.value_diff = sum.deg - sum.expected;
            sum.pct_diff = CalcProgressRate(sum.value_diff, 0.0, sum.deg_max - sum.deg_min);
        }
    }
    const CTaskParameter* result = record.get();
    parameter_cache.emplace(task, std::move(record));
    return result;
}
