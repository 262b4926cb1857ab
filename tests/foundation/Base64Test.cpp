/*
 * Checks the URL-safe Base64 encoder, the Base32 encoder and the tolerant Base64 decoder against
 * known pairs of bytes and text. The decoder's length argument works both ways: it brings in the
 * room of the output area and takes back the number of bytes the text stands for. Most decoder
 * tests watch that number together with the return value and the bytes stored.
 */
#include "foundation/text/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Url(const std::string& bytes)
{
    // The encoder hands over an array that the caller must free, so the pointer owns it until the
    // text has been copied.
    std::unique_ptr<char[]> text(Base64UrlEncode(bytes.data(), bytes.size()));
    return text ? std::string(text.get()) : std::string("<null>");
}

} // namespace

TEST(Base64Url, Rfc4648VectorsWithoutPadding)
{
    // The cases cover all three remainders: one leftover byte gives two characters, two give
    // three, and no "=" follows. The byte strings starting with 0xFB and 0xFF bring out "-" and
    // "_", where this alphabet differs from the standard one.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg"},           {"fo", "Zm8"},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
        {std::string(1, '\0'), "AA"},
        {"\xFB\xFF", "-_8"},
        {"\xFB\xEF\xBE", "----"},
        {"\xFF\xFF\xFF", "____"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Url(bytes), text) << text;
    EXPECT_EQ(Base64UrlEncode(nullptr, 3), nullptr);
}

TEST(Base64Url, LongInputHasNoLineBreaks)
{
    std::string bytes(1000, '\xAB');
    std::string text = Url(bytes);
    // 333 whole groups give 1332 characters and the one byte left over gives two more, 1334 in
    // all.
    EXPECT_EQ(text.size(), 1000u / 3 * 4 + 2);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
}

TEST(Base32, Rfc4648VectorsWithPadding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "MY======"},
        {"fo", "MZXQ===="},
        {"foo", "MZXW6==="},
        {"foob", "MZXW6YQ="},
        {"fooba", "MZXW6YTB"},
        {"foobar", "MZXW6YTBOI======"},
        {std::string(1, '\0'), "AA======"},
        {"\xFF\xFF\xFF\xFF\xFF", "77777777"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Base32Encode(std::vector<uint8_t>(bytes.begin(), bytes.end())), text) << text;
}

TEST(Base64Decode, DecodesStandardText)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    // Characters outside the alphabet are skipped, and so is a "=" in the middle of a group. In
    // "-_8" only the 8 remains, which is too little for a byte. Even then the call succeeds, so
    // success does not mean that the text was well formed.
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9vYmFy\r\nZm9v\r\n", "foobarfoo"},
        {"Zm 9v\tYm=Fy", "foobar"},
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Z", ""},     // one character gives no byte
        {"+/+/", "\xFB\xFF\xBF"},
        {"-_8", ""},   // the URL alphabet's extra characters are not Base64
    };
    for (const Case& c : cases) {
        uint8_t out[64];
        // Must be set again for each case, since the call before replaced it with a byte count.
        size_t len = sizeof out;
        EXPECT_TRUE(Base64Decode(c.text, std::strlen(c.text), out, &len)) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), c.bytes) << c.text;
    }
}

TEST(Base64Decode, NullArguments)
{
    uint8_t out[8];
    size_t len = sizeof out;
    EXPECT_FALSE(Base64Decode(nullptr, 4, out, &len));
    EXPECT_FALSE(Base64Decode("Zm9v", 4, out, nullptr));
}

TEST(Base64Decode, WithoutOutputReportsTheNeededLength)
{
    size_t len = 0;
    EXPECT_FALSE(Base64Decode("Zm9vYmE=", 8, nullptr, &len));
    EXPECT_EQ(len, 5u);
    // A stale value shows that the length is written even when the answer is zero.
    len = 1000;
    EXPECT_FALSE(Base64Decode("", 0, nullptr, &len));
    EXPECT_EQ(len, 0u);
}

TEST(Base64Decode, TooSmallAreaStopsStoringButCountsOn)
{
    // "Zm9vYmFy" is two groups of three bytes; an area of 4 takes the first
    // group whole and nothing of the second.
    uint8_t out[8];
    std::memset(out, '#', sizeof out);
    size_t len = 4;
    EXPECT_FALSE(Base64Decode("Zm9vYmFyZm9v", 12, out, &len));
    EXPECT_EQ(len, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "foo#####");

    // Once a group did not fit, a later smaller group is not stored either.
    std::memset(out, '#', sizeof out);
    len = 4;
    EXPECT_FALSE(Base64Decode("Zm9vYmFyZg==", 12, out, &len));
    // The groups hold 3, 3 and 1 bytes. The last one would have fitted into the fourth byte of the
    // area, yet that byte keeps its "#".
    EXPECT_EQ(len, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "foo#####");

    // An exact fit succeeds.
    len = 6;
    EXPECT_TRUE(Base64Decode("Zm9vYmFy", 8, out, &len));
    EXPECT_EQ(len, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "foobar");

    // A zero-sized area stores nothing.
    len = 0;
    EXPECT_FALSE(Base64Decode("Zg==", 4, out, &len));
    EXPECT_EQ(len, 1u);
}

TEST(Base64Decode, EndsAtTheLengthOrAtAZeroStartingAGroup)
{
    const char text[] = "Zm9v\0Zm9v";
    uint8_t out[16];
    size_t len = sizeof out;
    // The length of 9 takes in the inner zero and the second group, so it is the zero that ends
    // the decoding.
    EXPECT_TRUE(Base64Decode(text, sizeof text - 1, out, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "foo");

    // A zero after skipped characters, before the group's first letter.
    const char text2[] = "Zm9v\r\n\0Zm9v";
    len = sizeof out;
    EXPECT_TRUE(Base64Decode(text2, sizeof text2 - 1, out, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "foo");

    // The given length cuts the text.
    len = sizeof out;
    // Six characters are one whole group and two more, which give the single byte "b".
    EXPECT_TRUE(Base64Decode("Zm9vYmFy", 6, out, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "foob");
}
