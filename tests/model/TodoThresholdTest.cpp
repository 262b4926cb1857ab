/*
 * Checks the day count given for each threshold code from 0 to 8, and that a set threshold reads
 * back.
 */
#include "model/TodoThreshold.h"

#include "WorkCalendarSupport.h"

#include <gtest/gtest.h>

TEST(TodoThreshold, WindowDays)
{
    const int32_t expected[] = {0, 1, 2, 3, 7, 14, 21, 28, -1};
    for (int32_t code = 0; code <= 8; ++code)
        EXPECT_EQ(TodoThresholdDays(code), expected[code]) << code;
    ScopedTodoThreshold guard(5);
    EXPECT_EQ(GetTodoThreshold(), 5);
}
