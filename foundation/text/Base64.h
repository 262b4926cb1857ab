// Base64url and Base32 texts, and the standard Base64 decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
