// AES-256 (FIPS 197) block cipher and the ECB passes built on it. The key
// schedule lives in the caller's context object and is wiped when the object
// goes; nothing is kept between calls, so passes may run on any thread.
#pragma once

#include "foundation/io/Buffer.h"

#include <cstdint>

class Aes256Context {
public:
    explicit Aes256Context(const uint8_t key[32]);
    ~Aes256Context();
    Aes256Context(const Aes256Context&) = delete;
    Aes256Context& operator=(const Aes256Context&) = delete;

    void EncryptBlock(uint8_t block[16]) const;
    void DecryptBlock(uint8_t block[16]) const;

private:
    uint8_t roundKeys_[240]; // 60 words, 15 round keys of 16 bytes
};

// One ECB pass. When the data is empty or not a multiple of 16 bytes long, its
// bytes are overwritten with zeros and nothing else happens. The 32-byte AES
// key is the key piece zero-filled (or cut) to 32 bytes with bytes 12..31
// XOR the SHA-1 digest of the key piece.
void Aes256EcbPass(const vt::buffer& keyPiece, vt::buffer& data, bool encrypt);
// A key of at most 32 bytes: one encrypting pass with it. A longer key is
// zero-filled to a multiple of 32 bytes and cut into 32-byte pieces; pass i
// uses piece i and encrypts for even i, decrypts for odd i.
void Aes256MultiKeyPass(const vt::buffer& key, vt::buffer& data);
