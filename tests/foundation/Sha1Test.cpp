/*
 * Checks the SHA-1 code through both of its interfaces, the functions working on a SHA1Context and
 * the Sha1Hash object. Known digests pin the results, and other tests feed the same bytes by
 * different routes and compare. The rest fix the order of calls: reset, input, result; after a
 * result, further input is an error until the next reset, while the result itself can be taken
 * again. Digests are compared as upper-case hexadecimal text.
 */
#include "foundation/crypto/Sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Needs 20 readable bytes and gives 40 digits, the high half of each byte first: 0xA9 becomes
// "A9".
std::string Hex(const uint8_t* digest)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 20; ++i) {
        s += kHex[digest[i] >> 4];
        s += kHex[digest[i] & 15];
    }
    return s;
}

// Feeds the text repeatedly into one context, so the million-byte vector never has to be held in
// memory. It uses EXPECT because GoogleTest's ASSERT macros return without a value and do not
// compile in a function that returns one.
std::string HashOf(const std::string& text, int repeat = 1)
{
    SHA1Context ctx;
    EXPECT_EQ(SHA1Reset(&ctx), shaSuccess);
    for (int i = 0; i < repeat; ++i)
        EXPECT_EQ(SHA1Input(&ctx, reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<unsigned>(text.size())),
                  shaSuccess);
    uint8_t digest[20];
    EXPECT_EQ(SHA1Result(&ctx, digest), shaSuccess);
    return Hex(digest);
}

const uint8_t* U8(const char* s)
{
    return reinterpret_cast<const uint8_t*>(s);
}

} // namespace

