// Task ids as keys of the merge's tables: a keyed hash and a plain comparison
// (inline: the tables call them once per task).
#pragma once

#include "foundation/base/Guid.h"

#include <cstdint>
#include <cstring>

namespace merge {

// A fresh random key for one table.
uint64_t NewIdHashSeed();

// Ids come from files: the mix is keyed by a random seed per table, so that
// a crafted file cannot pile its ids onto one probe chain or one partition.
inline uint64_t HashId(const GUID& id, uint64_t seed)
{
    uint64_t a, b;
    std::memcpy(&a, &id, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&id) + 8, 8);
    uint64_t h = (a ^ seed) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 32) ^ b) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

// The 16 bytes of the two ids are equal.
inline bool SameId(const GUID& a, const GUID& b)
{
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, &a, 8);
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
    std::memcpy(&b0, &b, 8);
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
    return a0 == b0 && a1 == b1;
}

} // namespace merge
