/*
 * Checks the ciphers against independent rebuilds made from OpenSSL primitives: a Blowfish block
 * cipher, an XOR keystream chained from SHA-1 digests, and an AES envelope that joins the
 * keystream with a random prefix. ReferenceKeystream recomputes the stream from its definition,
 * and OpenEnvelope uses it with ReferenceAes to take a sealed buffer apart. Test inputs come from
 * fixed seeds and repeat in every run; the envelope's prefix does not, so sealed output is opened
 * or measured and not compared with stored bytes.
 */
#include "foundation/crypto/Aes.h"
#include "foundation/crypto/Blowfish.h"
#include "foundation/crypto/Cipher.h"

#include "tests/support/TestSupport.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace cryptotest;

using testsupport::FromHex;

} // namespace

// Byte i of the key is XORed with byte i of the key's own SHA-1. Lengths 1, 8 and 20 end within
// the digest; 25 and 64 run past it, so a 64-byte key keeps its last 44 bytes.
TEST(CipherKey, OnlyTheFirstTwentyBytesAreWhitened)
{
    for (size_t length : {1u, 8u, 20u, 25u, 64u}) {
        Bytes key = RandomBytes(length, static_cast<unsigned>(length) + 100);
        uint8_t digest[20];
        SHA1(key.data(), key.size(), digest);
        Bytes expected = key;
        for (size_t i = 0; i < length && i < 20; ++i)
            expected[i] ^= digest[i];

        vt::buffer derived;
        // The old contents prove that the derived key replaces what the buffer held: appending
        // would give length + 5 bytes and fail the size check.
        derived.write("stale", 5);
        DeriveCipherKey(key.data(), static_cast<uint32_t>(length), derived);
        ASSERT_EQ(derived.size(), length);
        EXPECT_EQ(Bytes(derived.data(), derived.data() + length), expected) << length;

        vt::buffer masked;
        masked.write(key.data(), static_cast<uint32_t>(length));
        MaskKeyBuffer(masked);
        EXPECT_EQ(Bytes(masked.data(), masked.data() + length), expected) << length;
    }
}

TEST(EncryptBuffer, WholeBlocksOnlyAndRoundTrip)
{
    Bytes key = RandomBytes(64, 5);
    // The cipher is Blowfish under the whitened key.
    Bytes derived = key;
    uint8_t digest[20];
    SHA1(key.data(), key.size(), digest);
    for (int i = 0; i < 20; ++i)
        derived[i] ^= digest[i];

    Bytes data = RandomBytes(16, 6);
    Bytes work = data;
    EXPECT_TRUE(EncryptBuffer(work.data(), 16, key.data(), 64));
    EXPECT_EQ(work, ReferenceEncrypt(derived, data));
    EXPECT_TRUE(DecryptBuffer(work.data(), 16, key.data(), 64));
    EXPECT_EQ(work, data);

    Bytes twelve = RandomBytes(12, 7);
    Bytes untouched = twelve;
    // Twelve bytes are one block and a half. Encryption refuses them before changing a byte, so
    // the caller never gets a half-ciphered buffer.
    EXPECT_FALSE(EncryptBuffer(twelve.data(), 12, key.data(), 64));
    EXPECT_EQ(twelve, untouched);

    EXPECT_TRUE(EncryptBuffer(nullptr, 0, key.data(), 64));

    // Decryption treats the whole blocks inside the length only.
    Bytes cipher = ReferenceEncrypt(derived, data);
    Bytes partial = cipher;
    partial.resize(12);
    EXPECT_TRUE(DecryptBuffer(partial.data(), 12, key.data(), 64));
    EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + 8, data.begin()));
    // The last four bytes are half a block and stay ciphertext, although the call reports success.
    EXPECT_TRUE(std::equal(partial.begin() + 8, partial.end(), cipher.begin() + 8));

    // Another key gives other bytes, not an error.
    Bytes other = RandomBytes(64, 8);
    work = ReferenceEncrypt(derived, data);
    EXPECT_TRUE(DecryptBuffer(work.data(), 16, other.data(), 64));
    EXPECT_NE(work, data);
}

#pragma GCC diagnostic pop

namespace {

// The keystream by its definition, with the reference SHA-1.
Bytes ReferenceKeystream(const Bytes& key, size_t n)
{
    // The first seed is the key plus four table bytes at offset key[0]; each later seed is the
    // previous digest, four table bytes at offset d[0], and the key again. The key must not be
    // empty, and an offset of 255 reads table entries up to 258.
    Bytes seed = key;
    seed.insert(seed.end(), kKeystreamTable + key[0], kKeystreamTable + key[0] + 4);
    Bytes stream;
    uint8_t d[20];
    while (stream.size() < n) {
        SHA1(seed.data(), seed.size(), d);
        stream.insert(stream.end(), d, d + 20);
        seed.assign(d, d + 20);
        seed.insert(seed.end(), kKeystreamTable + d[0], kKeystreamTable + d[0] + 4);
        seed.insert(seed.end(), key.begin(), key.end());
    }
    stream.resize(n);
    return stream;
}

} // namespace

