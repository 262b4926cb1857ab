/*
 * Encrypts and decrypts buffers in place with AES-256, each 16-byte block on its own.
 * Aes256MultiKeyPass splits a long key into 32-byte pieces and runs Aes256EcbPass once per piece;
 * that pass mixes a digest into the key, builds an Aes256Context and sends the blocks through it.
 * The context expands the key once into 15 round keys, while the substitution tables are computed
 * on first use and shared.
 */
#include "foundation/crypto/Aes.h"

#include "foundation/crypto/Cipher.h"

#include <cstring>
#include <string.h>

namespace {

// Multiplies by shift and add, where adding is XOR and a bit shifted out of the byte is folded
// back as 0x1B: Mul(0x80, 2) is 0x1B.
uint8_t Mul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return p;
}

struct SBoxes {
    uint8_t forward[256];
    uint8_t inverse[256];
    // Finds for each byte the partner whose product with it is 1, then XORs that with its four
    // left rotations and 0x63. Byte 0 has no partner and keeps 0, so forward[0] is 0x63; byte 1
    // gives 0x1F and then 0x7C.
    SBoxes()
    {
        uint8_t inv[256] = {};
        for (int x = 1; x < 256; ++x)
            for (int y = 1; y < 256; ++y)
                if (Mul(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) {
                    inv[x] = static_cast<uint8_t>(y);
                    break;
                }
        for (int x = 0; x < 256; ++x) {
            uint8_t b = inv[x];
            uint8_t s = b;
            for (int k = 1; k <= 4; ++k)
                s ^= static_cast<uint8_t>((b << k) | (b >> (8 - k)));
            s ^= 0x63;
            forward[x] = s;
            inverse[s] = static_cast<uint8_t>(x);
        }
    }
};

const SBoxes& Boxes()
{
    static const SBoxes boxes;
    return boxes;
}

void AddRoundKey(uint8_t s[16], const uint8_t* rk)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= rk[i];
}

void SubBytes(uint8_t s[16], const uint8_t* box)
{
    for (int i = 0; i < 16; ++i)
        s[i] = box[s[i]];
}

// State byte r + 4c is row r, column c.
void ShiftRows(uint8_t s[16])
{
    // Row r turns left by r columns: t[1] takes s[5] and t[13] takes s[1], which would already be
    // overwritten without the copy.
    uint8_t t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r + 4 * c] = s[r + 4 * ((c + r) % 4)];
    std::memcpy(s, t, 16);
}

void InvShiftRows(uint8_t s[16])
{
    uint8_t t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r + 4 * ((c + r) % 4)] = s[r + 4 * c];
    std::memcpy(s, t, 16);
}

void MixColumns(uint8_t s[16])
{
    for (int c = 0; c < 4; ++c) {
        uint8_t* a = s + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<uint8_t>(Mul(a0, 2) ^ Mul(a1, 3) ^ a2 ^ a3);
        a[1] = static_cast<uint8_t>(a0 ^ Mul(a1, 2) ^ Mul(a2, 3) ^ a3);
        a[2] = static_cast<uint8_t>(a0 ^ a1 ^ Mul(a2, 2) ^ Mul(a3, 3));
        a[3] = static_cast<uint8_t>(Mul(a0, 3) ^ a1 ^ a2 ^ Mul(a3, 2));
    }
}

// Undoes MixColumns: a column 1, 0, 0, 0 becomes 2, 1, 1, 3 there and returns to 1, 0, 0, 0 here.
void InvMixColumns(uint8_t s[16])
{
    for (int c = 0; c < 4; ++c) {
        uint8_t* a = s + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<uint8_t>(Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9));
        a[1] = static_cast<uint8_t>(Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13));
        a[2] = static_cast<uint8_t>(Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11));
        a[3] = static_cast<uint8_t>(Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14));
    }
}

} // namespace

