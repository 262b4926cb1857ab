/*
 * Checks the Blowfish block functions against published vectors and against a reference
 * encryption. Each test prepares a state from a key with Init and hands it to Encode or Decode,
 * which return the number of bytes processed. The later tests are about lengths that are no
 * multiple of the 8-byte block: encoding pads with zeros if there is room, and decoding must not
 * leave the caller's area.
 */
#include "foundation/crypto/Blowfish.h"
#include "foundation/crypto/Cipher.h"

#include "tests/support/TestSupport.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace cryptotest;

using testsupport::FromHex;

// Encrypts its own copy of the data in place. Length and capacity are both the data size, so
// callers must pass whole blocks: 10 bytes would need room for 16, and the count check would fail.
Bytes Encode(const Bytes& key, Bytes data)
{
    auto state = Blowfish::Init(key.data(), key.size());
    uint32_t n = Blowfish::Encode(data.data(), data.data(), *state, static_cast<uint32_t>(data.size()),
                                  static_cast<uint32_t>(data.size()));
    EXPECT_EQ(n, data.size());
    return data;
}

} // namespace

TEST(Blowfish, PublishedVectorsInLittleEndianLayout)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher; // as published (big-endian halves)
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const Case& c : cases) {
        Bytes key = FromHex(c.key);
        // The published halves are big-endian, so plain and cipher texts are swapped before use.
        // The key is a plain byte string and stays as it is.
        Bytes expected = SwapHalves(FromHex(c.cipher));
        Bytes plain = SwapHalves(FromHex(c.plain));
        EXPECT_EQ(Encode(key, plain), expected) << c.key;
        EXPECT_EQ(ReferenceEncrypt(key, plain), expected) << c.key;
        auto state = Blowfish::Init(key.data(), key.size());
        Bytes back = expected;
        // Without a capacity argument the length of 8 also serves as the capacity, just enough for
        // one block.
        EXPECT_EQ(Blowfish::Decode(8, back.data(), back.data(), *state), 8u);
        EXPECT_EQ(back, plain);
    }
}

TEST(Blowfish, MatchesTheReferenceForManyKeyLengths)
{
    // Keys are used cyclically; beyond 72 bytes only the first 72 count.
    for (size_t keyLength : {1u, 3u, 4u, 7u, 8u, 16u, 20u, 25u, 56u, 64u, 71u, 72u}) {
        Bytes key = RandomBytes(keyLength, static_cast<unsigned>(keyLength));
        Bytes data = RandomBytes(64, 99);
        EXPECT_EQ(Encode(key, data), ReferenceEncrypt(key, data)) << keyLength;
    }
    // The key schedule mixes the key into 18 words of 4 bytes, 72 bytes in all, so bytes 73 to 80
    // of this key are never reached.
    Bytes longKey = RandomBytes(80, 7);
    Bytes prefix(longKey.begin(), longKey.begin() + 72);
    Bytes data = RandomBytes(16, 8);
    EXPECT_EQ(Encode(longKey, data), Encode(prefix, data));
}

TEST(Blowfish, EncodePadsTheLastBlockWithZeros)
{
    Bytes key = FromHex("0123456789ABCDEF");
    auto state = Blowfish::Init(key.data(), key.size());
    Bytes input = RandomBytes(10, 1); // exactly 10 readable bytes
    Bytes output(16, 0xEE);
    EXPECT_EQ(Blowfish::Encode(output.data(), input.data(), *state, 10, 16), 16u);
    Bytes padded = input;
    padded.resize(16, 0);
    EXPECT_EQ(output, ReferenceEncrypt(key, padded));

    // In place as well.
    Bytes inPlace = input;
    // The filler after the 10 input bytes is not zero, so the result matches only if Encode itself
    // clears bytes 10 to 15.
    inPlace.resize(16, 0xAB);
    EXPECT_EQ(Blowfish::Encode(inPlace.data(), inPlace.data(), *state, 10, 16), 16u);
    EXPECT_EQ(inPlace, output);

    // Too little room: nothing happens.
    Bytes small(15, 0x11);
    // Ten bytes need two blocks, 16 bytes, and 15 are offered. The call must refuse before it
    // writes the first block.
    EXPECT_EQ(Blowfish::Encode(small.data(), input.data(), *state, 10, 15), 0u);
    EXPECT_EQ(small, Bytes(15, 0x11));

    EXPECT_EQ(Blowfish::Encode(output.data(), input.data(), *state, 0, 0), 0u);
}

TEST(Blowfish, DecodeStaysInsideTheCallersBytes)
{
    Bytes key = FromHex("FEDCBA9876543210");
    auto state = Blowfish::Init(key.data(), key.size());
    Bytes plain = RandomBytes(16, 3);
    Bytes cipher = ReferenceEncrypt(key, plain);

    // The length is rounded up to whole blocks and then limited to the whole blocks within the
    // capacity. A length of 10 becomes 16; with a capacity of 15 only one block fits, so 8 bytes
    // are decoded.
    struct Case {
        uint32_t length;
        uint32_t capacity;
        uint32_t decoded;
    } cases[] = {
        {16, 16, 16}, // whole blocks
        {10, 16, 16}, // rounded up within the capacity
        {10, 10, 8},  // rounded down to the capacity's whole blocks
        {10, 15, 8},
        {7, 7, 0},
        {0, 16, 0},
        {16, 8, 8},
    };
    for (const Case& c : cases) {
        Bytes area = cipher;
        area.resize(24, 0xCC); // bytes past the data must never change
        uint32_t n = Blowfish::Decode(c.length, area.data(), area.data(), *state, c.capacity);
        EXPECT_EQ(n, c.decoded) << c.length << "/" << c.capacity;
        for (uint32_t i = 0; i < 24; ++i) {
            // Three zones are expected: plain text up to the returned count, untouched cipher text
            // up to byte 16, and the filler after it.
            uint8_t expected = i < n ? plain[i] : (i < 16 ? cipher[i] : 0xCC);
            EXPECT_EQ(area[i], expected) << "byte " << i << " of " << c.length << "/" << c.capacity;
        }
    }
    // The short form takes the length as the capacity.
    Bytes area = cipher;
    EXPECT_EQ(Blowfish::Decode(12, area.data(), area.data(), *state), 8u);
    EXPECT_TRUE(std::equal(area.begin(), area.begin() + 8, plain.begin()));
    EXPECT_TRUE(std::equal(area.begin() + 8, area.end(), cipher.begin() + 8));
}

