/*
 * Exercises the list of day-value rules that is edited row by row and shown through a year filter.
 * Load fills it, RebuildYearFilter derives the filter entries from the rules, and ChooseFilter
 * picks one by its text, which decides what VisibleItems returns. Adding rules and applying
 * presets can change the entries and the chosen filter as well as the rows. Rows are addressed by
 * pointer, so the tests take addresses from Row() and hand them back to delete or move.
 */
#include "dialogs/DayValueWorkList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

DayValue Weekly(int week, const wchar_t* name, double value = 0.0)
{
    DayValue r;
    r.week = week;
    r.name = name;
    r.value = value;
    return r;
}

DayValue Dated(DateValue begin, DateValue end, const wchar_t* name, double value = 0.0)
{
    DayValue r;
    r.begin = begin;
    r.end = end;
    r.name = name;
    r.value = value;
    return r;
}

DayValue Single(int y, int m, int d, const wchar_t* name) { return Dated(Day(y, m, d), Day(y, m, d), name); }

// Reads the whole list in its order, whatever the filter hides.
std::vector<std::wstring> Names(const DayValueWorkList& list)
{
    std::vector<std::wstring> names;
    for (const DayValue& r : list.Rules())
        names.push_back(r.name);
    return names;
}

// Gives each visible row as "number:name". The number is the row's place in the full list, counted
// from 1, so it shows whether hidden rows were counted.
std::vector<std::wstring> Shown(const DayValueWorkList& list)
{
    std::vector<std::wstring> shown;
    for (const DayValueItem& item : list.VisibleItems())
        shown.push_back(std::to_wstring(item.number) + L":" + item.row->rule.name);
    return shown;
}

std::vector<std::wstring> FilterTexts(const DayValueWorkList& list)
{
    std::vector<std::wstring> texts;
    for (const YearFilterEntry& e : list.FilterEntries())
        texts.push_back(e.text);
    return texts;
}

} // namespace

TEST(DayValueWorkList, ColumnTexts)
{
    struct Case {
        DayValue rule;
        const wchar_t* value;
        const wchar_t* condition;
    };
    // A value of 0 reads as a holiday and others get one decimal. A week of 0 to 6 gives the
    // weekday's name, while 9 gives an empty text. Date rules show one date when begin and end
    // agree and a range otherwise; a null date prints as -001/-1/-1.
    const Case cases[] = {
        {Weekly(0, L"", 0.0), L"休日", L"日曜"},
        {Weekly(6, L"", 0.5), L"0.5", L"土曜"},
        {Weekly(3, L"", 2.0), L"2.0", L"水曜"},
        {Single(2024, 5, 3, L""), L"休日", L"2024/05/03"},
        {Dated(Day(2024, 4, 29), Day(2024, 5, 6), L"", 1.0), L"1.0", L"2024/04/29 - 2024/05/06"},
        {Dated(DateValue::Null(), DateValue::Null(), L""), L"休日", L"-001/-1/-1"},
        {Weekly(9, L"", 1.0), L"1.0", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayValueValueText(c.rule.value), c.value) << c.condition;
        EXPECT_EQ(DayValueConditionText(c.rule), c.condition) << c.condition;
    }
    EXPECT_EQ(WeekdayRuleName(-1), L"");
    EXPECT_EQ(WeekdayRuleName(1), L"月曜");
}

TEST(DayValueWorkList, TheYearFilterListsTheYearsOfDateRulesAndNumbersCountHiddenRows)
{
    DayValueWorkList list;
    list.Load({Single(2025, 1, 1, L"元日25"), Weekly(0, L"日曜"), Single(2023, 1, 1, L"元日23"),
               Dated(DateValue::Invalid(), DateValue::Invalid(), L"壊れ"), Single(2025, 5, 5, L"こども")});
    list.RebuildYearFilter();
    // The two rules of 2025 share one entry, and the invalid date counts as year -1, which sorts
    // before 2023. The entries for everything and for weekdays stand ahead of the years.
    EXPECT_EQ(FilterTexts(list), (std::vector<std::wstring>{L"すべて", L"曜日", L"-1年", L"2023年", L"2025年"}));

    EXPECT_EQ(Shown(list).size(), 5u); // no filter chosen: everything
    list.ChooseFilter(L"2025年");
    // Rows 2 to 4 are hidden but still counted, so the second match is number 5.
    EXPECT_EQ(Shown(list), (std::vector<std::wstring>{L"1:元日25", L"5:こども"}));
    list.ChooseFilter(L"曜日");
    EXPECT_EQ(Shown(list), (std::vector<std::wstring>{L"2:日曜"}));
    list.ChooseFilter(L"すべて");
    EXPECT_EQ(Shown(list).size(), 5u);
}

