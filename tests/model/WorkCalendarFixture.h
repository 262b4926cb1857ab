// A fixed world for the plan, state and progress tests: Tokyo time, today
// 2024-01-10 (a Wednesday), a file node whose calendar has free weekends, a
// holiday on Monday 2024-01-08 and a half day on Friday 2024-01-12.
#pragma once

#include "ModelTestSupport.h"
#include "model/Calendar.h"
#include "model/Task.h"

#include <gtest/gtest.h>

#include <memory>

inline DayValue WeekdayRule(int week, double value)
{
    DayValue r;
    r.week = week;
    r.value = value;
    return r;
}

inline DayValue DayRule(DateValue day, double value)
{
    DayValue r;
    r.begin = day;
    r.end = day;
    r.value = value;
    r.name = L"day";
    return r;
}

inline DateSpan Days(double n) { return DateSpan{n, DateValue::valid}; }

// Puts the process-wide To-Do threshold back.
class ScopedTodoThreshold {
public:
    explicit ScopedTodoThreshold(int32_t code) : old_(GetTodoThreshold()) { SetTodoThreshold(code); }
    ~ScopedTodoThreshold() { SetTodoThreshold(old_); }

private:
    int32_t old_;
};

class WorkCalendarTest : public ::testing::Test {
protected:
    WorkCalendarTest()
    {
        // 2024-01-10 12:00 in Tokyo.
        clock.Set(UnixMsUtc(2024, 1, 10, 3, 0));
        cal = std::make_unique<CCalendar>();
        cal->AddRule(WeekdayRule(0, 0.0));
        cal->AddRule(WeekdayRule(6, 0.0));
        cal->AddRule(DayRule(Ymd(2024, 1, 8), 0.0));
        cal->AddRule(DayRule(Ymd(2024, 1, 12), 0.5));
        host.file_calendars[file.get()] = cal.get();
    }

    TaskPtr Add(CTask* parent = nullptr)
    {
        return CTask::Create(parent ? parent : file.get(), nullptr);
    }

    ScopedTimeZone tz{"Asia/Tokyo"};
    ManualClock clock{UnixMsUtc(2024, 1, 10, 3, 0)};
    ScopedClock useClock{clock};
    FakeModelHost host;
    ScopedModelHost useHost{host};
    ScopedTodoThreshold threshold{0};
    std::unique_ptr<CCalendar> cal;
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::Root);
    TaskPtr file = CTask::Create(root.get(), nullptr, TaskNodeKind::File);
    const DateValue today = Ymd(2024, 1, 10);
};
