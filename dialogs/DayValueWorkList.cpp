/*
 * Keeps an editable copy of a rule list and works out which rows a year filter shows. Load copies
 * the rules in, the edits add, remove or reorder rows, and Rules copies the result out. Each row
 * is allocated on its own, so sorting, moving and appending leave its address and flags alone, and
 * callers can name a row by pointer until it is removed. VisibleItems finds the filter entry by
 * its text, which is why the choice survives a rebuild of the entries.
 */
#include "dialogs/DayValueWorkList.h"

#include "dialogs/DayValueOrder.h"
#include "foundation/app/AppFormat.h"

#include <algorithm>
#include <set>

namespace {

// Indexed by DayValue::week, with 0 for Sunday.
constexpr const wchar_t* kWeekdayNames[] = {L"日曜", L"月曜", L"火曜", L"水曜", L"木曜", L"金曜", L"土曜"};

} // namespace

std::wstring WeekdayRuleName(int week)
{
    return week >= 0 && week <= 6 ? kWeekdayNames[week] : L"";
}

std::wstring DayValueValueText(double value)
{
    if (value == 0.0)
        return L"休日";
    return VornApp::FormatDecimalKeepOne(value);
}

std::wstring DayValueConditionText(const DayValue& rule)
{
    if (rule.week >= 0)
        return WeekdayRuleName(rule.week);
    std::wstring text = FormatDateText(rule.begin);
    if (rule.begin != rule.end)
        text += L" - " + FormatDateText(rule.end);
    return text;
}

void DayValueWorkList::Load(const std::vector<DayValue>& rules)
{
    // Destroys the old rows, so pointers handed out earlier are dead after this call.
    rows_.clear();
    for (const DayValue& rule : rules) {
        auto row = std::make_unique<DayValueRow>();
        row->rule = rule;
        rows_.push_back(std::move(row));
    }
}

std::vector<DayValue> DayValueWorkList::Rules() const
{
    std::vector<DayValue> rules;
    for (const auto& row : rows_)
        rules.push_back(row->rule);
    return rules;
}

void DayValueWorkList::ClearFlags()
{
    for (const auto& row : rows_)
        row->selected = row->focused = false;
}

void DayValueWorkList::RebuildYearFilter()
{
    filter_.clear();
    filter_.push_back({kYearFilterAll, 0});
    filter_.push_back({kYearFilterWeekdays, 1});
    // The set drops repeats and sorts: begin dates in 2025, 2024 and 2025 give the entries 2024年
    // and 2025年.
    std::set<int> years;
    for (const auto& row : rows_)
        if (row->rule.week == -1)
            years.insert(row->rule.begin.IsValid() ? row->rule.begin.GetYear() : -1);
    for (int year : years) {
        YearFilterEntry entry;
        entry.text = std::to_wstring(year) + L"年";
        entry.kind = 2;
        entry.begin = DateValue::FromDate(year, 1, 1);
        entry.end = DateValue::FromDate(year + 1, 1, 1);
        filter_.push_back(entry);
    }
}

void DayValueWorkList::ChooseFilter(const std::wstring& text)
{
    filter_text_ = text;
    ClearFlags();
}

bool DayValueWorkList::Shows(const YearFilterEntry* entry, const DayValue& rule) const
{
    if (!entry || entry->kind == 0)
        return true;
    if (entry->kind == 1)
        return rule.week != -1;
    // The begin date alone decides, so a rule from 2024/12/30 to 2025/1/3 is shown under 2024年 and
    // not under 2025年.
    return rule.week == -1 && IsDateSet(rule.begin) && entry->begin <= rule.begin && rule.begin < entry->end;
}

std::vector<DayValueItem> DayValueWorkList::VisibleItems() const
{
    const YearFilterEntry* active = nullptr;
    for (const YearFilterEntry& entry : filter_)
        if (entry.text == filter_text_)
            active = &entry;
    std::vector<DayValueItem> items;
    int number = 0;
    for (const auto& row : rows_) {
        // Counted before the filter test, so when rows 1 and 3 are shown they keep the numbers 1
        // and 3.
        ++number;
        if (Shows(active, row->rule))
            items.push_back({row.get(), number});
    }
    return items;
}

