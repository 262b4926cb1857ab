/*
 * Gathers one task's state, plan and progress figures into a flat record, asking the calendar in
 * force for the task.
 */
#include "model/TaskParameter.h"

#include "model/Task.h"

void VornApp::ComputeTaskParameter(CTaskParameter* record, CTask* task)
{
    if (!record || !task)
        return;
    // Resetting first keeps a reused record from showing figures of the previous task where a step
    // below is skipped.
    record->Reset();
    record->priority = task->priority;
    record->p = task->p;
    if (task->folder)
        return;
    CCalendar& calendar = CCalendar::ForTask(*task);
    record->state = calendar.GetTaskStateWithWait(task);
    DateValue planBegin, planEnd;
    if (calendar.GetPlanRange(task, &planBegin, &planEnd, false)) {
        record->plan_begin = planBegin;
        record->plan_end = planEnd;
        record->plan_days = calendar.SumDayValues(planBegin, planEnd);
    }
    double value = 0.0;
    record->computed = task->GetProgress(record->actual_pct, record->expected_pct, value, record->expected);
    record->deg = task->deg;
    record->deg_min = task->deg_min;
    record->deg_max = task->deg_max;
    // Without computed progress the expected figures are still zero, and differences against them
    // would mean nothing.
    if (record->computed) {
        record->value_diff = record->deg - record->expected;
        record->pct_diff = record->actual_pct - record->expected_pct;
    }
}
