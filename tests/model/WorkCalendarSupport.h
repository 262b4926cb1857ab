// A fixed world for the plan, state and progress tests: Tokyo time, today
// 2024-01-10 (a Wednesday), a file node whose calendar has free weekends, a
// holiday on Monday 2024-01-08 and a half day on Friday 2024-01-12.
#pragma once

#include "ModelTestSupport.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TodoThreshold.h"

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

// Tasks with progress figures on a calendar of their own.
class ProgressFixture : public WorkCalendarTest {
protected:
    // A task with its own calendar of five-day weeks (no holidays).
    TaskPtr Plain(CTask* parent = nullptr)
    {
        TaskPtr t = Add(parent);
        auto own = std::make_shared<CCalendar>();
        own->AddRule(WeekdayRule(0, 0.0));
        own->AddRule(WeekdayRule(6, 0.0));
        t->calendar = own;
        return t;
    }
    TaskPtr Progress(DateValue begin, DateValue end, double deg, double min = 0.0, double max = 100.0,
                     CTask* parent = nullptr)
    {
        TaskPtr t = Plain(parent);
        t->begin = begin;
        t->end = end;
        t->p = true;
        t->deg = deg;
        t->deg_min = min;
        t->deg_max = max;
        return t;
    }
    // A folder of five tasks over two levels, three of them open; averages
    // 56 % done against 78 % expected, values 80 against 90.
    TaskPtr MixedFolder()
    {
        const DateValue none = DateValue::Null();
        TaskPtr folder = Add();
        folder->folder = true;
        Progress(Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, folder.get()); // 30 / 40, open
        Plain(folder.get());                                                     // 0 / 100, open
        TaskPtr done = Plain(folder.get());                                      // 100 / 100
        done->begin_act = Ymd(2024, 1, 2);
        done->end_act = Ymd(2024, 1, 3);
        TaskPtr sub = Add(folder.get());
        sub->folder = true;
        Progress(none, none, 50, 0, 100, sub.get()); // 50 / 50, open
        TaskPtr stopped = Plain(sub.get());          // 100 / 100
        stopped->stop = Ymd(2024, 1, 4);
        return folder;
    }
};