DayValueRow* DayValueWorkList::AddRule(const DayValue& rule)
{
    ClearFlags();
    // An unchanged count after the append tells that the filter hides the new row: with 2024年
    // chosen, a rule for 2025 adds nothing to the view.
    const size_t before = VisibleItems().size();
    auto row = std::make_unique<DayValueRow>();
    row->rule = rule;
    row->selected = true;
    DayValueRow* added = row.get();
    rows_.push_back(std::move(row));
    RebuildYearFilter();
    if (VisibleItems().size() == before)
        filter_text_ = kYearFilterAll;
    return added;
}

void DayValueWorkList::DeleteRows(const std::vector<DayValueRow*>& rows)
{
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&rows](const std::unique_ptr<DayValueRow>& row) {
                                   return std::find(rows.begin(), rows.end(), row.get()) != rows.end();
                               }),
                rows_.end());
}

bool DayValueWorkList::MoveSelectedRules(DayValueRow* target, bool after, const std::vector<DayValueRow*>& selected,
                                         DayValueRow* focused)
{
    const auto isRow = [this](const DayValueRow* row) {
        return std::any_of(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
    };
    // Comparing addresses rejects a pointer to a removed row without reading it. Refusing a
    // selected target guarantees that the target is among the staying rows, where the search below
    // has to find it.
    if (!target || !isRow(target) || target == focused ||
        std::find(selected.begin(), selected.end(), target) != selected.end())
        return false;
    ClearFlags();
    for (DayValueRow* row : selected)
        if (isRow(row))
            row->selected = true;
    if (focused && isRow(focused))
        focused->focused = true;

    std::vector<std::unique_ptr<DayValueRow>> moving;
    std::vector<std::unique_ptr<DayValueRow>> staying;
    for (auto& row : rows_)
        (row->selected ? moving : staying).push_back(std::move(row));
    auto at = std::find_if(staying.begin(), staying.end(), [target](const auto& r) { return r.get() == target; });
    if (after)
        ++at;
    // Position among the staying rows: to move B after C in A B C D, A C D stay, C is at 1, the
    // index becomes 2 and the result is A C B D.
    const size_t index = static_cast<size_t>(at - staying.begin());
    rows_.clear();
    for (size_t i = 0; i < staying.size(); ++i) {
        if (i == index)
            for (auto& row : moving)
                rows_.push_back(std::move(row));
        rows_.push_back(std::move(staying[i]));
    }
    // The loop inserts only in front of a staying row, so a block that goes after the last one is
    // appended here.
    if (index == staying.size())
        for (auto& row : moving)
            rows_.push_back(std::move(row));
    return true;
}

void DayValueWorkList::RemoveSingleDayRules(const DateValue& date)
{
    if (!IsDateSet(date))
        return;
    // The date is read throughout the removal, so the reference must not point into a row of this
    // list.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&date](const std::unique_ptr<DayValueRow>& row) {
                                   const DayValue& r = row->rule;
                                   return r.week < 0 && r.begin.IsValid() && r.end.IsValid() && r.begin == date &&
                                          r.end == date;
                               }),
                rows_.end());
}

void DayValueWorkList::ApplyPresets(const std::vector<CalendarPtr>& presets)
{
    for (const CalendarPtr& preset : presets) {
        if (!preset)
            continue;
        for (const DayValue& rule : preset->GetRules()) {
            // Comes before the name test, so a nameless preset rule only clears its day. A later
            // preset also replaces a single-day rule that an earlier one added for the same day.
            RemoveSingleDayRules(rule.begin);
            if (rule.name.empty())
                continue;
            auto row = std::make_unique<DayValueRow>();
            row->rule = rule;
            row->selected = true;
            rows_.push_back(std::move(row));
        }
    }
    RebuildYearFilter();
    filter_text_ = kYearFilterAll;
}

void DayValueWorkList::SortAll()
{
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const auto& a, const auto& b) { return DayValueLess(a->rule, b->rule); });
}
