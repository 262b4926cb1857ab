/*
 * Checks the digest image: a 16-byte header with a mark, a zero word, the text's length and its
 * CRC-32, followed by the text itself. The CRC function is held to known values on its own,
 * because the header test uses it to work out what to expect.
 */
#include "sync/MobileDigestFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The caller makes sure that four bytes exist from the given position.
uint32_t BigEndianAt(const vt::buffer& b, size_t at)
{
    const uint8_t* p = b.data() + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

TEST(MobileDigestFormat, CrcIsTheUsualCrc32)
{
    struct Case {
        const char* text;
        uint32_t crc;
    } cases[] = {{"", 0u}, {"abc", 0x352441C2u}, {"123456789", 0xCBF43926u}};
    for (const Case& c : cases)
        EXPECT_EQ(MobileDigestCrc32(c.text), c.crc) << c.text;
}

TEST(MobileDigestFormat, HeaderThenText)
{
    for (const std::string& text : {std::string(), std::string("abc"), std::string(1000, 'x') + "-_"}) {
        vt::buffer image;
        // Old content must be replaced; if it were kept, the size below would be 5 too large.
        image.write("stale", 5);
        ASSERT_TRUE(WriteMobileDigestFormat(text, image));
        ASSERT_EQ(image.size(), 16u + text.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 4), "V5P0");
        EXPECT_EQ(BigEndianAt(image, 4), 0u);
        EXPECT_EQ(BigEndianAt(image, 8), text.size());
        EXPECT_EQ(BigEndianAt(image, 12), MobileDigestCrc32(text));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 16, text.size()), text);
    }
}

TEST(MobileDigestFormat, LengthAndCrcAreBigEndian)
{
    vt::buffer image;
    ASSERT_TRUE(WriteMobileDigestFormat("abc", image));
    // Spelled out byte by byte, so the byte order is checked without BigEndianAt: length 3 ends in
    // the last byte of its word, and the CRC 0x352441C2 starts with 0x35.
    const uint8_t expected[16] = {'V', '5', 'P', '0', 0, 0, 0, 0, 0, 0, 0, 3, 0x35, 0x24, 0x41, 0xC2};
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(image.data()[i], expected[i]) << i;
}

} // namespace
