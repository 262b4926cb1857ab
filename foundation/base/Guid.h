// 16-byte identifiers (GUIDs) and 20-byte digests, and their text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// The platform's GUID layout: the integers are little-endian in memory.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
// Maps keyed by GUID order by the 16 bytes in memory order (compared as two
// big-endian words, which is the same order as a byte-wise compare).
inline bool operator<(const GUID& a, const GUID& b)
{
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, &a, 8);
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
    std::memcpy(&b0, &b, 8);
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
    a0 = __builtin_bswap64(a0);
    b0 = __builtin_bswap64(b0);
    if (a0 != b0)
        return a0 < b0;
    return __builtin_bswap64(a1) < __builtin_bswap64(b1);
}
inline int CompareGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID));
}
inline bool IsNullGuid(const GUID& g) { return g == GUID_NULL; }

// The 16 bytes in memory order, and back.
GUID GuidFromBytes(const uint8_t bytes[16]);
inline const uint8_t* GuidBytes(const GUID& g) { return reinterpret_cast<const uint8_t*>(&g); }

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept
    {
        uint64_t a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

// A fresh random identifier (kernel random source, whitened).
GUID NewRandomGuid();

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case, the first three fields
// printed as numbers (so their bytes appear reversed against memory order).
std::wstring GuidToWString(const GUID& g);
std::wstring GuidToNewWString(const GUID& g);
// Reads exactly the 36-character dashed form (either case, no braces, no
// blanks); the null GUID for anything else.
GUID GuidFromText(std::wstring_view text);

// Identifier text: standard Base64 of the 16 bytes without the "==" fill (22
// characters).
std::wstring GuidToBase64(const GUID& g);
// Skips characters outside the Base64 alphabet; bytes no group fills stay
// zero; an empty text gives the null GUID.
GUID GuidFromBase64(std::wstring_view text);

inline constexpr size_t kDigestSize = 20;
// Standard Base64 of the 20 bytes (28 characters, the last one "=").
std::wstring DigestToBase64(const uint8_t digest[kDigestSize]);
// Fills all 20 bytes: what the text holds, zero for the rest.
void DigestFromBase64(std::wstring_view text, uint8_t digest[kDigestSize]);

// Standard Base64 (with "=" fill) of any bytes; used by the texts above.
std::wstring StandardBase64Text(const uint8_t* bytes, size_t length);
// Decodes a wide Base64 text (taken through code page 932) into a zeroed area
// of `size` bytes; groups that would pass the end are not stored.
void DecodeBase64Into(std::wstring_view text, uint8_t* out, size_t size);
