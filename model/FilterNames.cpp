/*
 * Translates between the numbers, file texts and display names of filter conditions by position in
 * fixed tables. A number outside its table gives an empty text, or the base class for a condition
 * type. An unknown text gives a fixed default that a caller cannot tell from a real match. Only
 * GetTextTargetName looks beyond the tables, into the profile.
 */
#include "model/FilterNames.h"

#include "foundation/text/Numbers.h"
#include "model/ModelHost.h"

#include <iterator>

namespace {

// The position is the TaskFilterConditionType value, so the order must follow that enum.
const wchar_t* const kClassTexts[] = {L"base", L"text", L"state", L"date", L"date2", L"month", L"priority", L"timestamp"};

const wchar_t* const kTextTargetKeys[] = {L"na", L"co", L"fo", L"fi", L"u1", L"u2", L"u3",
                                          L"u4", L"u5", L"u6", L"u7", L"u8", L"u9", L""};

const wchar_t* const kTextTargetNames[] = {L"名称",         L"コメント",     L"フォルダ",     L"ファイル",
                                           L"ユーザ定義１", L"ユーザ定義２", L"ユーザ定義３", L"ユーザ定義４",
                                           L"ユーザ定義５", L"ユーザ定義６", L"ユーザ定義７", L"ユーザ定義８",
                                           L"ユーザ定義９", L"ユーザ定義１０"};

const wchar_t* const kStateNames[] = {L"完了", L"遅延", L"作業中", L"中止", L"日付未設定"};

const wchar_t* const kPriorityNames[] = {L"緊急", L"A", L"B", L"C", L"D"};

// Counted from the keys but also the bound for kTextTargetNames: the two tables must keep the same
// length.
constexpr int32_t kTextTargetCount = static_cast<int32_t>(std::size(kTextTargetKeys));

} // namespace

int32_t ConditionClassToType(std::wstring_view text)
{
    // Starts at 1: "base" needs no test, as it gets 0 just like unknown text.
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(kClassTexts)); ++i)
        if (text == kClassTexts[i])
            return i;
    return kConditionBase;
}

std::wstring ConditionTypeToClass(int32_t type)
{
    if (type < 1 || type >= static_cast<int32_t>(std::size(kClassTexts)))
        return kClassTexts[0];
    return kClassTexts[type];
}

std::wstring GetTextTargetKey(int32_t target)
{
    if (target < 0 || target >= kTextTargetCount)
        return {};
    return kTextTargetKeys[target];
}

int32_t TextTargetFromKey(std::wstring_view key)
{
    for (int32_t i = 0; i < kTextTargetCount; ++i)
        if (key == kTextTargetKeys[i])
            return i;
    return kTextTargetUser1;
}

std::wstring GetTextTargetDefaultName(int32_t target)
{
    if (target < 0 || target >= kTextTargetCount)
        return {};
    return kTextTargetNames[target];
}

std::wstring GetTextTargetName(int32_t target)
{
    // The upper bound leaves out user column 10, which keeps its built-in name. Targets 4..12
    // become the sections Column01..Column09: 12 - 4 + 1 = 9.
    if (target >= kTextTargetUser1 && target < kTextTargetUser10) {
        std::wstring configured =
            ModelProfileString(WFormat(L"Column%02d", target - kTextTargetUser1 + 1), keys::UserColumnName);
        if (!configured.empty())
            return configured;
    }
    return GetTextTargetDefaultName(target);
}

std::wstring GetStateName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(std::size(kStateNames)))
        return {};
    return kStateNames[index];
}

int32_t StateNameToIndex(std::wstring_view text)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kStateNames)); ++i)
        if (text == kStateNames[i])
            return i;
    // Unknown text thus reads as "完了".
    return 0;
}

std::wstring GetPriorityName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(std::size(kPriorityNames)))
        return {};
    return kPriorityNames[index];
}

int32_t PriorityNameToIndex(std::wstring_view text)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPriorityNames)); ++i)
        if (text == kPriorityNames[i])
            return i;
    // Index 2 is "B", which PriorityFromIndex turns into priority 0.
    return 2;
}

// Turns the order round: index 0, "緊急", gives 2 and index 4, "D", gives -2. The index is not
// checked against the table here.
TaskPriority PriorityFromIndex(int32_t index) { return static_cast<TaskPriority>(2 - index); }
