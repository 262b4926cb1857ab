/*
 * Translates the settings into the list of columns and back into stored widths.
 * BuildViewColumnLayout puts the chart last, and SaveViewColumnWidths relies on that position to
 * leave it out. The numbers of user columns tie together the settings sections, the visible bits
 * and the sort commands.
 */
#include "view/ViewColumnLayout.h"

#include "foundation/settings/Profile.h"

#include <algorithm>
#include <cstdio>

std::wstring UserColumnSection(int number)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"Column%02d", number);
    return buffer;
}

std::wstring ColumnWidthKey(const ViewColumnSpec& column) { return column.key + L"CX"; }

ViewColumnLayout BuildViewColumnLayout(const CProfile& store, int chartWidth)
{
    ViewColumnLayout layout;
    layout.sort_captions.push_back(L"状態");
    // Lists every user column, enabled or not, so that index n of the captions is user column n.
    // An unnamed column 3 appears as "3:ユーザ定義3".
    for (int n = 1; n <= kUserColumnCount; ++n) {
        std::wstring name = store.Get(UserColumnSection(n), keys::UserColumnName);
        if (name.empty())
            name = L"ユーザ定義" + std::to_wstring(n);
        layout.sort_captions.push_back(std::to_wstring(n) + L":" + name);
    }
    layout.text_layout = store.Get(keys::ColumnLayout);

    layout.columns.push_back({ViewColumnKind::Node, 0, L"Node", L"名称", L"", 0});
    layout.visible.set(0);
    const bool status = store.Get(keys::ViewStatusEnable);
    if (status)
        layout.columns.push_back({ViewColumnKind::Status, 0, L"Status", L"状態", L"", 0});
    layout.visible.set(1, status);
    for (int n = 1; n <= kUserColumnCount; ++n) {
        const std::wstring section = UserColumnSection(n);
        const bool enabled = store.Get(section, keys::UserColumnEnable);
        // Bits 0 and 1 belong to name and status, so column 20 takes bit 21, the last of the 22.
        layout.visible.set(static_cast<size_t>(n) + 1, enabled);
        if (enabled)
            layout.columns.push_back({ViewColumnKind::User, n, L"User" + std::to_wstring(n),
                                      store.Get(section, keys::UserColumnName), store.Get(section, keys::UserColumnDefault),
                                      0});
    }
    // Runs before the chart is added, so the chart's width comes from the caller and not from the
    // settings. A stored width of 10 becomes 40; a missing one becomes 80.
    for (ViewColumnSpec& column : layout.columns)
        column.width = std::max(kMinColumnWidth, store.GetInt(L"View", ColumnWidthKey(column), kDefaultColumnWidth));
    layout.columns.push_back({ViewColumnKind::Chart, 0, L"Chart", L"", L"", std::max(0, chartWidth)});
    return layout;
}

void SaveViewColumnWidths(CProfile& store, const std::vector<ViewColumnSpec>& columns,
                          const std::function<bool(const ViewColumnSpec&)>& writes)
{
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        if (!writes || writes(columns[i]))
            store.SetInt(L"View", ColumnWidthKey(columns[i]), columns[i].width);
}

int CaptionSortCommand(const ViewColumnSpec& column)
{
    // Tested before the kind, so a user column with this caption sorts by priority and not by its
    // own number.
    if (column.caption == L"[優先度]")
        return kCmdSortByPriority;
    switch (column.kind) {
    case ViewColumnKind::Node: return kCmdSortByDate;
    case ViewColumnKind::Status: return kCmdSortByStatus;
    // User column 5 gives 33177 + 5 = 33182.
    case ViewColumnKind::User: return kCmdSortByStatus + column.number;
    case ViewColumnKind::Chart: return 0;
    }
    return 0;
}
