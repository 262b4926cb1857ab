/*
 * Encrypts and decrypts a buffer in place with RC5 on 64-bit words and 16 rounds, combined with an
 * XOR chain across the words. Each call expands the key into a Schedule on its stack, which wipes
 * itself when the call ends. Encryption ciphers the 16-byte pairs first and chains afterwards, so
 * decryption has to undo the chain before it touches the pairs.
 */
#include "foundation/Rc5.h"

#include <algorithm>
#include <cstring>
#include <string.h>
#include <vector>

namespace {

constexpr int kRounds = 16;
constexpr int kSubkeys = 2 * (kRounds + 1);
constexpr uint64_t kP64 = 0xB7E151628AED2A6Bull;
constexpr uint64_t kQ64 = 0x9E3779B97F4A7C15ull;

inline uint64_t Rotl(uint64_t x, uint64_t s)
{
    // Counts come from the data and are taken modulo 64. Zero is handled apart because the
    // opposite shift would then be by 64, which is undefined.
    s &= 63;
    return s ? (x << s) | (x >> (64 - s)) : x;
}

inline uint64_t Rotr(uint64_t x, uint64_t s)
{
    s &= 63;
    return s ? (x >> s) | (x << (64 - s)) : x;
}

// Little-endian on every host: the bytes 01 02 followed by six zeros give 0x0201.
inline uint64_t LoadWord(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void StoreWord(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The expanded key of one call; wiped when it goes.
struct Schedule {
    uint64_t s[kSubkeys];

    Schedule(const uint8_t* key, uint32_t keyLength)
    {
        // Whole key words only; no whole word acts as one zero word, so
        // the mixing below never divides by zero.
        const size_t c = std::max<size_t>(1, keyLength / 8);
        std::vector<uint64_t> l(c, 0);
        for (size_t i = 0; i < keyLength / 8; ++i)
            l[i] = LoadWord(key + 8 * i);
        s[0] = kP64;
        for (int i = 1; i < kSubkeys; ++i)
            s[i] = s[i - 1] + kQ64;
        uint64_t a = 0, b = 0;
        size_t i = 0, j = 0;
        // Three passes over the longer array: a 16-byte key gives c = 2, so 34 subkeys make 102
        // steps.
        const size_t steps = 3 * std::max<size_t>(kSubkeys, c);
        for (size_t k = 0; k < steps; ++k) {
            a = s[i] = Rotl(s[i] + a + b, 3);
            b = l[j] = Rotl(l[j] + a + b, a + b);
            i = (i + 1) % kSubkeys;
            j = (j + 1) % c;
        }
        // Wiped before the vector frees its memory; explicit_bzero is not optimised away as a
        // plain memset could be.
        explicit_bzero(l.data(), l.size() * sizeof(uint64_t));
        a = b = 0;
    }
    ~Schedule() { explicit_bzero(s, sizeof s); }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    void Encrypt(uint64_t& a, uint64_t& b) const
    {
        a += s[0];
        b += s[1];
        for (int r = 1; r <= kRounds; ++r) {
            a = Rotl(a ^ b, b) + s[2 * r];
            b = Rotl(b ^ a, a) + s[2 * r + 1];
        }
    }

    void Decrypt(uint64_t& a, uint64_t& b) const
    {
        for (int r = kRounds; r >= 1; --r) {
            // b goes first because encryption changed it last, using the a that is still present
            // here.
            b = Rotr(b - s[2 * r + 1], a) ^ a;
            a = Rotr(a - s[2 * r], b) ^ b;
        }
        b -= s[1];
        a -= s[0];
    }
};

} // namespace

void Rc5Encrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    const uint32_t n = length / 8;
    if (n < 2)
        return;
    Schedule schedule(key, keyLength);
    for (uint32_t j = 0; 2 * j + 1 < n; ++j) {
        uint64_t a = LoadWord(data + 16 * j), b = LoadWord(data + 16 * j + 8);
        schedule.Encrypt(a, b);
        StoreWord(data + 16 * j, a);
        StoreWord(data + 16 * j + 8, b);
    }
    // Each word is XORed with the chained word before it, not the plain cipher output: w0, w1^w0,
    // w2^w1^w0.
    uint64_t previous = LoadWord(data);
    for (uint32_t k = 1; k < n; ++k) {
        uint64_t w = LoadWord(data + 8 * k) ^ previous;
        StoreWord(data + 8 * k, w);
        previous = w;
    }
}

void Rc5Decrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    const uint32_t n = length / 8;
    if (n < 2)
        return;
    // Runs from the end so that word k - 1 is still chained when word k needs it. The check above
    // keeps n - 1 from wrapping.
    for (uint32_t k = n - 1; k >= 1; --k)
        StoreWord(data + 8 * k, LoadWord(data + 8 * k) ^ LoadWord(data + 8 * (k - 1)));
    Schedule schedule(key, keyLength);
    for (uint32_t j = 0; 2 * j + 1 < n; ++j) {
        uint64_t a = LoadWord(data + 16 * j), b = LoadWord(data + 16 * j + 8);
        schedule.Decrypt(a, b);
        StoreWord(data + 16 * j, a);
        StoreWord(data + 16 * j + 8, b);
    }
}
