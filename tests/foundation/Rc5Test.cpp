#include "foundation/crypto/Rc5.h"
#include "foundation/crypto/Rc5Core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

Bytes Encrypt(Bytes data, const Bytes& key)
{
    Rc5Encrypt64(data.data(), static_cast<uint32_t>(data.size()), key.data(), static_cast<uint32_t>(key.size()));
    return data;
}

Bytes Decrypt(Bytes data, const Bytes& key)
{
    Rc5Decrypt64(data.data(), static_cast<uint32_t>(data.size()), key.data(), static_cast<uint32_t>(key.size()));
    return data;
}

uint64_t Word(const Bytes& b, size_t k)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[8 * k + i];
    return v;
}

// Which 8-byte words differ between a and b.
std::vector<int> ChangedWords(const Bytes& a, const Bytes& b)
{
    std::vector<int> out;
    for (size_t k = 0; k < a.size() / 8; ++k)
        if (Word(a, k) != Word(b, k))
            out.push_back(static_cast<int>(k));
    return out;
}

} // namespace

TEST(Rc5, RoundTripsForManyLengths)
{
    Bytes key = RandomBytes(64, 1);
    for (size_t length : {16u, 17u, 23u, 24u, 25u, 32u, 40u, 64u, 100u, 1000u}) {
        Bytes data = RandomBytes(length, static_cast<unsigned>(length));
        Bytes enc = Encrypt(data, key);
        EXPECT_NE(enc, data) << length;
        EXPECT_EQ(Decrypt(enc, key), data) << length;
        // Bytes after the last whole word are never touched.
        for (size_t i = length / 8 * 8; i < length; ++i)
            EXPECT_EQ(enc[i], data[i]) << length << " byte " << i;
    }
}

TEST(Rc5, FewerThanTwoWordsStayUnchanged)
{
    Bytes key = RandomBytes(64, 2);
    for (size_t length : {0u, 1u, 7u, 8u, 15u}) {
        Bytes data = RandomBytes(length, 3);
        EXPECT_EQ(Encrypt(data, key), data) << length;
        EXPECT_EQ(Decrypt(data, key), data) << length;
    }
}

TEST(Rc5, OddLastWordIsOnlyChained)
{
    // 24 bytes: words 0 and 1 form one block, word 2 stays plain before the
    // chain, so output word 2 is plain word 2 XOR output word 1.
    Bytes key = RandomBytes(64, 4);
    Bytes data = RandomBytes(24, 5);
    Bytes enc = Encrypt(data, key);
    EXPECT_EQ(Word(enc, 2) ^ Word(enc, 1), Word(data, 2));
    // Output word 1 carries word 0: undoing the chain gives the block.
    uint64_t blockB = Word(enc, 1) ^ Word(enc, 0);
    EXPECT_NE(Word(enc, 0), Word(data, 0));
    EXPECT_NE(blockB, Word(data, 1));
}

TEST(Rc5, ChainCarriesChangesForward)
{
    Bytes key = RandomBytes(64, 6);
    Bytes base = RandomBytes(48, 7); // six words, three blocks
    Bytes baseEnc = Encrypt(base, key);
    struct Case {
        int word;               // plain word changed
        std::vector<int> changed; // output words that change
    } cases[] = {
        {0, {0, 1, 2, 3, 4, 5}}, // first block and everything after it
        {3, {2, 3, 4, 5}},       // second block and after
        {5, {4, 5}},             // last block only
    };
    for (const Case& c : cases) {
        Bytes data = base;
        data[8 * c.word] ^= 0x01;
        EXPECT_EQ(ChangedWords(baseEnc, Encrypt(data, key)), c.changed) << "word " << c.word;
    }

    // Seven words: the plain odd last word affects only itself.
    Bytes odd = RandomBytes(56, 8);
    Bytes oddEnc = Encrypt(odd, key);
    Bytes changed = odd;
    changed[8 * 6] ^= 0x80;
    EXPECT_EQ(ChangedWords(oddEnc, Encrypt(changed, key)), (std::vector<int>{6}));

    // Decryption: a change in one cipher word spoils the block it belongs to
    // and the block after it (through the chain), no more.
    Bytes damaged = baseEnc;
    damaged[8 * 1] ^= 0x01;
    EXPECT_EQ(ChangedWords(base, Decrypt(damaged, key)), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Rc5, KeyUsesWholeWordsOnly)
{
    Bytes data = RandomBytes(32, 9);
    Bytes key16 = RandomBytes(16, 10);
    Bytes key19 = key16;
    key19.insert(key19.end(), {1, 2, 3});
    EXPECT_EQ(Encrypt(data, key16), Encrypt(data, key19));
    EXPECT_NE(Encrypt(data, key16), Encrypt(data, Bytes(key16.begin(), key16.begin() + 8)));
}

TEST(Rc5, KeysShorterThanOneWordActAsAZeroWord)
{
    Bytes data = RandomBytes(32, 11);
    Bytes zeroWord(8, 0);
    Bytes expected = Encrypt(data, zeroWord);
    for (size_t length : {0u, 1u, 7u}) {
        Bytes key = RandomBytes(length, 12);
        Bytes enc = Encrypt(data, key);
        EXPECT_EQ(enc, expected) << length;
        EXPECT_EQ(Decrypt(enc, key), data) << length;
    }
    Rc5Encrypt64(data.data(), static_cast<uint32_t>(data.size()), nullptr, 0);
    EXPECT_EQ(data, expected);
}

TEST(Rc5, CoreMatchesThePublished32BitVectors)
{
    // RC5-32/12 with 16-byte keys, from the cipher's original description
    // (bytes in memory order). The 64-bit cipher shares the schedule and the
    // rounds with only the word size and the constants changed.
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
    };
    auto hex = [](const char* text) {
        Bytes out;
        for (size_t i = 0; text[i]; i += 2)
            out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
        return out;
    };
    for (const Case& c : cases) {
        Bytes key = hex(c.key), block = hex(c.plain);
        rc5::Schedule<uint32_t, 12> schedule(key.data(), key.size());
        uint32_t a = rc5::Load<uint32_t>(block.data()), b = rc5::Load<uint32_t>(block.data() + 4);
        schedule.Encrypt(a, b);
        Bytes out(8);
        rc5::Store(out.data(), a);
        rc5::Store(out.data() + 4, b);
        EXPECT_EQ(out, hex(c.cipher)) << c.key;
        schedule.Decrypt(a, b);
        EXPECT_EQ(a, rc5::Load<uint32_t>(block.data()));
        EXPECT_EQ(b, rc5::Load<uint32_t>(block.data() + 4));
    }
}
