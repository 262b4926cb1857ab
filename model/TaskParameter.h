// The figures the views, exports and templates show for one task: its state,
// plan range and working days, and its progress against the plan.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Calendar.h"
#include "model/TaskPriority.h"

#include <cstdint>

class CTask;

class CTaskParameter {
public:
    // Every field back to its initial value.
    void Reset() { *this = CTaskParameter(); }

    TaskState state = 0;       // with the waiting codes
    TaskPriority priority = 0;
    int32_t count = 0;         // reserved
    bool p = false;
    bool computed = false;     // the progress figures below are valid
    double deg = 0.0;
    double actual_pct = 0.0;
    double deg_min = 0.0;
    double deg_max = 0.0;
    double expected = 0.0;     // progress value the plan expects by today
    double expected_pct = 0.0;
    double value_diff = 0.0;   // deg - expected
    double pct_diff = 0.0;     // actual_pct - expected_pct
    DateValue plan_begin = DateValue::Null();
    DateValue plan_end = DateValue::Null();
    DateValue date3 = DateValue::Null(); // reserved
    DateValue date4 = DateValue::Null();
    DateValue date5 = DateValue::Null();
    double plan_days = 0.0;    // working days from plan_begin to plan_end
};

namespace VornApp {
// Fills the record for one task from the calendar in force for it; a folder
// gets only its priority and p (the document sums its children). Nothing for
// a null record or task.
void ComputeTaskParameter(CTaskParameter* record, CTask* task);
} // namespace VornApp
