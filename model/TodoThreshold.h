// The application-wide To-Do threshold: how far ahead a task that has not
// started counts as due.
#pragma once

#include <cstdint>

// The threshold code 0..8 ("今日", "1日", "2日", "3日", "7日", "14日", "21日",
// "28日", "すべて"); 0 until set.
int32_t GetTodoThreshold();
void SetTodoThreshold(int32_t code);
// The window of a threshold code in days: codes below 4 are days, 8 means no
// limit (-1), any other code (code - 3) weeks.
int32_t TodoThresholdDays(int32_t code);
