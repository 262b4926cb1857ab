// The RC5 block cipher for a word type W (uint32_t or uint64_t) and a round
// count, used by Rc5.cpp with 64-bit words and 16 rounds. The key's whole
// words are loaded little-endian; a key without a whole word acts as one zero
// word. The schedule is wiped when it goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string.h>
#include <vector>

namespace rc5 {

// Left undefined for other types, so a Schedule over a word size without constants does not
// compile.
template <typename W>
struct Magic;
template <>
struct Magic<uint32_t> {
    static constexpr uint32_t P = 0xB7E15163u;
    static constexpr uint32_t Q = 0x9E3779B9u;
};
template <>
struct Magic<uint64_t> {
    static constexpr uint64_t P = 0xB7E151628AED2A6Bull;
    static constexpr uint64_t Q = 0x9E3779B97F4A7C15ull;
};

// Only the low bits of s count: for 64-bit words, 70 rotates by 6. A count of zero is split off
// because shifting by the full width is undefined.
template <typename W>
inline W Rotl(W x, W s)
{
    constexpr unsigned bits = sizeof(W) * 8;
    unsigned n = static_cast<unsigned>(s & (bits - 1));
    return n ? static_cast<W>((x << n) | (x >> (bits - n))) : x;
}

template <typename W>
inline W Rotr(W x, W s)
{
    constexpr unsigned bits = sizeof(W) * 8;
    unsigned n = static_cast<unsigned>(s & (bits - 1));
    return n ? static_cast<W>((x >> n) | (x << (bits - n))) : x;
}

// Starts at the highest address so that p[0] ends up lowest: bytes 01 02 followed by zeros give
// 0x0201. Working bytewise makes it independent of host byte order and alignment.
template <typename W>
inline W Load(const uint8_t* p)
{
    W v = 0;
    for (int i = static_cast<int>(sizeof(W)) - 1; i >= 0; --i)
        v = static_cast<W>((v << 8) | p[i]);
    return v;
}

template <typename W>
inline void Store(uint8_t* p, W v)
{
    for (size_t i = 0; i < sizeof(W); ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename W, int Rounds>
class Schedule {
public:
    // One pair is added before the first round and one pair in each round: 16 rounds need 34.
    static constexpr int kSubkeys = 2 * (Rounds + 1);

    Schedule(const uint8_t* key, size_t keyLength)
    {
        constexpr size_t u = sizeof(W);
        const size_t whole = keyLength / u;
        // A 20-byte key with 8-byte words has two whole words, and its last four bytes are
        // ignored. The minimum of one keeps the modulo by c valid for short keys.
        const size_t c = std::max<size_t>(1, whole);
        std::vector<W> l(c, 0);
        for (size_t i = 0; i < whole; ++i)
            l[i] = Load<W>(key + u * i);
        s_[0] = Magic<W>::P;
        for (int i = 1; i < kSubkeys; ++i)
            s_[i] = static_cast<W>(s_[i - 1] + Magic<W>::Q);
        W a = 0, b = 0;
        size_t i = 0, j = 0;
        // Gives the longer table three full passes. With 34 subkeys and a 4-word key that is 102
        // steps, while the key words are cycled 25 and a half times.
        const size_t steps = 3 * std::max<size_t>(kSubkeys, c);
        for (size_t k = 0; k < steps; ++k) {
            // The new a feeds into b, and both carry over to the next step, so these two lines
            // cannot be swapped.
            a = s_[i] = Rotl<W>(static_cast<W>(s_[i] + a + b), 3);
            b = l[j] = Rotl<W>(static_cast<W>(l[j] + a + b), static_cast<W>(a + b));
            i = (i + 1) % kSubkeys;
            j = (j + 1) % c;
        }
        // These words hold key material, so they are cleared before the vector frees them.
        explicit_bzero(l.data(), l.size() * sizeof(W));
    }
    ~Schedule() { explicit_bzero(s_, sizeof s_); }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // The rotation amounts come from the data: b turns the first half, and the updated a turns the
    // second.
    void Encrypt(W& a, W& b) const
    {
        a = static_cast<W>(a + s_[0]);
        b = static_cast<W>(b + s_[1]);
        for (int r = 1; r <= Rounds; ++r) {
            a = static_cast<W>(Rotl<W>(a ^ b, b) + s_[2 * r]);
            b = static_cast<W>(Rotl<W>(b ^ a, a) + s_[2 * r + 1]);
        }
    }

    // Undoes the rounds from last to first. Within a round b goes first, because a still has the
    // value that rotated b in Encrypt.
    void Decrypt(W& a, W& b) const
    {
        for (int r = Rounds; r >= 1; --r) {
            b = static_cast<W>(Rotr<W>(static_cast<W>(b - s_[2 * r + 1]), a) ^ a);
            a = static_cast<W>(Rotr<W>(static_cast<W>(a - s_[2 * r]), b) ^ b);
        }
        b = static_cast<W>(b - s_[1]);
        a = static_cast<W>(a - s_[0]);
    }

private:
    W s_[kSubkeys];
};

} // namespace rc5