TEST(Keystream, XorsChainedDigestsAndRoundTrips)
{
    for (size_t keyLength : {4u, 9u, 36u}) {
        Bytes key = RandomBytes(keyLength, static_cast<unsigned>(keyLength));
        // 65 bytes take four digests, 80 bytes cut to 65, so both the chaining and a partly used
        // last digest are covered.
        Bytes data = RandomBytes(65, 11);
        vt::buffer k = ToBuffer(key), buffer = ToBuffer(data);
        XorSha1Keystream(buffer, k);
        Bytes stream = ReferenceKeystream(key, data.size());
        Bytes expected = data;
        for (size_t i = 0; i < data.size(); ++i)
            expected[i] ^= stream[i];
        EXPECT_EQ(FromBuffer(buffer), expected) << keyLength;
        // XOR with the same stream undoes itself, so one function serves both directions.
        XorSha1Keystream(buffer, k);
        EXPECT_EQ(FromBuffer(buffer), data) << keyLength;
    }
}

// Data of seven bytes or a key of three is not passed through unchanged but overwritten with zeros
// of the same length. A four-byte key still works, as the test above shows.
TEST(Keystream, TooShortInputsBecomeZeros)
{
    vt::buffer key = ToBuffer(RandomBytes(8, 1));
    vt::buffer seven = ToBuffer(RandomBytes(7, 2));
    XorSha1Keystream(seven, key);
    EXPECT_EQ(FromBuffer(seven), Bytes(7, 0));

    vt::buffer shortKey = ToBuffer(RandomBytes(3, 3));
    vt::buffer data = ToBuffer(RandomBytes(16, 4));
    XorSha1Keystream(data, shortKey);
    EXPECT_EQ(FromBuffer(data), Bytes(16, 0));
}

namespace {

// Undoes EncryptBufferAes with the reference primitives, for a working key of
// at most 32 bytes (one pass).
Bytes OpenEnvelope(const Bytes& sealed, const Bytes& key)
{
    EXPECT_LE(key.size() + 4, 32u);
    Bytes r(sealed.begin(), sealed.begin() + 4);
    uint32_t length = 0;
    // The length is stored big-endian, each byte XORed with the mask entry that the matching
    // prefix byte selects.
    for (int k = 0; k < 4; ++k)
        length = (length << 8) | static_cast<uint8_t>(sealed[4 + k] ^ kLengthMask[r[k]]);
    Bytes working = r;
    working.insert(working.end(), key.begin(), key.end());
    Bytes body(sealed.begin() + 8, sealed.end());
    // Sealing applies the keystream first and AES second, so opening must remove AES first. Both
    // use the working key, which is the prefix followed by the caller's key.
    if (!body.empty())
        body = ReferenceAes(PassKey(working), body, false);
    if (body.size() >= 8) {
        Bytes stream = ReferenceKeystream(working, body.size());
        for (size_t i = 0; i < body.size(); ++i)
            body[i] ^= stream[i];
    }
    EXPECT_LE(length, body.size());
    body.resize(length);
    return body;
}

} // namespace

TEST(EncryptBufferAes, SizesAndHeader)
{
    Bytes key = {'s', 'e', 'c', 'r', 'e', 't'};
    // The size is the 8-byte header plus the data rounded up to 16: 17 bytes give 8 + 32 = 40. A
    // full block gets no extra padding, so 16 bytes give 24.
    struct Case {
        size_t in, out;
    } cases[] = {{0, 8}, {1, 24}, {7, 24}, {16, 24}, {17, 40}, {100, 120}};
    for (const Case& c : cases) {
        Bytes data = RandomBytes(c.in, static_cast<unsigned>(c.in));
        vt::buffer buffer = ToBuffer(data), k = ToBuffer(key);
        EXPECT_TRUE(EncryptBufferAes(buffer, k));
        ASSERT_EQ(buffer.size(), c.out) << c.in;
        EXPECT_EQ(OpenEnvelope(FromBuffer(buffer), key), data) << c.in;
    }
}

TEST(EncryptBufferAes, RandomPrefixDiffersBetweenCalls)
{
    Bytes data = RandomBytes(20, 1);
    vt::buffer k = ToBuffer({1, 2, 3, 4, 5});
    vt::buffer a = ToBuffer(data), b = ToBuffer(data);
    EncryptBufferAes(a, k);
    EncryptBufferAes(b, k);
    // The first four bytes are the prefix itself. It also starts the working key, so a new prefix
    // changes the body as well.
    EXPECT_NE(std::memcmp(a.data(), b.data(), 4), 0);
    EXPECT_NE(FromBuffer(a), FromBuffer(b));
}

TEST(EncryptBufferAes, LongKeysRunSeveralPasses)
{
    // A 40-byte key makes a 44-byte working key: two passes. The header still
    // carries the length and a second call differs.
    Bytes key = RandomBytes(40, 12);
    vt::buffer k = ToBuffer(key);
    vt::buffer data = ToBuffer(RandomBytes(33, 13));
    EncryptBufferAes(data, k);
    // 33 bytes round up to 48. Only the header is decoded here, because OpenEnvelope handles a
    // single pass.
    ASSERT_EQ(data.size(), 8u + 48u);
    const uint8_t* h = data.data();
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<uint8_t>(h[4 + i] ^ kLengthMask[h[i]]);
    EXPECT_EQ(length, 33u);
}

TEST(EncryptTextAes, GivesUrlSafeText)
{
    std::string text = EncryptTextAes("hello, world", "key");
    // 8 + 16 bytes are 32 Base64url characters without fill.
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(text, EncryptTextAes("hello, world", "key"));
}
