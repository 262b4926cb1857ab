// The world of the filter-condition tests: Tokyo time, a clock at
// 2024-05-15 10:00, a file with a folder, a subfolder and one task, and a
// calendar without rules.
#pragma once

#include "ModelTestSupport.h"
#include "model/TaskFilterCondition.h"
#include "model/TaskFilterConditionDate.h"
#include "model/TaskFilterConditionDate2.h"
#include "model/TaskFilterConditionMonth.h"
#include "model/TaskFilterConditionPriority.h"
#include "model/TaskFilterConditionState.h"
#include "model/TaskFilterConditionText.h"
#include "model/TaskFilterConditionTimestamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Local time is JST (no daylight saving); the clock stands at 2024-05-15 10:00.
class FilterConditionTest : public ::testing::Test {
protected:
    FilterConditionTest() : zone_("JST-9"), clock_(UnixMsUtc(2024, 5, 15, 1, 0, 0)), use_clock_(clock_), use_host_(host_)
    {
        file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->name = L"plan.xhc5";
        folder = Add(file.get(), L"Folder A", true);
        sub = Add(folder.get(), L"Sub", true);
        task = Add(sub.get(), L"Write report");
        calendar = std::make_unique<CCalendar>();
    }

    static TaskPtr Add(CTask* parent, const wchar_t* name, bool isFolder = false)
    {
        TaskPtr t = CTask::Create(parent, nullptr);
        t->name = name;
        t->folder = isFolder;
        return t;
    }

    bool Match(const CTaskFilterCondition& c, CTask* t) { return c.MatchTree(TaskMatchContext{t, calendar.get()}); }
    // New plan dates; the calendar forgets the ranges it cached.
    void Plan(CTask* t, DateValue begin, DateValue end)
    {
        t->begin = begin;
        t->end = end;
        calendar->UpdateToday();
    }

    ScopedTimeZone zone_;
    ManualClock clock_;
    ScopedClock use_clock_;
    FakeModelHost host_;
    ScopedModelHost use_host_;
    TaskPtr file, folder, sub, task;
    std::unique_ptr<CCalendar> calendar;
};

inline std::shared_ptr<CTaskFilterConditionText> TextCond(int32_t target, std::wstring text, bool negate = false,
                                                    bool whole = false)
{
    auto c = std::make_shared<CTaskFilterConditionText>();
    c->target = target;
    c->text = std::move(text);
    c->negate = negate;
    c->whole_word = whole;
    return c;
}
