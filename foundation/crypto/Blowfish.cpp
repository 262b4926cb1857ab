/*
 * Runs Blowfish over byte areas, each 8-byte block on its own with no chaining. Init comes first:
 * it expands the key into a State by running EncryptBlock on the very tables it is filling. Encode
 * and Decode then load two little-endian halves per block, pass them through EncryptBlock or
 * DecryptBlock and store them back. These calls only read the State, so one can serve many
 * buffers.
 */
#include "foundation/crypto/Blowfish.h"

#include <cstring>
#include <string.h>

namespace Blowfish {

namespace {

// The sums wrap modulo 2^32, and the order add, XOR, add must stay, because mixing the two
// operations differently gives other results.
inline uint32_t F(const State& st, uint32_t x)
{
    return ((st.s[0][x >> 24] + st.s[1][(x >> 16) & 0xFF]) ^ st.s[2][(x >> 8) & 0xFF]) + st.s[3][x & 0xFF];
}

inline uint32_t LoadLe(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLe(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

State::~State()
{
    explicit_bzero(p, sizeof p);
    explicit_bzero(s, sizeof s);
}

void EncryptBlock(const State& st, uint32_t& left, uint32_t& right)
{
    uint32_t l = left, r = right;
    // Each pass does two rounds with the halves trading roles, which saves a swap; i covers p[0]
    // to p[15].
    for (int i = 0; i < 16; i += 2) {
        l ^= st.p[i];
        r ^= F(st, l);
        r ^= st.p[i + 1];
        l ^= F(st, r);
    }
    l ^= st.p[16];
    r ^= st.p[17];
    // The halves go out crossed, so DecryptBlock, which first XORs p[17] into its left half, meets
    // the value p[17] was XORed into here.
    left = r;
    right = l;
}

void DecryptBlock(const State& st, uint32_t& left, uint32_t& right)
{
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= st.p[i];
        r ^= F(st, l);
        r ^= st.p[i - 1];
        l ^= F(st, r);
    }
    l ^= st.p[1];
    r ^= st.p[0];
    left = r;
    right = l;
}

std::unique_ptr<State> Init(const uint8_t* key, size_t keyLength)
{
    auto st = std::make_unique<State>();
    std::memcpy(st->p, kInitialP, sizeof st->p);
    std::memcpy(st->s, kInitialS, sizeof st->s);
    if (key && keyLength > 0) {
        size_t j = 0;
        // Eighteen words take 72 key bytes, wrapping round: a 5-byte key gives bytes 0,1,2,3 and
        // then 4,0,1,2.
        for (int i = 0; i < 18; ++i) {
            uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                word = (word << 8) | key[j];
                j = (j + 1) % keyLength;
            }
            st->p[i] ^= word;
        }
    }
    // One running block passes through all 521 encryptions, and each result replaces entries that
    // the next call already uses, so neither the order nor the carried l and r may change.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(*st, l, r);
        st->p[i] = l;
        st->p[i + 1] = r;
    }
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(*st, l, r);
            st->s[b][i] = l;
            st->s[b][i + 1] = r;
        }
    }
    return st;
}

uint32_t Encode(uint8_t* output, const uint8_t* input, const State& state, uint32_t length, uint32_t capacity)
{
    // Computed in 64 bits so that a length near 2^32 cannot wrap to a small value and pass the
    // capacity check.
    const uint64_t rounded = (static_cast<uint64_t>(length) + 7) / 8 * 8;
    if (rounded > capacity)
        return 0;
    const uint32_t whole = length / 8 * 8;
    for (uint32_t off = 0; off < whole; off += 8) {
        uint32_t l = LoadLe(input + off), r = LoadLe(input + off + 4);
        EncryptBlock(state, l, r);
        StoreLe(output + off, l);
        StoreLe(output + off + 4, r);
    }
    // For a length of 13, whole is 8 and rounded 16: five bytes are copied and three stay zero.
    if (whole < rounded) {
        uint8_t block[8] = {};
        std::memcpy(block, input + whole, length - whole);
        uint32_t l = LoadLe(block), r = LoadLe(block + 4);
        EncryptBlock(state, l, r);
        StoreLe(output + whole, l);
        StoreLe(output + whole + 4, r);
        explicit_bzero(block, sizeof block);
    }
    return static_cast<uint32_t>(rounded);
}

uint32_t Decode(uint32_t length, uint8_t* output, const uint8_t* input, const State& state, uint32_t capacity)
{
    uint64_t n = (static_cast<uint64_t>(length) + 7) / 8 * 8;
    // With length and capacity both 13, n is first 16 and is then cut to 8.
    const uint64_t limit = capacity / 8 * 8;
    if (n > limit)
        n = limit;
    for (uint64_t off = 0; off < n; off += 8) {
        uint32_t l = LoadLe(input + off), r = LoadLe(input + off + 4);
        DecryptBlock(state, l, r);
        StoreLe(output + off, l);
        StoreLe(output + off + 4, r);
    }
    return static_cast<uint32_t>(n);
}

} // namespace Blowfish
