// The CSV files of the task export and import: the parsed table of an import
// file with its limits, the parser, column lookup by heading, the field rules
// (quoting, priority words) and the headings both sides use.
#pragma once

#include "model/TaskPriority.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A parsed CSV file: rows of field texts, row 0 the headings. The limits
// bound the memory an outside file can make the parser take.
struct CsvTable {
    // Fields a row takes at most; further fields of the row are dropped.
    static constexpr size_t kMaxFields = 256;
    // Rows the table takes at most: once it holds that many rows every
    // further field is dropped (so the last row keeps only its first field)
    // and the row index stops advancing.
    static constexpr size_t kMaxRows = 65536;

    std::vector<std::vector<std::wstring>> rows;
    // The row being filled.
    size_t row = 0;

    // What the parse lost, so that the caller can tell the user: a field
    // dropped because its row was full, a field dropped because the table
    // was full, and a quoted text still open at the end of the text (the
    // rest of the text then lies in the last field).
    bool fields_dropped = false;
    bool rows_dropped = false;
    bool open_quote = false;
};

// Parses the whole text into the table (appending to what it holds). A first
// U+FEFF is skipped. Double quotes open and close quoted text; inside quotes
// two double quotes give one, and commas, CR and LF belong to the field.
// Outside quotes a comma ends the field, LF ends the field and the row (an
// empty field included), CR is dropped. At the end a non-empty field is
// added. False, with the table untouched, for an empty text.
bool ParseCsvText(CsvTable& table, std::wstring_view text);

// Adds the field to the row being filled, within the table's limits (and
// notes in the table what a limit dropped).
void AddCsvField(CsvTable& table, const std::wstring& field);

// Ends the row being filled: the row index advances unless the table is full.
void EndCsvRow(CsvTable& table);

// The column of row 0 whose text equals the heading exactly (the first one);
// -1 when none does or the table is empty.
int FindCsvColumn(const CsvTable& table, std::wstring_view heading);

// The field; an empty text when the row or the column lies outside the table
// (negative indices included).
const std::wstring& GetCsvField(const CsvTable& table, int row, int column);

// Encloses the text in double quotes, each double quote inside doubled.
void QuoteCsvField(std::wstring& text);

// "B" 0, "A" 1, "緊急" 2, "C" -1, "D" -2, compared exactly; any other text 0.
TaskPriority ParseCsvPriority(std::wstring_view text);

// The headings by which the export names its columns and the import finds
// them.
namespace csvheading {
inline constexpr const wchar_t* kName = L"名称";
inline constexpr const wchar_t* kFolder = L"フォルダ";
inline constexpr const wchar_t* kComment = L"コメント";
inline constexpr const wchar_t* kState = L"状態";
inline constexpr const wchar_t* kPriority = L"優先度";
inline constexpr const wchar_t* kProgress = L"進捗率";
inline constexpr const wchar_t* kProgressDiff = L"進捗状況";
inline constexpr const wchar_t* kPlanBegin = L"開始予定日";
inline constexpr const wchar_t* kPlanEnd = L"終了予定日";
inline constexpr const wchar_t* kPlanDays = L"予定日数";
inline constexpr const wchar_t* kBeginAct = L"開始日";
inline constexpr const wchar_t* kEndAct = L"終了日";
inline constexpr const wchar_t* kStop = L"中止日";
inline constexpr const wchar_t* kValue = L"現在値";
inline constexpr const wchar_t* kValueMin = L"開始値";
inline constexpr const wchar_t* kValueMax = L"終了値";
} // namespace csvheading

// One enabled user-defined column: its number (1 to 20, also the index of
// the task's user value) and its [ColumnNN] "Name" (empty when missing).
struct CsvUserColumn {
    int number = 0;
    std::wstring name;
};
// User-defined columns come in this many numbers.
inline constexpr int kCsvUserColumnCount = 20;
// The user-defined columns whose [ColumnNN] "Enable" is on (default off), in
// number order, read from the live settings.
std::vector<CsvUserColumn> GetEnabledCsvUserColumns();
// A setting's text read as a switch: off only for "false" or "0" (any case).
bool IsCsvSettingOn(const std::wstring& text);
