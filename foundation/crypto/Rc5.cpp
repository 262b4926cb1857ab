/*
 * Encrypts and decrypts areas of 8-byte words in place with the RC5 schedule, two words per block.
 * Encryption runs the blocks first and the XOR chain second, so decryption must remove the chain
 * before it touches the blocks.
 */
#include "foundation/crypto/Rc5.h"

#include "foundation/crypto/Rc5Core.h"

namespace {

using Schedule64 = rc5::Schedule<uint64_t, 16>;

} // namespace

void Rc5Encrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    const uint32_t n = length / 8;
    if (n < 2)
        return;
    Schedule64 schedule(key, keyLength);
    // With n = 5 this handles words 0 to 3; word 4 has no partner and is changed only by the
    // chain.
    for (uint32_t j = 0; 2 * j + 1 < n; ++j) {
        uint64_t a = rc5::Load<uint64_t>(data + 16 * j), b = rc5::Load<uint64_t>(data + 16 * j + 8);
        schedule.Encrypt(a, b);
        rc5::Store(data + 16 * j, a);
        rc5::Store(data + 16 * j + 8, b);
    }
    uint64_t previous = rc5::Load<uint64_t>(data);
    for (uint32_t k = 1; k < n; ++k) {
        uint64_t w = rc5::Load<uint64_t>(data + 8 * k) ^ previous;
        rc5::Store(data + 8 * k, w);
        previous = w;
    }
}

void Rc5Decrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    const uint32_t n = length / 8;
    if (n < 2)
        return;
    // Runs from the end down, because each word needs its predecessor still in chained form.
    for (uint32_t k = n - 1; k >= 1; --k)
        rc5::Store(data + 8 * k, rc5::Load<uint64_t>(data + 8 * k) ^ rc5::Load<uint64_t>(data + 8 * (k - 1)));
    Schedule64 schedule(key, keyLength);
    for (uint32_t j = 0; 2 * j + 1 < n; ++j) {
        uint64_t a = rc5::Load<uint64_t>(data + 16 * j), b = rc5::Load<uint64_t>(data + 16 * j + 8);
        schedule.Decrypt(a, b);
        rc5::Store(data + 16 * j, a);
        rc5::Store(data + 16 * j + 8, b);
    }
}
