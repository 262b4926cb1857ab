// The recycle-bin offer of the idle pass: the date of the last size check
// ([Recycler] "SizeCheckDate", "yyyy/mm/dd"), the days since, and whether the
// bin is large enough to offer emptying it.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstddef>
#include <cstdint>

class CProfile;
class CTask;

namespace frame {

// A bin of this many tasks (all descendants) or more is offered for emptying.
inline constexpr size_t kRecyclerOfferLimit = 512;

// The stored date (date part only); 2000-01-01 when absent or unreadable.
DateValue ReadRecyclerCheckDate(const CProfile& profile);
// Stores the date part of `today`.
void StoreRecyclerCheckDate(CProfile& profile, const DateValue& today);
// now - the stored date, half a day added away from zero, truncated.
int64_t DaysSinceRecyclerCheck(const CProfile& profile, const DateValue& now);
// The check is due: more than 7 days since, or a stored date in the future.
bool IsRecyclerCheckDue(int64_t days);
// The tasks below the node, at every depth (the node itself not counted).
size_t CountDescendants(const CTask* node);

} // namespace frame
