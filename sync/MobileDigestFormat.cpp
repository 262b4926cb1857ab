/*
 * Assembles the file image in memory: a fixed header holding the length and checksum of the text,
 * then the text itself.
 */
#include "sync/MobileDigestFormat.h"

#include <limits>

namespace {

// Shifts instead of copying memory, so the order does not depend on the machine: 258 becomes 00 00
// 01 02.
void PutBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

} // namespace

uint32_t MobileDigestCrc32(std::string_view bytes)
{
    // CalcCrc32 starts from all ones and leaves out the final inversion.
    return ~CalcCrc32(static_cast<uint32_t>(bytes.size()), bytes.data());
}

bool WriteMobileDigestFormat(std::string_view text, vt::buffer& image)
{
    image.clear();
    // Subtracting on the constant side avoids an overflow, and the bound keeps header plus text
    // within 32 bits for the reserve below.
    if (text.size() > std::numeric_limits<uint32_t>::max() - kMobileDigestHeaderSize)
        return false;
    const uint32_t length = static_cast<uint32_t>(text.size());
    // The zero initialisation supplies bytes 4 to 7, which nothing below writes.
    uint8_t header[kMobileDigestHeaderSize] = {};
    for (size_t i = 0; i < sizeof kMobileDigestMagic; ++i)
        header[i] = static_cast<uint8_t>(kMobileDigestMagic[i]);
    PutBigEndian(header + 8, length);
    PutBigEndian(header + 12, MobileDigestCrc32(text));
    image.reserve(static_cast<uint32_t>(kMobileDigestHeaderSize) + length);
    image.write(header, kMobileDigestHeaderSize);
    if (length)
        image.write(text.data(), length);
    return true;
}
