/*
 * Gathers the tasks for each shortcut tab from the document, formats their change time and icon
 * number, and clears bookmarks through the document's change calls. Nothing is kept between calls:
 * lists are built afresh from the document and hold plain pointers to its tasks.
 */
#include "panes/ShortcutEntries.h"

#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "model/Task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kHalfSecond = 0.5 / 86400.0;

// Whole days from the change to now, truncated toward zero, a change within
// half a second of a day boundary counting as on it.
long ElapsedDays(const DateValue& changed, const DateValue& now)
{
    const double elapsed = now - changed;
    // A change 0.3 seconds short of 7 days old gives 7, one 7.9 days old also 7, and one 12 hours
    // ahead of now gives 0.
    return static_cast<long>(std::trunc(elapsed + (elapsed >= 0.0 ? kHalfSecond : -kHalfSecond)));
}

} // namespace

std::vector<ShortcutEntry> CollectShortcutEntries(CVornDoc& doc, int tab, const DateValue& now)
{
    std::vector<CTask*> entries;
    switch (tab) {
    case kShortcutFiles: doc.GetFileList(entries); break;
    case kShortcutBookmarks:
        for (CTask* task : doc.GetTaskCache()) {
            if (!task->bookmark)
                continue;
            entries.push_back(task);
            // Stops at 101 entries, which still tells a list over the limit from one of exactly
            // 100.
            if (entries.size() > kShortcutRowLimit)
                break;
        }
        break;
    case kShortcutRecent:
        for (CTask* task : doc.GetTaskCache()) {
            if (doc.IsFileNode(task) || task->folder || !IsDateSet(task->mt))
                continue;
            const long days = ElapsedDays(task->mt, now);
            // Changes a full day or more ahead of now come out negative and are dropped.
            if (days >= 0 && days <= kRecentDays)
                entries.push_back(task);
        }
        // Stable, so tasks with equal times keep their cache order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const CTask* a, const CTask* b) { return a->mt.Value() > b->mt.Value(); });
        break;
    default: break;
    }
    return entries;
}

std::wstring FormatShortcutTime(const DateValue& time)
{
    CivilDateTime civil;
    // A time with no civil form gives empty text. 5 March, 9:07 gives "3/5 09:07".
    if (!time.GetCivil(civil))
        return std::wstring();
    wchar_t text[32];
    std::swprintf(text, 32, L"%d/%d %02d:%02d", civil.month, civil.day, civil.hour, civil.minute);
    return text;
}

int ShortcutIconIndex(const CVornDoc& doc, const CTask* task)
{
    if (task == nullptr)
        return 8;
    const int base = doc.IsFileNode(task) ? 4 : (task->folder ? 0 : 8);
    // A file node with colour 3 gives 4 + 300 = 304.
    return task->icon_color > 0 ? base + 100 * task->icon_color : base;
}

bool RemoveBookmarks(CVornDoc& doc, const std::vector<CTask*>& tasks)
{
    bool changed = false;
    size_t restricted = 0;
    for (CTask* task : tasks) {
        if (task == nullptr || !task->bookmark)
            continue;
        // Read-only tasks keep their bookmark, but only the restricted ones are counted for the
        // message.
        if (doc.IsTaskReadOnly(task)) {
            if (doc.IsTaskRestricted(task))
                ++restricted;
            continue;
        }
        // Noted before the flag changes. The single commit after the loop covers all the tasks,
        // and a task listed twice is skipped the second time.
        doc.NoteTaskChange(task);
        task->bookmark = false;
        task->SetDirty();
        changed = true;
    }
    if (changed)
        doc.CommitTaskChange();
    // The bookmarks an owner restriction kept are not taken for removed.
    if (restricted > 0)
        TellRestricted(RestrictedLeftAloneText(restricted, RestrictedEdit::Change));
    return changed;
}
