// Pieces of the spreadsheet export (XML Spreadsheet 2003, the format Excel
// 2002 and later read): text escaping, sheet names, the words and numbers of
// the task columns, the day flags of the chart cells and the workbook head.
// The export itself is CVornDoc::ExportExcel.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Calendar.h"
#include "model/TaskPriority.h"

#include <cstdint>
#include <string>

namespace vt {
class buffer;
}

// The bits of a day cell (one byte per day of a worksheet for the task being
// written). A style "s" + the bits 4, 3, 2, 1, 0 as digits draws the cell.
enum ExportDayFlags : uint8_t {
    kExportDayPlan = 1,     // the day lies in the plan range
    kExportDayActual = 2,   // the day lies in the actual range
    kExportDayStop = 4,     // the day is the stop date
    kExportDayPast = 8,     // the day is before today (with one of the above)
    kExportDayHoliday = 16, // a day of value 0 the bar is drawn across
};

// In place, in this order: "&" to "&amp;", CR LF to "&#10;", a remaining LF
// to "&#10;", "<" to "&lt;", ">" to "&gt;", the double quote to "&quot;"; a
// lone CR stays. Then every character that XML 1.0 does not allow (control
// characters other than TAB, LF and CR, lone surrogates, U+FFFE, U+FFFF and
// values beyond U+10FFFF) is dropped, so that the text is always well-formed.
void EscapeXmlText(std::wstring& text);

// In place: "/", ":", "\", "?", "*", "[", "]" and their full-width forms
// ("／", "：", "￥", "？", "＊", "［", "］") become "_"; then the text is cut
// to 31 UTF-16 units (a surrogate pair is never split); an empty text becomes
// "noname"; last EscapeXmlText.
void MakeSheetName(std::wstring& text);

// "遅延" for 1, 2 and 4, "進行" 3, "予定" 5, "中止" 9, "完了" 10, and an empty
// text for every other code (waiting tasks included).
const wchar_t* GetExportStateWord(TaskState state);

// "緊急" for 2, "A" 1, "C" -1, "D" -2, "B" for every other value.
std::wstring FormatExportPriority(TaskPriority priority);

// The number of days of the month that begins on `firstDay` (its first day);
// 0 for a date that is not valid.
int DaysInMonth(const DateValue& firstDay);

// Appends the workbook head (the resource "XLS_TEMPLATE" of type "DAT",
// UTF-16LE with its byte-order mark) to the buffer. False, nothing appended,
// when the resource is missing.
bool LoadExcelTemplate(vt::buffer& out);
