// The state codes of tasks against a calendar's today.
#include "model/Calendar.h"

#include "model/Task.h"
#include "model/TodoThreshold.h"

// The first match wins, so the order of the tests is the precedence: a stop date hides an actual
// end, and either hides whatever the plan says.
TaskState CCalendar::GetTaskState(const CTask* task)
{
    if (!task)
        return kTaskStateNoPlan;
    if (IsDateSet(task->stop))
        return kTaskStateStopped;
    if (IsDateSet(task->end_act))
        return kTaskStateDone;
    const DateValue today = GetToday();
    DateValue planBegin, planEnd;
    const bool plan = GetPlanRange(task, &planBegin, &planEnd, false);
    if (IsDateSet(task->begin_act)) {
        if (plan && planEnd < today)
            return kTaskStateStartedLate;
        double actual = 0, expected = 0, value = 0, expectedValue = 0;
        if (task->GetProgress(actual, expected, value, expectedValue) && expected > actual)
            return kTaskStateStartedBehind;
        return kTaskStateStarted;
    }
    if (plan && planBegin < today)
        return kTaskStateLate;
    const int32_t days = TodoThresholdDays(GetTodoThreshold());
    // A negative day count means no limit: a plan that has not begun is due however far off it is.
    if (days < 0)
        return plan ? kTaskStateDue : kTaskStateNoPlan;
    if (!plan)
        return kTaskStateNoPlan;
    // With a window of 3 days and today the 10th, a plan begin on the 13th at 00:00 is due and one
    // on the 14th is later.
    return planBegin <= today + static_cast<double>(days) ? kTaskStateDue : kTaskStateLater;
}

TaskState CCalendar::GetTaskStateWithWait(CTask* task)
{
    TaskState state = GetTaskState(task);
    if (!task)
        return state;
    // The wait state is asked for these three codes only; the others pass through.
    if ((state == kTaskStateNoPlan || state == kTaskStateLate || state == kTaskStateDue) && task->GetWaitState() == 2)
        return state == kTaskStateLate ? kTaskStateWaitingLate : kTaskStateWaiting;
    return state;
}
