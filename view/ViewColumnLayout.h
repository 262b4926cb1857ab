// The columns of a view's list without a window: which columns the settings
// enable (name, status, user columns 1 to 20, chart, in this order), their
// settings keys, captions and widths, the document's visible-column bits,
// the sort captions of the sort menu, the saving of the widths, and which
// sort command a click on a column's caption gives.
#pragma once

#include <bitset>
#include <functional>
#include <string>
#include <vector>

class CProfile;

enum class ViewColumnKind { Node, Status, User, Chart };

inline constexpr int kUserColumnCount = 20;
inline constexpr int kDefaultColumnWidth = 80;
inline constexpr int kMinColumnWidth = 40;

struct ViewColumnSpec {
    ViewColumnKind kind = ViewColumnKind::Node;
    int number = 0;              // user columns: 1 to 20
    std::wstring key;            // "Node", "Status", "User%d", "Chart"
    std::wstring caption;        // the header caption
    std::wstring default_template; // user columns: shown when a task has no value
    int width = kDefaultColumnWidth;
};

struct ViewColumnLayout {
    std::vector<ViewColumnSpec> columns;
    std::bitset<22> visible;     // bit 0 name, bit 1 status, bit n + 1 user column n
    std::vector<std::wstring> sort_captions; // "状態", then "n:" + name of each user column
    int text_layout = 0;         // [Column] "Layout": 0 centre, 1 left, 2 right
};

// "Column%02d" of a user column.
std::wstring UserColumnSection(int number);
// The [View] key of a column's width: its key followed by "CX".
std::wstring ColumnWidthKey(const ViewColumnSpec& column);

// Builds the layout from the settings; the chart column's width is
// chartWidth (the effective day width times the whole visible days).
ViewColumnLayout BuildViewColumnLayout(const CProfile& store, int chartWidth);

// Writes [View] key + "CX" of every column but the last; with `writes`,
// only of the columns it answers true for.
void SaveViewColumnWidths(CProfile& store, const std::vector<ViewColumnSpec>& columns,
                          const std::function<bool(const ViewColumnSpec&)>& writes = {});

// Sort commands of the main window.
inline constexpr int kCmdSortByDate = 32871;
inline constexpr int kCmdSortByPriority = 33130;
inline constexpr int kCmdSortByStatus = 33177; // user column n: 33177 + n

// The command a caption click sends for the column: by priority for the
// caption "[優先度]", by date for the name column, by the status key for the
// status column and by the user column's own key for a user column, whatever
// columns are hidden before it; 0 (nothing) for the chart column.
int CaptionSortCommand(const ViewColumnSpec& column);
