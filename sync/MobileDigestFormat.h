// The byte layout of the mobile digest file: the magic "V5P0", four zero
// bytes, the big-endian length n of the text, the big-endian CRC-32 (zlib's
// crc32 from 0) of the text, then the text's n bytes (the enciphered digest
// as URL-safe Base64).
#pragma once

#include "foundation/io/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char kMobileDigestMagic[4] = {'V', '5', 'P', '0'};
inline constexpr size_t kMobileDigestHeaderSize = 16;

// The usual CRC-32 (initial value 0, final inversion), as zlib's crc32(0, ...).
uint32_t MobileDigestCrc32(std::string_view bytes);

// image := the header and the text. False, with the image empty, when the
// text is too long for the 32-bit length field.
bool WriteMobileDigestFormat(std::string_view text, vt::buffer& image);
