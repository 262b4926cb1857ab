// Where a writer that produces bytes piece by piece sends them: a file being
// written, a buffer, a hash. A writer calls Write as often as it likes and
// stops at the first false.
#pragma once

#include <cstddef>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes `size` bytes; false when they could not be taken (the sink then
    // stays failed and takes nothing more).
    virtual bool Write(const void* data, size_t size) = 0;
};
