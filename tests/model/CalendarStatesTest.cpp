/*
 * Runs a table of tasks through GetTaskState and GetTaskStateWithWait and compares the state
 * numbers. The plan, actual and stop dates are weighed against the fixture's today, 2024/01/10,
 * and a threshold code sets how many days ahead a planned begin already counts as due. Each row
 * runs twice, once free and once behind an unfinished task. Waiting changes just the states 0, 4
 * and 5, which become 8, 7 and 8; the others stay as they are.
 */
#include "WorkCalendarSupport.h"

namespace {

const DateValue kNull = DateValue::Null();

} // namespace

using TaskStateTest = WorkCalendarTest;

TEST_F(TaskStateTest, StatesWithAndWithoutWaiting)
{
    struct Case {
        const char* what;
        // A code, not a number of days throughout: 0, 1 and 3 reach that many days ahead, while 4
        // reaches 7 days, 7 reaches 28, and 8 has no limit. With code 4 a begin on 1/17 is due (5)
        // and one on 1/18 is not yet (6).
        int32_t threshold;
        // A stop date wins over an actual end, so a task with both is in state 9, not 10.
        DateValue begin, end, beginAct, endAct, stop;
        bool progress; // p on, deg 0 of 0..100
        TaskState state, waiting;
    } cases[] = {
        {"no plan", 0, kNull, kNull, kNull, kNull, kNull, false, 0, 8},
        {"plan ended, started", 0, Ymd(2024, 1, 2), Ymd(2024, 1, 9), Ymd(2024, 1, 3), kNull, kNull, false, 1, 1},
        {"started, behind", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 22), Ymd(2024, 1, 9), kNull, kNull, true, 2, 2},
        {"started, no progress figures", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 22), Ymd(2024, 1, 9), kNull, kNull, false,
         3, 3},
        {"started, no plan", 0, kNull, kNull, Ymd(2024, 1, 9), kNull, kNull, true, 3, 3},
        {"started, plan ends today", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 10), Ymd(2024, 1, 9), kNull, kNull, false, 3,
         3},
        {"late", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 4, 7},
        {"due today", 0, Ymd(2024, 1, 10), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 5, 8},
        {"tomorrow with code 0", 0, Ymd(2024, 1, 11), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 6, 6},
        {"tomorrow with code 1", 1, Ymd(2024, 1, 11), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 5, 8},
        {"3 days with code 3", 3, Ymd(2024, 1, 13), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 5, 8},
        {"4 days with code 3", 3, Ymd(2024, 1, 14), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 6, 6},
        {"7 days with code 4", 4, Ymd(2024, 1, 17), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 5, 8},
        {"8 days with code 4", 4, Ymd(2024, 1, 18), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 6, 6},
        {"28 days with code 7", 7, Ymd(2024, 2, 7), Ymd(2024, 2, 8), kNull, kNull, kNull, false, 5, 8},
        {"29 days with code 7", 7, Ymd(2024, 2, 8), Ymd(2024, 2, 9), kNull, kNull, kNull, false, 6, 6},
        {"far future with code 8", 8, Ymd(2099, 1, 1), Ymd(2099, 1, 2), kNull, kNull, kNull, false, 5, 8},
        {"no plan with code 8", 8, kNull, kNull, kNull, kNull, kNull, false, 0, 8},
        {"late with code 8", 8, Ymd(2024, 1, 9), Ymd(2024, 1, 22), kNull, kNull, kNull, false, 4, 7},
        {"begin after end: no plan", 0, Ymd(2024, 1, 12), Ymd(2024, 1, 9), kNull, kNull, kNull, false, 0, 8},
        {"stopped", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 22), Ymd(2024, 1, 9), kNull, Ymd(2024, 1, 9), false, 9, 9},
        {"stopped and done", 0, kNull, kNull, Ymd(2024, 1, 9), Ymd(2024, 1, 9), Ymd(2024, 1, 9), false, 9, 9},
        {"done", 0, Ymd(2024, 1, 9), Ymd(2024, 1, 22), Ymd(2024, 1, 9), Ymd(2024, 1, 9), kNull, false, 10, 10},
    };
    for (const Case& c : cases) {
        SetTodoThreshold(c.threshold);
        for (bool waiting : {false, true}) {
            cal->UpdateToday();
            // The waiting variant sits behind an unfinished task under a
            // folder whose tasks run one after the other.
            TaskPtr folder = Add();
            folder->folder = true;
            folder->relationship = waiting ? 1 : 0;
            // This task has no actual dates, so it counts as unfinished. Its relationship to the
            // next one matters just when the folder's relationship is 1.
            TaskPtr before = Add(folder.get());
            before->begin = Ymd(2023, 12, 1);
            before->end = Ymd(2023, 12, 2);
            TaskPtr t = Add(folder.get());
            t->begin = c.begin;
            t->end = c.end;
            t->begin_act = c.beginAct;
            t->end_act = c.endAct;
            t->stop = c.stop;
            if (c.progress) {
                t->p = true;
                t->deg = 0.0;
            }
            // With a length, the undated task would be planned from 2023/12/03, the day after the
            // one before it, and the row would no longer test a missing plan.
            if (c.begin.IsNull() && c.end.IsNull())
                t->len = DateSpan{}; // no length: no plan even after `before`
            EXPECT_EQ(cal->GetTaskState(t.get()), c.state) << c.what;
            EXPECT_EQ(cal->GetTaskStateWithWait(t.get()), waiting ? c.waiting : c.state)
                << c.what << (waiting ? " (waiting)" : "");
            CTask::RemoveChild(folder.get(), file.get());
        }
    }
    // A null task gives the same number as a task without a plan.
    EXPECT_EQ(cal->GetTaskState(nullptr), 0);
}