TEST(DayValueWorkList, AddingWhatTheFilterHidesSwitchesToAll)
{
    DayValueWorkList list;
    list.Load({Single(2024, 1, 1, L"元日")});
    list.RebuildYearFilter();
    list.ChooseFilter(L"2024年");
    DayValueRow* added = list.AddRule(Weekly(6, L"土曜"));
    EXPECT_EQ(list.FilterText(), L"すべて");
    EXPECT_TRUE(added->selected);
    EXPECT_EQ(Shown(list), (std::vector<std::wstring>{L"1:元日", L"2:土曜"}));

    // A date rule of a new year adds that year in its place.
    list.ChooseFilter(L"2024年");
    // This rule falls in the chosen year, so the filter can stay.
    list.AddRule(Single(2024, 2, 11, L"建国"));
    EXPECT_EQ(list.FilterText(), L"2024年");
    // 2023 is outside the chosen 2024, so the filter gives way. The new year's entry appears
    // without another call of RebuildYearFilter.
    list.AddRule(Single(2023, 2, 11, L"建国23"));
    EXPECT_EQ(FilterTexts(list), (std::vector<std::wstring>{L"すべて", L"曜日", L"2023年", L"2024年"}));
    EXPECT_EQ(list.FilterText(), L"すべて");
    // Only the last added row is selected.
    int selected = 0;
    for (size_t i = 0; i < list.Size(); ++i)
        selected += list.Row(i).selected ? 1 : 0;
    EXPECT_EQ(selected, 1);
}

TEST(DayValueWorkList, EqualRowsAreStillTwoRows)
{
    DayValueWorkList list;
    list.Load({Single(2024, 5, 3, L"same"), Weekly(1, L"mid"), Single(2024, 5, 3, L"same")});
    // The first and third rules are equal in every field; only the address tells them apart.
    // Deleting by value would take the first row or both, and the order checked below would
    // differ.
    DayValueRow* second = &list.Row(2);
    list.DeleteRows({second});
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Row(0).rule.name, L"same");
    EXPECT_EQ(list.Row(1).rule.name, L"mid");

    // The row addresses are taken anew after this second Load.
    list.Load({Single(2024, 5, 3, L"same"), Weekly(1, L"mid"), Single(2024, 5, 3, L"same")});
    DayValueRow* first = &list.Row(0);
    DayValueRow* last = &list.Row(2);
    ASSERT_TRUE(list.MoveSelectedRules(&list.Row(1), true, {first}, first));
    EXPECT_EQ(list.Row(0).rule.name, L"mid");
    // The row object itself moves: its address is the same at the new place, so pointers held by a
    // caller survive a move.
    EXPECT_EQ(&list.Row(1), first);
    EXPECT_EQ(&list.Row(2), last);
}

