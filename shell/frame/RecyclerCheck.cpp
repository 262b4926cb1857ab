/*
 * Dates the last look at the bin's size and counts its tasks, so a caller can store today, ask
 * whether another look is due and measure the bin.
 */
#include "shell/frame/RecyclerCheck.h"

#include "foundation/settings/Profile.h"
#include "model/Task.h"

#include <cmath>

namespace frame {

DateValue ReadRecyclerCheckDate(const CProfile& profile)
{
    const DateValue date = ParseDateText(profile.Get(keys::RecyclerSizeCheckDate));
    if (!date.IsValid())
        return DateValue::FromDate(2000, 1, 1);
    return DateValue(std::floor(date.Value()));
}

void StoreRecyclerCheckDate(CProfile& profile, const DateValue& today)
{
    profile.Set(keys::RecyclerSizeCheckDate, FormatDateText(DateValue(std::floor(today.Value()))));
}

int64_t DaysSinceRecyclerCheck(const CProfile& profile, const DateValue& now)
{
    const double days = now.Value() - ReadRecyclerCheckDate(profile).Value();
    // With day 100 stored, a now of 107.5 gives 8, which is due, while 107.4 gives 7 and is not.
    return static_cast<int64_t>(days < 0 ? days - 0.5 : days + 0.5);
}

bool IsRecyclerCheckDue(int64_t days) { return days > 7 || days < 0; }

size_t CountDescendants(const CTask* node)
{
    if (node == nullptr)
        return 0;
    size_t count = 0;
    for (const TaskPtr& child : node->children)
        count += 1 + CountDescendants(child.get());
    return count;
}

} // namespace frame
