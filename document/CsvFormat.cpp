/*
 * Turns CSV text into a table of field texts, answers lookups on it, and holds the small rules for
 * quoting, priority words and settings. ParseCsvText walks the text once and passes each finished
 * field to AddCsvField and each line end to EndCsvRow. These two share the table's row index and
 * enforce its limits. A column index from FindCsvColumn can go straight to GetCsvField, because -1
 * reads as an empty text.
 */
#include "document/CsvFormat.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "model/ModelHost.h"

bool ParseCsvText(CsvTable& table, std::wstring_view text)
{
    if (text.empty())
        return false;
    size_t i = 0;
    if (text[0] == 0xFEFF)
        i = 1;

    bool quoted = false;
    std::wstring field;
    const size_t length = text.size();
    for (; i < length; ++i) {
        const wchar_t c = text[i];
        // A quote switches the mode anywhere in a field, not only at its start: ab"c,d"e gives the
        // one field abc,de.
        if (c == L'"') {
            // Two quotes inside a quoted text stand for one; outside quotes
            // each of them toggles, which gives an empty quoted text.
            if (quoted && i + 1 < length && text[i + 1] == L'"') {
                field += L'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (quoted) {
            field += c;
            continue;
        }
        switch (c) {
        case L',':
            AddCsvField(table, field);
            field.clear();
            break;
        // CRLF thus ends a row just as LF does, while a lone CR ends nothing.
        case L'\r':
            break;
        case L'\n':
            AddCsvField(table, field);
            field.clear();
            EndCsvRow(table);
            break;
        default:
            field += c;
            break;
        }
    }
    // An empty last field is not stored: "a,b," without a line end gives two fields, and
    // GetCsvField reads the third as empty all the same.
    if (!field.empty())
        AddCsvField(table, field);
    // An open quote still returns true, so the caller has to test this flag.
    table.open_quote = quoted;
    return true;
}

void AddCsvField(CsvTable& table, const std::wstring& field)
{
    if (table.rows.size() >= CsvTable::kMaxRows) {
        table.rows_dropped = true;
        return;
    }
    // A row comes into being with its first field, so a line end at the close of the text leaves
    // no extra row.
    if (table.row >= table.rows.size())
        table.rows.resize(table.row + 1);
    std::vector<std::wstring>& fields = table.rows[table.row];
    if (fields.size() >= CsvTable::kMaxFields) {
        table.fields_dropped = true;
        return;
    }
    fields.push_back(field);
}

void EndCsvRow(CsvTable& table)
{
    if (table.rows.size() < CsvTable::kMaxRows)
        ++table.row;
}

int FindCsvColumn(const CsvTable& table, std::wstring_view heading)
{
    if (table.rows.empty())
        return -1;
    const std::vector<std::wstring>& headings = table.rows.front();
    for (size_t column = 0; column < headings.size(); ++column)
        if (headings[column] == heading)
            return static_cast<int>(column);
    return -1;
}

const std::wstring& GetCsvField(const CsvTable& table, int row, int column)
{
    // Static because a reference to it is returned.
    static const std::wstring kEmpty;
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= table.rows.size())
        return kEmpty;
    const std::vector<std::wstring>& fields = table.rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= fields.size())
        return kEmpty;
    return fields[static_cast<size_t>(column)];
}

void QuoteCsvField(std::wstring& text)
{
    // For example, a"b becomes "a""b".
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted += L'"';
    for (wchar_t c : text) {
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    quoted += L'"';
    text = std::move(quoted);
}

TaskPriority ParseCsvPriority(std::wstring_view text)
{
    if (text == L"B")
        return 0;
    if (text == L"A")
        return 1;
    if (text == L"緊急")
        return 2;
    if (text == L"C")
        return -1;
    if (text == L"D")
        return -2;
    return 0;
}

bool IsCsvSettingOn(const std::wstring& text)
{
    return !(EqualsNoCaseAscii(text, L"false") || text == L"0");
}

std::vector<CsvUserColumn> GetEnabledCsvUserColumns()
{
    std::vector<CsvUserColumn> columns;
    for (int number = 1; number <= kCsvUserColumnCount; ++number) {
        const std::wstring section = WFormat(L"Column%02d", number);
        if (!IsCsvSettingOn(ModelProfileString(section, keys::UserColumnEnable)))
            continue;
        // The number is kept because disabled columns leave gaps: the position in this list does
        // not tell it.
        columns.push_back({number, ModelProfileString(section, keys::UserColumnName)});
    }
    return columns;
}