TEST(DayValueWorkList, MovesTheSelectedRowsAsOneBlock)
{
    // The numbers are indexes into the rows a to e before the move, and a target of -1 means none.
    // The block goes behind the target if after is set, else before it.
    struct Case {
        const char* name;
        std::vector<int> selected;
        int focused;
        int target;
        bool after;
        bool moved;
        std::vector<std::wstring> want;
    };
    // In "down", a and c leave b, d, e behind and go in after d, giving b, d, a, c, e. A move is
    // refused without a target, onto a selected row, or onto the focused row even when that row is
    // not selected, as with row 3 in the sixth case.
    const Case cases[] = {
        {"to the top", {2, 4}, 4, 0, false, true, {L"c", L"e", L"a", L"b", L"d"}},
        {"up", {2, 3}, 3, 1, false, true, {L"a", L"c", L"d", L"b", L"e"}},
        {"down", {0, 2}, 2, 3, true, true, {L"b", L"d", L"a", L"c", L"e"}},
        {"to the bottom", {0, 1}, 1, 4, true, true, {L"c", L"d", L"e", L"a", L"b"}},
        {"onto a selected row", {0, 1}, 1, 0, false, false, {L"a", L"b", L"c", L"d", L"e"}},
        {"onto the focused row", {1}, 3, 3, true, false, {L"a", L"b", L"c", L"d", L"e"}},
        {"no target", {1}, 1, -1, true, false, {L"a", L"b", L"c", L"d", L"e"}},
    };
    for (const Case& c : cases) {
        DayValueWorkList list;
        list.Load({Weekly(0, L"a"), Weekly(0, L"b"), Weekly(0, L"c"), Weekly(0, L"d"), Weekly(0, L"e")});
        // Pointers are collected before the move, because the indexes no longer fit afterwards.
        std::vector<DayValueRow*> selected;
        for (int i : c.selected)
            selected.push_back(&list.Row(static_cast<size_t>(i)));
        DayValueRow* focused = &list.Row(static_cast<size_t>(c.focused));
        DayValueRow* target = c.target >= 0 ? &list.Row(static_cast<size_t>(c.target)) : nullptr;
        EXPECT_EQ(list.MoveSelectedRules(target, c.after, selected, focused), c.moved) << c.name;
        EXPECT_EQ(Names(list), c.want) << c.name;
        // The test marks no row itself, so these flags come from the move, which leaves the block
        // selected and the focus on its row.
        if (c.moved) {
            for (DayValueRow* row : selected)
                EXPECT_TRUE(row->selected) << c.name;
            EXPECT_TRUE(focused->focused) << c.name;
        }
    }
}

TEST(DayValueWorkList, PresetsReplaceSingleDayRulesAndEmptyNamesOnlyRemove)
{
    DayValueWorkList list;
    list.Load({Single(2024, 5, 3, L"old"), Dated(Day(2024, 5, 3), Day(2024, 5, 4), L"range"),
               Single(2024, 5, 6, L"gone"), Weekly(0, L"sunday")});
    list.RebuildYearFilter();
    list.ChooseFilter(L"曜日");
    auto preset = std::make_shared<CCalendar>();
    preset->SetRules(nullptr);
    // The first rule replaces "old", the second has no name and so only removes "gone", and the
    // third adds a day that had no rule. "range" stays although it begins on 05-03, because it
    // covers two days.
    std::vector<DayValue> rules = {Single(2024, 5, 3, L"new"), Single(2024, 5, 6, L""), Single(2025, 1, 1, L"元日")};
    preset->SetRules(&rules);
    list.ApplyPresets({preset});
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"range", L"sunday", L"new", L"元日"}));
    // The weekday filter would hide the added date rules, so it falls back to showing everything.
    EXPECT_EQ(list.FilterText(), L"すべて");
    // Every rule the presets added is selected, whereas AddRule leaves only the newest one so.
    EXPECT_TRUE(list.Row(2).selected);
    EXPECT_TRUE(list.Row(3).selected);
    EXPECT_EQ(FilterTexts(list).back(), L"2025年");

    // Nothing is removed for a date that is not set.
    list.RemoveSingleDayRules(DateValue::Null());
    list.RemoveSingleDayRules(DateValue(0.0));
    EXPECT_EQ(list.Size(), 4u);
}

TEST(DayValueWorkList, SortAllUsesTheRuleOrder)
{
    DayValueWorkList list;
    list.Load({Single(2024, 1, 1, L"元日"), Weekly(6, L"土"), Weekly(0, L"日")});
    // Weekdays come first, Sunday before Saturday, then the date rule.
    list.SortAll();
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"日", L"土", L"元日"}));
}
