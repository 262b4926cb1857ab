/*
 * Checks AES-256 at two levels against a published vector and a reference cipher from the test
 * support. The block tests drive Aes256Context directly, 16 bytes at a time, while the pass tests
 * hand a raw key piece to Aes256EcbPass or a longer key to Aes256MultiKeyPass. Most pass tests go
 * through Pass, so a result can be fed straight into the next pass or compared with untouched
 * input. Random keys and data come from fixed seeds, so a failure can be repeated.
 */
#include "foundation/crypto/Aes.h"
#include "foundation/crypto/Cipher.h"

#include "tests/support/TestSupport.h"

#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace cryptotest;

using testsupport::FromHex;

// Runs the pass on copies, because Aes256EcbPass overwrites its buffer. Callers can therefore nest
// calls and still compare with the data they gave.
Bytes Pass(const Bytes& piece, const Bytes& data, bool encrypt)
{
    vt::buffer key = ToBuffer(piece), buffer = ToBuffer(data);
    Aes256EcbPass(key, buffer, encrypt);
    return FromBuffer(buffer);
}

} // namespace

TEST(Aes, Fips197Aes256Vector)
{
    Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    Bytes cipher = FromHex("8ea2b7ca516745bfeafc49904b496089");
    Aes256Context context(key.data());
    Bytes block = plain;
    context.EncryptBlock(block.data());
    EXPECT_EQ(block, cipher);
    context.DecryptBlock(block.data());
    EXPECT_EQ(block, plain);
}

TEST(Aes, BlocksMatchTheReferenceForRandomKeys)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        Bytes key = RandomBytes(32, seed);
        Bytes data = RandomBytes(64, seed + 100);
        Aes256Context context(key.data());
        Bytes ours = data;
        // Each 16-byte block is encrypted by itself at offsets 0, 16, 32 and 48, with no chaining
        // between them.
        for (size_t off = 0; off < ours.size(); off += 16)
            context.EncryptBlock(ours.data() + off);
        EXPECT_EQ(ours, ReferenceAes(key, data, true)) << seed;
        // The same context now decrypts, so encrypting must leave its key schedule usable for the
        // way back.
        for (size_t off = 0; off < ours.size(); off += 16)
            context.DecryptBlock(ours.data() + off);
        EXPECT_EQ(ours, data) << seed;
    }
}

TEST(Aes, PassKeyIsThePieceWithItsDigestOverBytesTwelveOn)
{
    Bytes data = RandomBytes(48, 1);
    // Lengths 0 and 5 end before byte twelve, 12 ends exactly there, 31 and 32 lie at the full key
    // size and 40 goes beyond it.
    for (size_t pieceLength : {0u, 5u, 12u, 31u, 32u, 40u}) {
        Bytes piece = RandomBytes(pieceLength, static_cast<unsigned>(pieceLength) + 10);
        Bytes enc = Pass(piece, data, true);
        EXPECT_EQ(enc, ReferenceAes(PassKey(piece), data, true)) << pieceLength;
        EXPECT_EQ(Pass(piece, enc, false), data) << pieceLength;
    }
}

TEST(Aes, PassOverBadLengthsWipesTheData)
{
    Bytes piece = RandomBytes(32, 2);
    // 15 and 17 lie one byte either side of a block. The length stays and every byte becomes zero,
    // whichever direction was asked for; empty data simply stays empty.
    EXPECT_EQ(Pass(piece, Bytes(15, 0x77), true), Bytes(15, 0));
    EXPECT_EQ(Pass(piece, Bytes(17, 0x77), false), Bytes(17, 0));
    EXPECT_EQ(Pass(piece, Bytes(), true), Bytes());
}

TEST(Aes, MultiKeyPassAlternatesOverPieces)
{
    Bytes data = RandomBytes(32, 3);
    // Up to 32 bytes: one encrypting pass with the whole key.
    Bytes shortKey = RandomBytes(20, 4);
    vt::buffer key = ToBuffer(shortKey), buffer = ToBuffer(data);
    Aes256MultiKeyPass(key, buffer);
    EXPECT_EQ(FromBuffer(buffer), Pass(shortKey, data, true));

    // 33 bytes: encrypt with the first 32, then decrypt with byte 33 and 31 zeros.
    Bytes key33 = RandomBytes(33, 5);
    Bytes first(key33.begin(), key33.begin() + 32);
    Bytes second(32, 0);
    // The one byte left over is padded with zeros to 32 before its pass key is derived.
    second[0] = key33[32];
    key = ToBuffer(key33);
    buffer = ToBuffer(data);
    Aes256MultiKeyPass(key, buffer);
    // Read from the inside out: encrypt with the first piece, then decrypt that result with the
    // second.
    EXPECT_EQ(FromBuffer(buffer), ReferenceAes(PassKey(second), ReferenceAes(PassKey(first), data, true), false));

    // 70 bytes: encrypt, decrypt, encrypt.
    Bytes key70 = RandomBytes(70, 6);
    Bytes p0(key70.begin(), key70.begin() + 32), p1(key70.begin() + 32, key70.begin() + 64),
        p2(key70.begin() + 64, key70.end());
    // 70 bytes split into 32, 32 and 6, so the last piece takes 26 zeros.
    p2.resize(32, 0);
    key = ToBuffer(key70);
    buffer = ToBuffer(data);
    Aes256MultiKeyPass(key, buffer);
    EXPECT_EQ(FromBuffer(buffer), Pass(p2, Pass(p1, Pass(p0, data, true), false), true));
}

TEST(Aes, PassesOnSeveralThreadsDoNotDisturbEachOther)
{
    // Each pass keeps its key schedule to itself.
    const int kThreads = 4;
    // results gets its full size before any thread starts, so each thread writes an element of its
    // own and the vector never moves. keys and expected are only read by then.
    std::vector<Bytes> keys, expected, results(kThreads);
    Bytes data = RandomBytes(4096, 9);
    for (int t = 0; t < kThreads; ++t) {
        keys.push_back(RandomBytes(32, 20 + t));
        expected.push_back(ReferenceAes(PassKey(keys[t]), data, true));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Bytes current;
            // Stopping at the first mismatch keeps the wrong output in current; a later good round
            // would otherwise hide it.
            for (int round = 0; round < 50; ++round) {
                current = Pass(keys[t], data, true);
                if (current != expected[t])
                    break;
            }
            results[t] = current;
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(results[t], expected[t]) << t;
}


