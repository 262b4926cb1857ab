// Cryptographic random bytes from the kernel (getrandom). There is no
// fallback to a time-seeded generator: when the kernel cannot deliver, the
// call throws std::system_error.
#pragma once

#include <cstddef>
#include <cstdint>

void FillRandomBytes(void* out, size_t length);
uint32_t RandomWord32();
