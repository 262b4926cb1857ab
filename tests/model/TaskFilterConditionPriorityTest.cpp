/*
 * Checks the priority indexes 0 to 5 against task priorities inside and outside -2 to 2, plain and
 * negated.
 */
#include "model/TaskFilterConditionPriority.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, PriorityTable)
{
    const TaskPriority priorities[] = {2, 1, 0, -1, -2, 3, -3};
    for (int32_t index = 0; index <= 5; ++index) {
        for (TaskPriority p : priorities) {
            for (bool negate : {false, true}) {
                CTaskFilterConditionPriority cond;
                cond.priority = index;
                cond.negate = negate;
                task->priority = p;
                // Index 0 stands for priority 2 and index 4 for -2. Index 5 hits nothing, so
                // negated it matches.
                bool hit = index <= 4 && p >= -2 && p <= 2 && p == 2 - index;
                EXPECT_EQ(Match(cond, task.get()), hit != negate) << index << " " << p << " " << negate;
            }
        }
    }
}

} // namespace
