// Helpers of the cipher tests: random byte strings, buffers of bytes and the
// reference ciphers of OpenSSL in the layout of ours.
#pragma once

#include "foundation/io/Buffer.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace cryptotest {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

inline vt::buffer ToBuffer(const Bytes& b)
{
    vt::buffer out;
    if (!b.empty())
        out.write(b.data(), static_cast<uint32_t>(b.size()));
    return out;
}

inline Bytes FromBuffer(const vt::buffer& b)
{
    return b.size() ? Bytes(b.data(), b.data() + b.size()) : Bytes();
}

// Reverses the bytes inside each 4-byte half: big-endian layout to ours.
inline Bytes SwapHalves(Bytes b)
{
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
    return b;
}

// The reference cipher (big-endian halves) applied in our layout.
inline Bytes ReferenceEncrypt(const Bytes& key, Bytes data, bool encrypt = true)
{
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    data = SwapHalves(data);
    for (size_t off = 0; off + 8 <= data.size(); off += 8)
        BF_ecb_encrypt(data.data() + off, data.data() + off, &schedule, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return SwapHalves(data);
}

// AES-256-ECB by the reference library.
inline Bytes ReferenceAes(const Bytes& key32, const Bytes& data, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key32.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(data.size() + 16);
    int n = 0, tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// The AES key of one pass, built from the piece independently.
inline Bytes PassKey(const Bytes& piece)
{
    Bytes k(32, 0);
    if (!piece.empty())
        std::memcpy(k.data(), piece.data(), std::min<size_t>(piece.size(), 32));
    uint8_t digest[20];
    SHA1(piece.data(), piece.size(), digest);
    for (int i = 0; i < 20; ++i)
        k[12 + i] ^= digest[i];
    return k;
}

} // namespace cryptotest

#pragma GCC diagnostic pop
