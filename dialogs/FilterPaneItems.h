// The items of the filter condition panes' lists (label and item data, in
// list order) and the rules that pick an item for a stored value. Widget
// free: the panes fill their lists from these tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace filterpane {

struct Item {
    std::wstring label;
    int32_t data = 0;
};

// Offsets and lengths carry 1000 added to their value as item data.
inline constexpr int32_t kValueBias = 1000;

// The 14 text targets named by GetTextTargetName (data = target).
std::vector<Item> TextTargetItems();
// "含む", "含まない" and "である場合", "である場合を除く" (data = index).
std::vector<Item> ContainsItems();
std::vector<Item> NegateItems();
// "完了" to "日付未設定" and "緊急" to "D" (data = index).
std::vector<Item> StateItems();
std::vector<Item> PriorityItems();
// -21 .. 21 days and lengths 1 to 14 and 21 days; -18 .. 18 months and
// lengths 1 to 6 and 12 months (data = value + 1000).
std::vector<Item> DayOffsetItems();
std::vector<Item> DayLengthItems();
std::vector<Item> MonthOffsetItems();
std::vector<Item> MonthLengthItems();
// "作成日", "更新日" (data = index) and the periods 1 to 21 days (data =
// days).
std::vector<Item> TimestampItems();
std::vector<Item> WithinDaysItems();

// The first item whose label begins with `text` (ignoring ASCII letter
// case); -1 when none does or the text is empty.
int IndexOfPrefix(const std::vector<Item>& items, const std::wstring& text);

} // namespace filterpane
