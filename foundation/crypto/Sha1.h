// SHA-1 (FIPS 180 / RFC 3174) and the digest of key material.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum Sha1Code : int {
    shaSuccess = 0,
    shaNull = 1,
    shaInputTooLong = 2,
    shaStateError = 3,
};

struct SHA1Context {
    uint32_t Intermediate_Hash[5];
    uint32_t Length_Low;
    uint32_t Length_High;
    int16_t Message_Block_Index;
    uint8_t Message_Block[64];
    int32_t Computed;
    int32_t Corrupted;
};

int SHA1Reset(SHA1Context* context);
int SHA1Input(SHA1Context* context, const uint8_t* bytes, unsigned length);
int SHA1Result(SHA1Context* context, uint8_t digest[20]);

// A SHA-1 digest as a value.
using Sha1Digest = std::array<uint8_t, 20>;

class Sha1Hash {
public:
    Sha1Hash();
    Sha1Hash(const void* bytes, size_t length);
    ~Sha1Hash();
    Sha1Hash(const Sha1Hash&) = delete;
    Sha1Hash& operator=(const Sha1Hash&) = delete;

    void Reset();
    bool Update(const void* bytes, size_t length);
    bool Final();
    const uint8_t* Digest() const { return digest_; }

private:
    SHA1Context* context_;
    uint8_t digest_[20];
};

// 0 when equal, else the sign of the first differing byte (unsigned).
int CompareSha1Digest(const uint8_t* a, const uint8_t* b);

// SHA-1 of key material; the working state is wiped afterwards.
void Sha1OfKey(const uint8_t* bytes, size_t length, uint8_t digest[20]);