TEST(Sha1, Rfc3174Vectors)
{
    struct Case {
        std::string text;
        int repeat;
        const char* digest;
    };
    // The lengths matter: 56 bytes no longer leave room for the padding in one block, and ten
    // times 64 bytes fill whole blocks, so the padding needs a block of its own. The empty text
    // still makes one input call, of length 0.
    const Case cases[] = {
        {"abc", 1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"a", 1000000, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {"0123456701234567012345670123456701234567012345670123456701234567", 10,
         "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
        {"", 1, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashOf(c.text, c.repeat), c.digest) << c.text.substr(0, 10) << " x" << c.repeat;
}

TEST(Sha1, PaddingBoundaries)
{
    // 55, 56 and 64 bytes straddle the point where the length no longer fits
    // into the last block; fed in one piece or byte by byte they agree.
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u}) {
        // Padding adds at least 9 bytes, a marker and an 8-byte length. So 55 bytes end exactly at
        // 64 and 56 need a second block; 119 and 120 repeat this at 128.
        std::string text(n, 'x');
        // The constructor that takes data also finishes the digest; the object filled piece by
        // piece needs its own call of Final.
        Sha1Hash whole(text.data(), text.size());
        Sha1Hash pieces;
        for (char c : text)
            ASSERT_TRUE(pieces.Update(&c, 1));
        ASSERT_TRUE(pieces.Final());
        EXPECT_EQ(Hex(whole.Digest()), Hex(pieces.Digest())) << n;
    }
    // Compares the object with the plain functions. The temporaries live until the end of the
    // whole expression, so the digest still exists while Hex reads it.
    EXPECT_EQ(Hex(Sha1Hash(std::string(56, 'x').data(), 56).Digest()),
              HashOf(std::string(56, 'x')));
}

TEST(Sha1, NullArgumentsAndEmptyInput)
{
    SHA1Context ctx;
    SHA1Reset(&ctx);
    uint8_t digest[20];
    EXPECT_EQ(SHA1Input(nullptr, U8("a"), 1), shaNull);
    EXPECT_EQ(SHA1Input(&ctx, nullptr, 1), shaNull);
    // A length of 0 does nothing, whatever the other arguments.
    EXPECT_EQ(SHA1Input(nullptr, nullptr, 0), shaSuccess);
    EXPECT_EQ(SHA1Result(nullptr, digest), shaNull);
    EXPECT_EQ(SHA1Result(&ctx, nullptr), shaNull);
    EXPECT_EQ(SHA1Reset(nullptr), shaNull);
    // The null calls left the context usable.
    EXPECT_EQ(SHA1Input(&ctx, U8("abc"), 3), shaSuccess);
    EXPECT_EQ(SHA1Result(&ctx, digest), shaSuccess);
    EXPECT_EQ(Hex(digest), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Sha1, InputAfterResultIsAStickyStateError)
{
    SHA1Context ctx;
    SHA1Reset(&ctx);
    uint8_t first[20], second[20];
    ASSERT_EQ(SHA1Input(&ctx, U8("abc"), 3), shaSuccess);
    ASSERT_EQ(SHA1Result(&ctx, first), shaSuccess);
    // The result can be taken again and is the same.
    ASSERT_EQ(SHA1Result(&ctx, second), shaSuccess);
    EXPECT_EQ(Hex(first), Hex(second));
    EXPECT_EQ(Hex(first), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    // Asked twice, because the first refusal must not clear the error.
    EXPECT_EQ(SHA1Input(&ctx, U8("d"), 1), shaStateError);
    EXPECT_EQ(SHA1Input(&ctx, U8("d"), 1), shaStateError);
    // Zeroed first, so that a buffer left alone reads as forty zeros below.
    uint8_t third[20] = {};
    EXPECT_EQ(SHA1Result(&ctx, third), shaStateError);
    EXPECT_EQ(Hex(third), std::string(40, '0')); // nothing written
    EXPECT_EQ(ctx.Corrupted, shaStateError);
    // An empty input still succeeds without touching the context.
    EXPECT_EQ(SHA1Input(&ctx, U8("d"), 0), shaSuccess);
    EXPECT_EQ(SHA1Result(&ctx, third), shaStateError);

    // Only a reset ends the error state here; the same message then gives the same digest, with no
    // trace of the refused input.
    SHA1Reset(&ctx);
    EXPECT_EQ(SHA1Input(&ctx, U8("abc"), 3), shaSuccess);
    EXPECT_EQ(SHA1Result(&ctx, third), shaSuccess);
    EXPECT_EQ(Hex(third), Hex(first));
}

TEST(Sha1, ResultClearsTheLengthAndBlock)
{
    SHA1Context ctx;
    SHA1Reset(&ctx);
    SHA1Input(&ctx, U8("abc"), 3);
    uint8_t digest[20];
    SHA1Result(&ctx, digest);
    // Taking the result wipes the message from the context. A second result can therefore not be
    // computed from the block again and has to come from the finished state.
    EXPECT_EQ(ctx.Length_Low, 0u);
    EXPECT_EQ(ctx.Length_High, 0u);
    EXPECT_EQ(ctx.Computed, 1);
    for (uint8_t b : ctx.Message_Block)
        ASSERT_EQ(b, 0);
}

TEST(Sha1, HashObject)
{
    const char* text = "abc";
    Sha1Hash h(text, 3);
    EXPECT_EQ(Hex(h.Digest()), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    // Update after Final fails and keeps failing until Reset.
    EXPECT_FALSE(h.Update("d", 1));
    EXPECT_FALSE(h.Update("d", 1));
    h.Reset();
    // A reset also clears the digest, so an old result cannot be mistaken for that of the new
    // message.
    EXPECT_EQ(Hex(h.Digest()), std::string(40, '0'));
    EXPECT_TRUE(h.Update("ab", 2));
    EXPECT_TRUE(h.Update("c", 1));
    EXPECT_TRUE(h.Final());
    EXPECT_EQ(Hex(h.Digest()), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_TRUE(h.Final());
    EXPECT_EQ(Hex(h.Digest()), "A9993E364706816ABA3E25717850C26C9CD0D89D");

    // A null pointer is accepted with length 0, as the empty message, but refused with a length,
    // as in the last check.
    Sha1Hash empty(nullptr, 0);
    EXPECT_EQ(Hex(empty.Digest()), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    Sha1Hash h2;
    EXPECT_FALSE(h2.Update(nullptr, 5));
}

TEST(Sha1, CompareDigest)
{
    uint8_t a[20] = {}, b[20] = {};
    EXPECT_EQ(CompareSha1Digest(a, b), 0);
    // Only the last byte differs, so the comparison has to cover all 20.
    b[19] = 1;
    EXPECT_LT(CompareSha1Digest(a, b), 0);
    EXPECT_GT(CompareSha1Digest(b, a), 0);
    // The first differing byte decides, compared unsigned.
    a[3] = 0x80;
    b[3] = 0x7F;
    EXPECT_GT(CompareSha1Digest(a, b), 0);
    EXPECT_LT(CompareSha1Digest(b, a), 0);
}
