// The priority of a task and its one-letter text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 2 urgent, 1 A, 0 B, -1 C, -2 D.
using TaskPriority = int32_t;

// One letter A, B, C, D or S (either case, half or full width) or "緊急".
// False, with `priority` unchanged, for anything else.
bool ParsePriorityText(std::wstring_view text, TaskPriority& priority);
// 2 "緊急", 1 "A", -1 "C", -2 "D", anything else "B".
std::wstring FormatPriorityText(TaskPriority priority);