Aes256Context::Aes256Context(const uint8_t key[32])
{
    const uint8_t* sbox = Boxes().forward;
    std::memcpy(roundKeys_, key, 32);
    uint8_t rcon = 1;
    // Words 0 to 7 are the key itself. Each later word is the one 8 places back XORed with its
    // predecessor, which is altered first at every fourth word.
    for (int i = 8; i < 60; ++i) {
        uint8_t t[4];
        std::memcpy(t, roundKeys_ + 4 * (i - 1), 4);
        if (i % 8 == 0) {
            uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(sbox[t[1]] ^ rcon);
            t[1] = sbox[t[2]];
            t[2] = sbox[t[3]];
            t[3] = sbox[first];
            rcon = Mul(rcon, 2);
        } else if (i % 8 == 4) {
            for (int k = 0; k < 4; ++k)
                t[k] = sbox[t[k]];
        }
        for (int k = 0; k < 4; ++k)
            roundKeys_[4 * i + k] = static_cast<uint8_t>(roundKeys_[4 * (i - 8) + k] ^ t[k]);
        explicit_bzero(t, sizeof t);
    }
}

Aes256Context::~Aes256Context()
{
    explicit_bzero(roundKeys_, sizeof roundKeys_);
}

void Aes256Context::EncryptBlock(uint8_t block[16]) const
{
    const uint8_t* sbox = Boxes().forward;
    AddRoundKey(block, roundKeys_);
    for (int round = 1; round < 14; ++round) {
        SubBytes(block, sbox);
        ShiftRows(block);
        MixColumns(block);
        AddRoundKey(block, roundKeys_ + 16 * round);
    }
    // The last round has no MixColumns, so DecryptBlock begins without the inverse step.
    SubBytes(block, sbox);
    ShiftRows(block);
    AddRoundKey(block, roundKeys_ + 16 * 14);
}

void Aes256Context::DecryptBlock(uint8_t block[16]) const
{
    const uint8_t* inv = Boxes().inverse;
    AddRoundKey(block, roundKeys_ + 16 * 14);
    for (int round = 13; round >= 1; --round) {
        InvShiftRows(block);
        SubBytes(block, inv);
        // The round key comes off before the columns are unmixed, since encryption added it after
        // mixing.
        AddRoundKey(block, roundKeys_ + 16 * round);
        InvMixColumns(block);
    }
    InvShiftRows(block);
    SubBytes(block, inv);
    AddRoundKey(block, roundKeys_);
}

void Aes256EcbPass(const vt::buffer& keyPiece, vt::buffer& data, bool encrypt)
{
    const uint32_t size = data.size();
    // Data that is empty or not made of whole blocks goes to WipeBuffer instead of being padded,
    // and the caller gets no error value.
    if (size == 0 || size % 16 != 0) {
        WipeBuffer(data);
        return;
    }
    uint8_t k[32] = {};
    const uint32_t keyLength = keyPiece.size();
    if (keyLength > 0)
        std::memcpy(k, keyPiece.data(), keyLength < 32 ? keyLength : 32);
    uint8_t digest[20];
    Sha1OfKey(keyPiece.data(), keyLength, digest);
    // The digest lands on bytes 12 to 31, so a 5-byte key leaves only bytes 5 to 11 zero by rule.
    for (int i = 0; i < 20; ++i)
        k[12 + i] ^= digest[i];
    explicit_bzero(digest, sizeof digest);
    {
        Aes256Context context(k);
        // The context has its own expanded copy by now and wipes it when this scope ends.
        explicit_bzero(k, sizeof k);
        uint8_t* bytes = data.data();
        for (uint32_t off = 0; off < size; off += 16) {
            if (encrypt)
                context.EncryptBlock(bytes + off);
            else
                context.DecryptBlock(bytes + off);
        }
    }
}

void Aes256MultiKeyPass(const vt::buffer& key, vt::buffer& data)
{
    const uint32_t keyLength = key.size();
    if (keyLength <= 32) {
        Aes256EcbPass(key, data, true);
        return;
    }
    // Rounds up, and the passes alternate from encryption on: a 70-byte key encrypts with bytes 0
    // to 31, decrypts with 32 to 63 and encrypts with a piece that takes the last 6.
    const uint32_t passes = (keyLength + 31) / 32;
    for (uint32_t i = 0; i < passes; ++i) {
        vt::buffer piece;
        piece.resize(32);
        const uint32_t take = keyLength - 32 * i < 32 ? keyLength - 32 * i : 32;
        std::memcpy(piece.data(), key.data() + 32 * i, take);
        Aes256EcbPass(piece, data, i % 2 == 0);
        WipeBuffer(piece);
    }
}
