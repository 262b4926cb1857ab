/*
 * Joins two random words into one 64-bit hash seed.
 */
#include "model/MergeIds.h"

#include "foundation/crypto/Random.h"

namespace merge {

// Widened first, to make room for the shift by 32.
uint64_t NewIdHashSeed() { return (static_cast<uint64_t>(RandomWord32()) << 32) | RandomWord32(); }

} // namespace merge
