// The shortcut pane without widgets: which tasks each of its tabs lists
// ("ファイル" the open files, "ブックマーク" the bookmarked tasks, "最近の更新"
// the tasks changed within seven days, newest first), the change time shown
// on the last tab, the row icon, and removing bookmarks through the
// document. UI thread only.
#pragma once

#include "foundation/base/DateValue.h"

#include <string>
#include <vector>

class CTask;
class CVornDoc;

// Rows a shortcut list shows at most.
inline constexpr size_t kShortcutRowLimit = 100;
// Changes listed on the recent tab are at most this many whole days old.
inline constexpr int kRecentDays = 7;

enum ShortcutTab : int { kShortcutFiles = 0, kShortcutBookmarks = 1, kShortcutRecent = 2 };

// One collected entry: the task of a row.
using ShortcutEntry = CTask*;

// The tab's entries in list order; the bookmark tab stops after
// kShortcutRowLimit + 1 entries. Any other tab gives none.
std::vector<ShortcutEntry> CollectShortcutEntries(CVornDoc& doc, int tab, const DateValue& now);

// "%d/%d %02d:%02d" (month, day, hour, minute) of a change time.
std::wstring FormatShortcutTime(const DateValue& time);

// The row's icon: 4 for a file node, 0 for a folder, 8 for a task, plus
// 100 times a positive icon colour.
int ShortcutIconIndex(const CVornDoc& doc, const CTask* task);

// Clears the bookmark of each bookmarked task that may be edited, in one
// undo step; true when any changed. Says how many bookmarks an owner
// restriction kept.
bool RemoveBookmarks(CVornDoc& doc, const std::vector<CTask*>& tasks);
