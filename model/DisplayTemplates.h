// Texts built from short user-editable templates: task tokens such as
// "[状態]" or "[進捗%]", date tokens such as "[YYYY]" or "[JJ]", the era year
// of a date and the words for task states.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Calendar.h"

#include <string>
#include <string_view>

class CTask;

// The date templates offered for [Column] "DateFmt"; the first is the default.
inline constexpr int kDateFormatPresetCount = 14;
extern const wchar_t* const DateFormatPresets[kDateFormatPresetCount];

// "遅延", "進行", "予定", "待機", "中止", "完了", or "" for 0, 6 and unknown codes.
const wchar_t* GetStateWord(TaskState state);

// 0 for -0.00001 < x < 0.00001, otherwise x.
double SnapToZero(double x);

// The Japanese era year of a date for a token "J", "JJ", "j" or "jj": a
// lower-case "j" first gives the era letter, anything else the era name; one
// character prints the year as it is, two with two digits; the first year of
// an era under its name is "元". "err" for a token of another length.
std::wstring FormatEraYear(std::wstring_view token, const DateValue& date);

// The template with its date tokens ("[J]", "[Y]", "[M]", "[D]", "[JJ]",
// "[YY]", "[MM]", "[DD]", "[YYYY]") expanded; empty when the date is not set.
std::wstring& ExpandDateFormat(const DateValue& date, std::wstring& result, std::wstring_view format);
// The same with "[$J]" and the other "$" tokens, plus the weekday names
// "[$a]" (月) and "[$A]" (月曜日).
std::wstring& ExpandOccurrenceDateFormat(const DateValue& date, std::wstring& result, std::wstring_view format);

// When `result` is empty and a document exists: the template with its task
// tokens expanded for the task from the document's parameter record, the plan
// dates written with `dateFormat`. A result that holds text stays as it is.
void ExpandNameFormat(std::wstring_view dateFormat, std::wstring& result, CTask* task, std::wstring_view format);

// The [ColumnNN] "Default" template of a user-defined column expanded for the
// task into an empty result, while the column's "Enable" is on.
void GetUserColumnDefaultText(std::wstring& result, CTask* task, int column);
