/*
 * Keeps recent search texts in memory and exchanges them with the settings as one CSV value. Load
 * and Commit change only the list; nothing is written to the profile until Save.
 */
#include "shell/frame/FindHistory.h"

#include "foundation/settings/Profile.h"
#include "foundation/text/TextHelpers.h"

#include <algorithm>

namespace frame {

int FindHistory::MaxCount(const CProfile& profile)
{
    return std::max(0, static_cast<int>(profile.Get(keys::FinderMaxCount)));
}

void FindHistory::Load(const CProfile& profile)
{
    // Clearing first means that each early return below leaves an empty history.
    entries_.clear();
    const int max = MaxCount(profile);
    if (max == 0)
        return;
    std::vector<std::wstring> fields;
    if (SplitCsvLine(profile.Get(keys::FinderText), fields) <= 0)
        return;
    if (fields.size() > static_cast<size_t>(max))
        fields.resize(static_cast<size_t>(max));
    entries_ = std::move(fields);
}

bool FindHistory::Commit(const std::wstring& text, int maxCount)
{
    if (text.empty() || (!entries_.empty() && entries_.front() == text))
        return false;
    const auto same = std::find(entries_.begin(), entries_.end(), text);
    if (same != entries_.end())
        entries_.erase(same);
    entries_.insert(entries_.begin(), text);
    // One insertion needs at most one removal. With a limit of 3, committing "c" to a, b, c gives
    // c, a, b, and committing "d" then gives d, c, a.
    if (entries_.size() > static_cast<size_t>(std::max(0, maxCount)))
        entries_.pop_back();
    return true;
}

void FindHistory::Save(CProfile& profile) const
{
    const size_t max = static_cast<size_t>(MaxCount(profile));
    std::vector<std::wstring> fields(entries_.begin(), entries_.begin() + static_cast<long>(std::min(max, entries_.size())));
    std::wstring line;
    JoinCsvLine(fields, line);
    profile.Set(keys::FinderText, line);
}

} // namespace frame
