// DayValueWorkList: what the holiday dialog edits, without its widgets: the
// working list of rules (each row with its selected and focused flags), the
// year filter and the rows it shows, and the edits (add, delete, move, sort,
// presets). Rows are distinct objects: two rows with equal values are still
// two rows, and the edits act on the rows they are given, never on rows found
// by comparing values. The texts of the list's four columns come from here
// too. UI thread only.
#pragma once

#include "model/Calendar.h"

#include <memory>
#include <string>
#include <vector>

struct DayValueRow {
    DayValue rule;
    bool selected = false;
    bool focused = false;
};

// One entry of the year filter: kind 0 all rules, 1 weekday rules, 2 the
// date rules whose begin date lies in [begin, end) (one calendar year).
struct YearFilterEntry {
    std::wstring text;
    int kind = 0;
    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
};

// One shown row and its number: its 1-based position in the whole working
// list (hidden rows count too).
struct DayValueItem {
    DayValueRow* row = nullptr;
    int number = 0;
};

inline constexpr wchar_t kYearFilterAll[] = L"すべて";
inline constexpr wchar_t kYearFilterWeekdays[] = L"曜日";

class DayValueWorkList {
public:
    // The rows become copies of the rules, in order, flags clear.
    void Load(const std::vector<DayValue>& rules);
    // The rules of the rows, in order.
    std::vector<DayValue> Rules() const;
    size_t Size() const { return rows_.size(); }
    DayValueRow& Row(size_t index) { return *rows_.at(index); }
    void ClearFlags();

    // The entries "すべて", "曜日", then "%d年" for each distinct year of a
    // date rule's begin date, ascending (a begin that is not valid counts as
    // the year -1). The chosen filter text is kept.
    void RebuildYearFilter();
    const std::vector<YearFilterEntry>& FilterEntries() const { return filter_; }
    const std::wstring& FilterText() const { return filter_text_; }
    // The user chose a filter entry: its text, and every flag cleared.
    void ChooseFilter(const std::wstring& text);
    // Sets the filter text without touching the flags.
    void SetFilterText(const std::wstring& text) { filter_text_ = text; }
    // The rows the filter shows (every row when no entry has the filter's
    // text), in order.
    std::vector<DayValueItem> VisibleItems() const;

    // Clears every flag, appends the rule as a selected row and rebuilds the
    // filter; when the filter hides the new row it becomes "すべて". Returns
    // the new row.
    DayValueRow* AddRule(const DayValue& rule);
    // Removes exactly these rows (rows not in the list are ignored).
    void DeleteRows(const std::vector<DayValueRow*>& rows);
    // Moves the selected rows as one block before (after false) or after the
    // target row, keeping their order. The flags first become the list's
    // states (`selected`, `focused`). Nothing when the target is null, not a
    // row of the list, selected or focused. True when the rows moved.
    bool MoveSelectedRules(DayValueRow* target, bool after, const std::vector<DayValueRow*>& selected,
                           DayValueRow* focused);
    // Removes the date rules whose begin and end both equal the date (within
    // half a second); nothing for a date that is not valid or is zero.
    void RemoveSingleDayRules(const DateValue& date);
    // The presets' rules, preset after preset: each removes the single-day
    // rules of its begin date and, when it has a name, is appended as a
    // selected row. Then the filter is rebuilt and set to "すべて".
    void ApplyPresets(const std::vector<CalendarPtr>& presets);
    // Sorts the rows stably by DayValueLess.
    void SortAll();

private:
    bool Shows(const YearFilterEntry* entry, const DayValue& rule) const;

    std::vector<std::unique_ptr<DayValueRow>> rows_;
    std::vector<YearFilterEntry> filter_;
    std::wstring filter_text_;
};

// "日曜" .. "土曜" for 0 .. 6, "" for anything else.
std::wstring WeekdayRuleName(int week);
// The value column: "休日" for exactly 0, else FormatDecimalKeepOne.
std::wstring DayValueValueText(double value);
// The condition column: the weekday name of a weekday rule (0 .. 6); for a
// date rule the begin date, and " - " and the end date when they differ;
// empty for a weekday beyond Saturday (such a rule matches no day).
std::wstring DayValueConditionText(const DayValue& rule);
