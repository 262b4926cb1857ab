#include "panes/DetailsPageValues.h"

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
    if (ValuesOf(properties) == values)
        return false;
    size_t size = properties.size();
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
