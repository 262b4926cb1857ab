// Progress figures of tasks and folders against their plan, the progress-line
// date, the hover summary and the reminder moment.
#include "model/Task.h"

#include "model/Calendar.h"

namespace {

// The calendar in force for the task; without one a neutral calendar (no
// rules, today from the clock).
CCalendar& CalendarFor(const CTask& task)
{
    if (CCalendar* calendar = task.GetCalendarInForce())
        return *calendar;
    static CCalendar* neutral = new CCalendar();
    neutral->UpdateToday();
    return *neutral;
}

} // namespace

bool CTask::GetProgress(double& actualPct, double& expectedPct, double& value, double& expectedValue) const
{
    value = deg;
    if (!p || deg_max == deg_min)
        return false;
    actualPct = (deg - deg_min) / (deg_max - deg_min) * 100.0;
    CCalendar& calendar = CalendarFor(*this);
    DateValue planBegin, planEnd;
    if (!calendar.GetPlanRange(this, &planBegin, &planEnd, false)) {
        expectedValue = deg;
        expectedPct = actualPct;
        return true;
    }
    const DateValue tomorrow = calendar.GetToday() + 1.0;
    const double total = calendar.SumDayValues(planBegin, planEnd);
    const double rest = tomorrow > planEnd ? 0.0 : calendar.SumDayValues(tomorrow, planEnd);
    const bool beforePlan = tomorrow < planBegin;
    const double ratio = total != 0.0 && !beforePlan ? (total - rest) / total : 0.0;
    if (beforePlan)
        expectedValue = deg_min;
    else if (planEnd < tomorrow)
        expectedValue = deg_max;
    else
        expectedValue = ratio * (deg_max - deg_min) + deg_min;
    expectedPct = ratio * 100.0;
    return true;
}

bool CTask::IsOpenByActual() const
{
    if (IsDateSet(begin_act) && IsDateSet(end_act))
        return false;
    return !IsDateSet(stop);
}

DateValue CTask::GetReminderDate(const DateValue& fallback, CCalendar* calendar) const
{
    if (!reminder.on)
        return DateValue::Null();
    DateValue base = fallback;
    DateValue planBegin, planEnd;
    if (calendar && calendar->GetPlanRange(this, &planBegin, &planEnd, false) && IsDateSet(planBegin))
        base = planBegin;
    if (!IsDateSet(base))
        return DateValue::Null();
    return base + reminder.hour / 24.0 + reminder.minute / 1440.0;
}
