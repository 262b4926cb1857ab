#include "dialogs/DayValueOrder.h"

#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace {

int WeekKey(const DayValue& rule) { return rule.week < 0 ? 10 : rule.week; }

// Whole seconds of a valid date on the straight line.
long long Seconds(const DateValue& date) { return std::llround(DateValue::ToLinear(date.Value()) * 86400.0); }

} // namespace

bool DayValueLess(const DayValue& a, const DayValue& b)
{
    const int ka = WeekKey(a);
    const int kb = WeekKey(b);
    if (ka != kb)
        return ka < kb;
    // Compared as "valid before not valid, then by value" so that the order
    // stays transitive whatever the dates' states are.
    const bool va = a.begin.IsValid();
    const bool vb = b.begin.IsValid();
    if (va != vb)
        return va;
    if (va) {
        const long long sa = Seconds(a.begin);
        const long long sb = Seconds(b.begin);
        if (sa != sb)
            return sa < sb;
    }
    return Utf16Compare(a.name, b.name) < 0;
}

void SortDayValues(std::vector<DayValue>& rules) { std::stable_sort(rules.begin(), rules.end(), DayValueLess); }
