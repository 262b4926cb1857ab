/*
 * Checks that a line of fields survives enciphering and deciphering under the same key, that its
 * stored text has a fixed layout, and that input which cannot be read yields empty fields instead
 * of an error. Both directions build their key from the same start byte, so a different start byte
 * plays the wrong key. The layout check takes the text apart with the Base64 and cipher functions
 * themselves, so a mistake shared by both directions cannot hide there.
 */
#include "sync/FieldCipher.h"

#include "foundation/crypto/Cipher.h"
#include "foundation/text/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives 32 consecutive byte values, 0x21 to 0x40 by default. Starting at 0x22 shifts them by one,
// so that key differs at each position.
vt::buffer Key(uint8_t start = 0x21)
{
    vt::buffer key;
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(start + i));
    return key;
}

// The first decoding call has no output buffer and only fetches the size for the vector; the
// second fills it. Narrowing character by character loses nothing because Base64 text is ASCII.
std::vector<uint8_t> Decoded(const std::wstring& text)
{
    const std::string narrow(text.begin(), text.end());
    size_t n = 0;
    Base64Decode(narrow.data(), narrow.size(), nullptr, &n);
    std::vector<uint8_t> bytes(n);
    Base64Decode(narrow.data(), narrow.size(), bytes.data(), &n);
    return bytes;
}

// Deciphering returns kFieldLineCount fields however few went in, so a shorter expected list is
// filled up with empty strings before the comparison.
std::vector<std::wstring> Twelve(std::vector<std::wstring> fields)
{
    fields.resize(kFieldLineCount);
    return fields;
}

TEST(FieldCipher, RoundTripsTwelveFields)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> fields;
    } cases[] = {
        {"plain", {L"x", L"ftp.example.com", L"user", L"pa,ss\"w\\rd", L"21", L"/dir", L"1", L"0", L"F"}},
        {"all twelve", {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"A", L"id-9", L"1", L"11"}},
        {"empty inside", {L"", L"host", L"", L"", L"", L"folder"}},
        {"code page 932", {L"", L"\u30b5\u30fc\u30d0\u30fc", L"\u30e6\u30fc\u30b6\u30fc", L"\uff5e"}},
    };
    for (const Case& c : cases) {
        const std::wstring text = EncipherFieldLine(c.fields, Key());
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_EQ(DecipherFieldLine(text, Key()), Twelve(c.fields)) << c.name;
    }
}

// The stored form: standard Base64 of whole 8-byte blocks that decipher to
// the line, two zero bytes and zero padding.
TEST(FieldCipher, StoredFormIsTheEncipheredLineWithTwoZerosAndPadding)
{
    const std::wstring text = EncipherFieldLine({L"a", L"host", L"u"}, Key());
    for (wchar_t c : text)
        EXPECT_TRUE(iswalnum(c) || c == L'+' || c == L'/' || c == L'=') << static_cast<int>(c);
    std::vector<uint8_t> bytes = Decoded(text);
    ASSERT_EQ(bytes.size(), 16u); // "a,host,u" + 2 zeros = 10 -> 16
    const vt::buffer key = Key();
    ASSERT_TRUE(DecryptBuffer(bytes.data(), 16, key.data(), key.size()));
    const std::vector<uint8_t> expected = {'a', ',', 'h', 'o', 's', 't', ',', 'u', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(FieldCipher, UnreadableTextsGiveTwelveEmptyFields)
{
    // The line has 18 characters, 20 bytes with the two zeros, padded to 24, which makes 32 Base64
    // characters. Cutting off 8 leaves 24 characters or 18 bytes, which is not a multiple of 8.
    const std::wstring good = EncipherFieldLine({L"a", L"host", L"user", L"secret"}, Key());
    struct Case {
        const char* name;
        std::wstring text;
        vt::buffer key;
    } cases[] = {
        {"empty", L"", Key()},
        {"seven characters", good.substr(0, 7), Key()},
        {"not whole blocks", good.substr(0, good.size() - 8), Key()},
        {"no Base64 at all", L"!!!!!!!!!!!!", Key()},
        {"no key", good, vt::buffer()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecipherFieldLine(c.text, c.key), std::vector<std::wstring>(kFieldLineCount)) << c.name;
}

TEST(FieldCipher, SurplusFieldsAreDroppedAndTheWrongKeyReadsSomethingElse)
{
    std::vector<std::wstring> fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen.push_back(std::to_wstring(i));
    const std::wstring text = EncipherFieldLine(fourteen, Key());
    const std::vector<std::wstring> read = DecipherFieldLine(text, Key());
    EXPECT_EQ(read, std::vector<std::wstring>(fourteen.begin(), fourteen.begin() + 12));
    // A wrong key is not reported as such: the result still has the full number of fields, but
    // other contents.
    EXPECT_NE(DecipherFieldLine(text, Key(0x22)), read);
    EXPECT_EQ(DecipherFieldLine(text, Key(0x22)).size(), kFieldLineCount);
    EXPECT_TRUE(EncipherFieldLine(fourteen, vt::buffer()).empty());
}

TEST(FieldCipher, WipeEmptiesTextsAndFields)
{
    std::wstring text = L"secret";
    WipeText(text);
    EXPECT_TRUE(text.empty());
    std::vector<std::wstring> fields = {L"a", L"b"};
    // Wiping empties the strings but keeps the number of elements.
    WipeFields(fields);
    EXPECT_EQ(fields, (std::vector<std::wstring>{L"", L""}));
}

} // namespace
