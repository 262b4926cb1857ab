// What the in-place editor does with a cell's value, without a widget: which
// settings a user column has, the choices it offers, the text the editor
// opens with, how a typed number reads, and how a column's template takes a
// typed text into the task.
//
// User columns are numbered by their data column: data column 0 is the name,
// 1 the status text, n + 1 user column n, whose settings are the section
// "Column%02d" of n (1 to 20), whatever other columns are shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CProfile;
class CTask;
class CVornDoc;

// The templates the editor understands.
inline constexpr std::wstring_view kPriorityTemplate = L"[優先度]";
inline constexpr std::wstring_view kProgressTemplate = L"[進捗]";
inline constexpr std::wstring_view kStartValueTemplate = L"[開始値]";
inline constexpr std::wstring_view kEndValueTemplate = L"[終了値]";
// The choices of a priority column without a list.
inline constexpr std::wstring_view kPriorityChoices = L"緊急,A,B,C,D";

// User columns with a settings section.
inline constexpr int kUserColumnSections = 20;

// The "Default" and "List" of the data column's section when that section is
// enabled ("Enable" present and neither "false" nor "0" in any case). False,
// both texts empty, for the name and status columns, a data column without a
// section, and a disabled section.
bool GetEditColumnSetting(const CProfile& store, int dataColumn, std::wstring& defaultTemplate,
                          std::wstring& list);

// The choices the editor offers: the list split as one CSV line; a priority
// column without a list offers kPriorityChoices. Empty: a plain text editor.
std::vector<std::wstring> GetEditChoices(const std::wstring& list, const std::wstring& defaultTemplate);

// The text the editor opens with: the cell's text; an empty cell of a column
// with one of the four templates shows the task's attribute ("緊急" .. "D" for
// the priority, the decimal form for the numbers).
std::wstring GetEditOpeningText(CVornDoc& doc, CTask* task, int dataColumn, const std::wstring& defaultTemplate);

// The leading number of a typed text after the full-width to half-width
// mapping, read independently of the locale: optional blanks, an optional
// sign, digits, optionally a point and digits. 0 when the text does not start
// so ("inf", "nan", "0x1A" read as 0 or their leading digits only).
double ParseEditNumber(std::wstring_view text);

enum class TemplateResult {
    NotTaken,  // the template does not store the text: it becomes the cell's text
    Unchanged, // the text names the value the task has
    Taken,     // the task's attribute changed (the task is marked dirty)
};

// Applies the column's template to the typed text.
TemplateResult ApplyEditTemplate(CTask& task, const std::wstring& defaultTemplate, const std::wstring& text);
