// Cryptographic random bytes from the kernel (getrandom). There is no
// fallback to a time-seeded generator: when the kernel cannot deliver, the
// call throws std::system_error.
#pragma once

#include <cstddef>
#include <cstdint>

void FillRandomBytes(void* out, size_t length);
// The same bytes' quality for small requests, served from a per-thread block
// of kernel random bytes (refilled with one call per 256 bytes, dropped after
// a fork).
void FillRandomBytesPooled(void* out, size_t length);
uint32_t RandomWord32();
