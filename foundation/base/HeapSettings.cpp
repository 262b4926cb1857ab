#include "foundation/base/HeapSettings.h"

#include <malloc.h>

namespace heap {

bool KeepFreedMemoryForReuse()
{
    bool ok = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) != 0;
    ok = ::mallopt(M_TOP_PAD, static_cast<int>(kGrowthPad)) != 0 && ok;
    ok = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)) != 0 && ok;
    return ok;
}

} // namespace heap
