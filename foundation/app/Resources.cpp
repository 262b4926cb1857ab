/*
 * Searches the embedded resource table from front to back; the first entry matching type and name
 * wins, and a miss resets the caller's result to empty.
 */
#include "foundation/app/Resources.h"

#include "foundation/text/TextHelpers.h"

bool FindResourceData(std::wstring_view type, std::wstring_view name, ResourceData& out)
{
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (EqualsNoCaseAscii(type, r.type) && EqualsNoCaseAscii(name, r.name)) {
            out.data = r.data;
            out.size = r.size;
            return true;
        }
    }
    out = ResourceData{};
    return false;
}
