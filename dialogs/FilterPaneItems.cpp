/*
 * Builds the label and data tables that the filter panes show, and finds an item by the start of
 * its label. Fixed labels are numbered by Indexed, day and month values pass through Biased, and
 * the remaining tables loop over the model's name functions. Each call returns a fresh vector, so
 * nothing is shared between callers.
 */
#include "dialogs/FilterPaneItems.h"

#include "model/FilterDates.h"
#include "model/FilterNames.h"


namespace filterpane {

namespace {

// The data is the position in the braces, so reordering the labels changes what a stored number
// means.
std::vector<Item> Indexed(std::initializer_list<const wchar_t*> labels)
{
    std::vector<Item> items;
    int32_t i = 0;
    for (const wchar_t* label : labels)
        items.push_back({label, i++});
    return items;
}

// The label is made from the plain value and only the data is shifted: -21 becomes 979, 0 becomes
// 1000 and 21 becomes 1021.
template <class Format>
std::vector<Item> Biased(std::initializer_list<int32_t> values, Format format)
{
    std::vector<Item> items;
    for (int32_t v : values)
        items.push_back({format(v), v + kValueBias});
    return items;
}

// Folds A to Z only; kana and full-width letters have to match exactly.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

} // namespace

std::vector<Item> TextTargetItems()
{
    std::vector<Item> items;
    for (int32_t target = kTextTargetName; target <= kTextTargetUser10; ++target)
        items.push_back({GetTextTargetName(target), target});
    return items;
}

std::vector<Item> ContainsItems() { return Indexed({L"含む", L"含まない"}); }
std::vector<Item> NegateItems() { return Indexed({L"である場合", L"である場合を除く"}); }

std::vector<Item> StateItems()
{
    std::vector<Item> items;
    for (int32_t i = 0; i < 5; ++i)
        items.push_back({GetStateName(i), i});
    return items;
}

std::vector<Item> PriorityItems()
{
    std::vector<Item> items;
    for (int32_t i = 0; i < 5; ++i)
        items.push_back({GetPriorityName(i), i});
    return items;
}

std::vector<Item> DayOffsetItems()
{
    return Biased({-21, -14, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 14, 21}, FormatDayOffset);
}

std::vector<Item> DayLengthItems()
{
    return Biased({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21}, FormatDayCount);
}

std::vector<Item> MonthOffsetItems()
{
    return Biased({-18, -12, -6, -3, -2, -1, 0, 1, 2, 3, 6, 12, 18}, FormatMonthOffset);
}

std::vector<Item> MonthLengthItems() { return Biased({1, 2, 3, 4, 5, 6, 12}, FormatMonthCount); }

std::vector<Item> TimestampItems() { return Indexed({L"作成日", L"更新日"}); }

std::vector<Item> WithinDaysItems()
{
    std::vector<Item> items;
    // These data values are the plain days, without kValueBias, unlike the lengths in
    // DayLengthItems.
    for (int32_t days : {1, 2, 3, 4, 5, 6, 7, 14, 21})
        items.push_back({FormatWithinDays(days), days});
    return items;
}

// The first match in list order wins: in ContainsItems, "含" gives 0 and "含まない" gives 1.
int IndexOfPrefix(const std::vector<Item>& items, const std::wstring& text)
{
    if (text.empty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::wstring& label = items[i].label;
        // A label shorter than the text cannot begin with it, and skipping it keeps label[k] in
        // bounds.
        if (label.size() < text.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < text.size() && same; ++k)
            same = FoldAscii(label[k]) == FoldAscii(text[k]);
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace filterpane
