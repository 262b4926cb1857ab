/*
 * Takes over a task's data and joins two per-file maps into ours. The joins only add or replace
 * entries in ours; theirs stays unchanged, and at equal moments our entry is kept.
 */
#include "model/MergeRecords.h"

#include "model/Task.h"

// Assigns through the TASK base, so members that CTask itself adds are not copied.
void CopyTaskData(CTask& target, const CTask& source) { static_cast<TASK&>(target) = source; }

void MergeDeletions(OpenFileInfo& ours, const OpenFileInfo& theirs)
{
    for (const auto& [id, moment] : theirs.deletions) {
        auto it = ours.deletions.find(id);
        if (it == ours.deletions.end())
            ours.deletions.emplace(id, moment);
        else if (it->second < moment)
            it->second = moment;
    }
}

void MergeAccessLog(OpenFileInfo& ours, const OpenFileInfo& theirs)
{
    for (const auto& [key, entry] : theirs.access_log) {
        auto it = ours.access_log.find(key);
        if (it == ours.access_log.end())
            ours.access_log.emplace(key, entry);
        else if (it->second.mt < entry.mt)
            it->second = entry;
    }
}
