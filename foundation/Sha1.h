// SHA-1 (FIPS 180 / RFC 3174), Base64url and Base32 texts, and the standard
// Base64 decoder.
#pragma once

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

// URL-safe Base64 (RFC 4648 section 5) without padding. A newly allocated
// zero-terminated text that the caller frees with delete[]; null for null bytes.
char* Base64UrlEncode(const void* bytes, size_t length);
// Base32 (RFC 4648) with "=" padding.
std::string Base32Encode(const std::vector<uint8_t>& bytes);

// Standard Base64 to bytes. Characters outside A-Z a-z 0-9 + / are skipped;
// decoding ends at `length` or at a zero where a group begins. Groups are
// stored only while they fit in *outLength bytes; *outLength receives the
// number of bytes the whole text holds. True only when every byte was stored.
// With out == nullptr nothing is stored and the result is false; *outLength
// still receives the number of bytes the text holds.
bool Base64Decode(const char* text, size_t length, uint8_t* out, size_t* outLength);
