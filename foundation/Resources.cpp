/*
 * Finds an embedded resource by type and name in a linear scan of the table, ignoring the case of
 * ASCII letters; the first match wins.
 */
#include "foundation/Resources.h"

namespace {

bool SameNoCase(std::wstring_view a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - 32);
        if (x != y)
            return false;
    }
    // Both texts must end together, otherwise "AB" would match "ABC".
    return i == a.size() && b[i] == 0;
}

} // namespace

bool FindResourceData(std::wstring_view type, std::wstring_view name, ResourceData& out)
{
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (SameNoCase(type, r.type) && SameNoCase(name, r.name)) {
            out.data = r.data;
            out.size = r.size;
            return true;
        }
    }
    // A miss clears the result, so nothing from an earlier lookup remains in it.
    out = ResourceData{};
    return false;
}
