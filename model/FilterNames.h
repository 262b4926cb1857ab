// The numbers and names the filter file and the filter dialogs use: condition
// classes, text targets, states and priorities.
#pragma once

#include "model/TaskPriority.h"

#include <cstdint>
#include <string>
#include <string_view>

// The type numbers of the condition classes.
enum TaskFilterConditionType : int32_t {
    kConditionBase = 0,
    kConditionText = 1,
    kConditionState = 2,
    kConditionDate = 3,
    kConditionDate2 = 4,
    kConditionMonth = 5,
    kConditionPriority = 6,
    kConditionTimestamp = 7,
};

// What a text condition tests: 0 name, 1 comment, 2 folder names, 3 file
// name, 4..13 user columns 1..10.
enum TextTarget : int32_t {
    kTextTargetName = 0,
    kTextTargetComment = 1,
    kTextTargetFolder = 2,
    kTextTargetFile = 3,
    kTextTargetUser1 = 4,
    kTextTargetUser10 = 13,
};

// Exact class text to type; anything unknown gives 0.
int32_t ConditionClassToType(std::wstring_view text);
// The class text of a type; a type outside 1..7 gives "base".
std::wstring ConditionTypeToClass(int32_t type);
// The key ("na", "co", ..., "u9", "" for user column 10); empty above 13.
std::wstring GetTextTargetKey(int32_t target);
// Exact key to target; no match gives 4 (the empty key gives 13).
int32_t TextTargetFromKey(std::wstring_view key);
// The built-in display name; empty outside 0..13.
std::wstring GetTextTargetDefaultName(int32_t target);
// The display name: for user columns 1..9 the configured [ColumnNN] "Name"
// when it is not empty, otherwise the built-in name.
std::wstring GetTextTargetName(int32_t target);
// "完了", "遅延", "作業中", "中止", "日付未設定"; empty outside 0..4.
std::wstring GetStateName(int32_t index);
int32_t StateNameToIndex(std::wstring_view text); // no match: 0
// "緊急", "A", "B", "C", "D"; empty outside 0..4.
std::wstring GetPriorityName(int32_t index);
int32_t PriorityNameToIndex(std::wstring_view text); // no match: 2
// The task priority an index stands for (2, 1, 0, -1, -2).
TaskPriority PriorityFromIndex(int32_t index);
