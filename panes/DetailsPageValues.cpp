/*
 * Copies a task's ten shown values out of its property list and writes edited ones back, resizing
 * the list by the last non-empty value and a floor.
 */
#include "panes/DetailsPageValues.h"

#include <algorithm>

namespace detailspage {

ShownValues ValuesOf(const std::vector<std::wstring>& properties)
{
    ShownValues values;
    for (size_t k = 1; k <= kShownValues && k < properties.size(); ++k)
        values[k - 1] = properties[k];
    return values;
}

bool StoreValues(std::vector<std::wstring>& properties, const ShownValues& values)
{
    return StoreValues(properties, values, properties.size());
}

bool StoreValues(std::vector<std::wstring>& properties, const ShownValues& values, size_t floor)
{
    if (ValuesOf(properties) == values)
        return false;
    // The status text and the places beyond the shown values are kept.
    size_t size = std::max(floor, properties.empty() || properties[0].empty() ? 0 : size_t{1});
    if (properties.size() > kShownValues + 1)
        size = std::max(size, properties.size());
    // Searches from the back, so the first hit is the last non-empty value: in a short list with
    // only value 3 filled and floor 2, size becomes 4, places 0 to 3.
    for (size_t k = kShownValues; k >= 1; --k) {
        if (!values[k - 1].empty()) {
            size = std::max(size, k + 1);
            break;
        }
    }
    properties.resize(size);
    for (size_t k = 1; k <= kShownValues && k < properties.size(); ++k)
        properties[k] = values[k - 1];
    return true;
}

} // namespace detailspage
